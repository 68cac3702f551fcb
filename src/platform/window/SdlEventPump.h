#pragma once
// Turns SDL's events into the engine's input: keys, typed text, the mouse
// (its y flipped from SDL's top-left origin to the screen's bottom-left, and
// scaled from window units to drawable pixels), the wheel and fingers; window
// resizes set the Screen size, and closing the window quits.
//
// A press (mouse or finger) that an overlay takes (`overlayTap`, the simulated
// adverts' close buttons) never reaches Input, and neither does its release,
// so what lies beneath never sees it. SDL's mouse events made from touches
// are dropped: Input makes its own from the first finger.

#include <functional>
#include <map>
#include <optional>
#include <set>

#include <SDL_events.h>
#include <glm/glm.hpp>

#include "platform/input/Key.h"

namespace cb {

class Engine;
class Input;
class Window;

class SdlEventPump {
 public:
  /// `window` may be null (tests): sizes then come from setSizes().
  SdlEventPump(Engine& engine, Window* window);

  /// Handles every pending SDL event.
  void poll();
  /// Handles one event.
  void handle(const SDL_Event& e);

  /// The window's size in SDL's pointer units and in drawable pixels.
  void setSizes(glm::ivec2 window, glm::ivec2 drawable);
  /// A pointer position from SDL (window units, top-left origin) in screen pixels (bottom-left).
  glm::vec2 toScreen(float x, float y) const;

  /// Given a press at a screen point, returns true when an overlay took it.
  std::function<bool(glm::vec2)> overlayTap;

  static std::optional<Key> keyFromSdl(SDL_Keycode key);

 private:
  int fingerSlot(SDL_FingerID id, bool create);

  Engine& engine_;
  Window* window_;
  glm::ivec2 windowSize_{1280, 720};
  glm::ivec2 drawableSize_{1280, 720};
  std::map<SDL_FingerID, int> fingers_;  // SDL's finger ids to small stable ones
  std::set<int> swallowedButtons_;
  std::set<SDL_FingerID> swallowedFingers_;
};

}  // namespace cb
