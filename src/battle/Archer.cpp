#include "battle/Archer.h"

#include <cmath>

#include "battle/Character.h"
#include "battle/Tags.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Drawable.h"
#include "platform/scene/Registry.h"

namespace cb {

// archer ---------------------------------------------------------------------

void archer::onFirstFrame() {
  // A template that names no controller shoots with the model's own.
  if (!animator) animator = object().getInChildren<Animator>();
  unit_ = object().get<Character>();
}

void archer::onFrame() {
  // A dead archer's behaviour is gone; it looses no more arrows.
  if (!unit_) return;
  // Release at the end of each attack cycle, at most one arrow per 0.5 s.
  if (animator && animator->getBool("Attacking") && std::fmod(animator->normalizedTime(), 1.f) >= 0.95f && !shooting)
    startRoutine(shot());
}

Routine archer::shot() {
  shooting = true;
  if (arrow && arrowSpawner) {
    const Transform& at = arrowSpawner->transform;
    SceneObject* a = object().scene().createFrom(arrow, at.position(), at.rotation());
    newArrow = a;
    if (Arrow* tag = a->get<Arrow>()) tag->arrowOwner = &object();
    a->setParent(nullptr);  // flies on its own, whatever the archer does
  }
  addArrowForce = true;
  co_await wait(0.5f);
  shooting = false;
}

void archer::afterFrame() {
  // The throw: once per arrow, in the frame of its release.
  if (!addArrowForce) return;
  const Character* unit = unit_.get();
  if (!unit) return;
  const glm::vec3 from = transform().position();
  float d = 0.f, h = 0.f, forward = 0.f;
  if (unit->currentTarget && newArrow && arrowSpawner) {
    const glm::vec3 to = unit->currentTarget->transform.position();
    d = glm::distance(from, to);
    h = to.y - from.y;
    forward = 30.f;
  } else if (newArrow && arrowSpawner) {
    d = glm::distance(from, unit->castleAttackPosition);
    h = unit->castleAttackPosition.y - from.y;
    forward = 20.f;  // castles are big targets: a flatter, shorter throw
  } else {
    return;
  }
  shootingForce = d;
  // Higher for a target above, longer for a target farther off; in the archer's own axes.
  const glm::vec3 local{0.f, d * 5.f + h * 45.f, d * forward};
  if (Rigidbody* body = newArrow->get<Rigidbody>()) body->addForce(transform().rotation() * local, ForceMode::Force);
  addArrowForce = false;
}

// Arrow ----------------------------------------------------------------------

void Arrow::onCreate() { Drawable::of(object(), DrawShape::Arrow); }

void Arrow::onFirstFrame() { object().scene().destroy(&object(), 5.f); }

void Arrow::onTriggerEnter(Collider& other) {
  SceneObject& o = other.object();
  // Arrows carry no damage: they vanish on the first unit (of either side) or the ground.
  const bool unit = o.hasTag(tags::kEnemyUnit) || o.hasTag(tags::kPlayerUnit);
  if ((unit && &o != arrowOwner.get()) || (!unit && o.hasTag(tags::kBattleGround)))
    object().scene().destroy(&object());
}

// Registration ---------------------------------------------------------------

CB_COMPONENT(archer, t) {
  t.field("arrow", &archer::arrow);
  t.field("arrowSpawner", &archer::arrowSpawner);
  t.field("shooting", &archer::shooting);
  t.field("addArrowForce", &archer::addArrowForce);
  t.field("newArrow", &archer::newArrow);
  t.field("shootingForce", &archer::shootingForce);
  t.field("animator", &archer::animator);
}

CB_COMPONENT(Arrow, t) { t.field("arrowOwner", &Arrow::arrowOwner); }

}  // namespace cb
