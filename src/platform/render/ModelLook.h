#pragma once
// Chooses what the renderer draws for an object, where the object itself does
// not say it clearly enough. Without one, a unit draws the model its Drawable
// names, a castle draws as a castle, and a plain box collider draws as a stone
// block.
//
// In scene files: {"type": "ModelLook", "model": "lancer"}; the models are the
// unit kinds ("swordsman", "archer", "wizard", "lancer", "heavy", "spearman",
// "axeman", "dragon", "skeleton", "brute", "rogue", "griffin"), the scenery "rock",
// "tree" and "box", and "none" to draw nothing for the object itself. A "box"
// on an object without a box collider is a marker: a box filling the object's
// own transform, see-through when its colour's alpha is below 1 (a deployment
// area: {"model": "box", "color": [0.3, 0.6, 1, 0.25]}).

#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/render/UnitModels.h"
#include "platform/scene/FieldCodec.h"

namespace cb {

enum class LookModel { Unit, Rock, Tree, Box, None };

/// A model name as scene files give it: a unit kind or one of the scenery names.
struct LookName {
  LookModel model = LookModel::Unit;
  ModelKind unit = ModelKind::Swordsman;
};

class ModelLook : public Component {
 public:
  LookName model;          ///< "model" in scene files.
  glm::vec4 color{0.f};    ///< Scenery colour (RGBA 0..1); alpha 0 keeps the model's own.
  float scale = 1.f;       ///< Multiplies the object's own scale. [Limit: > 0]
};

template <>
struct FieldCodec<LookName> {
  static const char* kind() { return "model name (a unit kind, \"rock\", \"tree\", \"box\" or \"none\")"; }
  static void read(LookName& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p);
};

}  // namespace cb
