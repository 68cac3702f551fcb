#pragma once
// Navigation: the mesh of the battlefield and the crowd of path agents on it
// (Recast builds the mesh, Detour searches its paths, our Crowd steers the
// agents; see Crowd.h).
//
// The mesh is built from the objects tagged "Battle ground" (their box
// colliders, or a unit box scaled by the transform when they have none) less
// the enabled NavMeshObstacles, when a scene has loaded, on build(), and before
// the next step or query after an obstacle came or went. A scene may set the
// build and crowd settings with a NavMeshSettings component.
//
// Agents move in the physics step, not the frame: the crowd's cost is then a
// fixed 50 steps a second whatever the frame rate, a step never covers a long
// desktop frame (where agents would tunnel through each other), the same
// headless run gives the same walk on every machine, time scale 0 halts agents
// with physics, and the colliders that follow the units see them where the
// crowd has just put them (this runs before physics within the step). With
// workers (platform/core/Workers.h), handing the agents to the crowd and working
// out their new transforms run on them too; placing agents and writing the
// transforms stay on the calling thread, in the order of the agent list, so the
// walk is the same on any number of threads.
//
// How agents are driven (bench/nav_agents.cpp has the numbers):
//   - capacity NavSettings::maxAgents, 10,000 by default;
//   - avoidance (NavAgent::avoidance): any quality above none picks the
//     freest of a few headings around the wanted one; none over the last two
//     radii of a walk, where it would keep an agent off a goal by an edge;
//   - separation on, weight 2: it keeps a marching army from stacking up;
//     off once the end of the path is within its range, where it would hold
//     an agent off whatever stands at its goal (the unit it chases) just
//     beyond its stopping distance;
//   - neighbours within 8 radii of a walking agent, within touching distance
//     of a standing one;
//   - visibility optimisation off by default (NavSettings::optimizeVisibility):
//     on open ground it costs a ray cast per agent per step for nothing;
//   - agents that stand (arrived, stopped, no destination) leave path
//     following and steering and only keep their place among the others; the
//     crowd leaves them where they are and so are their transforms (no write,
//     no move heard by the scene's spatial index, whose trees then stay valid
//     through a fight).
// Each agent brakes so as to halt at its stopping distance and has arrived once
// at rest within it; one pushed out of reach of its destination walks again; a destination moved by less than a unit (a unit chasing
// another) slides the end of the path instead of a new search.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Engine.h"
#include "platform/nav/NavSettings.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace cb {

class Crowd;
class NavAgent;
class NavMeshObstacle;
struct NavGeometry;

/// The corners of a path over the mesh, start and end included.
struct NavPath {
  std::vector<glm::vec3> corners;
  bool complete = false;  ///< Reaches the point asked for (else it ends as near to it as the mesh allows).
  float length() const;
};

class Navigation : public Subsystem {
 public:
  static constexpr const char* kGroundTag = "Battle ground";
  static constexpr float kUnknownDistance = std::numeric_limits<float>::infinity();

  explicit Navigation(Engine& engine);
  ~Navigation() override;

  /// The current engine's navigation.
  static Navigation& current();

  const NavSettings& settings() const { return settings_; }
  /// False, keeping the old settings, when a value is out of its limits (logged). The mesh and
  /// crowd are rebuilt with them before the next step or query.
  bool setSettings(const NavSettings& settings);

  /// Builds the mesh now and puts every enabled agent back on it. False when nothing is walkable.
  bool build();
  bool hasMesh() const { return mesh_ != nullptr; }
  int polygonCount() const;
  /// Agents in the crowd.
  int agentCount() const;

  // Queries (each builds the mesh first when it is due).
  /// The mesh point nearest `point` within the placement extents.
  std::optional<glm::vec3> nearestPoint(const glm::vec3& point);
  /// Whether an agent could stand at `point`: the mesh lies within `tolerance` of it.
  bool isOnMesh(const glm::vec3& point, float tolerance = 0.1f);
  /// The shortest path between the mesh points nearest `from` (as an agent is placed) and `to`
  /// (as a destination is); no corners when either is off the mesh or no path exists.
  NavPath findPath(const glm::vec3& from, const glm::vec3& to);

  // Subsystem.
  int order() const override { return -10; }  // before physics
  void physicsStep(float dt) override;
  void sceneLoaded() override;
  void objectFreed(SceneObject& object) override;

 private:
  friend class NavAgent;
  friend class NavMeshObstacle;
  struct Internals;

  // For agents and obstacles.
  void add(NavAgent& agent);
  void remove(NavAgent& agent);
  void obstaclesChanged();
  void addObstacle(NavMeshObstacle& obstacle);
  void removeObstacle(NavMeshObstacle& obstacle);
  bool resolveDestination(NavAgent& agent);
  bool warp(NavAgent& agent, const glm::vec3& position);
  /// The crowd the agent walks in; null while it is not on the mesh.
  const Crowd* crowdOf(const NavAgent& agent) const;
  float remainingDistance(const NavAgent& agent);
  bool meshCurrent() const { return built_ && !stale_; }

  // The step.
  void ensureMesh();
  NavPath pathOnMesh(const glm::vec3& from, const glm::vec3& to);  // without rebuilding
  NavGeometry collectGeometry() const;
  void createCrowd();
  bool place(NavAgent& agent, const glm::vec3& position);
  void unplace(NavAgent& agent);
  void drive(NavAgent& agent);
  void stand(NavAgent& agent);
  /// Straight distance from a crowd agent to `to`, or infinity when that line leaves the mesh
  /// (only tested within `within`).
  float straightDistance(int crowdIndex, const glm::vec3& to, float within);
  /// What the step writes back to an agent's transform.
  struct Move {
    enum : std::uint8_t { kPosition = 1, kRotation = 2 };
    std::uint8_t what = 0;  // 0: nothing to write
    glm::vec3 at{0.f};      // the crowd's position, raised by the base offset
    glm::quat from{1.f, 0.f, 0.f, 0.f}, rotation{1.f, 0.f, 0.f, 0.f};  // world rotation before and after
  };
  /// Works out the agent's move (reads only; runs on the workers).
  void planWriteBack(const NavAgent& agent, float dt, Move& move) const;
  /// Writes the move; `planned`: it was worked out before the loop that writes the agents, so the
  /// turn is checked against the rotation the object has now.
  void writeBack(NavAgent& agent, float dt, const Move& move, bool planned);
  /// Writes a planned move without telling of it (see Transform::setPositionUntold): what changed.
  static std::uint8_t writeBackUntold(NavAgent& agent, const Move& move);
  /// Whether the agent's object carries another agent or lies below one, or has objects below it
  /// that the scene indexes: then its write must be told before the next agent's.
  static bool entangled(const NavAgent& agent);
  /// `rotation` turned about +Y toward the walk along `velocity`, by at most `most` degrees.
  static glm::quat turnToward(const glm::quat& rotation, const glm::vec3& velocity, float most);

  Engine& engine_;
  NavSettings settings_;
  std::unique_ptr<Internals> in_;
  dtNavMesh* mesh_ = nullptr;  // owned by in_
  bool built_ = false;         // build() ran since the settings last changed
  bool stale_ = false;         // the world changed since; rebuild before the next use
  std::vector<NavAgent*> agents_;  // enabled agents; each knows its index here
  std::vector<NavMeshObstacle*> obstacles_;
  std::vector<glm::vec3> seen_;    // this step: where each agent's object stood, by index in agents_
  // This step, by index in agents_: whether the agent is left out, goes to the crowd as it is, or
  // must be seen to in turn (placed, or its destination found).
  enum class Ready : std::uint8_t { Skipped, Driven, InTurn };
  std::vector<Ready> ready_;
  std::vector<NavAgent*> driven_;  // this step: the agents handed to the crowd
  std::vector<Move> moves_;        // this step: by index in agents_
  std::vector<SceneObject*> placedObjects_;  // this step, by index in agents_: the objects written to a new place
  bool crowdFull_ = false;  // an agent was turned away for want of room
  bool crowdFullLogged_ = false;
};

}  // namespace cb
