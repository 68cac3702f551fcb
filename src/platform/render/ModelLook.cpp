/*
 * Reads a model name from scene data into a LookName and registers the component's fields. Scenery
 * names are tried first, then unit kinds, and a name found in neither is reported with the full
 * list of choices.
 */
#include "platform/render/ModelLook.h"

#include <vector>

#include "platform/scene/Registry.h"

namespace cb {

void FieldCodec<LookName>::read(LookName& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
  detail::expect(j.is_string(), "string", j, ctx, p);
  const auto name = j.get<std::string>();
  static const std::vector<std::pair<std::string, LookModel>> kScenery{
      {"rock", LookModel::Rock}, {"tree", LookModel::Tree}, {"box", LookModel::Box}, {"none", LookModel::None}};
  for (const auto& [n, model] : kScenery)
    if (n == name) {
      // The unit kind is a filler here, since the model is not Unit.
      v = {model, ModelKind::Swordsman};
      return;
    }
  if (auto kind = modelKindFromName(name)) {
    v = {LookModel::Unit, *kind};
    return;
  }
  // Built from the same tables as the lookup, so the message follows newly added kinds.
  std::vector<std::string> known;
  for (int i = 0; i < int(ModelKind::Count); ++i) known.emplace_back(modelKindName(ModelKind(i)));
  for (const auto& entry : kScenery) known.push_back(entry.first);
  std::string list;
  for (const std::string& k : known) list += (list.empty() ? "" : ", ") + k;
  ctx.fail(p, "unknown model '" + name + "'" + suggestName(name, known) + "; use one of " + list);
}

CB_COMPONENT(ModelLook, t) {
  t.field("model", &ModelLook::model);
  t.field("color", &ModelLook::color);
  t.field("scale", &ModelLook::scale).atLeast(1e-4);
}

}  // namespace cb
