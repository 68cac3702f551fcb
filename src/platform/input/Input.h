#pragma once
// Keyboard, mouse and touch input, as a state that holds still for a frame.
//
// A backend (the desktop window, or an input script) feeds raw events at any
// time through the feed calls; they are queued and applied, in the order they
// came, at the start of the next frame (the engine's "read input" step). From
// then on, for the whole frame:
//   - keyHeld is true while a key is held, keyPressed on the frame it went down,
//     keyReleased on the frame it came up (a key pressed and released between two
//     frames is down and up on the same frame, and not held);
//   - mouse buttons: 0 primary (left), 1 secondary (right), 2 middle;
//   - positions are screen pixels with the origin at the bottom left (a window
//     backend flips its top-left y before feeding);
//   - touches are listed in the order they began; a touch that ended (or was
//     cancelled) is listed for one more frame with phase Ended (Canceled), then
//     dropped. A touch that begins and ends between two frames is reported as
//     Began on one frame and Ended on the next, so that no tap goes unseen.
// With `simulateMouseWithTouches` (on by default) the first finger also moves
// the mouse pointer and holds the primary mouse button, so that code written
// for the mouse works with taps.
//
// Input runs on unscaled time: a paused game still reads keys, axes and taps.

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Geometry.h"
#include "platform/input/Key.h"
#include "platform/input/Touch.h"
#include "platform/input/VirtualAxis.h"

namespace cb {

class InputScript;

/// What a backend reports about a finger.
enum class TouchAction { Down, Move, Up, Cancel };

class Input final : public Subsystem {
 public:
  static constexpr int kMouseButtons = 3;

  explicit Input(Engine& engine);
  ~Input() override;

  /// Reads input before every other subsystem.
  int order() const override { return -100; }
  void readInput() override;

  // Facades over the current engine's input.
  static Input& current();
  static bool keyHeld(Key key);
  static bool keyPressed(Key key);
  static bool keyReleased(Key key);
  static bool anyKey();
  static bool anyKeyPressed();
  static bool mouseHeld(int button);
  static bool mousePressed(int button);
  static bool mouseReleased(int button);
  static glm::vec2 mousePosition();
  /// Wheel movement this frame, in lines; +y is away from the player.
  static glm::vec2 mouseScrollDelta();
  static int touchCount();
  /// Throws std::out_of_range when index is not below touchCount().
  static Touch touchAt(int index);
  /// "Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel", or an
  /// axis added with defineAxis. An unknown name logs an error once and reads 0.
  static float axis(std::string_view name);
  static float axisRaw(std::string_view name);
  /// Text typed this frame (UTF-8); a backspace shows as '\b', Return as '\n'.
  static const std::string& inputString();

  // Instance state.
  const std::vector<Touch>& touches() const { return touches_; }
  glm::vec2 mouseDelta() const { return mouseDelta_; }
  /// A real mouse has reported (not one simulated from touches). The
  /// interface follows the mouse pointer only then.
  bool mousePresent() const { return mousePresent_; }
  /// Adds or replaces an axis.
  void defineAxis(VirtualAxis axis);
  const VirtualAxis* findAxis(std::string_view name) const;

  bool simulateMouseWithTouches = true;

  // Feeds, for backends. Positions in screen pixels, origin at the bottom left.
  void feedKey(Key key, bool down);
  void feedMouseButton(int button, bool down);
  void feedMouseMove(glm::vec2 position);
  void feedScroll(glm::vec2 delta);
  void feedTouch(int fingerId, TouchAction action, glm::vec2 position);
  void feedText(const std::string& utf8);

  /// What is drawn over the game and takes presses before it (the simulated channel SDK's adverts):
  /// a scripted press that `overlayTap` takes at a point never reaches the game, as on the desktop,
  /// and `overlayElement` finds such an element's screen rectangle by name for "clickOn"/"tapOn".
  std::function<bool(glm::vec2)> overlayTap;
  std::function<std::optional<Rect>(const std::string&)> overlayElement;
  /// Closes the full-screen adverts that are up (a script's "closeAdverts").
  std::function<void()> closeAdverts;

  /// Runs a script's events from the next frame on (replacing a running one).
  void runScript(std::unique_ptr<InputScript> script);
  InputScript* script() const { return script_.get(); }

  Engine& engine() const { return engine_; }

 private:
  struct Event {
    enum Kind { KeyEv, Button, Move, Scroll, TouchEv, Text } kind = KeyEv;
    int code = 0;  // key, button, finger
    bool down = false;
    TouchAction touch = TouchAction::Down;
    glm::vec2 v{0.f};
    std::string text;
  };
  struct TouchState {
    Touch touch;
    glm::vec2 lastFramePosition{0.f};
    bool beganThisFrame = false;
    bool endedThisFrame = false;
  };

  void apply(const Event& e, std::vector<Event>& deferred);
  void applyTouch(const Event& e, std::vector<Event>& deferred);
  void setButton(int button, bool down);
  TouchState* findTouch(int fingerId);
  void updateAxes(float dt);

  Engine& engine_;
  std::deque<Event> queue_;
  std::vector<Event> carried_;  // touch events held over from the last frame
  std::unique_ptr<InputScript> script_;

  std::array<bool, std::size_t(Key::Count)> held_{}, down_{}, up_{};
  std::array<bool, kMouseButtons> buttonHeld_{}, buttonDown_{}, buttonUp_{};
  glm::vec2 mousePosition_{0.f}, lastMousePosition_{0.f}, mouseDelta_{0.f}, scroll_{0.f};
  bool mousePresent_ = false;
  std::string text_;
  std::vector<TouchState> touchStates_;  // in the order they began
  std::vector<Touch> touches_;           // what the frame reports
  int mouseFinger_ = -1;                 // finger driving the simulated mouse
  std::vector<VirtualAxis> axes_;
  std::vector<std::string> unknownAxes_;  // already reported
};

}  // namespace cb
