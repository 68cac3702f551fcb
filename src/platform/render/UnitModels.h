#pragma once
// The procedural low-poly unit models: one recognisable silhouette per kind
// of unit, made of a few rigid parts that the pose moves (legs swing, the
// weapon arm strikes, wings flap). Models stand on y = 0 and face +Z; the side
// colour goes where the team weight is set (MeshData.h).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/MeshData.h"

namespace cb {

enum class ModelKind {
  Swordsman,  ///< Sword and kite shield.
  Archer,     ///< Bow, quiver and hood.
  Wizard,     ///< Robe, pointed hat and a staff with a glowing orb.
  Lancer,     ///< A rider with a long lance on a horse.
  Heavy,      ///< Plate armour, a great hammer and a tower shield.
  Spearman,   ///< A long spear and a round shield.
  Axeman,     ///< A two-handed axe and a horned helmet.
  Dragon,     ///< Four legs, a long neck and tail, two wings.
  Skeleton,   ///< Bones and a rusty blade.
  Brute,      ///< A hulking giant with a club.
  Rogue,      ///< A hooded figure with two daggers.
  Griffin,    ///< An eagle's head and wings on a lion's body.
  Count
};

/// What a part is, which decides how the pose moves it.
enum class PartRole {
  Body,           ///< Torso and everything fixed to it.
  Head,
  LegLeft, LegRight,
  ArmLeft,        ///< The shield or bow arm.
  ArmRight,       ///< The weapon arm.
  MountLegFront,  ///< A horse's front legs.
  MountLegBack,
  WingLeft, WingRight,
  Tail,
};

struct ModelPart {
  PartRole role = PartRole::Body;
  glm::vec3 pivot{0.f};  ///< The joint it turns about, model space.
  MeshData mesh;         ///< Model space (not relative to the pivot).
};

struct UnitModel {
  ModelKind kind = ModelKind::Swordsman;
  std::vector<ModelPart> parts;
  float height = 1.9f;  ///< Top of the model; the health bar and the level label sit above it.
  float radius = 0.5f;  ///< Footprint radius, for the shadow and the selection ring.
};

/// "swordsman", "archer", ... as scene files name them.
std::string_view modelKindName(ModelKind kind);
std::optional<ModelKind> modelKindFromName(std::string_view name);
/// The model a unit's display name suggests ("Knight" → sword and shield, "Fire Dragon" →
/// dragon, "Elf archer" → bow), by keywords, case-insensitive; nullopt when no keyword matches.
std::optional<ModelKind> matchModelKind(std::string_view unitName);
/// matchModelKind, with the swordsman for names it does not know.
ModelKind modelKindForUnitName(std::string_view unitName);

/// How much detail a model has: Full up close; Far for units a few dozen
/// pixels tall, with round shapes cut to four sides and the small trimmings
/// (eyes, buckles, fletchings) left out. Software rasterisers pay mostly per
/// triangle, so a thousand far units cost about half as much.
enum class ModelDetail { Full, Far };

UnitModel buildUnitModel(ModelKind kind, ModelDetail detail = ModelDetail::Full);

}  // namespace cb
