/*
 * Turns a JSON list of timed input events into calls of Input's feed functions. The whole script
 * is parsed and checked first, and a mistake throws InputScriptError before Input is handed
 * anything, so a bad script does not replace a running one. While playing, each step() call fires
 * the events that are due; firing feeds nothing itself but queues closures in pending_ under a
 * frame number, and the same step() then runs those whose frame has come. A press, its release and
 * the moves between them are thus separate queue entries sharing one frame count.
 */
#include "platform/input/InputScript.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include <spdlog/spdlog.h>

#include "platform/core/Engine.h"
#include "platform/core/JsonText.h"
#include "platform/input/Input.h"
#include "platform/scene/FieldCodec.h"
#include "platform/ui/UiRect.h"

namespace cb {

using nlohmann::json;

namespace {

// What a script may ask for. A demo of the whole game is a few thousand events, each held or
// moving for seconds; these bounds are far beyond that and keep a script's memory and its file
// read small whatever it says.
constexpr std::size_t kMaxScriptBytes = 16u * 1024 * 1024;
constexpr std::size_t kMaxEvents = 100000;
// Upper bound of the "frames" option, so one event can hold or move for 216000 frames at most.
constexpr int kMaxEventFrames = 60 * 60 * 60;  // an hour at 60 frames a second
// Screen pixels and distances: anything a float holds exactly enough to mean a place.
constexpr double kMaxCoordinate = 1e9;

struct ActionKind {
  const char* name;
  std::vector<const char*> options;
};

// The action keys and the options each one takes.
const std::vector<ActionKind>& actionKinds() {
  // A name added here also needs its branch in parseEvent(), which turns the name into an Action.
  // "frame" and "time" are not listed as options because each event has one of them whatever its
  // action.
  static const std::vector<ActionKind> kinds = {
      {"key", {"frames"}},     {"keyDown", {}},          {"keyUp", {}},
      {"mouseMove", {}},       {"mouseDown", {"button"}}, {"mouseUp", {"button"}},
      {"click", {"button", "frames"}}, {"clickOn", {"button", "frames"}},
      {"mouseDrag", {"button", "frames"}}, {"scroll", {}},
      {"tap", {"finger", "frames"}}, {"tapOn", {"finger", "frames"}},
      {"drag", {"finger", "frames"}}, {"pinch", {"finger", "frames"}},
      {"type", {}},            {"quit", {}},             {"closeAdverts", {}},
  };
  return kinds;
}

std::vector<std::string> actionNames() {
  std::vector<std::string> out;
  for (const ActionKind& s : actionKinds()) out.emplace_back(s.name);
  return out;
}

}  // namespace

// Reading -----------------------------------------------------------------------

void InputScript::fail(const std::string& path, const std::string& message) const {
  // Throws, so the code after a failed check can rely on the checked shape. An empty path stands
  // for the script's root and is shown as "/".
  throw InputScriptError(label_ + ": " + (path.empty() ? "/" : path) + ": " + message);
}

// Takes either a bare list or an object holding one. The base keeps error paths true to the form
// used: the fourth event is "/3" in a bare list and "/events/3" in an object.
std::unique_ptr<InputScript> InputScript::parse(Engine& engine, const json& script, const std::string& label) {
  std::unique_ptr<InputScript> s(new InputScript(engine, label));
  const json* list = &script;
  std::string base;
  if (script.is_object()) {
    for (auto it = script.begin(); it != script.end(); ++it)
      if (it.key() != "events") s->fail("", "unknown key '" + it.key() + "'; a script is {\"events\": [...]}");
    // Must come before the lookup below: operator[] on a const json object requires the key to
    // exist.
    if (!script.contains("events")) s->fail("", "a script is {\"events\": [...]}; the \"events\" list is missing");
    list = &script["events"];
    base = "/events";
  }
  if (!list->is_array()) s->fail(base, std::string("expected a list of events, got ") + jsonKindName(*list));
  if (list->size() > kMaxEvents)
    s->fail(base, "has " + std::to_string(list->size()) + " events; a script holds at most " + std::to_string(kMaxEvents));
  for (std::size_t i = 0; i < list->size(); ++i)
    s->events_.push_back(s->parseEvent((*list)[i], base + "/" + std::to_string(i)));
  return s;
}

InputScript::Event InputScript::parseEvent(const json& j, const std::string& path) const {
  if (!j.is_object()) fail(path, std::string("expected an event object, got ") + jsonKindName(j));
  Event e;
  // Kept for errors found while playing, when the JSON is no longer at hand.
  e.path = path;

  // Timing.
  const bool byFrame = j.contains("frame"), byTime = j.contains("time");
  // Equal flags mean both keys or neither, and each case gets its own message.
  if (byFrame == byTime)
    fail(path, byFrame ? "has both \"frame\" and \"time\"; give one" : "needs \"frame\" (a frame number) or \"time\" (seconds)");
  if (byFrame) {
    const json& f = j["frame"];
    // The unsigned test comes first because a value above the signed range could turn negative
    // when read as long long. A number written with a fraction, such as 5.0, is not an integer
    // here and is refused.
    if (!f.is_number_integer() || (!f.is_number_unsigned() && f.get<long long>() < 0))
      fail(path + "/frame", "expected a frame number >= 0, got " + jsonExcerpt(f));
    e.frame = f.get<std::uint64_t>();
  } else {
    const json& t = j["time"];
    if (!t.is_number() || t.get<double>() < 0) fail(path + "/time", "expected seconds >= 0, got " + jsonExcerpt(t));
    e.time = t.get<double>();
    e.byTime = true;
  }

  // The one action.
  const ActionKind* action = nullptr;
  // Goes on through the whole table after a match, so that a second action in the same event is
  // noticed rather than silently dropped.
  for (const ActionKind& s : actionKinds())
    if (j.contains(s.name)) {
      if (action) fail(path, std::string("has two actions, '") + action->name + "' and '" + s.name + "'; give each its own event");
      action = &s;
    }
  if (!action) {
    std::string unknown;
    // With several unknown keys the last one visited is reported.
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "frame" && it.key() != "time") unknown = it.key();
    if (!unknown.empty()) fail(path, "unknown action '" + unknown + "'" + suggestName(unknown, actionNames()));
    fail(path, "has no action (key, keyDown, keyUp, mouseMove, mouseDown, mouseUp, click, clickOn, mouseDrag, "
               "scroll, tap, tapOn, drag, pinch, type, closeAdverts or quit)");
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "frame" || it.key() == "time" || it.key() == action->name) continue;
    bool known = false;
    // Options are checked against this action alone: "frames" is fine with "key" but refused with
    // "scroll", which takes none.
    for (const char* o : action->options) known = known || it.key() == o;
    if (!known) {
      std::vector<std::string> opts(action->options.begin(), action->options.end());
      fail(path, "unknown option '" + it.key() + "' for '" + action->name + "'" +
                     (opts.empty() ? std::string("; it takes none") : suggestName(it.key(), opts)));
    }
  }

  const std::string name = action->name;
  const std::string vpath = path + "/" + name;
  const json& v = j[name];
  const auto inRange = [](const json& n) {
    // The type test must come first, since get<double>() on a non-number throws the JSON library's
    // own exception instead of an InputScriptError. A NaN fails the comparison and is refused too.
    return n.is_number() && std::abs(n.get<double>()) <= kMaxCoordinate;
  };
  auto point = [&](const json& p, const std::string& at) {
    if (!p.is_array() || p.size() != 2 || !inRange(p[0]) || !inRange(p[1]))
      fail(at, "expected [x, y] in screen pixels, got " + jsonExcerpt(p));
    return glm::vec2(float(p[0].get<double>()), float(p[1].get<double>()));
  };
  auto text = [&](const char* what) {
    if (!v.is_string()) fail(vpath, std::string("expected ") + what + ", got " + jsonKindName(v));
    return v.get<std::string>();
  };
  auto key = [&] {
    const std::string k = text("a key name");
    const auto found = keyFromName(k);
    if (!found) fail(vpath, "unknown key '" + k + "'" + suggestName(k, allKeyNames()));
    return *found;
  };
  auto fromTo = [&] {
    // The size test refuses extra keys, so a misspelt or misplaced option inside the value does
    // not go unnoticed.
    if (!v.is_object() || !v.contains("from") || !v.contains("to") || v.size() != 2)
      fail(vpath, "expected {\"from\": [x, y], \"to\": [x, y]}, got " + jsonExcerpt(v));
    e.a = point(v["from"], vpath + "/from");
    e.b = point(v["to"], vpath + "/to");
  };
  // Returns the fallback when the option is absent; a value that is present but outside lo to hi
  // is an error and is not clamped.
  auto integer = [&](const char* option, int lo, int hi, int fallback) {
    if (!j.contains(option)) return fallback;
    const json& o = j[option];
    // An integer above INT64_MAX is kept unsigned; read as signed it would wrap into range.
    const bool fits = o.is_number_unsigned()  ? o.get<std::uint64_t>() <= std::uint64_t(hi) && o.get<long long>() >= lo
                      : o.is_number_integer() ? o.get<long long>() >= lo && o.get<long long>() <= hi
                                              : false;
    if (!fits)
      fail(path + "/" + option, std::string("expected a whole number from ") + std::to_string(lo) + " to " +
                                    std::to_string(hi) + ", got " + jsonExcerpt(o));
    return int(o.get<long long>());
  };

  const bool gesture = name == "mouseDrag" || name == "drag" || name == "pinch";
  // A gesture spreads over 10 frames unless told otherwise, while a key, click or tap is held for
  // 1. The minimum of 1 matters twice: a release falls on a later frame than its press, and the
  // gestures in fire() divide by this number.
  e.frames = integer("frames", 1, kMaxEventFrames, gesture ? 10 : 1);
  e.button = integer("button", 0, Input::kMouseButtons - 1, 0);
  // The upper bound leaves room for the pinch, whose second finger is this id plus one: INT32_MAX
  // - 1 still gives INT32_MAX without overflow.
  e.finger = integer("finger", 0, INT32_MAX - 1, 0);

  if (name == "key") {
    e.action = Action::KeyPress, e.key = key();
  } else if (name == "keyDown") {
    e.action = Action::KeyDown, e.key = key();
  } else if (name == "keyUp") {
    e.action = Action::KeyUp, e.key = key();
  } else if (name == "mouseMove") {
    e.action = Action::MouseMove, e.a = point(v, vpath);
  } else if (name == "mouseDown" || name == "mouseUp") {
    e.action = name == "mouseDown" ? Action::MouseDown : Action::MouseUp;
    e.a = point(v, vpath);
  } else if (name == "click") {
    e.action = Action::Click, e.a = point(v, vpath);
  } else if (name == "clickOn") {
    e.action = Action::ClickOn, e.text = text("the name or path of an interface element");
  } else if (name == "mouseDrag") {
    e.action = Action::MouseDrag, fromTo();
  } else if (name == "scroll") {
    e.action = Action::Scroll;
    // A plain number is vertical wheel movement, so 3 becomes {0, 3}; a pair gives both
    // directions.
    if (v.is_number()) {
      if (!inRange(v)) fail(vpath, "expected wheel lines (a number up to 1e9), got " + jsonExcerpt(v));
      e.a = {0.f, float(v.get<double>())};
    } else
      e.a = point(v, vpath);
  } else if (name == "tap") {
    e.action = Action::Tap, e.a = point(v, vpath);
  } else if (name == "tapOn") {
    e.action = Action::TapOn, e.text = text("the name or path of an interface element");
  } else if (name == "drag") {
    e.action = Action::Drag, fromTo();
  } else if (name == "pinch") {
    e.action = Action::Pinch;
    // The order of the tests matters: the keys must be known to exist before they are read, and
    // inRange() must confirm numbers before get<double>(). The centre is left to point(), which
    // reports it under its own path.
    if (!v.is_object() || !v.contains("center") || !v.contains("from") || !v.contains("to") || v.size() != 3 ||
        !inRange(v["from"]) || !inRange(v["to"]) || v["from"].get<double>() < 0 || v["to"].get<double>() < 0)
      fail(vpath, "expected {\"center\": [x, y], \"from\": pixels apart, \"to\": pixels apart}, got " + jsonExcerpt(v));
    e.a = point(v["center"], vpath + "/center");
    e.from = float(v["from"].get<double>());
    e.to = float(v["to"].get<double>());
  } else if (name == "type") {
    e.action = Action::Type, e.text = text("the text to type");
  } else if (name == "quit") {
    // The value carries no information, but false is refused so that nobody takes it for a way to
    // switch the event off.
    if (v != json(true)) fail(vpath, "expected true, got " + jsonExcerpt(v));
    e.action = Action::Quit;
  } else if (name == "closeAdverts") {
    if (v != json(true)) fail(vpath, "expected true, got " + jsonExcerpt(v));
    e.action = Action::CloseAdverts;
  }
  return e;
}

// Playing -----------------------------------------------------------------------

void InputScript::at(std::uint64_t frame, std::function<void(Input&)> feed) {
  // The frame is the key because step() expects the earliest entry at the front of pending_.
  pending_.emplace(frame, std::move(feed));
}

// Runs the feed for steps step to count on consecutive frames: frame 11, step 1 and count 10 end
// with step 10 on frame 20. The first step runs before count is looked at, so callers pass a count
// of at least 1. The feed is shared, so requeuing it does not copy what it captured.
void InputScript::steps(std::uint64_t frame, int step, int count, std::shared_ptr<const StepFeed> feed) {
  // Each step queues the next one, so a gesture held for an hour costs one queued feed, not one
  // per frame.
  at(frame, [this, frame, step, count, feed](Input& in) {
    (*feed)(in, step);
    // The next step lies one frame ahead, so the loop in step() that is running this feed does not
    // reach it until a later call.
    if (step < count) steps(frame + 1, step + 1, count, feed);
  });
}

// Advances the script by one frame per call; "frame" numbers count these calls, not the engine's
// frames.
void InputScript::step(Input& input) {
  const Clock& clock = engine_.clock();
  const double frameStart = clock.unscaledTime - clock.realFrameTime;
  // A negative start_ means the script has not begun. Event times count from this first step,
  // whose elapsed time is therefore 0, apart from the small margin below.
  if (start_ < 0) start_ = frameStart;
  // The margin absorbs rounding: frame times adding up to 0.0999999999999 still reach an event at
  // 0.1 on that frame instead of one frame late.
  const double elapsed = frameStart - start_ + 1e-9;

  // 1. Fire the events that are due, in file order.
  for (Event& e : events_) {
    if (e.fired) continue;
    // Compares with <= because a frame rarely starts at exactly the requested time. An event at
    // 0.5 s fires on the first frame that starts at or after it, even if a long frame skipped past
    // that moment.
    if (e.byTime ? e.time <= elapsed : e.frame <= frame_) {
      e.fired = true;
      fire(e);
    }
  }
  // 2. Feed what the events and the running gestures owe this frame.
  while (!pending_.empty() && pending_.begin()->first <= frame_) {
    // Taken out of the queue before it runs, because a gesture's feed adds its next step to
    // pending_ while running.
    auto feed = std::move(pending_.begin()->second);
    pending_.erase(pending_.begin());
    feed(input);
  }
  // Comes last, so that fire() and the loop above see the same frame number and an event's first
  // feed goes out in the step that fired it.
  ++frame_;
}

// Fired events are not enough: a key or finger whose release is still queued keeps the script
// unfinished.
bool InputScript::finished() const {
  for (const Event& e : events_)
    if (!e.fired) return false;
  return pending_.empty();
}

// Finds where to press at the moment the event fires, so the element need not exist when the
// script is loaded. On failure the centre is left as it was and the caller skips the event, while
// the rest of the script plays on.
bool InputScript::elementCentre(const Event& e, glm::vec2& centre) {
  const std::string what = e.action == Action::ClickOn ? "clickOn" : "tapOn";
  SceneObject* o = engine_.scene().find(e.text);
  std::string problem;
  // The overlay is asked only when the scene has no object of that name, so a scene object wins
  // over an advert's element with the same name.
  if (const Input& input = engine_.system<Input>(); !o && input.overlayElement) {
    if (const std::optional<Rect> r = input.overlayElement(e.text)) {
      centre = r->center();
      return true;
    }
  }
  if (!o) {
    problem = "no active object named '" + e.text + "' to " + (e.action == Action::ClickOn ? "click" : "tap");
  } else if (auto rect = screenRectOf(*o)) {
    centre = rect->center();
    return true;
  } else {
    problem = "'" + e.text + "' is not an interface element (it is not under a Canvas)";
  }
  const std::string message = label_ + ": " + e.path + "/" + what + ": " + problem + "; the event is skipped";
  spdlog::error("{}", message);
  // Kept as well as logged, so that the failure can still be looked up after playing.
  errors_.push_back(message);
  return false;
}

// Queues the feeds of one event, starting at the current frame. The fields are copied into locals
// first, so that the closures, which may run many frames later, hold their own values and no
// reference to the event.
void InputScript::fire(Event& e) {
  const std::uint64_t f = frame_;
  const int button = e.button, finger = e.finger, n = e.frames;
  const glm::vec2 a = e.a, b = e.b;
  auto lerp = [](glm::vec2 p, glm::vec2 q, float t) { return p + (q - p) * t; };

  switch (e.action) {
    case Action::KeyPress: {
      const Key k = e.key;
      at(f, [k](Input& in) { in.feedKey(k, true); });
      // With "frames": 3 on frame 10, the key goes down on frame 10 and comes up on frame 13.
      at(f + std::uint64_t(n), [k](Input& in) { in.feedKey(k, false); });
      break;
    }
    case Action::KeyDown:
    case Action::KeyUp: {
      const Key k = e.key;
      const bool down = e.action == Action::KeyDown;
      at(f, [k, down](Input& in) { in.feedKey(k, down); });
      break;
    }
    case Action::MouseMove:
      at(f, [a](Input& in) { in.feedMouseMove(a); });
      break;
    case Action::MouseDown:
    case Action::MouseUp: {
      const bool down = e.action == Action::MouseDown;
      at(f, [a, button, down](Input& in) {
        // The pointer moves first, so that the button goes down or up at the event's point and not
        // where the pointer was before.
        in.feedMouseMove(a);
        in.feedMouseButton(button, down);
      });
      break;
    }
    case Action::ClickOn:
    case Action::Click: {
      glm::vec2 p = a;
      if (e.action == Action::ClickOn && !elementCentre(e, p)) break;
      // An advert drawn over the game takes the press, and its release, as a button would.
      auto taken = std::make_shared<bool>(false);
      // The flag is shared because press and release are separate closures: the press sets it, and
      // the release reads it n frames later. Without it the game would get a release for a press
      // it never saw.
      at(f, [p, button, taken](Input& in) {
        in.feedMouseMove(p);
        // Only the primary button is offered to the overlay; the others go straight to the game.
        if (button == 0 && in.overlayTap && in.overlayTap(p)) *taken = true;
        else in.feedMouseButton(button, true);
      });
      at(f + std::uint64_t(n), [button, taken](Input& in) {
        if (!*taken) in.feedMouseButton(button, false);
      });
      break;
    }
    case Action::MouseDrag:
      at(f, [a, button](Input& in) {
        in.feedMouseMove(a);
        in.feedMouseButton(button, true);
      });
      // A drag over n = 10 frames presses on f, moves on f + 1 to f + 10 and releases on f + 11.
      // From x = 0 to x = 100, step 1 moves to 10 and step 10 to 100, so the pointer is at the end
      // point before the release.
      steps(f + 1, 1, n, std::make_shared<const StepFeed>([a, b, n, lerp](Input& in, int k) {
              in.feedMouseMove(lerp(a, b, float(k) / float(n)));
            }));
      at(f + std::uint64_t(n) + 1, [button](Input& in) { in.feedMouseButton(button, false); });
      break;
    case Action::Scroll:
      at(f, [a](Input& in) { in.feedScroll(a); });
      break;
    case Action::TapOn:
    case Action::Tap: {
      glm::vec2 p = a;
      if (e.action == Action::TapOn && !elementCentre(e, p)) break;
      auto taken = std::make_shared<bool>(false);
      at(f, [p, finger, taken](Input& in) {
        // A tap is offered to the overlay whichever finger it names, unlike a click, which depends
        // on the button.
        if (in.overlayTap && in.overlayTap(p)) *taken = true;
        else in.feedTouch(finger, TouchAction::Down, p);
      });
      at(f + std::uint64_t(n), [p, finger, taken](Input& in) {
        if (!*taken) in.feedTouch(finger, TouchAction::Up, p);
      });
      break;
    }
    case Action::Drag:
      at(f, [a, finger](Input& in) { in.feedTouch(finger, TouchAction::Down, a); });
      steps(f + 1, 1, n, std::make_shared<const StepFeed>([a, b, n, finger, lerp](Input& in, int k) {
              in.feedTouch(finger, TouchAction::Move, lerp(a, b, float(k) / float(n)));
            }));
      // Lifts at b, where the last move left the finger, so the release adds no movement of its
      // own.
      at(f + std::uint64_t(n) + 1, [b, finger](Input& in) { in.feedTouch(finger, TouchAction::Up, b); });
      break;
    case Action::Pinch: {
      const float d0 = e.from, d1 = e.to;
      // Builds a feed that puts two fingers on a level line, half the distance to either side of
      // the centre: 100 apart around x = 300 gives 250 and 350. The second finger is finger + 1,
      // so a touch overlapping the pinch should use another id.
      auto fingersAt = [a, finger](float apart, TouchAction act) {
        return [a, finger, apart, act](Input& in) {
          in.feedTouch(finger, act, a - glm::vec2(apart / 2, 0.f));
          in.feedTouch(finger + 1, act, a + glm::vec2(apart / 2, 0.f));
        };
      };
      at(f, fingersAt(d0, TouchAction::Down));
      steps(f + 1, 1, n, std::make_shared<const StepFeed>([fingersAt, d0, d1, n](Input& in, int k) {
              // fingersAt() returns a closure, which is called at once with this frame's input.
              // Going from 100 to 200 apart in 10 frames, step 5 puts the fingers 150 apart.
              fingersAt(d0 + (d1 - d0) * float(k) / float(n), TouchAction::Move)(in);
            }));
      at(f + std::uint64_t(n) + 1, fingersAt(d1, TouchAction::Up));
      break;
    }
    case Action::Type: {
      const std::string t = e.text;
      at(f, [t](Input& in) { in.feedText(t); });
      break;
    }
    case Action::Quit:
      at(f, [](Input& in) { in.engine().requestQuit(); });
      break;
    case Action::CloseAdverts:
      at(f, [](Input& in) {
        // The callback is optional; with none set the event does nothing.
        if (in.closeAdverts) in.closeAdverts();
      });
      break;
  }
}

// Attaching -----------------------------------------------------------------------

InputScript& InputScript::attach(Engine& engine, const json& script, const std::string& label) {
  std::unique_ptr<InputScript> s = parse(engine, script, label);
  // Taken before the move, which hands over ownership but leaves the object where it is. The
  // reference holds only as long as Input keeps this script, so running another one ends it.
  InputScript& ref = *s;
  engine.system<Input>().runScript(std::move(s));
  return ref;
}

InputScript& loadInputScript(Engine& engine, const std::string& path) {
  std::string text;
  try {
    text = readTextFile(path, kMaxScriptBytes);
  } catch (const JsonTextError& e) {
    // Reading errors are turned into InputScriptError, so that callers have one type to catch for
    // a file that cannot be read, bad JSON and a bad event.
    throw InputScriptError("input script " + path + ": " + e.what());
  }
  return loadInputScriptString(engine, text, path);
}

// The label begins each error message about this script; loadInputScript() passes the file's path
// for it.
InputScript& loadInputScriptString(Engine& engine, const std::string& text, const std::string& label) {
  json j;
  try {
    j = parseJsonText(text);
  } catch (const JsonTextError& e) {
    throw InputScriptError(label + ": " + e.what());
  }
  return InputScript::attach(engine, j, label);
}

}  // namespace cb
