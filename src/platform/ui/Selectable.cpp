/*
 * Tracks the pointer and the selection in three flags, from which state() and then tint() are
 * worked out at each call, so a change of interactability needs no notice here. Selection takes a
 * round trip: select() only asks the EventSystem, and selected_ changes when onSelect() or
 * onDeselect() arrives.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/scene/Registry.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"

namespace cb {

void ColorBlock::describe(StructFields<ColorBlock>& f) {
  f.field("normalColor", &ColorBlock::normalColor);
  f.field("highlightedColor", &ColorBlock::highlightedColor);
  f.field("pressedColor", &ColorBlock::pressedColor);
  f.field("selectedColor", &ColorBlock::selectedColor);
  f.field("disabledColor", &ColorBlock::disabledColor);
}

bool Selectable::isInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::interactableAt(gameObject());
}

// The order of the tests is the priority: a selected control under the pointer reads Selected, not
// Highlighted. A press that slides off stops reading Pressed, and does so again if the pointer
// returns with the button still held.
SelectionState Selectable::state() const {
  if (!isInteractable()) return SelectionState::Disabled;
  if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
  if (selected_) return SelectionState::Selected;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

glm::vec4 Selectable::tint() const {
  switch (state()) {
    case SelectionState::Normal: return colors.normalColor;
    case SelectionState::Highlighted: return colors.highlightedColor;
    case SelectionState::Pressed: return colors.pressedColor;
    case SelectionState::Selected: return colors.selectedColor;
    case SelectionState::Disabled: return colors.disabledColor;
  }
  return colors.normalColor;
}

void Selectable::select() { gameObject().scene().engine().system<EventSystem>().setSelected(&gameObject()); }

void Selectable::onPointerEnter(PointerEvent&) { pointerInside_ = true; }
void Selectable::onPointerExit(PointerEvent&) { pointerInside_ = false; }

void Selectable::onPointerDown(PointerEvent& e) {
  if (e.button != 0) return;
  if (isInteractable()) select();
  // Recorded even when not interactable; state() tests for Disabled first, so the press does not
  // show meanwhile.
  pointerDown_ = true;
}

void Selectable::onPointerUp(PointerEvent& e) {
  if (e.button == 0) pointerDown_ = false;
}

void Selectable::onSelect() { selected_ = true; }
void Selectable::onDeselect() { selected_ = false; }

void Selectable::onDisable() {
  // A disabled component hears no events, so the exit, release or deselect that would clear these
  // flags cannot be waited for.
  pointerInside_ = pointerDown_ = false;
  // The selection is given up only if this object holds it, leaving another control's selection
  // alone.
  if (auto* es = gameObject().scene().engine().findSystem<EventSystem>(); es && es->selected() == &gameObject())
    es->setSelected(nullptr);
  selected_ = false;
}

}  // namespace cb
