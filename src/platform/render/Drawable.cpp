/*
 * Finds or adds an object's Drawable, and turns the names used in scene files into its enum
 * values. Each codec's read checks that the JSON value is a string, looks the name up and assigns
 * the enum on a match. An unknown name is reported through the LoadContext with a suggestion and
 * the full list of accepted names, and the field is not assigned.
 */
#include "platform/render/Drawable.h"

#include <array>
#include <utility>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"

namespace cb {

// An existing Drawable comes back untouched, so `shape` counts only when one is added here: asking
// for Arrow on an object that already draws a Unit still yields the Unit.
Drawable& Drawable::of(SceneObject& object, DrawShape shape) {
  if (Drawable* d = object.get<Drawable>()) return *d;
  Drawable* d = object.add<Drawable>();
  d->shape = shape;
  return *d;
}

namespace {
template <class E, std::size_t N>
void readName(E& v, const std::array<std::pair<const char*, E>, N>& names, const nlohmann::json& j, LoadContext& ctx,
              const std::string& p, const char* what) {
  detail::expect(j.is_string(), "string", j, ctx, p);
  const auto name = j.get<std::string>();
  std::vector<std::string> known;
  for (const auto& [n, e] : names) {
    if (name == n) {
      v = e;
      return;
    }
    // Names are gathered while searching, so the list is complete only when nothing matched, which
    // is the one case that uses it.
    known.emplace_back(n);
  }
  std::string list;
  for (const std::string& k : known) list += (list.empty() ? "\"" : ", \"") + k + "\"";
  ctx.fail(p, std::string("unknown ") + what + " '" + name + "'" + suggestName(name, known) + "; use one of " + list);
}
}  // namespace

void FieldCodec<DrawShape>::read(DrawShape& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
  static constexpr std::array<std::pair<const char*, DrawShape>, 5> kNames{{{"unit", DrawShape::Unit},
                                                                            {"castle", DrawShape::Castle},
                                                                            {"ruin", DrawShape::Ruin},
                                                                            {"arrow", DrawShape::Arrow},
                                                                            {"ground", DrawShape::Ground}}};
  readName(v, kNames, j, ctx, p, "shape");
}

void FieldCodec<DrawSide>::read(DrawSide& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
  static constexpr std::array<std::pair<const char*, DrawSide>, 3> kNames{
      {{"neutral", DrawSide::Neutral}, {"player", DrawSide::Player}, {"enemy", DrawSide::Enemy}}};
  readName(v, kNames, j, ctx, p, "side");
}

void FieldCodec<ModelKind>::read(ModelKind& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
  detail::expect(j.is_string(), "string", j, ctx, p);
  const auto name = j.get<std::string>();
  if (auto kind = modelKindFromName(name)) {
    v = *kind;
    return;
  }
  std::vector<std::string> known;
  std::string list;
  // Relies on the model kinds being numbered from 0 without gaps, with Count last; a kind placed
  // after Count would be left out of the message.
  for (int i = 0; i < int(ModelKind::Count); ++i) {
    known.emplace_back(modelKindName(ModelKind(i)));
    list += (list.empty() ? "" : ", ") + known.back();
  }
  ctx.fail(p, "unknown unit model '" + name + "'" + suggestName(name, known) + "; use one of " + list);
}

CB_COMPONENT(Drawable, t) {
  t.field("shape", &Drawable::shape);
  t.field("model", &Drawable::model);
  t.field("side", &Drawable::side);
  t.field("dead", &Drawable::dead);
  t.field("casting", &Drawable::casting);
  t.field("ruin", &Drawable::ruin);
}

}  // namespace cb
