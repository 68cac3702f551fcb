#pragma once
// The base of the controls the player operates (button, toggle, slider,
// dropdown, scroll bar, text field): whether it responds, the state it shows
// (normal, highlighted under the pointer, pressed, selected, disabled) and the
// tint of its target graphic in each state, for drawing.
//
// A control responds when it is interactable, enabled on an active object,
// and every canvas group over it is interactable. Pressing one that responds
// makes it the selected element.

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/ui/Visual.h"
#include "platform/ui/PointerEvent.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Registry.h"

namespace cb {

/// Tints of a control's target graphic by state (RGBA, multiplied with the graphic's colour).
struct StateColors {
  glm::vec4 normalColor{1.f};
  // Above 1 brightens (the drawn colour is held at 1), so dark buttons light up under the pointer.
  glm::vec4 highlightedColor{1.25f, 1.25f, 1.25f, 1.f};
  glm::vec4 pressedColor{0.7f, 0.7f, 0.7f, 1.f};
  glm::vec4 selectedColor{0.96f, 0.96f, 0.96f, 1.f};
  glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  static void describe(StructFields<StateColors>& f);
};

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

class Control : public Component, public PointerListener {
 public:
  unsigned hears() const override { return kEnter | kExit | kDown | kUp | kSelect | kDeselect; }
  bool interactable = true;
  Ref<Visual> tintTarget;  ///< The graphic tinted by state; may be unset.
  StateColors colors;

  /// Interactable, enabled on an active object, and allowed by the canvas groups over it.
  bool isInteractable() const;
  SelectionState state() const;
  /// The tint for the current state.
  glm::vec4 tint() const;
  /// The graphic the tint applies to: tintTarget; a button without one tints its own graphic.
  virtual Visual* tinted() const { return tintTarget.get(); }
  /// Makes it the selected element.
  void select();

  void onPointerEnter(PointerEvent& e) override;
  void onPointerExit(PointerEvent& e) override;
  void onPointerDown(PointerEvent& e) override;
  void onPointerUp(PointerEvent& e) override;
  void onSelect() override;
  void onDeselect() override;
  void onDisable() override;

 protected:
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  bool selected_ = false;
};

namespace detail {
/// Registers the fields every control shares.
template <class T>
void describeControl(TypeBuilder<T>& t) {
  t.field("interactable", static_cast<bool T::*>(&Control::interactable));
  t.field("tintTarget", static_cast<Ref<Visual> T::*>(&Control::tintTarget));
  t.field("colors", static_cast<StateColors T::*>(&Control::colors));
}
}  // namespace detail

}  // namespace cb
