#pragma once
// What the immediate-mode GUI (GUI.h) asked to draw this frame, in call order,
// for the renderer. The list empties at the start of each frame, so after the
// interface pass it holds exactly that frame's boxes and labels.

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Geometry.h"
#include "platform/ui/GuiStyle.h"

namespace cb {

struct GuiCommand {
  enum class Kind { Box, Label };
  Kind kind = Kind::Box;
  Rect rect;  ///< Screen pixels, x, y = the top-left corner, y counting down from the top.
  std::string text;
  GuiStyle style;
};

class GuiDrawList final : public Subsystem {
 public:
  explicit GuiDrawList(Engine&) {}
  int order() const override { return -80; }
  void readInput() override { commands_.clear(); }

  void add(GuiCommand command) { commands_.push_back(std::move(command)); }
  const std::vector<GuiCommand>& commands() const { return commands_; }

 private:
  std::vector<GuiCommand> commands_;
};

}  // namespace cb
