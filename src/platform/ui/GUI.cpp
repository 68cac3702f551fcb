/*
 * Records boxes and labels as commands in the engine's GuiDrawList instead of drawing them at
 * once. Both kinds go through record, and the overloads without a style fill in the default one.
 */
#include "platform/ui/GUI.h"

#include "platform/core/Engine.h"
#include "platform/ui/GuiDrawList.h"

namespace cb {

// These names are the keys of a style object in scene files, so renaming one breaks existing
// files.
void GuiStyle::describe(StructFields<GuiStyle>& f) {
  f.field("fontSize", &GuiStyle::fontSize);
  f.field("textColor", &GuiStyle::textColor);
  f.field("background", &GuiStyle::background);
  f.field("backgroundImage", &GuiStyle::backgroundImage);
  f.field("borderColor", &GuiStyle::borderColor);
  f.field("borderWidth", &GuiStyle::borderWidth);
  f.field("alignment", &GuiStyle::alignment);
  f.field("wordWrap", &GuiStyle::wordWrap);
}

GuiStyle GuiStyle::label() {
  // Starts from the box defaults, so a label shares their font size and text colour.
  GuiStyle s;
  s.background = glm::vec4(0.f);
  s.borderWidth = 0.f;
  s.alignment = TextAnchor::UpperLeft;
  return s;
}

namespace {
void record(GuiCommand::Kind kind, const Rect& rect, const std::string& text, const GuiStyle& style) {
  Engine::current().system<GuiDrawList>().add({kind, rect, text, style});
}
}  // namespace

void GUI::box(const Rect& rect, const std::string& text, const GuiStyle& style) {
  record(GuiCommand::Kind::Box, rect, text, style);
}
void GUI::box(const Rect& rect, const std::string& text) { box(rect, text, GuiStyle::box()); }
void GUI::label(const Rect& rect, const std::string& text, const GuiStyle& style) {
  record(GuiCommand::Kind::Label, rect, text, style);
}
void GUI::label(const Rect& rect, const std::string& text) { label(rect, text, GuiStyle::label()); }

// The flip is its own inverse: at a screen height of 600, y = 10 with height 50 gives 540, and 540
// gives 10 again.
Rect GUI::toScreen(const Rect& rect) {
  return {rect.x, float(Engine::current().screenHeight()) - rect.y - rect.height, rect.width, rect.height};
}

}  // namespace cb
