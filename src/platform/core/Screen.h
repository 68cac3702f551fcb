#pragma once
// The size of the game's screen (the window, or 1280 x 720 headless), in pixels.
// Screen coordinates have their origin at the bottom left.

namespace cb {

struct Screen {
  static int width();
  static int height();
  /// The window backend calls this when the window is created or resized.
  static void setSize(int width, int height);
};

}  // namespace cb
