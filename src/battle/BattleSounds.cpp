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
  watchSide(tags::kPlayerUnit);
  watchSide(tags::kEnemyUnit);

  // 2. Units gone from the sides: a body left on the field fell; a vanished one was taken back.
  std::size_t kept = 0;
  for (Unit& u : units_) {
    if (u.seen == frame_) {
      if (&units_[kept] != &u) units_[kept] = std::move(u);
      ++kept;
      continue;
    }
    if (u.object && u.object->hasTag(tags::kUntagged)) raise(Event::Death, u.object->transform.position());
  }
  units_.resize(kept);
  if (!fresh_.empty()) {
    const auto bySerial = [](const Unit& a, const Unit& b) { return a.serial < b.serial; };
    std::sort(fresh_.begin(), fresh_.end(), bySerial);
    if (units_.empty()) {
      units_.swap(fresh_);  // the first frame of a fight: every unit is new
    } else {
      const auto middle = std::ptrdiff_t(units_.size());
      units_.insert(units_.end(), std::make_move_iterator(fresh_.begin()), std::make_move_iterator(fresh_.end()));
      std::inplace_merge(units_.begin(), units_.begin() + middle, units_.end(), bySerial);
    }
    fresh_.clear();
    if (fresh_.capacity() > kKeptFresh) fresh_.shrink_to_fit();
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

void BattleSounds::watchSide(const char* tag) {
  // The units of the side in their list's order, each found in units_ from where the one before
  // was (a unit out of order is looked for from the start). What a unit's check reads (its
  // animator's handle and the animator) lies all over the heap: the entry some places on is
  // asked for ahead.
  constexpr std::size_t kAhead = 8;
  std::size_t at = 0;
  std::uint64_t last = 0;
  object().scene().forEachWithTag(tag, [&](SceneObject* o) {
    const std::uint64_t serial = o->serial();
    at = seek(serial > last ? at : 0, serial);
    last = serial;
    if (at + kAhead < units_.size()) units_[at + kAhead].animator.prefetch(sizeof(Animator));
    if (at < units_.size() && units_[at].serial == serial) {
      watch(*o, units_[at]);
      return;
    }
    Unit& u = fresh_.emplace_back();
    u.serial = serial;
    u.object = o;
    u.archer = o->get<archer>() != nullptr;
    u.animator = o->getInChildren<Animator>();
    watch(*o, u);
  });
}

std::size_t BattleSounds::seek(std::size_t from, std::uint64_t serial) const {
  // The first entry from `from` on with this serial or a later one: a few steps, doubling, then
  // halving the last one.
  const std::size_t n = units_.size();
  std::size_t lo = from, step = 1;
  while (lo < n && units_[lo].serial < serial) {
    const std::size_t next = std::min(n, lo + step);
    if (next == n || units_[next].serial >= serial) {
      const auto it = std::lower_bound(units_.begin() + std::ptrdiff_t(lo), units_.begin() + std::ptrdiff_t(next),
                                       serial, [](const Unit& u, std::uint64_t s) { return u.serial < s; });
      return std::size_t(it - units_.begin());
    }
    lo = next;
    step *= 2;
  }
  return lo;
}

void BattleSounds::watch(SceneObject& o, Unit& u) {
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
