#include "network/ArcherMultiplayer.h"

#include <cmath>

#include <spdlog/spdlog.h>

#include "network/CharacterMultiplayer.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/net/NetSession.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Registry.h"
#include "platform/time/Clock.h"

namespace cb {

void ArcherMultiplayer::onFirstFrame() { animator = object().getInChildren<Animator>(true); }

void ArcherMultiplayer::onFrame() {
  if (!animator) return;
  // 1. The release, at the end of each attack cycle.
  const float fraction = std::fmod(animator->normalizedTime(), 1.f);
  if (animator->getBool("Attacking") && fraction >= 0.95f && !shooting) startRoutine(shoot());
  // 2. The arrow in the hand follows the draw, whatever state plays.
  if (animationArrow) animationArrow->setActive(fraction > 0.25f && fraction < 0.95f);
}

Routine ArcherMultiplayer::shoot() {
  shooting = true;
  // A client may ask only for its own archers; the others' copies leave the asking to the host.
  if (onServer() || ownedHere()) CallCmdShoot(arrowSpawner ? arrowSpawner->transform.rotation() : transform().rotation());
  addArrowForce = true;
  co_await wait(0.5f);
  shooting = false;
}

void ArcherMultiplayer::CmdShoot(const glm::quat& rotation) {
  // Both copies of a remote player's archer ask: the host's own at once, the client's over the
  // wire a moment later. One arrow per release; a flood makes no more.
  const double now = Time::time();
  if (now - lastShot_ < kMinShotSeconds) {
    ++refused_;
    spdlog::debug("archer {}: CmdShoot {:.2f} s after the last arrow; no arrow", netId(), now - lastShot_);
    return;
  }
  const glm::quat q = glm::normalize(rotation);
  if (!arrow || !arrowSpawner || !std::isfinite(q.w) || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z))
    return;
  lastShot_ = now;
  Scene& scene = object().scene();
  SceneObject* a = scene.createFrom(arrow, arrowSpawner->transform.position(), q);
  newArrow = a;
  if (!object().scene().engine().system<NetSession>().spawn(a)) {
    scene.destroy(a);
    return;
  }
  CallRpcAssignArrow(a);
}

glm::vec3 ArcherMultiplayer::localForce(float distance, float height) {
  return {0.f, distance * 12.f + height * 45.f, distance * 55.f};
}

void ArcherMultiplayer::afterFrame() {
  if (!addArrowForce) return;
  const auto* unit = object().get<CharacterMultiplayer>();
  if (!unit) return;
  const glm::vec3 from = transform().position();
  glm::vec3 aim;
  if (unit->currentTarget && newArrow && arrowSpawner)
    aim = unit->currentTarget->transform.position();
  else if (newArrow && arrowSpawner)
    aim = unit->castleAttackPosition;
  else
    return;  // still due; tried again after the next frame
  shootingForce = glm::distance(from, aim);
  const glm::vec3 local = localForce(shootingForce, aim.y - from.y);
  if (auto* body = newArrow->get<Rigidbody>()) body->addForce(transform().rotation() * local);
  addArrowForce = false;
}

CB_COMPONENT(ArcherMultiplayer, t) {
  t.field("arrow", &ArcherMultiplayer::arrow);
  t.field("arrowSpawner", &ArcherMultiplayer::arrowSpawner);
  t.field("animationArrow", &ArcherMultiplayer::animationArrow);
  t.field("animator", &ArcherMultiplayer::animator);
}

}  // namespace cb
