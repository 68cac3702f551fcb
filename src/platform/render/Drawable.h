#pragma once
// What the battlefield pass draws for an object, as the game tells it: the
// shape (a unit model, a castle, a castle's ruin, an arrow, the ground), the
// side whose colour it wears and how a unit stands. The renderer reads only
// this (and a ModelLook where one overrides the model); the game's components
// keep it up to date as their state changes.
//
// In scene files: {"type": "Drawable", "shape": "ground"}; a unit's side and
// pose are normally set by its components, not by the file.
//
//   unit    the model `model` in the side colour; its children supply the
//           animator, the "Health" bar, the "selected object" ring and the
//           level texts (see WorldRenderer.h). The pose: `dead`, `casting`, and
//           the animator's current state turned into an action by
//           `poseOfState` (unset: the animator is not read).
//   castle  a castle filling its box collider (or a default size); `ruin`
//           names the object that replaces it when it falls, which is then
//           drawn at the castle's size and in its colour.
//   ruin    the rubble of a castle, drawn where its transform is (so it sinks).
//   arrow   an arrow along its body's velocity (or its forward axis).
//   ground  the relief-shaded ground filling its box collider.

#include <string_view>

#include "platform/core/Component.h"
#include "platform/render/UnitModels.h"
#include "platform/render/UnitPose.h"
#include "platform/scene/FieldCodec.h"

namespace cb {

enum class DrawShape { Unit, Castle, Ruin, Arrow, Ground };
enum class DrawSide { Neutral, Player, Enemy };

class Drawable : public Component {
 public:
  DrawShape shape = DrawShape::Unit;
  ModelKind model = ModelKind::Swordsman;  ///< The unit model (shape unit; a ModelLook overrides it).
  DrawSide side = DrawSide::Neutral;       ///< The colour: the player's blue, the enemy's red, or stone grey.
  bool dead = false;                       ///< A unit falls over and stays down, darker.
  bool casting = false;                    ///< A unit stands with its arms raised.
  Ref<SceneObject> ruin;                   ///< A castle's ruin, drawn at the castle's size. Optional.

  /// Turns the name of the unit's current animator state into what the model does
  /// (Idle where the state says nothing the pose can show). Set by the game, which
  /// knows its animation controllers; not a scene field.
  UnitAction (*poseOfState)(std::string_view state) = nullptr;

  /// The object's Drawable, added with `shape` when it has none.
  static Drawable& of(SceneObject& object, DrawShape shape);
};

template <>
struct FieldCodec<DrawShape> {
  static const char* kind() { return "shape (\"unit\", \"castle\", \"ruin\", \"arrow\" or \"ground\")"; }
  static void read(DrawShape& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p);
};

template <>
struct FieldCodec<DrawSide> {
  static const char* kind() { return "side (\"neutral\", \"player\" or \"enemy\")"; }
  static void read(DrawSide& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p);
};

template <>
struct FieldCodec<ModelKind> {
  static const char* kind() { return "unit model (\"swordsman\", \"archer\", ...)"; }
  static void read(ModelKind& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p);
};

}  // namespace cb
