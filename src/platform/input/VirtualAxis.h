#pragma once
// A named input axis ("Horizontal", "Vertical", "Mouse X", ...).
//
// A key axis runs from -1 to 1: it moves toward the pressed direction at
// `sensitivity` per second and falls back to 0 at `gravity` per second; with
// `snap`, pressing the opposite direction first jumps to 0. Its raw value is
// -1, 0 or 1 at once. A mouse axis is the pointer's movement this frame in
// pixels (or the wheel's in lines) times `sensitivity`, raw or not.

#include <string>

#include "platform/input/Key.h"

namespace cb {

enum class AxisSource { Keys, MouseX, MouseY, MouseScrollWheel };

struct VirtualAxis {
  std::string name;
  AxisSource source = AxisSource::Keys;
  Key positive = Key::None, negative = Key::None;
  Key altPositive = Key::None, altNegative = Key::None;
  float gravity = 3.f;      ///< Units per second back to 0 with no key held. [Limit: >= 0]
  float sensitivity = 3.f;  ///< Units per second toward a held direction; the factor of a mouse axis.
  bool snap = true;

  float value = 0.f;  ///< Smoothed value this frame.
  float raw = 0.f;    ///< Unsmoothed value this frame.
};

}  // namespace cb
