#pragma once
// A choice among options shown as a caption; a click opens the option list,
// a click on an option picks it and closes the list, a click anywhere else
// closes it. The open list is made of ordinary interface objects placed on top
// of the root canvas, "Dropdown List" with children "Item <i>: <text>", behind
// which a full-screen "Blocker" catches the click outside; they are drawn and
// hit like any other element.

#include <string>
#include <vector>

#include "platform/scene/FieldCodec.h"
#include "platform/ui/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEvent.h"

namespace cb {

struct DropdownOption {
  std::string text;
  std::string image;  ///< Sprite name; optional.
  static void describe(StructFields<DropdownOption>& f);
};

class Dropdown : public Control {
 public:
  unsigned hears() const override { return Control::hears() | kClick; }
  std::vector<DropdownOption> options;
  int value = 0;                ///< Index of the chosen option.
  Ref<Text> captionText;        ///< Shows the chosen option's text; optional.
  Ref<Image> captionImage;      ///< Shows the chosen option's image; optional.
  float itemHeight = 30.f;      ///< Height of an option in the list, canvas units. [Limit: > 0]
  UiEvent<int> onValueChanged;

  /// Picks an option (clamped to the options), firing onValueChanged when it changed.
  void setValue(int index);
  void setValueWithoutNotify(int index);
  /// Shows the chosen option in the caption.
  void refreshShownValue();

  void show();
  void hide();
  bool isExpanded() const { return bool(list_); }
  /// The open list, or nullptr.
  SceneObject* list() const { return list_.get(); }

  void onFirstFrame() override;
  void onDisable() override;
  void onPointerClick(PointerEvent& e) override;

 private:
  void set(int index, bool notify);
  Ref<SceneObject> list_;
  Ref<SceneObject> blocker_;
};

}  // namespace cb
