/*
 * Turns queued device events into the per-frame input state that game code reads. The feed
 * functions only append to queue_; readInput() clears last frame's edges, lets the script add its
 * events, applies everything in order, then derives the mouse and touch deltas and the axes. A
 * touch event that would put two phases of a finger into one frame goes to carried_ and is applied
 * first in the next. The static readers look at the Input of the current engine, so a fed event
 * shows only after the next readInput().
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <stdexcept>

#include <spdlog/spdlog.h>

#include "platform/input/InputScript.h"

namespace cb {

namespace {

// Moves by step without passing the goal: from 0.9 with a step of 0.3 and a goal of 1, min(1.2, 1)
// gives 1. step must not be negative.
float moveTowards(float from, float to, float step) {
  if (from < to) return std::min(from + step, to);
  return std::max(from - step, to);
}

VirtualAxis keyAxis(std::string name, Key pos, Key neg, Key altPos, Key altNeg) {
  VirtualAxis a;
  a.name = std::move(name);
  a.positive = pos;
  a.negative = neg;
  a.altPositive = altPos;
  a.altNegative = altNeg;
  return a;
}

VirtualAxis deviceAxis(std::string name, AxisSource source) {
  VirtualAxis a;
  a.name = std::move(name);
  a.source = source;
  a.sensitivity = 0.1f;  // a pointer sweep of 10 pixels reads 1
  return a;
}

}  // namespace

Input::Input(Engine& engine) : engine_(engine) {
  defineAxis(keyAxis("Horizontal", Key::D, Key::A, Key::RightArrow, Key::LeftArrow));
  defineAxis(keyAxis("Vertical", Key::W, Key::S, Key::UpArrow, Key::DownArrow));
  defineAxis(deviceAxis("Mouse X", AxisSource::MouseX));
  defineAxis(deviceAxis("Mouse Y", AxisSource::MouseY));
  defineAxis(deviceAxis("Mouse ScrollWheel", AxisSource::MouseScrollWheel));
}

Input::~Input() = default;

// Each frame ------------------------------------------------------------------

void Input::readInput() {
  // 1. Forget what belonged to the last frame.
  down_.fill(false);
  up_.fill(false);
  buttonDown_.fill(false);
  buttonUp_.fill(false);
  scroll_ = glm::vec2(0.f);
  text_.clear();
  // A finished touch stays for the whole frame in which it ended, so that Ended or Canceled can be
  // read, and goes only here.
  std::erase_if(touchStates_, [](const TouchState& t) { return t.endedThisFrame; });
  for (TouchState& t : touchStates_) {
    t.lastFramePosition = t.touch.position;
    t.beganThisFrame = false;
  }
  // Saved before any event is applied; mouseDelta_ is measured from here, so several moves in one
  // frame add up to a single delta.
  lastMousePosition_ = mousePosition_;

  // 2. The script's events for this frame join the queue.
  if (script_) script_->step(*this);

  // 3. Apply the events in the order they came; held-over touch events first.
  std::vector<Event> events(std::make_move_iterator(carried_.begin()), std::make_move_iterator(carried_.end()));
  carried_.clear();
  events.insert(events.end(), std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
  queue_.clear();
  std::vector<Event> deferred;
  for (const Event& e : events) apply(e, deferred);
  carried_ = std::move(deferred);

  // 4. What moved since the last frame.
  const float dt = engine_.clock().realFrameTime;
  mouseDelta_ = mousePosition_ - lastMousePosition_;
  touches_.clear();
  for (TouchState& t : touchStates_) {
    Touch& touch = t.touch;
    // A new touch has no earlier frame to compare with, so its delta is zero even if it moved
    // again in the frame it began.
    touch.deltaPosition = t.beganThisFrame ? glm::vec2(0.f) : touch.position - t.lastFramePosition;
    touch.frameTime = dt;
    // Ended touches match neither branch and keep the Ended or Canceled phase that applyTouch()
    // set.
    if (t.beganThisFrame)
      touch.phase = TouchPhase::Began;
    else if (!t.endedThisFrame)
      touch.phase = touch.deltaPosition == glm::vec2(0.f) ? TouchPhase::Stationary : TouchPhase::Moved;
    touches_.push_back(touch);
  }

  // 5. Axes.
  updateAxes(dt);
}

void Input::apply(const Event& e, std::vector<Event>& deferred) {
  switch (e.kind) {
    case Event::KeyEv: {
      const auto k = std::size_t(e.code);
      // Only a change of state counts: a repeated down of a held key gives no new press and no
      // extra character. A press and release in one frame set both down_ and up_ and leave held_
      // false.
      if (e.down && !held_[k]) {
        held_[k] = down_[k] = true;
        const Key key = Key(e.code);
        if (key == Key::Backspace) text_ += '\b';
        if (key == Key::Return || key == Key::KeypadEnter) text_ += '\n';
      } else if (!e.down && held_[k]) {
        held_[k] = false;
        up_[k] = true;
      }
      break;
    }
    case Event::Button:
      mousePresent_ = true;
      setButton(e.code, e.down);
      break;
    case Event::Move:
      mousePresent_ = true;
      mousePosition_ = e.v;
      break;
    case Event::Scroll:
      scroll_ += e.v;
      break;
    case Event::TouchEv:
      applyTouch(e, deferred);
      break;
    case Event::Text:
      text_ += e.text;
      break;
  }
}

void Input::applyTouch(const Event& e, std::vector<Event>& deferred) {
  // Once one event of a finger waits for the next frame, the later ones wait too.
  for (const Event& d : deferred)
    if (d.code == e.code) {
      deferred.push_back(e);
      return;
    }
  TouchState* t = findTouch(e.code);
  const bool ending = e.touch == TouchAction::Up || e.touch == TouchAction::Cancel;
  // Two cases wait: an event after this finger has ended, and an end in the frame of its start.
  // Down, Move and Up in one frame give Began at the moved position now and Ended in the next
  // frame; for a finger already held, Up then Down gives Ended now and Began next.
  if ((t && t->endedThisFrame) || (t && ending && t->beganThisFrame)) {
    deferred.push_back(e);  // each phase gets a frame of its own
    return;
  }
  if (!t) {
    if (ending) return;  // a finger we never saw go down
    TouchState s;
    s.touch.fingerId = e.code;
    s.touch.position = s.lastFramePosition = e.v;
    s.beganThisFrame = true;
    touchStates_.push_back(s);
    // One finger at a time drives the mouse: the first to go down while none does. Others leave it
    // alone, and one already down does not take over when that finger ends.
    if (simulateMouseWithTouches && mouseFinger_ < 0) {
      mouseFinger_ = e.code;
      mousePosition_ = lastMousePosition_ = e.v;  // the jump to the finger is not a pointer movement
      setButton(0, true);
    }
    return;
  }
  t->touch.position = e.v;  // a second Down for a held finger is a move
  if (ending) {
    t->endedThisFrame = true;
    t->touch.phase = e.touch == TouchAction::Up ? TouchPhase::Ended : TouchPhase::Canceled;
  }
  if (e.code == mouseFinger_) {
    mousePosition_ = e.v;
    if (ending) {
      setButton(0, false);
      mouseFinger_ = -1;
    }
  }
}

void Input::setButton(int button, bool down) {
  if (button < 0 || button >= kMouseButtons) return;
  const auto b = std::size_t(button);
  if (down && !buttonHeld_[b]) {
    buttonHeld_[b] = buttonDown_[b] = true;
  } else if (!down && buttonHeld_[b]) {
    buttonHeld_[b] = false;
    buttonUp_[b] = true;
  }
}

Input::TouchState* Input::findTouch(int fingerId) {
  for (TouchState& t : touchStates_)
    if (t.touch.fingerId == fingerId) return &t;
  return nullptr;
}

void Input::updateAxes(float dt) {
  auto held = [this](Key k) { return k != Key::None && held_[std::size_t(k)]; };
  for (VirtualAxis& a : axes_) {
    switch (a.source) {
      case AxisSource::Keys: {
        // Opposite keys cancel: 1 - 1 is 0, so holding both lets the value fall back by gravity as
        // if neither were held.
        const float target = float(held(a.positive) || held(a.altPositive)) -
                             float(held(a.negative) || held(a.altNegative));
        a.raw = target;
        if (target != 0.f) {
          // With snap, a reversal starts from zero. At value -0.6, target 1, sensitivity 3 and dt
          // 0.1 the value becomes 0 and then 0.3; without snap it would reach only -0.3.
          if (a.snap && a.value != 0.f && (a.value > 0.f) != (target > 0.f)) a.value = 0.f;
          a.value = moveTowards(a.value, target, a.sensitivity * dt);
        } else {
          a.value = moveTowards(a.value, 0.f, a.gravity * dt);
        }
        break;
      }
      // Pointer and wheel axes are this frame's movement times sensitivity, with no smoothing and
      // no dt, so they return to 0 when nothing moves.
      case AxisSource::MouseX: a.value = a.raw = mouseDelta_.x * a.sensitivity; break;
      case AxisSource::MouseY: a.value = a.raw = mouseDelta_.y * a.sensitivity; break;
      case AxisSource::MouseScrollWheel: a.value = a.raw = scroll_.y * a.sensitivity; break;
    }
  }
}

// Axes ------------------------------------------------------------------------

void Input::defineAxis(VirtualAxis axis) {
  for (VirtualAxis& a : axes_)
    if (a.name == axis.name) {
      // A second definition replaces the first whole, its current value and raw included, and
      // keeps its place in the list.
      a = std::move(axis);
      return;
    }
  axes_.push_back(std::move(axis));
}

const VirtualAxis* Input::findAxis(std::string_view name) const {
  for (const VirtualAxis& a : axes_)
    if (a.name == name) return &a;
  return nullptr;
}

// Feeds -------------------------------------------------------------------------

void Input::feedKey(Key key, bool down) {
  // apply() uses the code as an array index, so these two markers, which stand for no key, are
  // stopped here.
  if (key == Key::None || key == Key::Count) return;
  Event e;
  e.kind = Event::KeyEv;
  e.code = int(key);
  e.down = down;
  queue_.push_back(std::move(e));
}

void Input::feedMouseButton(int button, bool down) {
  Event e;
  e.kind = Event::Button;
  e.code = button;
  e.down = down;
  queue_.push_back(std::move(e));
}

void Input::feedMouseMove(glm::vec2 position) {
  Event e;
  e.kind = Event::Move;
  e.v = position;
  queue_.push_back(std::move(e));
}

void Input::feedScroll(glm::vec2 delta) {
  Event e;
  e.kind = Event::Scroll;
  e.v = delta;
  queue_.push_back(std::move(e));
}

void Input::feedTouch(int fingerId, TouchAction action, glm::vec2 position) {
  Event e;
  e.kind = Event::TouchEv;
  e.code = fingerId;
  e.touch = action;
  e.v = position;
  queue_.push_back(std::move(e));
}

void Input::feedText(const std::string& utf8) {
  if (utf8.empty()) return;
  Event e;
  e.kind = Event::Text;
  e.text = utf8;
  queue_.push_back(std::move(e));
}

// Replaces any script already running; a null pointer stops scripted input, as readInput() checks
// before it steps.
void Input::runScript(std::unique_ptr<InputScript> script) { script_ = std::move(script); }

// Facades -----------------------------------------------------------------------

Input& Input::current() { return Engine::current().system<Input>(); }

bool Input::keyHeld(Key key) { return key < Key::Count && current().held_[std::size_t(key)]; }
bool Input::keyPressed(Key key) { return key < Key::Count && current().down_[std::size_t(key)]; }
bool Input::keyReleased(Key key) { return key < Key::Count && current().up_[std::size_t(key)]; }

// Mouse buttons count as keys here, and so does button 0 when a simulated touch holds it.
bool Input::anyKey() {
  const Input& in = current();
  return std::any_of(in.held_.begin(), in.held_.end(), [](bool b) { return b; }) ||
         std::any_of(in.buttonHeld_.begin(), in.buttonHeld_.end(), [](bool b) { return b; });
}

bool Input::anyKeyPressed() {
  const Input& in = current();
  return std::any_of(in.down_.begin(), in.down_.end(), [](bool b) { return b; }) ||
         std::any_of(in.buttonDown_.begin(), in.buttonDown_.end(), [](bool b) { return b; });
}

bool Input::mouseHeld(int b) { return b >= 0 && b < kMouseButtons && current().buttonHeld_[std::size_t(b)]; }
bool Input::mousePressed(int b) { return b >= 0 && b < kMouseButtons && current().buttonDown_[std::size_t(b)]; }
bool Input::mouseReleased(int b) { return b >= 0 && b < kMouseButtons && current().buttonUp_[std::size_t(b)]; }
glm::vec2 Input::mousePosition() { return current().mousePosition_; }
glm::vec2 Input::mouseScrollDelta() { return current().scroll_; }
int Input::touchCount() { return int(current().touches_.size()); }

Touch Input::touchAt(int index) {
  const Input& in = current();
  // touches_ is rebuilt by each readInput(), so an index holds for one frame only and may name
  // another finger in the next.
  if (index < 0 || index >= int(in.touches_.size()))
    throw std::out_of_range("Input::touchAt(" + std::to_string(index) + "): there are " +
                            std::to_string(in.touches_.size()) + " touches this frame; check touchCount() first");
  return in.touches_[std::size_t(index)];
}

float Input::axis(std::string_view name) {
  Input& in = current();
  if (const VirtualAxis* a = in.findAxis(name)) return a->value;
  // The name is remembered so that a bad axis read every frame logs one error, not one per frame;
  // the caller gets 0.
  if (std::find(in.unknownAxes_.begin(), in.unknownAxes_.end(), name) == in.unknownAxes_.end()) {
    in.unknownAxes_.emplace_back(name);
    spdlog::error("input axis '{}' is not defined; the axes are Horizontal, Vertical, Mouse X, Mouse Y, "
                  "Mouse ScrollWheel and those added with Input::defineAxis",
                  name);
  }
  return 0.f;
}

float Input::axisRaw(std::string_view name) {
  Input& in = current();
  if (const VirtualAxis* a = in.findAxis(name)) return a->raw;
  return axis(name);  // reports the unknown name
}

const std::string& Input::inputString() { return current().text_; }

}  // namespace cb
