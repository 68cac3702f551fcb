/*
 * Switches toggles on and off and keeps the toggles of a group exclusive. A toggle enters its
 * group's list when enabled and leaves it when disabled, with joined_ naming the group whose list
 * holds it. Switching goes through set(), which asks the group whether the last one may go off and
 * has it switch the others off before firing its own event.
 */
#include "platform/ui/Toggle.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(Toggle, t) {
  detail::describeControl(t);
  t.field("isOn", &Toggle::isOn);
  t.field("group", &Toggle::group);
  t.field("graphic", &Toggle::graphic);
  t.field("onValueChanged", &Toggle::onValueChanged);
}

CB_COMPONENT(ToggleGroup, t) { t.field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }

// Toggle --------------------------------------------------------------------------

void Toggle::onEnable() {
  setGroup(group.get());
  // A toggle that starts on switches off the others already joined, without events, so among
  // several starting on the last one enabled wins.
  if (isOn && joined_) joined_->notifyToggleOn(this, false);
  updateGraphic();
}

void Toggle::onDisable() {
  Control::onDisable();
  if (joined_) joined_->remove(this);
  // Only the membership ends; group keeps its reference, from which onEnable() joins again.
  joined_ = nullptr;
}

void Toggle::setGroup(ToggleGroup* g) {
  if (joined_ && joined_ != g) joined_->remove(this);
  group = Ref<ToggleGroup>(g);
  joined_ = nullptr;
  // A toggle that is not running only records the group; onEnable() calls this again to join it.
  if (g && running()) {
    g->add(this);
    joined_ = g;
  }
}

void Toggle::set(bool on, bool notify) {
  if (on == isOn) return;
  ToggleGroup* g = joined_ && joined_->running() ? joined_ : nullptr;
  // The last toggle on in a group that must keep one stays on.
  if (!on && g && !g->allowSwitchOff && g->activeToggles().size() == 1) return;
  // Set before the group is told, so listeners of the toggles going off already see this one on.
  // Their events come before this toggle's own.
  isOn = on;
  if (on && g) g->notifyToggleOn(this, notify);
  updateGraphic();
  if (notify) onValueChanged.fire(isOn);
}

void Toggle::setIsOn(bool on) { set(on, true); }
void Toggle::setIsOnWithoutNotify(bool on) { set(on, false); }

void Toggle::updateGraphic() {
  if (Visual* g = graphic.get()) g->setEnabled(isOn);
}

void Toggle::onPointerClick(PointerEvent& e) {
  if (e.button != 0 || !isInteractable()) return;
  setIsOn(!isOn);
}

// ToggleGroup -----------------------------------------------------------------------

void ToggleGroup::add(Toggle* t) {
  // A second entry for the same toggle would be counted twice by activeToggles(), and set() would
  // then miss that it is the last one on.
  for (const Ref<Toggle>& r : toggles_)
    if (r.get() == t) return;
  toggles_.emplace_back(t);
}

void ToggleGroup::remove(Toggle* t) {
  // Also drops entries whose toggle is gone.
  std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r.get() == t; });
}

void ToggleGroup::notifyToggleOn(Toggle* on, bool notify) {
  // Works on a copy, since a listener fired below may make toggles join or leave and so change
  // toggles_ during the loop.
  const auto members = toggles_;
  for (const Ref<Toggle>& r : members)
    if (Toggle* t = r.get(); t && t != on && t->isOn) {
      // Written directly rather than through set(), which would apply the rule about the last
      // toggle on.
      t->isOn = false;
      t->updateGraphic();
      if (notify) t->onValueChanged.fire(false);
    }
}

bool ToggleGroup::anyTogglesOn() const { return !activeToggles().empty(); }

std::vector<Toggle*> ToggleGroup::activeToggles() const {
  std::vector<Toggle*> out;
  for (const Ref<Toggle>& r : toggles_)
    if (Toggle* t = r.get(); t && t->isOn) out.push_back(t);
  return out;
}

// Switches all off even when allowSwitchOff is false, firing each changed toggle's event.
void ToggleGroup::setAllTogglesOff() {
  const auto members = toggles_;
  for (const Ref<Toggle>& r : members)
    if (Toggle* t = r.get(); t && t->isOn) {
      t->isOn = false;
      t->updateGraphic();
      t->onValueChanged.fire(false);
    }
}

}  // namespace cb
