/*
 * Edits a line of text while the field is selected. Typed characters, setText and the Escape
 * restore all pass through set, which applies the limit, updates the display and fires
 * onValueChanged. focused_ marks a running edit: onSelect starts it and losing the selection ends
 * it.
 */
#include "platform/ui/InputField.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/scene/Registry.h"
#include "platform/ui/UiInput.h"

namespace cb {

CB_COMPONENT(InputField, t) {
  detail::describeControl(t);
  t.field("text", &InputField::text);
  t.field("characterLimit", &InputField::characterLimit).atLeast(0);
  t.field("readOnly", &InputField::readOnly);
  t.field("textComponent", &InputField::textComponent);
  t.field("placeholder", &InputField::placeholder);
  t.field("onValueChanged", &InputField::onValueChanged);
  t.field("onEndEdit", &InputField::onEndEdit);
}

namespace {

// In UTF-8, each byte after the first of a character has the form 10xxxxxx.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Keeps the first `limit` UTF-8 characters.
std::string cut(std::string s, int limit) {
  if (limit <= 0) return s;
  int count = 0;
  // Counts lead bytes and cuts before the first one over the limit, so no character is split: "aé"
  // with limit 1 stops at the second byte and gives "a".
  for (std::size_t i = 0; i < s.size(); ++i)
    if (!continuation(s[i]) && ++count > limit) return s.substr(0, i);
  return s;
}

void dropLastCharacter(std::string& s) {
  while (!s.empty() && continuation(s.back())) s.pop_back();
  if (!s.empty()) s.pop_back();
}

}  // namespace

void InputField::onFirstFrame() {
  // Text loaded from a scene has not passed through set, so the limit is applied here, without an
  // event.
  text = cut(text, characterLimit);
  updateDisplay();
}

void InputField::set(std::string t, bool notify) {
  t = cut(std::move(t), characterLimit);
  // Compared after the cut, so typing into a full field fires nothing.
  if (t == text) return;
  text = std::move(t);
  updateDisplay();
  if (notify) onValueChanged.fire(text);
}

void InputField::setText(const std::string& t) { set(t, true); }
void InputField::setTextWithoutNotify(const std::string& t) { set(t, false); }

void InputField::updateDisplay() {
  if (Text* t = textComponent.get()) t->text = text;
  if (Visual* p = placeholder.get()) p->setEnabled(text.empty());
}

void InputField::onSelect() {
  Control::onSelect();
  if (!isInteractable() || readOnly) return;
  focused_ = true;
  original_ = text;
}

void InputField::onDeselect() {
  Control::onDeselect();
  endEdit();
}

void InputField::endEdit() {
  if (!focused_) return;
  // Cleared before the event, so a handler that ends the edit again does not fire it twice.
  focused_ = false;
  onEndEdit.fire(text);
}

void InputField::onSelectedFrame() {
  if (!focused_) return;
  if (Input::keyPressed(Key::Escape)) {
    set(original_, true);
    object().scene().engine().system<UiInput>().setSelected(nullptr);
    return;
  }
  const std::string typed = Input::inputString();
  std::string run;  // printable text typed in a row
  auto flush = [&] {
    if (!run.empty()) set(text + run, true);
    run.clear();
  };
  // Printable runs are applied as one change: "ab", a backspace, then "c" gives "ab", "a", "ac" in
  // an empty field, three events in all. Anything after a Return is dropped.
  for (char c : typed) {
    if (c == '\b') {
      flush();
      std::string t = text;
      dropLastCharacter(t);
      set(t, true);
    } else if (c == '\n' || c == '\r') {
      flush();
      object().scene().engine().system<UiInput>().setSelected(nullptr);  // ends the edit
      return;
    } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
      run += c;
    }
  }
  flush();
}

}  // namespace cb
