#pragma once
// A path agent: walks its object over the navigation mesh to a destination,
// steering around other agents, and stops within its stopping distance.
//
// The agent joins the crowd when it is enabled on an active object, placed on
// the nearest point of the mesh; a disabled agent leaves the crowd, forgets its
// destination and can be moved freely, and rejoins where it then stands. Agents
// move in the physics step (see Navigation.h) and write their position (and,
// with updateRotation, their heading) to the transform. Moving the transform by
// hand while the agent is enabled works like warp().
//
// The settings are public fields read at every step, so game code may change
// them at any time (the stopping distance of a unit changes with its orders).

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace cb {

class Navigation;

/// Whether an agent steers around other agents it is about to meet. The crowd has one cheap
/// avoidance for every quality above None; the levels stay apart for the scene files.
enum class NavAvoidance { None = 0, Low = 1, Medium = 2, Good = 3, High = 4 };

class NavAgent : public Component {
 public:
  float speed = 3.5f;            ///< Top speed, units per second. [Limit: >= 0]
  float acceleration = 8.f;      ///< Units per second squared; also how fast it brakes. [Limit: >= 0]
  float angularSpeed = 120.f;    ///< Turning speed with updateRotation, degrees per second. [Limit: >= 0]
  float radius = 0.5f;           ///< Room it takes among other agents, units. [Limit: >= 0]
  float height = 2.f;            ///< Units. [Limit: > 0]
  float baseOffset = 0.f;        ///< Height of the object's origin above the mesh surface, units.
  /// Stops once the path left to the destination is no longer than this, units. [Limit: >= 0]
  float stoppingDistance = 0.f;
  /// Slows down so as to halt at the stopping distance; without it the agent brakes only on
  /// reaching it and overshoots. Either way it eases over the last two radii of its path.
  bool autoBraking = true;
  bool updateRotation = true;    ///< Turns the object to face where it walks.
  NavAvoidance avoidance = NavAvoidance::Low;  ///< In scene files 0 (none) to 4 (high).
  /// Halts the agent (it brakes at its acceleration) and keeps the destination; clearing it walks on.
  bool isStopped = false;

  void stop() { isStopped = true; }
  void resume() { isStopped = false; }

  /// Walks to the point of the mesh nearest `point`. False, keeping the old destination, when the
  /// agent is not on the mesh or the mesh has no point within the destination extents of `point`.
  /// Before the mesh is built (a scene still loading) the point is kept and resolved once it is.
  bool setDestination(const glm::vec3& point);
  /// The destination on the mesh (as asked while it is not resolved yet); the own position without one.
  glm::vec3 destination() const;
  /// Forgets the destination; the agent brakes and stands.
  void resetPath();

  /// Velocity in units per second; exactly zero once the agent has come to rest.
  glm::vec3 velocity() const;
  /// Length of the path still to walk; 0 without a destination, infinity while it is not known
  /// (path pending, not on the mesh, no path found).
  float remainingDistance() const;
  /// A path to the destination is known (also while stopped or arrived).
  bool hasPath() const;
  /// A destination was set and its path is still being searched.
  bool pathPending() const;
  /// On the mesh and in the crowd.
  bool isOnNavMesh() const { return crowdIndex_ >= 0; }

  /// Moves the agent to the mesh point nearest `position` (and its transform with it), keeping
  /// its destination. False, changing nothing, when the agent is not enabled or no mesh is near.
  bool warp(const glm::vec3& position);

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;

 private:
  friend class Navigation;
  Navigation* navigation() const;

  int crowdIndex_ = -1;  // slot in the crowd, -1 while not on the mesh
  int listIndex_ = -1;   // slot in the navigation's agent list, -1 while disabled
  glm::vec3 written_{0.f};      // transform position after the last step, to see moves by hand
  glm::vec3 crowdAt_{0.f};      // the crowd's position that written_ was set from
  glm::vec3 placeFailedAt_{0.f};
  bool placeFailed_ = false;    // no mesh was near placeFailedAt_; retried once it moves or the mesh changes
  bool sharesObject_ = false;   // another agent was enabled on its object (both write its transform)

  bool hasDestination_ = false;
  bool targetResolved_ = false;  // target_ and targetRef_ are on the current mesh
  bool requestDue_ = false;      // the crowd has not been given the current target yet
  glm::vec3 requested_{0.f};     // the destination as asked
  glm::vec3 target_{0.f};        // ... and on the mesh
  std::uint64_t targetRef_ = 0;
  bool moving_ = false;     // the crowd steers toward target_
  bool arrived_ = false;    // came to rest at restAt_, within stopping distance of the end of its path
  glm::vec3 restAt_{0.f};
  float restStopping_ = 0.f;  // stopping distance it arrived with
  bool restInReach_ = false;  // came to rest within the stopping distance of the destination itself
  bool pathFound_ = false;  // the last search for target_ found a path (kept while stopped)
};

}  // namespace cb
