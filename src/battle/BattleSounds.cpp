#include "battle/BattleSounds.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "battle/Archer.h"
#include "battle/Castle.h"
#include "battle/Tags.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/camera/Camera.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/time/Clock.h"

namespace cb {

CB_COMPONENT(BattleSounds, t) {
  t.field("sword", &BattleSounds::sword);
  t.field("bow", &BattleSounds::bow);
  t.field("death", &BattleSounds::death);
  t.field("castleFall", &BattleSounds::castleFall);
  t.field("bomb", &BattleSounds::bomb);
  t.field("player", &BattleSounds::player);
  t.field("bombName", &BattleSounds::bombName);
  t.field("volume", &BattleSounds::volume).range(0, 1);
  t.field("minimumGap", &BattleSounds::minimumGap).atLeast(0);
  t.field("referenceDistance", &BattleSounds::referenceDistance).above(0);
  t.field("quietest", &BattleSounds::quietest).range(0, 1);
}

void BattleSounds::onFirstFrame() {
  if (!player) player = object().get<AudioSource>();
}

void BattleSounds::afterFrame() {
  Scene& scene = object().scene();
  ++frame_;

  // 1. Living units: blows and arrows at the end of each attack cycle.
  scene.forEachWithTag(tags::kPlayerUnit, [&](SceneObject* o) { watchUnit(*o); });
  scene.forEachWithTag(tags::kEnemyUnit, [&](SceneObject* o) { watchUnit(*o); });

  // 2. Units gone from the sides: a body left on the field fell; a vanished one was taken back.
  for (auto it = units_.begin(); it != units_.end();) {
    Unit& u = it->second;
    if (u.seen == frame_) {
      ++it;
      continue;
    }
    if (u.object && u.object->hasTag(tags::kUntagged)) raise(Event::Death, u.object->transform.position());
    it = units_.erase(it);
  }

  // 3. Castles: one that loses its side's tag, or is gone (a fallen castle leaves its ruins
  //    behind and goes), has fallen.
  std::vector<SceneObject*> standing = scene.findAllWithTag(tags::kPlayerCastle);
  for (SceneObject* o : scene.findAllWithTag(tags::kEnemyCastle)) standing.push_back(o);
  for (auto it = castles_.begin(); it != castles_.end();) {
    const SceneObject* c = it->second.object.get();
    if (c && (c->hasTag(tags::kPlayerCastle) || c->hasTag(tags::kEnemyCastle))) {
      ++it;
      continue;
    }
    raise(Event::Castle, it->second.position);
    it = castles_.erase(it);
  }
  for (SceneObject* o : standing) castles_.try_emplace(o->serial(), Standing{o, o->transform.position()});

  // 4. Bomb explosions, each heard once while it lasts.
  std::unordered_set<std::uint64_t> live;
  for (SceneObject* o : scene.roots()) {
    if (o->destroyed() || !o->activeInTree() || o->name != bombName) continue;
    live.insert(o->serial());
    if (!bombs_.count(o->serial())) raise(Event::Bomb, o->transform.position());
  }
  bombs_ = std::move(live);
}

void BattleSounds::watchUnit(SceneObject& o) {
  auto [it, fresh] = units_.try_emplace(o.serial());
  Unit& u = it->second;
  if (fresh) {
    u.object = &o;
    u.archer = o.get<archer>() != nullptr;
    u.animator = o.getInChildren<Animator>();
  }
  u.seen = frame_;
  static const std::string kAttack = "Attack";  // one string for every unit and frame
  Animator* a = u.animator.get();
  if (!a || !a->isInState(kAttack)) {
    u.lastCycle = -1;
    return;
  }
  const int cycle = int(std::floor(a->normalizedTime()));
  if (u.lastCycle >= 0 && cycle > u.lastCycle) raise(u.archer ? Event::Bow : Event::Sword, o.transform.position());
  u.lastCycle = cycle;
}

void BattleSounds::raise(Event e, glm::vec3 where) {
  const std::size_t k = std::size_t(e);
  ++heard_[k];
  const AudioClipPtr clips[kEvents] = {sword, bow, death, castleFall, bomb};
  const double now = Time::realTime();
  if (!player || !clips[k] || now - lastPlayed_[k] < double(minimumGap)) return;
  float near = 1.f;
  if (const Camera* cam = Camera::main()) {
    const float d = glm::distance(cam->transform().position(), where);
    near = std::clamp(referenceDistance / std::max(d, 1e-3f), quietest, 1.f);
  }
  // Castles and the bomb are heard across the whole field.
  if (e == Event::Castle || e == Event::Bomb) near = 1.f;
  player->playOneShot(clips[k], volume * near);
  lastPlayed_[k] = now;
  ++played_[k];
}

}  // namespace cb
