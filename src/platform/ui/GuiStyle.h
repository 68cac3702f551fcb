#pragma once
// How an immediate-mode GUI box or label looks. Scene files give a style as an
// object of these fields (all optional).

#include <string>

#include <glm/glm.hpp>

#include "platform/scene/FieldCodec.h"
#include "platform/ui/UiEnums.h"

namespace cb {

struct GuiStyle {
  int fontSize = 14;                            ///< Pixels. [Limit: >= 1]
  glm::vec4 textColor{1.f};                     ///< RGBA, 0..1.
  glm::vec4 background{0.f, 0.f, 0.f, 0.5f};    ///< Fill colour; alpha 0 for none.
  std::string backgroundImage;                  ///< Sprite stretched over the box, tinted by `background`; empty: flat.
  glm::vec4 borderColor{1.f, 1.f, 1.f, 0.5f};
  float borderWidth = 1.f;                      ///< Pixels; 0 for none. [Limit: >= 0]
  TextAnchor alignment = TextAnchor::UpperCenter;
  bool wordWrap = false;

  /// A box: a translucent dark fill with a light border, text at the top centre.
  static GuiStyle box() { return {}; }
  /// A label: text at the top left, nothing behind it.
  static GuiStyle label();

  static void describe(StructFields<GuiStyle>& f);
};

}  // namespace cb
