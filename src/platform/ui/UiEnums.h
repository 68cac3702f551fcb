#pragma once
// Small enumerations of the interface widgets. Scene files give them by name
// ("MiddleCenter", "Filled", "LeftToRight") or by number.

#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/scene/FieldCodec.h"

namespace cb {

/// Where text sits in its rectangle.
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

/// How an image fills its rectangle.
enum class ImageType { Simple, Sliced, Tiled, Filled };

/// How a Filled image shows its fill amount.
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

/// Which way a slider or scroll bar grows.
enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

namespace detail {
void readEnumName(int& index, const char* const* names, std::size_t count, const nlohmann::json& j, LoadContext& ctx,
                  const std::string& path);
}  // namespace detail

#define CB_NAMED_ENUM_CODEC(E, ...)                                                                       \
  template <>                                                                                             \
  struct FieldCodec<E> {                                                                                  \
    static constexpr const char* kNames[] = {__VA_ARGS__};                                                \
    static const char* kind() { return #E " name"; }                                                      \
    static void read(E& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {             \
      int i = 0;                                                                                          \
      detail::readEnumName(i, kNames, std::size(kNames), j, ctx, p);                                      \
      v = E(i);                                                                                           \
    }                                                                                                     \
  };

CB_NAMED_ENUM_CODEC(TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
                    "LowerLeft", "LowerCenter", "LowerRight")
CB_NAMED_ENUM_CODEC(ImageType, "Simple", "Sliced", "Tiled", "Filled")
CB_NAMED_ENUM_CODEC(FillMethod, "Horizontal", "Vertical", "Radial90", "Radial180", "Radial360")
CB_NAMED_ENUM_CODEC(SliderDirection, "LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom")

#undef CB_NAMED_ENUM_CODEC

}  // namespace cb
