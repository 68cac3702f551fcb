// Character, in the order of its hooks:
//   start-up          agent, animators, health bar, level labels, castle, wizard routine
//   frame step        labels facing the camera, first fighting frame, unit logic
//   unit logic        health bar, target, movement and attack, death, dust, move orders
//   target rule       chooseTarget, the reference form of the rule
//   castle choice     chooseNearestCastle
//   skeleton routine  wizards only

#include "battle/Character.h"

#include <limits>

#include "battle/Archer.h"
#include "battle/BattleLooks.h"
#include "battle/Castle.h"
#include "battle/CharacterManager.h"
#include "battle/Manager.h"
#include "battle/Mobile.h"
#include "battle/Stats.h"
#include "battle/Tags.h"
#include "battle/TouchControls.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Prefetch.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Registry.h"
#include "platform/time/Clock.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "progression/ProfileKeys.h"

namespace cb {

namespace {

/// A target that is no longer a fighting unit: gone, its behaviour removed by its death, or
/// marked dead.
bool isDead(const SceneObject* o) {
  if (!o || o->destroyed()) return true;
  const Character* c = o->get<Character>();
  return !c || c->dead;
}

/// Turns a billboard (level label, health bar) so that its face points away from the camera.
void faceAwayFromCamera(SceneObject& o) {
  if (const Camera* cam = Camera::main()) o.transform.lookAt(2.f * o.transform.position() - cam->transform().position());
}

}  // namespace

// Start-up -------------------------------------------------------------------

void Character::onFirstFrame() {
  // 1. No selection, no order.
  selected = false;
  goingToClickedPos = false;

  // The model: a unit whose tag names no side wears the colour of the side it fights for.
  Drawable& look = unitLook(object());
  if (look.side == DrawSide::Neutral) look.side = attackTag == "Enemy" ? DrawSide::Player : DrawSide::Enemy;

  // 2. The path agent stops at the reach.
  agent = object().get<NavAgent>();
  if (agent) agent->stoppingDistance = castleStoppingDistance;

  // 3. Every controller of the model.
  animators.clear();
  for (Animator* a : object().getAllInChildren<Animator>()) animators.emplace_back(a);
  attackingSet_ = -1;

  // 4. Health bar: built with the first loss (showHealth), as most units of a big battle never
  // lose any before the fight has moved on; a template that builds it at once has it here.
  takeHealthBar(object().findChild("Health"));

  // 5. The level label shows during deployment.
  if (levelObj) levelObj->setActive(true);

  // 6. Values and labels from the unit's record.
  mstats = object().get<Stats>();
  if (mstats) {
    const std::string lv = std::to_string(mstats->level);
    if (LevelText1) LevelText1->text = "等级 " + lv;
    if (LevelText2) LevelText2->text = "等级 " + lv;
    if (mstats->isPlayer) {
      ProfileStore& store = object().scene().engine().profile();
      keys::spawned(mstats->id).add(store, 1);
      store.save();
      if (LevelText1) LevelText1->text = " " + lv;
    }
    lives = mstats->health;
    if (LevelText2) LevelText2->text = " " + lv;
    damage = mstats->dmg;
  }

  // 7. Bar and ring hidden until needed (the ring is built on the first selection).
  if (health) health->setActive(false);
  selectedObject = object().findChild("selected object");
  if (selectedObject) selectedObject->setActive(false);

  // 8. The bar's full length is the starting health; the health bar shows after the first loss.
  if (healthbar) healthbar->maxValue = lives;
  startLives = lives;
  defaultStoppingDistance = agent ? agent->stoppingDistance : castleStoppingDistance;

  // 9. Castle to march on.
  chooseNearestCastle();

  // 10. Walking dust, when the model has it.
  if (SceneObject* dust = object().findChild("dust")) dustEffect = dust->get<ParticleSystem>();

  // 11. Wizards cast from now on, also before the fight.
  if (wizard) startRoutine(skeletonRoutine());

  // 12. Everyone stands idle.
  setBoolOnAll("Idle", true);
}

// Frame step -----------------------------------------------------------------

void Character::onFrame() {
  // 1. The level label faces the camera.
  if (levelObj && levelObj->isActive()) faceAwayFromCamera(*levelObj);

  // 2. Units stand still until the fight and after their death.
  if (!Manager::canStart || dead) return;

  // 3. First fighting frame.
  if (!st) {
    st = true;
    // The level label is for the deployment only: it goes for good (in a battle of thousands it is
    // a good part of what every unit holds).
    if (levelObj) object().scene().destroy(levelObj.get());
    levelObj.reset();  // nothing to ask of it again, every frame
    for (const Ref<Animator>& a : animators)
      if (a) a->setTrigger("Start");
  }

  // 4. Unit logic.
  unitLogic();
}

void Character::aheadOfFrame() const {
  // What a fighting unit's step reads beyond itself: its object (the place), its castle, its
  // target and the target's place, its agent, the handle of its first controller and of its dust.
  if (!Manager::canStart || dead) return;
  prefetch(&object(), sizeof(SceneObject));
  castle.prefetch();
  currentTarget.prefetch(sizeof(SceneObject));
  agent.prefetch();
  if (!animators.empty()) animators.front().prefetch();
  dustEffect.prefetch();
}

// Unit logic -----------------------------------------------------------------

void Character::unitLogic() {
  const float dt = Time::frameTime();

  // 1. A fallen castle is replaced by the nearest standing one.
  if (!castle) chooseNearestCastle();

  // 2. Health bar, once hurt.
  if (lives != startLives) {
    if (!health) showHealth();
    if (health) {
      health->setActive(true);
      faceAwayFromCamera(*health);
      if (healthbar) healthbar->setValue(lives);
    }
  }

  // 3. Selection ring of own units.
  if (object().hasTag(tags::kPlayerUnit)) {
    if (selected && !selectedObject) selectedObject = object().scene().buildOnDemand(object(), "selected object");
    if (selectedObject) selectedObject->setActive(selected);
  }

  // 4. Current target.
  findCurrentTarget();

  // 5. Movement and attack.
  const glm::vec3 pos = transform().position();
  const float stopping = agent ? agent->stoppingDistance : castleStoppingDistance;
  SceneObject* target = currentTarget.get();
  if (goingToClickedPos) {
    // A move order: nothing else moves or attacks until the unit is there.
    if (glm::distance(pos, targetPosition) < stopping + 1.f) {
      goingToClickedPos = false;
      if (agent) {
        agent->stoppingDistance = defaultStoppingDistance;
        if (!wizardSpawns) agent->resume();
      }
    }
  } else if (target && glm::distance(pos, target->transform.position()) < minAttackDistance) {
    // Chase the enemy unit, and drain it once in reach.
    const glm::vec3 tp = target->transform.position();
    if (agent) {
      if (!wizardSpawns) agent->resume();
      agent->setDestination(tp);
    }
    const float d = glm::distance(pos, tp);
    if (d <= stopping) {
      transform().lookAt({tp.x, pos.y, tp.z});
      if (Manager::victory)
        setBoolOnAll("Idle", true);
      else
        setAttacking(true);
      if (Character* victim = target->get<Character>()) victim->lives -= dt * damage;
    }
    if ((d > stopping && !wizardSpawns) || Manager::victory || Manager::gameOver) setAttacking(false);
  } else {
    // No enemy unit near: march on the castle, and wear it down once in reach.
    if (agent) {
      if (!wizardSpawns) agent->resume();
      agent->setDestination(castleAttackPosition);
    }
    Castle* c = castle ? castle->get<Castle>() : nullptr;
    if (c && glm::distance(pos, castleAttackPosition) <= castleStoppingDistance + c->size) {
      if (agent) agent->stop();
      setAttacking(true);
      c->lives -= dt * damage;
    } else if (!wizardSpawns) {
      if (agent) agent->resume();
      setAttacking(false);
    }
  }

  // 6. Death.
  if (lives < 1.f) {
    die();
    // The behaviour is being removed: a body neither raises dust nor takes orders.
    if (dustEffect) dustEffect->stop();
    return;
  }

  // 7. Walking dust, while not attacking.
  // Only a change is passed on: play and stop walk the effect's children each time.
  if (dustEffect) {
    const bool walking = !firstAttacking();
    if (!dustKnown_ || walking != dustOn_) {
      if (walking)
        dustEffect->play();
      else
        dustEffect->stop();
      dustOn_ = walking;
      dustKnown_ = true;
    }
  }

  // 8. Move orders.
  moveOrders();
}

void Character::die() {
  Scene& scene = object().scene();

  // 1. Death effect, under the battle's controller object.
  if (dieParticles)
    scene.createFrom(dieParticles, transform().position() + glm::vec3(0.f, 2.f, 0.f), transform().rotation(),
                      scene.find("Manager"));

  // 2. Battle gold, for units of both sides.
  CharacterManager::gold += addGold;

  // 3. Kill counters.
  if (object().hasTag(tags::kEnemyUnit)) {
    if (mstats) {
      ProfileStore& store = scene.engine().profile();
      keys::killed(mstats->id).add(store, 1);
      store.save();
    }
    Manager::enemiesKilled += 1;
  } else {
    Manager::playersKilled += 1;
  }

  // 4. The body falls.
  dead = true;
  if (Drawable* look = object().get<Drawable>()) look->dead = true;
  if (health) health->setActive(false);
  if (Collider* shape = object().get<Collider>()) shape->setEnabled(false);
  for (const Ref<Animator>& a : animators)
    if (a) a->setTrigger("Die");

  // 5. No longer a unit: searches by tag skip it from now on.
  scene.destroy(static_cast<Component*>(this));
  object().setTag(tags::kUntagged);
  if (agent) agent->setEnabled(false);

  // 6. Every body stays on the field except a dragon's.
  if (mstats && mstats->Name == "Dragon") scene.destroy(&object(), 1.f);
}

void Character::takeHealthBar(SceneObject* bar) {
  health = bar;
  if (bar)
    if (SceneObject* slider = bar->findChild("Healthbar")) healthbar = slider->get<Slider>();
}

void Character::showHealth() {
  takeHealthBar(object().scene().buildOnDemand(object(), "Health"));
  if (healthbar) healthbar->maxValue = startLives;
}

void Character::fallToBomb() {
  if (fallen_ || dead) return;
  fallen_ = true;
  // No self-transition leads into "Die", so the death's own trigger later leaves it lying.
  for (const Ref<Animator>& a : animators)
    if (a) a->play("Die");
  if (levelObj) levelObj->setActive(false);
}

void Character::moveOrders() {
  if (!selected) return;
  Scene& scene = object().scene();
  const bool touchPanel = findTouchPanel(scene) != nullptr;
  const bool ordered = touchPanel ? (Input::mousePressed(0) && Mobile::selectionModeMove)
                                  : Input::mousePressed(1);
  if (!ordered) return;
  const Camera* cam = Camera::main();
  if (!cam) return;
  RayHit hit;
  if (!Physics::raycast(cam->rayThroughScreen(Input::mousePosition()), hit) || !hit.object ||
      !hit.object->hasTag(tags::kBattleGround))
    return;
  if (agent) {
    agent->resume();
    agent->setDestination(hit.point);
  }
  targetPosition = hit.point;
  goingToClickedPos = true;
  // Archers walk right up to an ordered point instead of stopping at bow range.
  if (agent && object().get<archer>()) agent->stoppingDistance = 2.f;
  setAttacking(false);
  if (SceneObject* marker = CharacterManager::target.get()) {
    marker->transform.setPosition(hit.point);
    marker->setActive(true);
  }
}

void Character::setBoolOnAll(const std::string& parameter, bool value) {
  for (const Ref<Animator>& a : animators)
    if (a) a->setBool(parameter, value);
}

void Character::setAttacking(bool on) {
  // Most frames tell a unit what it was told the frame before. Nothing but this behaviour sets
  // "Attacking" on its controllers, and they keep it (a unit's model is not switched off and on
  // in a fight, which would bind them afresh), so a repeat is dropped without reaching them:
  // thousands of units' controllers lie far apart in memory.
  if (attackingSet_ == std::int8_t(on)) return;
  setBoolOnAll("Attacking", on);
  attackingSet_ = std::int8_t(on);
  attackingHeld_ = !animators.empty() && animators.front() && animators.front()->getBool("Attacking");
}

bool Character::firstAttacking() const {
  if (animators.empty() || !animators.front()) return false;
  return attackingSet_ >= 0 ? attackingHeld_ : animators.front()->getBool("Attacking");
}

// Target rule ----------------------------------------------------------------

Character::TargetSearch Character::targetSearch = Character::TargetSearch::Indexed;

void Character::findCurrentTarget() {
  Scene& scene = object().scene();
  SceneObject* held = currentTarget.get();
  SceneObject* chosen = nullptr;
  if (targetSearch == TargetSearch::Indexed) {
    chosen = searchIndexed();
  } else {
    enemies = scene.findAllWithTag(attackTag);
    chosen = chooseTarget(enemies, transform().position(), held);
  }
  // Most frames keep the target: a new handle would read the target's own memory and count a
  // reference up and another down, for thousands of units.
  if (chosen != held) currentTarget = chosen;
}

SceneObject* Character::searchIndexed() const {
  return chooseTargetIndexed(object().scene(), attackTag, transform().position(), currentTarget.get(), &object());
}

SceneObject* Character::chooseTarget(const std::vector<SceneObject*>& candidates, const glm::vec3& from,
                                    SceneObject* current) {
  if (candidates.empty()) return nullptr;
  if (candidates.size() == 1) return isDead(candidates.front()) ? nullptr : candidates.front();

  // Walk in search order keeping the smallest distance seen; a strictly nearer candidate takes
  // over, unless the target held at that moment (maybe taken earlier in this walk) is alive and
  // within 2 units, so a unit does not drop the enemy it is fighting for one a little nearer.
  // A dead target is never kept.
  float closest = std::numeric_limits<float>::infinity();
  for (SceneObject* candidate : candidates) {
    const float d = glm::distance(from, candidate->transform.position());
    if (d < closest) {
      closest = d;
      const bool keep = !isDead(current) && glm::distance(from, current->transform.position()) <= 2.f;
      if (!keep) current = candidate;
    }
  }
  return current;
}

// The walk above, read off: with two or more candidates a living current target within 2 units
// is kept throughout. Otherwise the target becomes each candidate that is strictly nearer than
// all before it, until one is held that is alive and within 2 units. The first candidate within
// 2 units (in search order) is always such a record, since every earlier one lies beyond 2; so
// the result is the first living record among the candidates within 2 units, else the last
// record of the walk: the nearest candidate, the earliest of equally near ones. No candidate at
// a finite distance leaves the target as it was.
SceneObject* Character::chooseTargetIndexed(Scene& scene, const std::string& tag, const glm::vec3& from,
                                           SceneObject* current, const SceneObject* asker) {
  SceneObject* only = nullptr;
  const std::size_t count = scene.spatial().count(tag, 2, &only);
  if (count == 0) return nullptr;
  if (count == 1) return isDead(only) ? nullptr : only;
  if (!isDead(current) && glm::distance(from, current->transform.position()) <= 2.f) return current;

  // The nearest first: most searches come from units on the march, with no candidate within 2
  // units, and then it is the answer without a second look at the tree.
  // The target held is where the nearest was last frame, as a rule: a bound to start from.
  SceneObject* nearest = scene.spatial().nearest(tag, from, current, asker);
  if (!nearest) return current;
  if (glm::distance(from, nearest->transform.position()) > 2.f) return nearest;

  thread_local std::vector<SceneObject*> close;
  scene.spatial().within(tag, from, 2.f, close);
  float closest = std::numeric_limits<float>::infinity();
  for (SceneObject* candidate : close) {
    const float d = glm::distance(from, candidate->transform.position());
    if (d < closest) {
      closest = d;
      if (!isDead(candidate)) return candidate;
    }
  }
  return nearest;
}

// Castle choice --------------------------------------------------------------

void Character::chooseNearestCastle() {
  const glm::vec3 pos = transform().position();
  SceneObject* nearest = nullptr;
  float best = std::numeric_limits<float>::infinity();
  for (SceneObject* o : object().scene().findAllWithTag(attackCastleTag)) {
    const Castle* c = o->get<Castle>();
    if (!c || c->lives <= 0.f) continue;
    const float d = glm::distance(pos, o->transform.position());
    if (d < best) {  // strictly nearer: the first in search order wins ties
      best = d;
      nearest = o;
    }
  }
  // None standing: keep marching on the last castle's place.
  if (!nearest) return;
  castle = nearest;
  if (nearest->get<Castle>()->lives > 0.f) castleAttackPosition = nearest->transform.position();
}

// Skeleton routine -----------------------------------------------------------

Routine Character::skeletonRoutine() {
  // 1. No casting effect yet.
  if (spawnEffect) spawnEffect->stop();
  for (;;) {
    // 2. Only a wizard with no fight on its hands casts.
    SceneObject* target = currentTarget.get();
    if (firstAttacking() ||
        (target && glm::distance(transform().position(), target->transform.position()) < minAttackDistance)) {
      co_await wait(newSkeletonsWaitTime);
      continue;
    }
    wizardSpawns = true;
    if (Drawable* look = object().get<Drawable>()) look->casting = true;
    if (agent) agent->stop();
    if (!animators.empty() && animators.front()) animators.front()->setBool("Spawning", true);
    co_await wait(0.5f);

    // 3. Raise the skeletons one by one over 2 s.
    if (spawnEffect) spawnEffect->play();
    for (int i = 0; i < skeletonAmount; ++i) {
      raiseSkeleton();
      co_await wait(2.f / float(skeletonAmount));
    }

    // 4. Effect off.
    if (spawnEffect) spawnEffect->stop();
    co_await wait(0.5f);

    // 5. Free to move again until the next casting.
    wizardSpawns = false;
    if (Drawable* look = object().get<Drawable>()) look->casting = false;
    if (!animators.empty() && animators.front()) animators.front()->setBool("Spawning", false);
    co_await wait(newSkeletonsWaitTime);
  }
}

void Character::raiseSkeleton() {
  if (!skeleton) return;
  // Beside the wizard, a little ahead along +x, in world axes.
  const float r1 = Random::range(1.f, 2.f);
  const float r2 = Random::range(-0.5f, 0.5f);
  const glm::vec3 p = transform().position();
  object().scene().createFrom(skeleton, {p.x + r1, p.y, p.z + r2}, glm::quat(1.f, 0.f, 0.f, 0.f));
}

// Registration ---------------------------------------------------------------

CB_COMPONENT(Character, t) {
  t.field("lives", &Character::lives);
  t.field("damage", &Character::damage).atLeast(0);
  t.field("minAttackDistance", &Character::minAttackDistance).atLeast(0);
  t.field("castleStoppingDistance", &Character::castleStoppingDistance).atLeast(0);
  t.field("addGold", &Character::addGold);
  t.field("attackTag", &Character::attackTag);
  t.field("attackCastleTag", &Character::attackCastleTag);
  t.field("dieParticles", &Character::dieParticles);
  t.field("selected", &Character::selected);
  t.field("currentTarget", &Character::currentTarget);
  t.field("castleAttackPosition", &Character::castleAttackPosition);
  t.field("wizard", &Character::wizard);
  t.field("spawnEffect", &Character::spawnEffect);
  t.field("skeleton", &Character::skeleton);
  t.field("skeletonAmount", &Character::skeletonAmount).atLeast(0);
  t.field("newSkeletonsWaitTime", &Character::newSkeletonsWaitTime).atLeast(0);
  t.field("levelObj", &Character::levelObj);
  t.field("LevelText1", &Character::LevelText1);
  t.field("LevelText2", &Character::LevelText2);
}

}  // namespace cb
