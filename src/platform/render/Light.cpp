/*
 * Connects lights to scene files: the codec turns a word into a LightType, and the component block
 * names the fields a file may set and their limits.
 */
#include "platform/render/Light.h"

#include "platform/scene/Registry.h"

namespace cb {

void FieldCodec<LightType>::read(LightType& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
  // Comes before the get, which on a non-string would throw an error that lacks the field's path.
  detail::expect(j.is_string(), "string", j, ctx, p);
  const auto name = j.get<std::string>();
  if (name == "directional")
    v = LightType::Directional;
  else if (name == "point")
    v = LightType::Point;
  else if (name == "spot")
    v = LightType::Spot;
  else
    ctx.fail(p, "unknown light type '" + name + "'" + suggestName(name, {"directional", "point", "spot"}) +
                    "; use \"directional\", \"point\" or \"spot\"");
}

CB_COMPONENT(Light, t) {
  t.field("lightType", &Light::type);  // "type" names the component in scene files
  t.field("color", &Light::color);
  t.field("intensity", &Light::intensity).atLeast(0);
  t.field("range", &Light::range).atLeast(0);
  t.field("spotAngle", &Light::spotAngle).range(1, 179);
}

}  // namespace cb
