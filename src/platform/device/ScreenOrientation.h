#pragma once
// Which way the screen may turn. A phone build hands this to the device; the
// desktop window keeps its shape and only remembers the wish.

namespace cb {

struct ScreenOrientation {
  enum class Mode { Landscape, Portrait, AutoRotation };
  static Mode mode();
  static void set(Mode mode);
};

}  // namespace cb
