/*
 * Keeps an agent's orders and reports its progress, while Navigation and its crowd do the walking.
 * setDestination() and resetPath() only change state here, which the next physics step acts on;
 * warp() takes effect at once. The state queries combine these flags with what the crowd knows of
 * slot crowdIndex_, so a new order counts as pending until a step has taken it up.
 */
#include "platform/nav/NavAgent.h"

#include <spdlog/spdlog.h>

#include "platform/core/SceneObject.h"
#include "platform/nav/Crowd.h"
#include "platform/nav/Navigation.h"
#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(NavAgent, t) {
  t.field("speed", &NavAgent::speed).atLeast(0);
  t.field("acceleration", &NavAgent::acceleration).atLeast(0);
  t.field("angularSpeed", &NavAgent::angularSpeed).atLeast(0);
  t.field("radius", &NavAgent::radius).atLeast(0);
  // The height must be above 0, so the smallest value let through is 0.001.
  t.field("height", &NavAgent::height).atLeast(0.001);
  t.field("baseOffset", &NavAgent::baseOffset);
  t.field("stoppingDistance", &NavAgent::stoppingDistance).atLeast(0);
  t.field("autoBraking", &NavAgent::autoBraking);
  t.field("updateRotation", &NavAgent::updateRotation);
  t.field("avoidance", &NavAgent::avoidance);
}

// May return null, so callers test it before use.
Navigation* NavAgent::navigation() const { return object().scene().engine().findSystem<Navigation>(); }

// Creation ------------------------------------------------------------------

void NavAgent::onCreate() {
  const int a = int(avoidance);
  if (a < int(NavAvoidance::None) || a > int(NavAvoidance::High)) {
    spdlog::error("NavAgent on '{}': avoidance {} is not one of 0 (none) to 4 (high); using 1 (low)",
                  object().path(), a);
    avoidance = NavAvoidance::Low;
  }
}

void NavAgent::onEnable() { object().scene().engine().system<Navigation>().add(*this); }

void NavAgent::onDisable() {
  if (Navigation* nav = navigation()) nav->remove(*this);
  // A re-enabled agent must not resume an old order: place() would request a path again if
  // hasDestination_ were still set.
  hasDestination_ = targetResolved_ = requestDue_ = moving_ = arrived_ = pathFound_ = false;
}

// Orders --------------------------------------------------------------------

bool NavAgent::setDestination(const glm::vec3& point) {
  // Repeating the same order, even every frame, starts no new search; the comparison is exact.
  if (hasDestination_ && point == requested_) return true;
  const bool had = hasDestination_;
  const glm::vec3 oldRequested = requested_, oldTarget = target_;
  const std::uint64_t oldRef = targetRef_;
  const bool oldResolved = targetResolved_;

  // resolveDestination() reads requested_, so the new point goes in before the call.
  requested_ = point;
  hasDestination_ = true;
  targetResolved_ = false;
  requestDue_ = true;
  Navigation* nav = navigation();
  if (!nav || !nav->meshCurrent() || listIndex_ < 0) return true;  // resolved once the agent is on a mesh
  if (crowdIndex_ >= 0 && nav->resolveDestination(*this)) return true;

  // The agent or the point is off the mesh: keep walking where it was going.
  hasDestination_ = had;
  requested_ = oldRequested;
  target_ = oldTarget;
  targetRef_ = oldRef;
  targetResolved_ = oldResolved;
  requestDue_ = false;
  return false;
}

glm::vec3 NavAgent::destination() const {
  if (!hasDestination_) return transform().position();
  return targetResolved_ ? target_ : requested_;
}

// moving_ stays set on purpose: the next drive() then reaches stand(), which takes the target from
// the crowd and so makes the agent brake.
void NavAgent::resetPath() { hasDestination_ = targetResolved_ = requestDue_ = arrived_ = pathFound_ = false; }

bool NavAgent::warp(const glm::vec3& position) {
  Navigation* nav = navigation();
  // An enabled agent that found no mesh can still be warped onto it, hence listIndex_ and not
  // crowdIndex_.
  return nav && listIndex_ >= 0 && nav->warp(*this, position);
}

// State ---------------------------------------------------------------------

glm::vec3 NavAgent::velocity() const {
  const Navigation* nav = navigation();
  const Crowd* crowd = nav ? nav->crowdOf(*this) : nullptr;
  return crowd ? crowd->velocity(crowdIndex_) : glm::vec3(0.f);
}

float NavAgent::remainingDistance() const {
  if (!hasDestination_) return 0.f;
  Navigation* nav = navigation();
  return nav ? nav->remainingDistance(*this) : Navigation::kUnknownDistance;
}

bool NavAgent::pathPending() const {
  if (!hasDestination_) return false;
  // requestDue_ lasts until drive() has run in a physics step.
  if (requestDue_ || !targetResolved_) return true;
  const Navigation* nav = navigation();
  const Crowd* crowd = nav ? nav->crowdOf(*this) : nullptr;
  return crowd && moving_ && crowd->targetState(crowdIndex_) == Crowd::Target::Requesting;
}

bool NavAgent::hasPath() const {
  if (!hasDestination_ || pathPending() || crowdIndex_ < 0) return false;
  // stand() has cleared the crowd's target by now, so the flags answer for an agent at rest;
  // pathFound_ was saved just before that.
  if (arrived_) return true;
  if (!moving_) return pathFound_;  // stopped on the way
  const Navigation* nav = navigation();
  const Crowd* crowd = nav ? nav->crowdOf(*this) : nullptr;
  return crowd && crowd->targetState(crowdIndex_) == Crowd::Target::Valid;
}

}  // namespace cb
