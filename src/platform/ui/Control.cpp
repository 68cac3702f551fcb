/*
 * Keeps pointer and selection flags from events and derives the visible state from them on demand.
 * state() ranks the flags and tint() maps the result to a colour; neither is cached, so a change
 * in a canvas group above shows at the next query. select() only asks UiInput, while selected_
 * follows onSelect() and onDeselect().
 */
#include "platform/ui/Control.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiInput.h"

namespace cb {

void StateColors::describe(StructFields<StateColors>& f) {
  f.field("normalColor", &StateColors::normalColor);
  f.field("highlightedColor", &StateColors::highlightedColor);
  f.field("pressedColor", &StateColors::pressedColor);
  f.field("selectedColor", &StateColors::selectedColor);
  f.field("disabledColor", &StateColors::disabledColor);
}

bool Control::isInteractable() const {
  return interactable && running() && CanvasGroup::interactableAt(object());
}

SelectionState Control::state() const {
  if (!isInteractable()) return SelectionState::Disabled;
  // The order is the priority. Pressing also selects, so Pressed must be tested before Selected or
  // it would be hidden; a selected control under the pointer shows Selected, not Highlighted.
  if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
  if (selected_) return SelectionState::Selected;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

glm::vec4 Control::tint() const {
  switch (state()) {
    case SelectionState::Normal: return colors.normalColor;
    case SelectionState::Highlighted: return colors.highlightedColor;
    case SelectionState::Pressed: return colors.pressedColor;
    case SelectionState::Selected: return colors.selectedColor;
    case SelectionState::Disabled: return colors.disabledColor;
  }
  return colors.normalColor;
}

void Control::select() { object().scene().engine().system<UiInput>().setSelected(&object()); }

void Control::onPointerEnter(PointerEvent&) { pointerInside_ = true; }
void Control::onPointerExit(PointerEvent&) { pointerInside_ = false; }

void Control::onPointerDown(PointerEvent& e) {
  if (e.button != 0) return;
  if (isInteractable()) select();
  // Recorded even when the control does not respond, since state() tests Disabled first.
  pointerDown_ = true;
}

void Control::onPointerUp(PointerEvent& e) {
  if (e.button == 0) pointerDown_ = false;
}

void Control::onSelect() { selected_ = true; }
void Control::onDeselect() { selected_ = false; }

void Control::onDisable() {
  pointerInside_ = pointerDown_ = false;
  // Compared with this object first, so that disabling one control does not clear the selection of
  // another.
  if (auto* es = object().scene().engine().findSystem<UiInput>(); es && es->selected() == &object())
    es->setSelected(nullptr);
  selected_ = false;
}

}  // namespace cb
