#pragma once
// Scripted input: a JSON list of timed events that plays into the engine's
// Input as if a player produced them. Tests, demos and the headless mode
// (--input FILE) drive the game with it.
//
// File: {"events": [EVENT, ...]} (or the bare array). Each EVENT has one
// timing key and one action key, plus the options of its action:
//   timing  "frame": n   frames after the script started (0 = its first frame)
//           "time": s    unscaled seconds after the script started; fires on the
//                        first frame that begins at or after s (a paused game
//                        does not stall a script)
//   action                                  options (defaults)
//   "key": "space"        press and release  "frames": frames held (1)
//   "keyDown": "w" / "keyUp": "w"
//   "mouseMove": [x, y]
//   "mouseDown": [x, y] / "mouseUp": [x, y]  "button": 0 primary, 1 secondary, 2 middle (0)
//   "click": [x, y]                          "button" (0), "frames" held (1)
//   "clickOn": "Fight button" or "/Canvas/Game panel/Fight button"
//                         a click at the centre of that interface element, found
//                         when the event fires; it goes through the event
//                         system like any click, so whatever lies on top gets it;
//                         a simulated advert's parts have names of their own
//                         ("Simulated interstitial/Close", see UiDump.h)
//   "mouseDrag": {"from": [x, y], "to": [x, y]}   "button" (0), "frames" of movement (10)
//   "scroll": dy or [dx, dy]                 wheel lines
//   "tap": [x, y]                            "finger" (0), "frames" held (1)
//   "tapOn": "element"                       like clickOn, with a finger
//   "drag": {"from": [x, y], "to": [x, y]}   "finger" (0), "frames" (10)
//   "pinch": {"center": [x, y], "from": d0, "to": d1}
//                         two fingers ("finger" and the next id) on a horizontal
//                         line, d0 then d1 pixels apart   "finger" (0), "frames" (10)
//   "type": "text"        typed text, as Input::inputString() reports it (in a
//                         text field "\n" ends the edit and "\b" deletes)
//   "closeAdverts": true  closes the full-screen adverts that are up, as a player would
//                         before going on (nothing when none is); banners stay
//   "quit": true          ends the run
// A press (click, tap) on a simulated advert goes to the advert, not the game.
// Positions are screen pixels with the origin at the bottom left. A gesture
// that spans frames goes down on its first frame, moves on the following ones
// and lifts on the frame after the last movement. Events due on the same frame
// play in file order.
//
// Bounds: a file of at most 16 MB, at most 100,000 events, "frames" of at most 216,000 (an hour
// at 60 frames a second), positions and distances up to 1e9 pixels.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/input/Key.h"

namespace cb {

class Engine;
class Input;

/// A script that cannot be read; the message names the file and the JSON path.
struct InputScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class InputScript {
 public:
  /// Checks a script and makes it the engine's running input script, from
  /// the next frame on. `label` names it in errors ("tests/click.json").
  /// Throws InputScriptError; the engine's input is unchanged then.
  static InputScript& attach(Engine& engine, const nlohmann::json& script, const std::string& label);
  /// Checks a script without running it.
  static std::unique_ptr<InputScript> parse(Engine& engine, const nlohmann::json& script, const std::string& label);

  /// Plays the events due this frame into `input`; called by Input::readInput.
  void step(Input& input);

  /// Every event has fired and every gesture has lifted.
  bool finished() const;
  /// Problems met while playing (an element that was not there to click), as
  /// "label: /events/3: ..."; each is also logged. The event is skipped.
  const std::vector<std::string>& errors() const { return errors_; }
  const std::string& label() const { return label_; }
  /// Frames played so far.
  std::uint64_t frames() const { return frame_; }

 private:
  enum class Action {
    KeyPress, KeyDown, KeyUp, MouseMove, MouseDown, MouseUp, Click, ClickOn, MouseDrag,
    Scroll, Tap, TapOn, Drag, Pinch, Type, Quit, CloseAdverts
  };
  struct Event {
    std::string path;  // "/events/3", for messages
    bool byTime = false;
    std::uint64_t frame = 0;
    double time = 0;
    Action action = Action::KeyPress;
    Key key = Key::None;
    int button = 0;
    int finger = 0;
    int frames = 1;
    glm::vec2 a{0.f}, b{0.f};
    float from = 0, to = 0;
    bool hasPoint = false;
    std::string text;  // element name or typed text
    bool fired = false;
  };

  InputScript(Engine& engine, std::string label) : engine_(engine), label_(std::move(label)) {}
  Event parseEvent(const nlohmann::json& j, const std::string& path) const;
  [[noreturn]] void fail(const std::string& path, const std::string& message) const;
  void fire(Event& e);
  bool elementCentre(const Event& e, glm::vec2& centre);
  void at(std::uint64_t frame, std::function<void(Input&)> feed);
  using StepFeed = std::function<void(Input&, int step)>;
  /// Feeds steps 1 to `count` of a gesture on consecutive frames from `frame` on.
  void steps(std::uint64_t frame, int step, int count, std::shared_ptr<const StepFeed> feed);

  Engine& engine_;
  std::string label_;
  std::vector<Event> events_;
  std::multimap<std::uint64_t, std::function<void(Input&)>> pending_;  // by frame, then in the order queued
  std::uint64_t frame_ = 0;
  double start_ = -1;
  std::vector<std::string> errors_;
};

/// Reads a script file and attaches it. Throws InputScriptError for a file
/// that cannot be read, is not JSON, or is not a valid script.
InputScript& loadInputScript(Engine& engine, const std::string& path);
/// Parses a script from JSON text and attaches it.
InputScript& loadInputScriptString(Engine& engine, const std::string& json, const std::string& label = "input script");

}  // namespace cb
