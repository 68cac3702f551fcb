// Navigation, in sections:
//   settings and building   the mesh from the ground and the obstacles, the crowd on it
//   agents                  joining, leaving, placing and warping
//   the step                arrival, braking, the crowd's update, writing transforms
//   queries                 nearest point, on-mesh test, paths, remaining distance

#include "platform/nav/Navigation.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <spdlog/spdlog.h>

#include "platform/core/Prefetch.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Workers.h"
#include "platform/nav/Crowd.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/nav/NavMeshSettings.h"
#include "platform/physics/Collider.h"

namespace cb {

namespace {

/// Search nodes of the queries made outside the crowd (paths, remaining distances).
constexpr int kQueryNodes = 4096;
/// Polygons and corners a query path may hold.
constexpr int kMaxPath = 256;
/// A walking agent has arrived once its path is no longer than the stopping distance plus this.
constexpr float kArriveTolerance = 0.05f;
/// A destination that moves less than this (units) slides the end of the path; farther, the
/// path is searched again.
constexpr float kSlideDistance = 1.f;
/// Below this speed (units per second) an agent keeps its heading.
constexpr float kTurnMinSpeed = 0.05f;
/// Agents a worker takes at a time in the step's loops over them.
constexpr int kAgentGrain = 256;

/// An agent that has arrived walks again once pushed farther than this from where it came to
/// rest; less would set a crowd jostling at a goal walking and halting by turns.
float resumeMargin(const NavAgent& a) { return 0.5f * a.radius + kArriveTolerance; }

/// The crowd divides by the radius; a point-sized agent gets a hair's breadth.
float crowdRadius(const NavAgent& a) { return std::max(a.radius, 0.01f); }

/// A walking agent steers around the others within 8 radii.
float walkingQueryRange(const NavAgent& a) { return std::max(a.radius, 0.05f) * 8.f; }

glm::vec3 vec(const float* v) { return {v[0], v[1], v[2]}; }

/// The agents lie all over the heap and a step reads each of thousands once, in the order of the
/// list: what these loops wait on is memory. While agent k is seen to, the one kAhead places on
/// is asked for, and the object of the one half as far on (its agent has come in by then).
constexpr std::size_t kAhead = 16;
[[gnu::always_inline]] inline void prefetchAhead(const std::vector<NavAgent*>& list, std::size_t k) {
  if (k + kAhead < list.size()) prefetch(list[k + kAhead], sizeof(NavAgent));
  if (k + kAhead / 2 < list.size()) prefetch(&list[k + kAhead / 2]->transform(), sizeof(Transform));
}

/// Length of the path an agent still walks when its end is among the corners it steers by;
/// infinity when the end lies farther on.
float distanceToGoal(const Crowd& crowd, int i) {
  if (crowd.targetState(i) != Crowd::Target::Valid || !crowd.endsAtGoal(i)) return Navigation::kUnknownDistance;
  const int n = crowd.cornerCount(i);
  if (n == 0) return 0.f;  // the crowd drops corners it stands on
  const glm::vec3* c = crowd.corners(i);
  float d = glm::distance(crowd.position(i), c[0]);
  for (int k = 1; k < n; ++k) d += glm::distance(c[k - 1], c[k]);
  return d;
}

}  // namespace

struct Navigation::Internals {
  NavMeshPtr mesh;
  NavQueryPtr query;
  std::unique_ptr<Crowd> crowd;
  dtQueryFilter filter;  // every walkable polygon, as the crowd's own filter
};

float NavPath::length() const {
  float d = 0.f;
  for (std::size_t i = 1; i < corners.size(); ++i) d += glm::distance(corners[i - 1], corners[i]);
  return d;
}

Navigation::Navigation(Engine& engine) : engine_(engine), in_(std::make_unique<Internals>()) {}

Navigation::~Navigation() {
  for (NavAgent* a : agents_) a->crowdIndex_ = a->listIndex_ = -1;
  for (NavMeshObstacle* o : obstacles_) o->listIndex_ = -1;
}

Navigation& Navigation::current() { return Engine::current().system<Navigation>(); }

// Settings and building -----------------------------------------------------

bool Navigation::setSettings(const NavSettings& settings) {
  if (const std::string wrong = settings.validate(); !wrong.empty()) {
    spdlog::error("navigation settings: {}; keeping the previous settings", wrong);
    return false;
  }
  settings_ = settings;
  stale_ = true;
  return true;
}

void Navigation::sceneLoaded() {
  if (const auto* s = engine_.scene().findComponent<NavMeshSettings>()) {
    const NavSettings wanted = s->settings();
    if (const std::string wrong = wanted.validate(); !wrong.empty())
      spdlog::error("NavMeshSettings on '{}': {}; keeping the previous settings", s->object().path(), wrong);
    else
      settings_ = wanted;
  }
  build();
}

void Navigation::objectFreed(SceneObject& object) {
  if (object.hasTag(kGroundTag)) stale_ = true;
}

void Navigation::ensureMesh() {
  if (!built_ || stale_) build();
}

NavGeometry Navigation::collectGeometry() const {
  NavGeometry g;
  engine_.scene().forEachWithTag(kGroundTag, [&g](SceneObject* o) {
    const glm::mat4 toWorld = o->transform.localToWorld();
    const auto boxes = o->getAll<BoxCollider>();
    if (boxes.empty()) g.addBox(toWorld, glm::vec3(0.f), glm::vec3(1.f));
    for (const BoxCollider* b : boxes) g.addBox(toWorld, b->center, b->size);
  });
  for (const NavMeshObstacle* o : obstacles_)
    g.carveBox(o->transform().localToWorld(), o->center, o->size, settings_.agentHeight);
  return g;
}

bool Navigation::build() {
  const NavGeometry geometry = collectGeometry();
  // The crowd's agents point into the old mesh: drop both before building.
  in_->crowd.reset();
  in_->query.reset();
  in_->mesh.reset();
  mesh_ = nullptr;
  for (NavAgent* a : agents_) a->crowdIndex_ = -1;
  built_ = true;
  stale_ = false;
  crowdFull_ = crowdFullLogged_ = false;

  std::string error;
  in_->mesh = NavMeshBuilder::build(geometry, settings_, error);
  mesh_ = in_->mesh.get();
  if (!mesh_) {
    // A scene without ground and without agents (a menu) needs no mesh.
    if (!geometry.empty() || !agents_.empty())
      spdlog::warn("navigation: no mesh: {}; {} agent(s) cannot move", error, agents_.size());
    return false;
  }
  createCrowd();
  if (!in_->crowd) return false;

  // Every agent back on the new mesh where it stands, its destination found again.
  int unplaced = 0;
  for (NavAgent* a : agents_) {
    a->targetResolved_ = false;
    a->placeFailed_ = false;
    if (!place(*a, a->transform().position())) ++unplaced;
  }
  spdlog::debug("navigation: mesh of {} polygons, {} obstacle(s), {} agent(s)", polygonCount(), obstacles_.size(),
                agents_.size() - std::size_t(unplaced));
  return true;
}

void Navigation::createCrowd() {
  in_->query.reset(dtAllocNavMeshQuery());
  in_->crowd = std::make_unique<Crowd>();
  if (!in_->query || dtStatusFailed(in_->query->init(mesh_, kQueryNodes)) ||
      !in_->crowd->init(settings_.maxAgents, settings_.maxAgentRadius, *mesh_)) {
    spdlog::error("navigation: cannot make a crowd of {} agents (out of memory?); lower maxAgents",
                  settings_.maxAgents);
    in_->crowd.reset();
  }
}

int Navigation::polygonCount() const {
  if (!mesh_) return 0;
  const dtNavMesh& m = *mesh_;
  const dtMeshTile* tile = m.getTile(0);
  return tile && tile->header ? tile->header->polyCount : 0;
}

int Navigation::agentCount() const {
  return int(std::count_if(agents_.begin(), agents_.end(), [](const NavAgent* a) { return a->crowdIndex_ >= 0; }));
}

// Agents ----------------------------------------------------------------------

void Navigation::add(NavAgent& agent) {
  agent.listIndex_ = int(agents_.size());
  agents_.push_back(&agent);
  for (const auto& c : agent.object().components())
    if (auto* other = detail::asComponent<NavAgent>(c.get()); other && other != &agent)
      other->sharesObject_ = agent.sharesObject_ = true;
  agent.placeFailed_ = false;
  // While a scene is loading the mesh is out of date; sceneLoaded() places the agent.
  if (meshCurrent() && in_->crowd) place(agent, agent.transform().position());
}

void Navigation::remove(NavAgent& agent) {
  if (agent.listIndex_ < 0) return;
  unplace(agent);
  NavAgent* last = agents_.back();
  agents_[std::size_t(agent.listIndex_)] = last;
  last->listIndex_ = agent.listIndex_;
  agents_.pop_back();
  agent.listIndex_ = -1;
}

void Navigation::addObstacle(NavMeshObstacle& obstacle) {
  obstacle.listIndex_ = int(obstacles_.size());
  obstacles_.push_back(&obstacle);
  obstaclesChanged();
}

void Navigation::removeObstacle(NavMeshObstacle& obstacle) {
  if (obstacle.listIndex_ < 0) return;
  NavMeshObstacle* last = obstacles_.back();
  obstacles_[std::size_t(obstacle.listIndex_)] = last;
  last->listIndex_ = obstacle.listIndex_;
  obstacles_.pop_back();
  obstacle.listIndex_ = -1;
  obstaclesChanged();
}

void Navigation::obstaclesChanged() {
  if (built_) stale_ = true;
}

bool Navigation::place(NavAgent& a, const glm::vec3& position) {
  if (!in_->crowd) return false;
  const float p[3] = {position.x, position.y, position.z};
  const float* ext = &settings_.placementExtents.x;
  dtPolyRef ref = 0;
  float nearest[3];
  in_->query->findNearestPoly(p, ext, &in_->filter, &ref, nearest);
  int index = -1;
  if (ref) {
    Crowd::Params params;
    params.radius = crowdRadius(a);
    params.height = a.height;
    params.maxAcceleration = a.acceleration;
    params.maxSpeed = a.speed;
    params.queryRange = walkingQueryRange(a);
    params.optimizationRange = std::max(a.radius, 0.05f) * 30.f;
    params.separationWeight = 2.f;
    index = in_->crowd->add(vec(nearest), ref, params);
    if (index < 0) crowdFull_ = true;
    if (index < 0 && !crowdFullLogged_) {
      crowdFullLogged_ = true;
      spdlog::error("navigation: the crowd is full ({} agents); '{}' and later agents stand still; raise "
                    "NavSettings::maxAgents",
                    settings_.maxAgents, a.object().path());
    }
  }
  if (index < 0) {
    if (ref == 0 && !a.placeFailed_)
      spdlog::warn("NavAgent on '{}': no navigation mesh within ({}, {}, {}) of ({}, {}, {}); it stands until moved "
                   "onto the mesh",
                   a.object().path(), ext[0], ext[1], ext[2], position.x, position.y, position.z);
    a.placeFailed_ = true;
    a.placeFailedAt_ = position;
    return false;
  }
  a.crowdIndex_ = index;
  a.placeFailed_ = false;
  a.moving_ = a.arrived_ = false;
  a.requestDue_ = a.hasDestination_;
  a.crowdAt_ = vec(nearest) + glm::vec3(0.f, a.baseOffset, 0.f);
  a.transform().setPosition(a.crowdAt_);
  a.written_ = a.transform().position();
  return true;
}

void Navigation::unplace(NavAgent& a) {
  if (a.crowdIndex_ >= 0 && in_->crowd) {
    in_->crowd->remove(a.crowdIndex_);
    // Agents turned away by a full crowd try again at the next step.
    if (crowdFull_)
      for (NavAgent* other : agents_)
        if (other->crowdIndex_ < 0) other->placeFailed_ = false;
    crowdFull_ = false;
  }
  a.crowdIndex_ = -1;
  a.moving_ = false;
}

bool Navigation::warp(NavAgent& a, const glm::vec3& position) {
  ensureMesh();
  if (!in_->crowd) return false;
  const float p[3] = {position.x, position.y, position.z};
  dtPolyRef ref = 0;
  float nearest[3];
  in_->query->findNearestPoly(p, &settings_.placementExtents.x, &in_->filter, &ref, nearest);
  if (!ref) return false;
  unplace(a);
  return place(a, position);
}

bool Navigation::resolveDestination(NavAgent& a) {
  if (!in_->query) return false;
  const float p[3] = {a.requested_.x, a.requested_.y, a.requested_.z};
  dtPolyRef ref = 0;
  float nearest[3];
  in_->query->findNearestPoly(p, &settings_.destinationExtents.x, &in_->filter, &ref, nearest);
  if (!ref) return false;
  a.target_ = vec(nearest);
  a.targetRef_ = ref;
  a.targetResolved_ = true;
  return true;
}

const Crowd* Navigation::crowdOf(const NavAgent& a) const {
  return a.crowdIndex_ >= 0 ? in_->crowd.get() : nullptr;
}

// The step --------------------------------------------------------------------

void Navigation::physicsStep(float dt) {
  if (dt <= 0.f || agents_.empty()) return;
  // 1. Rebuild the mesh if the ground, the obstacles or the settings changed.
  ensureMesh();
  if (!in_->crowd) return;

  // 2. Put agents on the mesh that were moved by hand or are still waiting for a place, and find
  //    new destinations on the mesh, in the order of the list (placing takes the crowd's free
  //    slots in turn, and both log). Then hand each one's settings, destination and braking to
  //    the crowd, on the workers: that reads and writes only the agent and its own crowd slot.
  //    With workers, where each object stands, and whether its agent can go to the crowd as it
  //    is, are read on them first: the loop starts at the first agent that cannot (most steps
  //    have none), and once an agent is placed (which moves its object, and so any agent below
  //    it) it reads the places afresh. On one thread each agent is seen to in one go.
  //    The pass on the workers also finds whether any agent's write must wait for its turn (see
  //    step 4): nothing changes that before then.
  const bool spread = workers::threads() > 1;
  driven_.clear();
  std::size_t first = 0;
  std::atomic<bool> inTurn{false};  // some agent's write must come in the order of the list, and be told at once
  if (spread) {
    seen_.resize(agents_.size());
    ready_.resize(agents_.size());
    workers::parallelFor(int(agents_.size()), kAgentGrain, [this, &inTurn](int b, int e) {
      for (int k = b; k < e; ++k) {
        prefetchAhead(agents_, std::size_t(k));
        const NavAgent& a = *agents_[std::size_t(k)];
        if (a.running() && entangled(a)) inTurn.store(true, std::memory_order_relaxed);
        const glm::vec3 at = a.transform().position();
        seen_[std::size_t(k)] = at;
        Ready& r = ready_[std::size_t(k)];
        if (!a.running() || (a.crowdIndex_ < 0 && a.placeFailed_ && at == a.placeFailedAt_))
          r = Ready::Skipped;
        else if (a.crowdIndex_ < 0 || at != a.written_ || (a.hasDestination_ && !a.targetResolved_))
          r = Ready::InTurn;
        else
          r = Ready::Driven;
      }
    });
    first = std::size_t(std::find(ready_.begin(), ready_.end(), Ready::InTurn) - ready_.begin());
    for (std::size_t i = 0; i < first; ++i)
      if (ready_[i] == Ready::Driven) driven_.push_back(agents_[i]);
  }
  bool afresh = !spread;
  for (std::size_t i = first; i < agents_.size(); ++i) {
    prefetchAhead(agents_, i);
    NavAgent& a = *agents_[i];
    if (!a.running()) continue;  // removed this frame, leaves at its end
    const glm::vec3 at = afresh ? a.transform().position() : seen_[i];
    if (a.crowdIndex_ < 0) {
      if (a.placeFailed_ && at == a.placeFailedAt_) continue;
      afresh = true;
      if (!place(a, at)) continue;
    } else if (at != a.written_) {
      afresh = true;
      unplace(a);
      if (!place(a, at)) continue;
    }
    if (a.hasDestination_ && !a.targetResolved_ && !resolveDestination(a)) {
      spdlog::warn("NavAgent on '{}': destination ({}, {}, {}) is off the navigation mesh; it stands",
                   a.object().path(), a.requested_.x, a.requested_.y, a.requested_.z);
      a.hasDestination_ = false;
    }
    if (spread)
      driven_.push_back(&a);
    else
      drive(a);
  }
  workers::parallelFor(int(driven_.size()), kAgentGrain, [this](int b, int e) {
    for (int k = b; k < e; ++k) {
      prefetchAhead(driven_, std::size_t(k));
      drive(*driven_[std::size_t(k)]);
    }
  });

  // 3. Steer and move.
  in_->crowd->step(dt);

  // 4. Positions and headings back to the objects, written in the order of the list on this thread
  //    (a write is heard by the scene's spatial index); with workers, worked out on them first.
  if (!spread) {
    for (std::size_t k = 0; k < agents_.size(); ++k) {
      prefetchAhead(agents_, k);
      NavAgent* a = agents_[k];
      if (a->crowdIndex_ < 0 || !a->running()) continue;
      Move m;
      planWriteBack(*a, dt, m);
      if (m.what) writeBack(*a, dt, m, false);
    }
    return;
  }
  // As a rule (a battle's units) each agent's object lies below no other's and has nothing
  // indexed below it, so that a write changes that object alone: each is worked out and written
  // on the workers, and the new places are told to the scene's index afterwards, in the order of
  // the list. A turn needs no telling: it moves only what lies below, and nothing indexed does.
  if (!inTurn.load(std::memory_order_relaxed)) {
    placedObjects_.resize(agents_.size());
    workers::parallelFor(int(agents_.size()), kAgentGrain, [this, dt](int b, int e) {
      for (int k = b; k < e; ++k) {
        prefetchAhead(agents_, std::size_t(k));
        NavAgent& a = *agents_[std::size_t(k)];
        SceneObject*& placed = placedObjects_[std::size_t(k)];
        placed = nullptr;
        if (a.crowdIndex_ < 0 || !a.running()) continue;
        Move m;
        planWriteBack(a, dt, m);
        if (m.what && (writeBackUntold(a, m) & Move::kPosition)) placed = &a.object();
      }
    });
    engine_.scene().spatial().movedInTurn(placedObjects_);
    return;
  }
  // Otherwise worked out on the workers, and written here in turn.
  moves_.resize(agents_.size());
  workers::parallelFor(int(agents_.size()), kAgentGrain, [this, dt](int b, int e) {
    for (int k = b; k < e; ++k) {
      prefetchAhead(agents_, std::size_t(k));
      const NavAgent& a = *agents_[std::size_t(k)];
      Move& m = moves_[std::size_t(k)];
      m.what = 0;
      if (a.crowdIndex_ >= 0 && a.running()) planWriteBack(a, dt, m);
    }
  });
  for (std::size_t k = 0; k < agents_.size(); ++k) {
    prefetchAhead(agents_, k);
    if (moves_[k].what) writeBack(*agents_[k], dt, moves_[k], true);
  }
}

void Navigation::drive(NavAgent& a) {
  Crowd& crowd = *in_->crowd;
  const int ci = a.crowdIndex_;
  Crowd::Params& params = crowd.params(ci);
  params.radius = crowdRadius(a);
  params.height = a.height;
  params.maxAcceleration = a.acceleration;
  params.optimizationRange = std::max(a.radius, 0.05f) * 30.f;
  const glm::vec3 at = crowd.position(ci);

  // 1. The destination is on this mesh (the step found it before).
  const bool fresh = a.requestDue_;
  a.requestDue_ = false;

  // 2. Stand when told to or with nowhere to go.
  if (!a.hasDestination_ || a.isStopped) {
    if (!a.hasDestination_) a.arrived_ = false;
    stand(a);
    return;
  }

  // 3. An agent that arrived stays until pushed more than a margin from where it came to rest
  //    (which is short of the destination when that cannot be reached, and may be past it after
  //    an overshoot); a destination that moves, or a stopping distance that shrinks, is followed
  //    at once. One given a destination within its stopping distance stays put.
  if (!a.moving_) {
    // Arrived means within the stopping distance itself: game code that strikes "within the
    // stopping distance" must find an agent that has arrived in reach.
    const float near = a.stoppingDistance;
    if (a.arrived_ && !fresh && a.stoppingDistance >= a.restStopping_) {
      // One that came to rest within reach of its destination walks back as soon as a push
      // takes it out of reach, however small the push: the margin only spares it the walk
      // while it is still in reach (or, short of a destination it cannot reach, still there).
      a.arrived_ = glm::distance(at, a.restAt_) <= resumeMargin(a) &&
                   (!a.restInReach_ || glm::distance(at, a.target_) <= near);
    } else {
      a.arrived_ = straightDistance(ci, a.target_, near) <= near;
      a.restAt_ = at;
      a.restStopping_ = a.stoppingDistance;
      a.restInReach_ = a.arrived_;
    }
    if (a.arrived_) {
      stand(a);
      return;
    }
  }

  // 4. Hand the crowd the destination. One that moved a little (a unit chasing another sets its
  //    destination every frame) slides the end of the path along instead of searching it again.
  if (!a.moving_) {
    crowd.requestMove(ci, dtPolyRef(a.targetRef_), a.target_);
    a.moving_ = true;
    a.pathFound_ = false;
  } else if (fresh) {
    const bool slid = crowd.targetState(ci) == Crowd::Target::Valid &&
                      glm::distance(crowd.target(ci), a.target_) < kSlideDistance &&
                      crowd.slideTarget(ci, dtPolyRef(a.targetRef_), a.target_);
    if (!slid) crowd.requestMove(ci, dtPolyRef(a.targetRef_), a.target_);
  }

  // 5. Speed: brake so as to halt at the stopping distance (without autoBraking: halt on reaching
  //    it, overshooting). The crowd also slows every agent over its last two radii by itself; the
  //    top speed makes up for that so the curve holds. At rest there, the agent has arrived.
  // The agent aims a little inside its stopping distance, so that where it comes to rest is
  // within it.
  const float d = distanceToGoal(crowd, ci);
  const float excess = d - std::max(a.stoppingDistance - kArriveTolerance, 0.f);
  float top = a.speed;
  if (excess <= kArriveTolerance) {
    top = 0.f;
  } else if (a.autoBraking && d != kUnknownDistance && crowd.cornerCount(ci) > 0) {
    top = std::min(top, std::sqrt(2.f * a.acceleration * excess));
    const float slowRadius = params.radius * 2.f;
    const glm::vec3 end = crowd.corners(ci)[crowd.cornerCount(ci) - 1];
    const float left = std::hypot(end.x - at.x, end.z - at.z);
    if (slowRadius > 0.f && left < slowRadius && left > 0.f) top = std::min(a.speed, top * slowRadius / left);
  }
  if (excess <= kArriveTolerance && crowd.velocity(ci) == glm::vec3(0.f)) {
    a.arrived_ = true;
    a.restAt_ = at;
    a.restStopping_ = a.stoppingDistance;
    a.restInReach_ = glm::distance(a.restAt_, a.target_) <= a.stoppingDistance;
    stand(a);
    return;
  }
  params.maxSpeed = top;
  params.queryRange = walkingQueryRange(a);
  params.flags = Crowd::kAnticipateTurns;
  // Separation only while the end of the path is out of its range. Nearer, whatever stands at the
  // end (a unit chasing another has it there) pushes the agent back as hard as the braking curve
  // lets it come on, and the two balance a few hundredths beyond the stopping distance: the agent
  // never comes to rest and never comes into reach. The crowd's collisions still keep bodies apart.
  if (d == kUnknownDistance || d > params.queryRange) params.flags |= Crowd::kSeparation;
  // No avoidance over the last two radii: it shies from the mesh's edges, so an agent would stall
  // a radius short of a destination at an edge (and it needs a top speed above 0 besides).
  if (a.avoidance != NavAvoidance::None && excess > 2.f * a.radius && top > 0.f)
    params.flags |= Crowd::kAvoidance;
  if (settings_.optimizeVisibility) params.flags |= Crowd::kOptimizeVisibility;
}

void Navigation::stand(NavAgent& a) {
  Crowd& crowd = *in_->crowd;
  if (a.moving_) {
    a.pathFound_ = crowd.targetState(a.crowdIndex_) == Crowd::Target::Valid;
    crowd.resetMove(a.crowdIndex_);  // it brakes at its acceleration
    a.moving_ = false;
  }
  // No steering; only the agents touching it still matter, pushing it aside.
  Crowd::Params& params = crowd.params(a.crowdIndex_);
  params.queryRange = a.radius + settings_.maxAgentRadius + kArriveTolerance;
  params.flags = 0;
  params.maxSpeed = a.speed;
}

float Navigation::straightDistance(int crowdIndex, const glm::vec3& to, float within) {
  const glm::vec3 from = in_->crowd->position(crowdIndex);
  const float d = glm::distance(from, to);
  if (d > within || d < 1e-4f) return d;
  float t = 0.f, normal[3];
  dtPolyRef visited[8];
  int nvisited = 0;
  // The crowd's query of this thread: drive() runs on the workers.
  in_->crowd->query().raycast(in_->crowd->firstPoly(crowdIndex), &from.x, &to.x, &in_->filter, &t, normal, visited,
                              &nvisited, 8);
  return t == FLT_MAX ? d : kUnknownDistance;
}

void Navigation::planWriteBack(const NavAgent& a, float dt, Move& m) const {
  const Crowd& crowd = *in_->crowd;
  // An agent the crowd left where it was (most of a fight stands) keeps its transform as it is:
  // no round trip through its parent's matrix, and nothing that tracks moves hears of it.
  m.at = crowd.position(a.crowdIndex_) + glm::vec3(0.f, a.baseOffset, 0.f);
  if (m.at != a.crowdAt_) m.what |= Move::kPosition;
  if (!a.updateRotation) return;
  const glm::vec3 v = crowd.velocity(a.crowdIndex_);
  if (v.x * v.x + v.z * v.z < kTurnMinSpeed * kTurnMinSpeed) return;
  m.from = a.transform().rotation();
  m.rotation = turnToward(m.from, v, a.angularSpeed * dt);
  m.what |= Move::kRotation;
}

glm::quat Navigation::turnToward(const glm::quat& rotation, const glm::vec3& v, float most) {
  // Yaw toward the walk, at most `most` degrees; +Z is yaw 0 and +X yaw 90.
  const glm::vec3 f = rotation * glm::vec3(0.f, 0.f, 1.f);
  const float have = glm::degrees(std::atan2(f.x, f.z));
  float turn = std::remainder(glm::degrees(std::atan2(v.x, v.z)) - have, 360.f);
  turn = std::clamp(turn, -most, most);
  return glm::angleAxis(glm::radians(have + turn), glm::vec3(0.f, 1.f, 0.f));
}

void Navigation::writeBack(NavAgent& a, float dt, const Move& m, bool planned) {
  Transform& t = a.transform();
  if (m.what & Move::kPosition) {
    t.setPosition(m.at);
    a.written_ = t.position();
    a.crowdAt_ = m.at;
  }
  if (!(m.what & Move::kRotation)) return;
  if (!planned) {
    t.setRotation(m.rotation);
    return;
  }
  // The turn was worked out from the rotation before this loop; an object whose rotation has
  // changed since (under another agent written before it) turns from where it is now.
  const glm::quat now = t.rotation();
  if (std::memcmp(&now, &m.from, sizeof now) == 0)
    t.setRotation(m.rotation);
  else
    t.setRotation(turnToward(now, in_->crowd->velocity(a.crowdIndex_), a.angularSpeed * dt));
}

std::uint8_t Navigation::writeBackUntold(NavAgent& a, const Move& m) {
  Transform& t = a.transform();
  std::uint8_t changed = 0;
  if (m.what & Move::kPosition) {
    if (t.setPositionUntold(m.at)) changed |= Move::kPosition;
    a.written_ = t.position();
    a.crowdAt_ = m.at;
  }
  // Nothing above the object is written, so it still has the rotation the turn was worked out from.
  if ((m.what & Move::kRotation) && t.setRotationUntold(m.rotation)) changed |= Move::kRotation;
  return changed;
}

bool Navigation::entangled(const NavAgent& a) {
  const SceneObject& o = a.object();
  if (o.scene().spatial().indexesBelow(o)) return true;
  // Another agent on the object itself, or on one above it, writes what this one's write reads.
  if (a.sharesObject_) return true;
  for (const SceneObject* up = o.parent(); up; up = up->parent())
    for (const auto& c : up->components())
      if (const auto* carrier = detail::asComponent<NavAgent>(c.get()); carrier && carrier->listIndex_ >= 0)
        return true;
  return false;
}

// Queries -----------------------------------------------------------------------

std::optional<glm::vec3> Navigation::nearestPoint(const glm::vec3& point) {
  ensureMesh();
  if (!in_->query) return std::nullopt;
  dtPolyRef ref = 0;
  float nearest[3];
  in_->query->findNearestPoly(&point.x, &settings_.placementExtents.x, &in_->filter, &ref, nearest);
  if (!ref) return std::nullopt;
  return vec(nearest);
}

bool Navigation::isOnMesh(const glm::vec3& point, float tolerance) {
  ensureMesh();
  if (!in_->query) return false;
  const float ext[3] = {tolerance, tolerance + settings_.agentMaxClimb, tolerance};
  dtPolyRef ref = 0;
  float nearest[3];
  in_->query->findNearestPoly(&point.x, ext, &in_->filter, &ref, nearest);
  return ref && std::hypot(nearest[0] - point.x, nearest[2] - point.z) <= tolerance;
}

NavPath Navigation::findPath(const glm::vec3& from, const glm::vec3& to) {
  ensureMesh();
  return pathOnMesh(from, to);
}

NavPath Navigation::pathOnMesh(const glm::vec3& from, const glm::vec3& to) {
  NavPath path;
  if (!in_->query) return path;
  dtNavMeshQuery& q = *in_->query;
  dtPolyRef startRef = 0, endRef = 0;
  float start[3], end[3];
  q.findNearestPoly(&from.x, &settings_.placementExtents.x, &in_->filter, &startRef, start);
  q.findNearestPoly(&to.x, &settings_.destinationExtents.x, &in_->filter, &endRef, end);
  if (!startRef || !endRef) return path;

  dtPolyRef polys[kMaxPath];
  int npolys = 0;
  q.findPath(startRef, endRef, start, end, &in_->filter, polys, &npolys, kMaxPath);
  if (npolys == 0) return path;
  path.complete = polys[npolys - 1] == endRef;
  if (!path.complete) q.closestPointOnPoly(polys[npolys - 1], end, end, nullptr);

  float corners[kMaxPath * 3];
  int ncorners = 0;
  q.findStraightPath(start, end, polys, npolys, corners, nullptr, nullptr, &ncorners, kMaxPath);
  for (int i = 0; i < ncorners; ++i) path.corners.push_back(vec(&corners[i * 3]));
  return path;
}

float Navigation::remainingDistance(const NavAgent& a) {
  const Crowd* crowd = crowdOf(a);
  if (!crowd || !a.targetResolved_ || a.requestDue_) return kUnknownDistance;
  const int ci = a.crowdIndex_;
  const glm::vec3 at = crowd->position(ci);
  // Standing, or with a corridor that stops short of the end: the path it would walk from here.
  if (!a.moving_ || (crowd->targetState(ci) == Crowd::Target::Valid && crowd->truncated(ci))) {
    const NavPath p = pathOnMesh(at, a.target_);
    return p.corners.empty() ? kUnknownDistance : p.length();
  }
  if (crowd->targetState(ci) != Crowd::Target::Valid) return kUnknownDistance;
  // Along the corridor the crowd follows.
  float corners[kMaxPath * 3];
  int ncorners = 0;
  const glm::vec3 end = crowd->corridorEnd(ci);
  in_->query->findStraightPath(&at.x, &end.x, crowd->corridor(ci), crowd->corridorLength(ci), corners, nullptr,
                               nullptr, &ncorners, kMaxPath);
  float d = 0.f;
  for (int i = 1; i < ncorners; ++i) d += glm::distance(vec(&corners[(i - 1) * 3]), vec(&corners[i * 3]));
  return d;
}

}  // namespace cb
