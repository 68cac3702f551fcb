/*
 * Turns a unit type's base values into the effective values for its level, and matches the unit's
 * look to its name and side. Creation settles the look first and then runs UpdateInfo, which picks
 * the level and stores what atLevel computes. After a change of level, id or base values the
 * effective fields stay stale until UpdateInfo runs again.
 */
#include "battle/Stats.h"

#include "battle/BattleLooks.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "progression/ProfileKeys.h"

namespace cb {

Stats::Effective Stats::atLevel(const Stats& s, int lvl) {
  // Single precision throughout, as the stored values are floats.
  const float L = float(lvl - 1);
  Effective e{};
  e.movSpeed = s.b_movSpeed + s.b_movSpeed * (L * 0.1f);
  // For example, base health 12 at level 2 gives 14.4, stored as 14.
  e.health = float(int(s.b_health + s.b_health * (L * 0.2f)));  // truncated toward zero
  e.dmg = s.b_dmg + (L * 0.25f) * s.b_dmg;
  e.range = s.b_range + (L * 0.1f) * s.b_range;
  return e;
}

void Stats::onCreate() {
  // The unit's model follows its display name ("Archer" draws a bowman) unless its Drawable names one.
  const bool named = object().get<Drawable>() != nullptr;
  // unitLook returns a Drawable in either case, so whether one existed had to be noted before this
  // call.
  Drawable& look = unitLook(object());
  if (!named) look.model = modelKindForUnitName(Name);
  // A side already set on the Drawable is kept.
  if (look.side == DrawSide::Neutral && isPlayer) look.side = DrawSide::Player;
  UpdateInfo();
}

void Stats::UpdateInfo() {
  if (isPlayer) level = keys::unitLevel(id).read(Engine::current().profile());
  const Effective e = atLevel(*this, level);
  movSpeed = e.movSpeed;
  health = e.health;
  dmg = e.dmg;
  range = e.range;
}

// level and isPlayer are not copied either, so a later UpdateInfo scales the new base values by
// this object's own level or, for a player type, by the profile level of the copied id.
void Stats::copyStats(const Stats& b) {
  id = b.id;
  Name = b.Name;
  price = b.price;
  b_health = b.b_health;
  b_dmg = b.b_dmg;
  b_range = b.b_range;
  b_movSpeed = b.b_movSpeed;
  avatar = b.avatar;
  if (Drawable* look = object().get<Drawable>()) look->model = modelKindForUnitName(Name);
}

CB_COMPONENT(Stats, t) {
  t.field("level", &Stats::level).atLeast(1);
  t.field("Name", &Stats::Name);
  t.field("b_health", &Stats::b_health).atLeast(0);
  t.field("b_movSpeed", &Stats::b_movSpeed).atLeast(0);
  t.field("b_range", &Stats::b_range).atLeast(0);
  t.field("b_dmg", &Stats::b_dmg).atLeast(0);
  t.field("avatar", &Stats::avatar);
  t.field("health", &Stats::health);
  t.field("dmg", &Stats::dmg);
  t.field("range", &Stats::range);
  t.field("movSpeed", &Stats::movSpeed);
  t.field("price", &Stats::price).atLeast(0);
  t.field("id", &Stats::id).atLeast(0);
  t.field("isPlayer", &Stats::isPlayer);
  t.method("UpdateInfo", &Stats::UpdateInfo);
}

}  // namespace cb
