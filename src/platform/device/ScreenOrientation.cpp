/*
 * Remembers the requested screen orientation in one function-local static that starts as
 * Landscape; set() logs only a change, and mode() reads it back.
 */
#include "platform/device/ScreenOrientation.h"

#include <spdlog/spdlog.h>

namespace cb {

namespace {
ScreenOrientation::Mode& current() {
  static ScreenOrientation::Mode m = ScreenOrientation::Mode::Landscape;
  return m;
}
}  // namespace

ScreenOrientation::Mode ScreenOrientation::mode() { return current(); }

void ScreenOrientation::set(Mode mode) {
  if (current() != mode) spdlog::debug("screen orientation: {}", int(mode));
  current() = mode;
}

}  // namespace cb
