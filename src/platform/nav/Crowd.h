#pragma once
// The crowd: the battle's agents walking over the navigation mesh, stepped
// together. Detour searches the paths and keeps each step on the mesh; the
// step itself is ours, laid out for thousands of agents:
//
//   - one array per quantity (position, velocity, ...), indexed by agent slot;
//   - neighbours from a uniform grid rebuilt at every step, the nearest few
//     within each agent's query range;
//   - each walking agent follows a short corridor of polygons (kCorridor), searched
//     again when it has walked most of it; it steers by the next corners of the
//     corridor, keeps apart from its neighbours (separation) and, when asked,
//     picks the freest of a few headings around the one it wants (avoidance);
//   - overlapping agents push each other apart, and every move is slid along
//     the mesh surface, so no agent walks through a castle or an obstacle;
//   - a standing agent at rest only looks for agents touching it: thousands of
//     them cost next to nothing.
//
// The stages of a step run on the workers (platform/core/Workers.h). Each
// stage reads what the stage before it wrote and writes only its own agent's
// slots, so the outcome is the same for any number of threads.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <recastnavigation/DetourNavMesh.h>

class dtNavMeshQuery;

namespace cb {

class Crowd {
 public:
  static constexpr int kCorridor = 24;   ///< Polygons a corridor holds.
  static constexpr int kCorners = 3;     ///< Corners of the corridor an agent steers by.
  static constexpr int kNeighbours = 6;  ///< Neighbours an agent heeds.

  enum Flags : std::uint8_t {
    kAnticipateTurns = 1,  ///< Cut toward the corner after next.
    kSeparation = 2,       ///< Keep apart from neighbours in the query range.
    kAvoidance = 4,        ///< Pick the freest of a few headings.
    kOptimizeVisibility = 8,  ///< Shortcut the corridor by a ray cast toward the next corners.
  };

  enum class Target : std::uint8_t { None, Requesting, Valid, Failed };

  struct Params {
    float radius = 0.5f;
    float height = 2.f;
    float maxSpeed = 3.5f;
    float maxAcceleration = 8.f;
    float queryRange = 4.f;  ///< Neighbours farther than this are not heeded.
    float separationWeight = 2.f;
    float optimizationRange = 15.f;  ///< Reach of the visibility shortcut.
    std::uint8_t flags = 0;
  };

  Crowd();
  ~Crowd();
  Crowd(const Crowd&) = delete;
  Crowd& operator=(const Crowd&) = delete;

  /// False when the queries cannot be made (out of memory).
  bool init(int capacity, float maxRadius, const dtNavMesh& mesh);
  int capacity() const { return capacity_; }

  /// The slot of a new agent at `position` on polygon `poly`; -1 when the crowd is full.
  int add(const glm::vec3& position, dtPolyRef poly, const Params& params);
  void remove(int i);

  /// Walks agent i to `target` on polygon `poly`; its path is searched at the next step.
  void requestMove(int i, dtPolyRef poly, const glm::vec3& target);
  /// Forgets the target: the agent brakes and stands.
  void resetMove(int i);
  /// Moves the end of a known path to `target` (on polygon `poly`) nearby, over the mesh, without
  /// searching again. False when it cannot (no path yet, or the way there leaves the mesh).
  bool slideTarget(int i, dtPolyRef poly, const glm::vec3& target);

  void step(float dt);

  // Agent i below is a slot add() gave: the others are not made.
  Params& params(int i) { return params_[std::size_t(i)]; }
  glm::vec3 position(int i) const { return pos_[std::size_t(i)]; }
  glm::vec3 velocity(int i) const { return vel_[std::size_t(i)]; }
  Target targetState(int i) const { return state_[std::size_t(i)]; }
  glm::vec3 target(int i) const { return target_[std::size_t(i)]; }
  /// The point the corridor ends at: the target, or as near as the corridor gets.
  glm::vec3 corridorEnd(int i) const { return end_[std::size_t(i)]; }
  const dtPolyRef* corridor(int i) const { return &path_[std::size_t(i) * kCorridor]; }
  int corridorLength(int i) const { return npath_[std::size_t(i)]; }
  dtPolyRef firstPoly(int i) const { return path_[std::size_t(i) * kCorridor]; }
  /// Corners steered by at the last step; the last one is the end of the path when endsAtGoal().
  int cornerCount(int i) const { return ncorners_[std::size_t(i)]; }
  const glm::vec3* corners(int i) const { return &corners_[std::size_t(i) * kCorners]; }
  bool endsAtGoal(int i) const { return (pathFlags_[std::size_t(i)] & kCornerEnd) != 0; }
  /// The path goes on beyond the end of the corridor (it is searched again on the way).
  bool truncated(int i) const { return (pathFlags_[std::size_t(i)] & kTruncated) != 0; }

  /// The agents agent i heeded at the last step, nearest first; neighbourCount(i) of them.
  const int* neighbours(int i) const { return &neighbours_[std::size_t(i) * kNeighbours]; }
  int neighbourCount(int i) const { return nneighbours_[std::size_t(i)]; }

  /// The query of the calling thread, on this crowd's mesh.
  dtNavMeshQuery& query() const;

  /// The corners of the corridor `path` (npath polygons) from `start` to `end`, at most `max`, with
  /// their flags: exactly what the query's findStraightPath gives (no options), the same floats to
  /// the last bit, found faster from a table of the mesh's portals. How many corners; none when the
  /// corridor's first or last polygon is not on the mesh, or a point is not a number.
  int straightPath(const glm::vec3& start, const glm::vec3& end, const dtPolyRef* path, int npath, float* verts,
                   unsigned char* flags, int max) const;

  /// A move over the surface at the end of a step, with the query `q` on this crowd's mesh: from
  /// `from` on the first polygon of the corridor `path` (npath polygons, at most kCorridor) toward
  /// `to`. `at` gets where it ends, on the surface (at `from`'s height where the mesh gives none),
  /// and the corridor starts on the polygon there: exactly what the query's moveAlongSurface, the
  /// corridor's merge and getPolyHeight give, to the last bit, a move that stays on its polygon
  /// worked out without the query. False, changing nothing, when the query's move fails.
  bool moveAlong(dtNavMeshQuery& q, dtPolyRef* path, int& npath, const glm::vec3& from, const glm::vec3& to,
                 glm::vec3& at) const;

 private:
  struct Queries;
  struct Portals;
  enum PathFlags : std::uint8_t {
    kTruncated = 1,   // the path goes on beyond the corridor's end
    kCornerEnd = 2,   // the last corner found is the end of the path
  };

  void searchPaths(int begin, int end);
  void steer(int begin, int end, float dt);
  void collide(int begin, int end);
  void settle(int begin, int end);
  void buildGrid();
  void findNeighbours(int i, float range);
  int searchCells(int i, float range, int* found) const;
  void findCorners(int i, dtNavMeshQuery& q);
  glm::vec3 avoid(int i, const glm::vec3& desired) const;

  const dtNavMesh* mesh_ = nullptr;
  std::unique_ptr<Queries> queries_;
  std::unique_ptr<Portals> portals_;
  float maxRadius_ = 1.f;
  int capacity_ = 0;

  // Per agent slot, made as the slots are first taken.
  std::vector<std::uint8_t> active_;
  std::vector<Target> state_;
  std::vector<std::uint8_t> pathFlags_;
  std::vector<Params> params_;
  std::vector<glm::vec3> pos_, vel_, next_;
  std::vector<glm::vec3> pushed_;  // a collision round's places, while the others still read the last
  std::vector<glm::vec3> newVel_;  // this step's velocity, while the others still read the last
  std::vector<glm::vec3> target_, end_;
  std::vector<dtPolyRef> targetPoly_;
  std::vector<dtPolyRef> path_;  // kCorridor a slot
  std::vector<std::uint8_t> npath_;
  std::vector<glm::vec3> corners_;  // kCorners a slot
  std::vector<std::uint8_t> ncorners_;
  std::vector<int> neighbours_;  // kNeighbours a slot
  std::vector<std::uint8_t> nneighbours_;
  /// Calls f(array, entries a slot, a blank entry) for every per-slot array above (which
  /// must all be named here).
  template <class F>
  void eachSlotArray(F f) {
    f(active_, 1, std::uint8_t(0));
    f(state_, 1, Target::None);
    f(pathFlags_, 1, std::uint8_t(0));
    f(params_, 1, Params{});
    for (auto* v : {&pos_, &vel_, &next_, &pushed_, &newVel_, &target_, &end_}) f(*v, 1, glm::vec3(0.f));
    f(targetPoly_, 1, dtPolyRef(0));
    f(path_, kCorridor, dtPolyRef(0));
    f(npath_, 1, std::uint8_t(0));
    f(corners_, kCorners, glm::vec3(0.f));
    f(ncorners_, 1, std::uint8_t(0));
    f(neighbours_, kNeighbours, -1);
    f(nneighbours_, 1, std::uint8_t(0));
  }
  std::vector<int> free_;  // slots to reuse, the lowest last

  // This step.
  std::vector<int> live_;  // active slots in ascending order
  float cellSize_ = 2.f, gridX_ = 0.f, gridZ_ = 0.f;
  int gridW_ = 0, gridH_ = 0;
  std::vector<int> cellStart_;  // gridW_ * gridH_ + 1
  // The agents in the grid, cell by cell, with what a neighbour search reads of them, one array
  // each (read four at a time; each padded with room for a last four read whole).
  std::vector<int> cellAgent_;
  std::vector<float> cellX_, cellY_, cellZ_, cellHeight_;
};

}  // namespace cb
