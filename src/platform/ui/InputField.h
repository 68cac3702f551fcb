#pragma once
// A one-line text field. Pressing it selects it and starts editing; while it
// is selected it takes the text typed each frame (Input::inputString): a
// backspace deletes the last character, Return ends the edit, Escape ends it
// and restores the text it had when the edit began. Ending the edit (also by
// pressing elsewhere) fires onEndEdit; each change of the text fires
// onValueChanged.

#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEvent.h"

namespace cb {

class InputField : public Control {
 public:
  unsigned hears() const override { return Control::hears() | kSelectedFrame; }
  std::string text;            ///< UTF-8.
  int characterLimit = 0;      ///< Characters (not bytes); 0: no limit. [Limit: >= 0]
  bool readOnly = false;
  Ref<Text> textComponent;     ///< Shows the text; optional.
  Ref<Visual> placeholder;    ///< Shown while the text is empty; optional.
  UiEvent<std::string> onValueChanged;
  UiEvent<std::string> onEndEdit;

  /// Sets the text (cut to the character limit), firing onValueChanged when it changed.
  void setText(const std::string& t);
  void setTextWithoutNotify(const std::string& t);
  bool isFocused() const { return focused_; }

  void onFirstFrame() override;
  void onSelect() override;
  void onDeselect() override;
  void onSelectedFrame() override;

 private:
  void set(std::string t, bool notify);
  void updateDisplay();
  void endEdit();
  bool focused_ = false;
  std::string original_;
};

}  // namespace cb
