#pragma once
// An on/off switch (a check box, or one choice of a group). A click flips it.
// In a group, switching one on switches the others off, and the last one on
// stays on unless the group allows all off. Its graphic (the check mark) is
// enabled exactly while it is on.

#include "platform/ui/Control.h"
#include "platform/ui/UiEvent.h"

namespace cb {

class ToggleGroup;

class Toggle : public Control {
 public:
  unsigned hears() const override { return Control::hears() | kClick; }
  bool isOn = false;
  Ref<ToggleGroup> group;  ///< Optional.
  Ref<Visual> graphic;    ///< Shown while on; optional.
  UiEvent<bool> onValueChanged;

  /// Switches it, firing onValueChanged when the state changed. A group may
  /// keep the last toggle on.
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on);
  void setGroup(ToggleGroup* g);

  void onEnable() override;
  void onDisable() override;
  void onPointerClick(PointerEvent& e) override;

 private:
  friend class ToggleGroup;
  void set(bool on, bool notify);
  void updateGraphic();
  ToggleGroup* joined_ = nullptr;
};

class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;

  bool anyTogglesOn() const;
  std::vector<Toggle*> activeToggles() const;
  void setAllTogglesOff();

  // For toggles.
  void add(Toggle* t);
  void remove(Toggle* t);
  void notifyToggleOn(Toggle* t, bool notify);

 private:
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace cb
