#pragma once
// A light placed by its object's transform: the sun over the battlefield, a
// lamp, or a spot such as the bomb's aiming marker. Plain data that the
// renderer reads each frame; a spot shines along the object's forward (+Z).

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/scene/FieldCodec.h"

namespace cb {

enum class LightType {
  Directional,  ///< Parallel rays along forward; position and range play no part.
  Point,        ///< From the position in every direction, out to `range`.
  Spot,         ///< A cone along forward of `spotAngle`, out to `range`.
};

class Light : public Component {
 public:
  LightType type = LightType::Point;  ///< "directional", "point" or "spot" in scene files.
  glm::vec4 color{1.f};               ///< RGBA, 0..1.
  float intensity = 1.f;              ///< Multiplies the colour. [Limit: >= 0]
  float range = 10.f;                 ///< Reach of point and spot lights, world units. [Limit: >= 0]
  float spotAngle = 30.f;             ///< Full opening angle of a spot's cone, degrees. [Limit: 1..179 in scene files]
};

template <>
struct FieldCodec<LightType> {
  static const char* kind() { return "light type (\"directional\", \"point\" or \"spot\")"; }
  static void read(LightType& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p);
};

}  // namespace cb
