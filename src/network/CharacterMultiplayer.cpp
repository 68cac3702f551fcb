// CharacterMultiplayer, in hook order:
//   creation      no sides yet
//   first frame   controller, agent, health bar, selection ring
//   each frame    health bar, movement and contact by destination mode, orders; on the host
//                 the target scan, castle choice, mode decision and death
//   bodies        the go-to-point operation and the client RPCs

#include "network/CharacterMultiplayer.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <spdlog/spdlog.h>

#include "battle/Archer.h"
#include "battle/BattleLooks.h"
#include "battle/Castle.h"
#include "battle/Mobile.h"
#include "network/CharacterManagerMultiplayer.h"
#include "network/MobileMultiplayer.h"
#include "platform/anim/Animator.h"
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/nav/NavAgent.h"
#include "platform/net/NetSession.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Registry.h"
#include "platform/time/Clock.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

namespace cb {

namespace {

// Runs one battle unit from a shared mode number. Every frame move acts on the synchronised target
// position, click point and destination; where the server runs, hostDecisions then picks target,
// castle and mode and sends them back through the Rpc bodies near the end. Lives drain separately
// on each machine, yet the host's count alone ends a unit. An order to walk raises
// goingToClickedPos, which outranks fight and castle until RpcResumeAgent clears it.
constexpr const char* kAttacking = "Attacking";

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Swaps the height for the unit's own, so that lookAt turns the unit about its vertical axis and
// does not tilt it towards a higher or lower point.
glm::vec3 flat(const glm::vec3& at, float y) { return {at.x, y, at.z}; }

// The whole name must be one number that fits an int: "12" gives 12, while "12a", "castle 1" and
// an empty name fail.
bool readCastleId(const std::string& name, int& id) {
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), id);
  return ec == std::errc() && end == name.data() + name.size() && !name.empty();
}

}  // namespace

// Creation and first frame ---------------------------------------------------------------------

void CharacterMultiplayer::onCreate() {
  attackTag = tags::kUntagged;
  attackCastleTag = tags::kUntagged;
  unitLook(object());
}

void CharacterMultiplayer::onFirstFrame() {
  animator = object().getInChildren<Animator>(true);
  agent = object().get<NavAgent>();
  selected = false;
  NetworkgoingToClickedPos(false);
  health = object().findChild("Health");
  if (health)
    if (SceneObject* bar = health->findChild("Healthbar")) healthbar = bar->get<Slider>();
  selectedObject = object().findChild("selected object");
  if (selectedObject) selectedObject->setActive(false);
  // The full bar is whatever lives holds at this moment, so the start value must be in place
  // before the first frame.
  if (healthbar) healthbar->maxValue = lives;
  // Kept because goToClickedPosition shortens the agent's distance for some units; RpcResumeAgent
  // restores it from here.
  defaultStoppingDistance = agent ? agent->stoppingDistance : 0.f;
}

// Each frame -----------------------------------------------------------------------------------

void CharacterMultiplayer::onFrame() {
  const float dt = Time::frameTime();

  // 1. Health bar facing away from the camera, its value, the selection ring.
  if (health)
    if (const Camera* cam = Camera::main())
      health->transform.lookAt(2.f * health->transform.position() - cam->transform().position());
  if (healthbar) healthbar->setValue(lives);
  if (selectedObject) selectedObject->setActive(selected);

  // 2. Movement and contact.
  move(dt);

  // 3. Orders of the owner.
  if (selected) checkForClickedPosition();

  // 4. The rest is the host's to decide.
  if (!serverRunning()) return;
  // Comes after move, so the death test already sees the lives drained by this unit's own step in
  // the same frame.
  hostDecisions();
}

// Acts on the mode without changing it. When no branch fits, such as mode 1 with the target gone,
// the unit gets no new instruction until the host announces another mode.
void CharacterMultiplayer::move(float dt) {
  const glm::vec3 pos = transform().position();
  SceneObject* target = currentTarget.get();
  Castle* c = castle ? castle->get<Castle>() : nullptr;
  if (destination == kFight && target && !goingToClickedPos) {
    if (agent) agent->setDestination(currentTargetPosition);
    // Reach is measured to the synchronised position, not to the local copy of the target, which
    // may stand elsewhere on this machine.
    if (glm::distance(currentTargetPosition, pos) <= stoppingDistance()) {
      transform().lookAt(flat(currentTargetPosition, pos.y));
      setAttacking(true);
      // Damage is per second: with damage 10 and a frame of 0.02 s the victim loses 0.2, so 100
      // lives last ten seconds against one attacker.
      if (auto* victim = target->get<CharacterMultiplayer>()) victim->lives -= dt * damage;
    }
  } else if (destination == kAtCastle && c) {
    // The castle's size widens the reach: 2 plus a size of 5 stops the agent at a distance of 7 or
    // less.
    if (glm::distance(pos, castleAttackPosition) <= castleStoppingDistance + c->size) {
      if (agent) agent->stop();
      setAttacking(true);
    }
    transform().lookAt(flat(castleAttackPosition, pos.y));
    c->lives -= dt * damage;
  } else if (destination == kToPoint) {
    if (agent) agent->setDestination(clickedPosition);
    setAttacking(false);
  } else if (destination == kToCastle) {
    if (agent) {
      agent->setDestination(castleAttackPosition);
      // Mode 4 stops the agent, so a unit sent on to another castle would stand still without
      // this.
      agent->resume();
    }
    setAttacking(false);
  }
}

// Order matters here: the target's position is published before the mode is judged, and death
// comes last because die() destroys the object.
void CharacterMultiplayer::hostDecisions() {
  Scene& scene = object().scene();
  const glm::vec3 pos = transform().position();

  // 5. Target scan: while there is no target, every enemy nearer than all before it is announced.
  enemies = scene.findAllWithTag(attackTag);
  float best = std::numeric_limits<float>::infinity();
  for (SceneObject* enemy : enemies) {
    const float d = glm::distance(enemy->transform.position(), pos);
    if (d < best) {
      best = d;
      // A unit with a target keeps it, even when another enemy comes nearer; the scan has an
      // effect again once currentTarget is empty.
      if (!currentTarget) CallRpcSetCurrentTarget(idOf(enemy));
    }
  }

  // 6. The target's position as the host sees it.
  SceneObject* target = currentTarget.get();
  if (target) NetworkcurrentTargetPosition(target->transform.position());

  // 7. Castle choice.
  if (!castle) {
    SceneObject* nearest = nullptr;
    float nearestDistance = std::numeric_limits<float>::infinity();
    for (SceneObject* o : scene.findAllWithTag(attackCastleTag)) {
      const float d = glm::distance(o->transform.position(), pos);
      if (d < nearestDistance) {
        nearestDistance = d;
        nearest = o;
      }
    }
    int id = 0;
    // The number in the name identifies the castle to the other machines, which search their own
    // scene for it, so names must be unique within one side.
    if (nearest && readCastleId(nearest->name, id))
      CallRpcSetClosestCastle(nearest->transform.position(), id);
    else if (nearest)
      spdlog::error("unit '{}': castle '{}' cannot be announced; castles are named 0, 1, 2, ...", object().name,
                    nearest->path());
  }

  // 8. Mode decision.
  const float stopping = stoppingDistance();
  // Announces a mode only when it differs from the present one, which avoids a message every
  // frame. Without a castle it falls back to mode 2, towards the last castleAttackPosition.
  const auto castleRule = [&] {
    const Castle* c = castle ? castle->get<Castle>() : nullptr;
    if (c && glm::distance(pos, castleAttackPosition) <= castleStoppingDistance + c->size) {
      if (destination != kAtCastle) CallRpcChangeDestination(kAtCastle);
    } else if (destination != kToCastle) {
      CallRpcChangeDestination(kToCastle);
    }
  };
  if (goingToClickedPos) {
    // One unit of tolerance is added: with a stopping distance of 2, anything under 3 counts as
    // arrived.
    const bool there = glm::distance(pos, clickedPosition) < stopping + 1.f;
    const bool still = !agent || agent->velocity() == glm::vec3(0.f);
    // The agent must have come to rest in either case. With selection mode on, a unit halted short
    // of its point stays under the order; with it off, resting is enough to end it.
    if ((there || !CharacterManagerMultiplayer::selectionMode) && still) CallRpcResumeAgent();
  } else if (target && glm::distance(pos, target->transform.position()) < minAttackDistance) {
    // A unit already striking a castle is not drawn away by an enemy nearby; it leaves mode 4
    // through the castle rule, and may fight after that.
    if (destination == kAtCastle) {
      castleRule();
    } else {
      if (destination != kFight) CallRpcChangeDestination(kFight);
      // The target has moved out of reach but is still near enough to chase, so the attack pose is
      // dropped; move sets it again on contact.
      if (glm::distance(pos, target->transform.position()) > stopping && attacking())
        CallRpcSetAnimation(kAttacking, false);
    }
  } else {
    castleRule();
  }

  // 9. Death, decided here only.
  if (lives < 1.f) die();
}

// Reached when lives falls below 1, so a unit with 0.9 left is dead. The kill is reported first,
// since the report needs the side tag that is cleared afterwards.
void CharacterMultiplayer::die() {
  Scene& scene = object().scene();
  if (dieParticles) {
    const glm::vec3 at = transform().position() + glm::vec3(0.f, 2.f, 0.f);
    // Creating the effect makes it on the host alone; the session's spawn is what brings it to the
    // clients.
    if (SceneObject* fx = scene.createFrom(dieParticles, at, transform().rotation())) object().scene().engine().system<NetSession>().spawn(fx);
  }
  // The host's own player object is the one whose camera is on.
  for (CharacterManagerMultiplayer* m : scene.findComponents<CharacterManagerMultiplayer>())
    if (SceneObject* cam = m->object().findChild("Camera"); cam && cam->isActive())
      m->enemyUnitKilled(object().tag(), unitType);
  // Without its side tag the unit no longer turns up in the enemy scans of other units, should the
  // object outlast this call.
  object().setTag(tags::kUntagged);
  scene.destroy(&object());
}

void CharacterMultiplayer::checkForClickedPosition() {
  Scene& scene = object().scene();
  const bool mobile = scene.find("Mobile") != nullptr;
  const bool mobileMultiplayer = scene.find("Mobile multiplayer") != nullptr;
  // The right button orders units unless an object named "Mobile" exists. The left button, or a
  // tap, does so only in a mobile scene whose move mode is on.
  const bool fired = (Input::mousePressed(1) && !mobile) ||
                     (Input::mousePressed(0) && mobile && Mobile::selectionModeMove) ||
                     (Input::mousePressed(0) && mobileMultiplayer && MobileMultiplayer::selectionModeMove);
  if (!fired) return;
  const Camera* cam = Camera::main();
  RayHit hit;
  if (!cam || !Physics::raycast(cam->rayThroughScreen(Input::mousePosition()), hit) || !hit.object ||
      !hit.object->hasTag(tags::kBattleGround))
    return;
  // The marker is shared by all units and moved on this machine alone, at once, without waiting
  // for the host's answer.
  if (SceneObject* marker = CharacterManagerMultiplayer::target.get()) {
    marker->transform.setPosition(hit.point);
    marker->setActive(true);
  }
  if (serverRunning())
    goToClickedPosition(hit.point);
  else
    CallCmdGoToClickedPosition(hit.point);
}

// Bodies ---------------------------------------------------------------------------------------

void CharacterMultiplayer::goToClickedPosition(const glm::vec3& position) {
  // The point comes from the owner's machine; one that is no point at all sends nobody anywhere.
  if (!finite(position)) {
    spdlog::warn("unit '{}' (network id {}): order to a point that is not finite refused", object().name, netId());
    return;
  }
  // Raising the flag blocks the fight branch in move and holds hostDecisions to the walk, so a
  // near enemy does not cancel the order.
  NetworkgoingToClickedPos(true);
  NetworkclickedPosition(position);
  CallRpcChangeDestination(kToPoint);
  // Archers close to within 2 of the point whatever distance they normally keep; the default comes
  // back in RpcResumeAgent.
  if (agent && object().get<archer>()) agent->stoppingDistance = 2.f;
  if (attacking()) CallRpcSetAnimation(kAttacking, false);
}

// The side is read from the unit's own tag. Before that tag is set only the position is kept and
// castle stays empty, so the host announces again on a later frame.
void CharacterMultiplayer::RpcSetClosestCastle(const glm::vec3& attackPosition, int castleId) {
  castleAttackPosition = attackPosition;
  const char* search = object().hasTag("Player 1 unit")   ? "Player 2 castle"
                       : object().hasTag("Player 2 unit") ? "Player 1 castle"
                                                          : nullptr;
  if (!search) return;
  const std::string name = std::to_string(castleId);
  for (SceneObject* o : object().scene().findAllWithTag(search))
    if (o->name == name) castle = o;
}

void CharacterMultiplayer::RpcSetCurrentTarget(NetId netID) {
  // An id that matches no object on this machine leaves the former target in place.
  if (SceneObject* o = objectOf(netID)) currentTarget = o;
}

void CharacterMultiplayer::RpcChangeDestination(int newDestination) {
  // Zero is ignored, so a unit that has been given a mode cannot be sent back to having none.
  if (newDestination != 0) destination = newDestination;
  if (agent) agent->resume();
}

void CharacterMultiplayer::RpcSetAnimation(const std::string& animation, bool state) {
  if (!animation.empty() && animator) animator->setBool(animation, state);
}

void CharacterMultiplayer::RpcResumeAgent() {
  NetworkgoingToClickedPos(false);
  if (agent) {
    agent->stoppingDistance = defaultStoppingDistance;
    agent->resume();
  }
}

// Helpers --------------------------------------------------------------------------------------

bool CharacterMultiplayer::attacking() const { return animator && animator->getBool(kAttacking); }

void CharacterMultiplayer::setAttacking(bool on) {
  if (animator) animator->setBool(kAttacking, on);
}

// A unit without an agent uses its castle reach for unit fights too.
float CharacterMultiplayer::stoppingDistance() const { return agent ? agent->stoppingDistance : castleStoppingDistance; }

CB_COMPONENT(CharacterMultiplayer, t) {
  t.field("lives", &CharacterMultiplayer::lives);
  t.field("damage", &CharacterMultiplayer::damage).atLeast(0);
  t.field("minAttackDistance", &CharacterMultiplayer::minAttackDistance).atLeast(0);
  t.field("castleStoppingDistance", &CharacterMultiplayer::castleStoppingDistance).atLeast(0);
  t.field("dieParticles", &CharacterMultiplayer::dieParticles);
  t.field("unitType", &CharacterMultiplayer::unitType);
  t.field("healthBarFill", &CharacterMultiplayer::healthBarFill);
  t.field("selected", &CharacterMultiplayer::selected);
  t.field("castleAttackPosition", &CharacterMultiplayer::castleAttackPosition);
  // The range must follow the Destination enum, whose values run from kNone 0 to kAtCastle 4.
  t.field("destination", &CharacterMultiplayer::destination).range(0, 4);
}

}  // namespace cb
