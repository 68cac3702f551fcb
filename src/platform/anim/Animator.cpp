/*
 * Plays a controller's states on one object. Game code writes parameters by name and step() moves
 * time on, tests the transitions against those values and switches or starts a cross-fade;
 * applyCurves() then carries the playing state's scale and tint to the object. State and parameter
 * indices mean something only for the controller in bound_, so the parameter calls, the state
 * queries and step() first pass through bindIfChanged(), which starts afresh when another
 * controller was assigned.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <spdlog/spdlog.h>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Visual.h"

namespace cb {

CB_COMPONENT(Animator, t) {
  t.field("controller", &Animator::controller);
  t.field("speed", &Animator::speed).atLeast(0);
  t.field("unscaledTime", &Animator::unscaledTime);
}

namespace {
// Handed out by reference when there is no state, so it has to outlive the call.
const std::string kNoName;
}

void Animator::onEnable() {
  // Not bindIfChanged(): with the same controller that would keep the state and values from before
  // the disable.
  bind();
  object().scene().engine().system<AnimationSystem>().add(*this);
}

void Animator::onDisable() {
  object().scene().engine().system<AnimationSystem>().remove(*this);
  restoreCurves();  // a panel hidden mid-pop comes back at its own size and colour
}

// Const, on mutable members, so that the getters can bind on demand. state_ and next_ are cleared
// before the early return: without a controller both stay -1, which the other methods test for.
void Animator::bind() const {
  bound_ = controller.get();
  moreValues_.reset();
  state_ = -1;
  next_ = -1;
  time_ = 0;
  if (!bound_) return;
  const std::size_t n = bound_->parameters.size();
  // Six parameters stay inline, seven go to the heap. valueAt() takes the heap array whenever
  // there is one, hence the reset above before a smaller controller is bound.
  if (n > kInlineValues) moreValues_ = std::make_unique<float[]>(n);
  for (std::size_t i = 0; i < n; ++i) valueAt(int(i)) = bound_->parameters[i].defaultValue;
  state_ = bound_->defaultState;
}

void Animator::bindIfChanged() const {
  if (bound_ != controller.get()) bind();
}

void Animator::warnOnce(const std::string& what) const {
  // Once per object name and fault, not per animator: a typo in a unit
  // template would otherwise log once for every unit placed.
  static std::set<std::string> warned;
  const std::string key = object().name + "\n" + what;
  // The set stops growing at 1001 keys; from then on new faults go unlogged too.
  if (warned.size() > 1000 || !warned.insert(key).second) return;
  spdlog::warn("Animator on {}: {}", object().path(), what);
}

// --- Parameters -------------------------------------------------------------

int Animator::parameter(const std::string& name, AnimatorParameterType type) const {
  bindIfChanged();
  const int i = bound_ ? bound_->findParameter(name) : -1;
  if (i < 0) {
    warnOnce("parameter '" + name + "' does not exist in its controller");
    return -1;
  }
  const AnimatorParameterType actual = bound_->parameters[std::size_t(i)].type;
  // Bools and triggers are both on/off values; reading one as the other is harmless.
  const auto onOff = [](AnimatorParameterType t) {
    return t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger;
  };
  // getBool() on a trigger passes, while getFloat() on an int is refused: it warns and value()
  // returns 0.
  if (actual != type && !(onOff(actual) && onOff(type))) {
    // Indexed by the enum's value, so the names must keep the order of AnimatorParameterType.
    static const char* kNames[] = {"bool", "trigger", "float", "int"};
    warnOnce("parameter '" + name + "' is a " + kNames[int(actual)] + ", not a " + kNames[int(type)]);
    return -1;
  }
  return i;
}

float Animator::value(const std::string& name, AnimatorParameterType type) const {
  const int i = parameter(name, type);
  return i < 0 ? 0.f : valueAt(i);
}

void Animator::set(const std::string& name, AnimatorParameterType type, float v) {
  if (const int i = parameter(name, type); i >= 0) valueAt(i) = v;
}

void Animator::setBool(const std::string& name, bool v) { set(name, AnimatorParameterType::Bool, v ? 1.f : 0.f); }
bool Animator::getBool(const std::string& name) const { return value(name, AnimatorParameterType::Bool) != 0.f; }
void Animator::setTrigger(const std::string& name) { set(name, AnimatorParameterType::Trigger, 1.f); }
void Animator::resetTrigger(const std::string& name) { set(name, AnimatorParameterType::Trigger, 0.f); }
void Animator::setFloat(const std::string& name, float v) { set(name, AnimatorParameterType::Float, v); }
float Animator::getFloat(const std::string& name) const { return value(name, AnimatorParameterType::Float); }
void Animator::setInteger(const std::string& name, int v) { set(name, AnimatorParameterType::Int, float(v)); }
int Animator::getInteger(const std::string& name) const {
  // Ints are stored as floats, exact up to 16777216. Rounding matters for a fractional default:
  // 2.5 reads back as 3.
  return int(std::lround(value(name, AnimatorParameterType::Int)));
}

// --- State ------------------------------------------------------------------

const std::string& Animator::currentStateName() const {
  bindIfChanged();
  return state_ < 0 ? kNoName : bound_->states[std::size_t(state_)].name;
}

float Animator::normalizedTime() const {
  bindIfChanged();
  if (state_ < 0) return 0.f;
  // Only the reported value stops at 1. time_ itself runs on, which lets a non-looping state reach
  // an exit time above 1.
  return bound_->states[std::size_t(state_)].loop ? float(time_) : float(std::min(time_, 1.0));
}

bool Animator::isInTransition() const {
  bindIfChanged();
  return next_ >= 0;
}

const std::string& Animator::nextStateName() const {
  bindIfChanged();
  return next_ < 0 ? kNoName : bound_->states[std::size_t(next_)].name;
}

void Animator::play(const std::string& state, float normalizedTime) {
  bindIfChanged();
  const int i = bound_ ? bound_->findState(state) : -1;
  if (i < 0) {
    warnOnce("state '" + state + "' does not exist in its controller");
    return;
  }
  state_ = i;
  // A negative start becomes 0. Parameters keep their values, so a trigger that is still set can
  // fire in the next step.
  time_ = std::max(normalizedTime, 0.f);
  next_ = -1;
}

// Runs per second: a state 0.5 seconds long at speed 2 gives 4. The parser refuses a length of 0,
// which would divide by zero here.
double Animator::rate(int s) const {
  const AnimatorState& st = bound_->states[std::size_t(s)];
  return double(st.speed) / double(st.length);
}

// All conditions must hold. An empty list holds as well, which is how a transition with only an
// exit time fires.
bool Animator::conditionsHold(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const float v = valueAt(c.parameter);
    bool ok = false;
    switch (c.mode) {
      case AnimatorCondition::Mode::If: ok = v != 0.f; break;
      case AnimatorCondition::Mode::IfNot: ok = v == 0.f; break;
      case AnimatorCondition::Mode::Greater: ok = v > c.threshold; break;
      case AnimatorCondition::Mode::Less: ok = v < c.threshold; break;
      case AnimatorCondition::Mode::Equals: ok = v == c.threshold; break;
      case AnimatorCondition::Mode::NotEqual: ok = v != c.threshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

// before and now are time_ on either side of the step. Take a loop with exit time 0.75: a step
// from 0.5 to 0.8 passes on the fraction 0.8. A step from 0.7 to 1.1 has only the fraction 0.1,
// but floor(0.35) = 0 is above floor(-0.05) = -1, so 0.75 was crossed.
bool Animator::exitTimeReached(const AnimatorTransition& t, double before, double now) const {
  if (!t.hasExitTime) return true;
  const double e = t.exitTime;
  // Above 1 the exit time counts total runs even in a loop: 2.5 is reached halfway through the
  // third and stays reached.
  if (!bound_->states[std::size_t(state_)].loop || e > 1.0) return now >= e;
  // A looping state offers the transition in every loop, from the exit time to
  // the loop's end (exit time 1: as a loop ends, so an attack finishes its
  // swing); a long step that jumps over that window still counts.
  return now - std::floor(now) >= e || std::floor(now - e) > std::floor(before - e);
}

void Animator::advance(float seconds) {
  step(seconds);
  // hasCurves speaks for the whole controller, so this also runs in a state without curves and can
  // undo what the previous one changed.
  if (bound_ && bound_->hasCurves) applyCurves();
}

bool Animator::advancesAlone() const { return bound_ == controller.get() && !(bound_ && bound_->hasCurves); }

// Needs keys in rising order. Two keys at one point make a jump: the first one's value holds at
// that point, and the second one's applies right after it.
glm::vec4 Animator::sample(const std::vector<AnimatorKey>& keys, float at) {
  if (keys.empty()) return glm::vec4(1.f);
  if (at <= keys.front().at) return keys.front().value;
  for (std::size_t i = 1; i < keys.size(); ++i)
    if (at <= keys[i].at) {
      const float span = keys[i].at - keys[i - 1].at;
      // Between a key of 1 at 0 and a key of 2 at 0.5, the point 0.25 gives f = 0.5 and the value
      // 1.5.
      const float f = span > 0.f ? (at - keys[i - 1].at) / span : 1.f;
      return glm::mix(keys[i - 1].value, keys[i].value, f);
    }
  return keys.back().value;
}

void Animator::applyCurves() {
  if (state_ < 0) return;
  const AnimatorState& s = bound_->states[std::size_t(state_)];
  // A loop at 2.25 reads its curve at 0.25; a state that does not loop rests on its last key.
  // During a cross-fade state_ is still the old state, so its curves apply until the fade ends.
  const float at = s.loop ? float(time_ - std::floor(time_)) : float(std::clamp(time_, 0.0, 1.0));
  Transform& tr = object().transform;
  if (!s.scale.empty()) {
    // The base is taken once, before the first change. Multiplying the current size instead would
    // compound a factor of 1.1 frame after frame.
    if (!scaleTouched_) baseScale_ = tr.localScale();
    scaleTouched_ = true;
    tr.setLocalScale(baseScale_ * sample(s.scale, at).x);
  } else if (scaleTouched_) {
    tr.setLocalScale(baseScale_);
    scaleTouched_ = false;
  }
  Visual* graphic = object().get<Visual>();
  if (!graphic) return;
  if (!s.tint.empty()) {
    if (!tintTouched_) baseColor_ = graphic->color;
    tintTouched_ = true;
    graphic->color = glm::clamp(baseColor_ * sample(s.tint, at), glm::vec4(0.f), glm::vec4(1.f));
  } else if (tintTouched_) {
    graphic->color = baseColor_;
    tintTouched_ = false;
  }
}

void Animator::restoreCurves() {
  // The flags matter: without them an object no curve has touched would be set to the initial base
  // of 1. Clearing them makes the next curve take a fresh base.
  if (scaleTouched_) object().transform.setLocalScale(baseScale_);
  if (Visual* graphic = object().get<Visual>(); graphic && tintTouched_) graphic->color = baseColor_;
  scaleTouched_ = tintTouched_ = false;
}

void Animator::step(float seconds) {
  bindIfChanged();
  if (state_ < 0) return;
  const double dt = double(seconds) * double(speed);

  // 1. A running cross-fade: both states play; at its end the new state takes over.
  if (next_ >= 0) {
    time_ += dt * rate(state_);
    nextTime_ += dt * rate(next_);
    // The fade's length is in seconds times speed, whatever the two states' own speeds are.
    fadeTime_ += float(dt);
    if (fadeTime_ >= fadeLength_) {
      state_ = next_;
      // The new state keeps what it played during the fade instead of starting again at 0.
      time_ = nextTime_;
      next_ = -1;
    }
    // No transition is tested during a fade, nor in the step that ends it; a trigger set meanwhile
    // waits for the next step.
    return;
  }

  // 2. The current state plays on.
  const double before = time_;
  time_ += dt * rate(state_);

  // 3. The first transition that may fire does; the triggers it tested are used up.
  for (const AnimatorTransition& t : bound_->transitions) {
    if (t.from >= 0 && t.from != state_) continue;
    // Otherwise an any-state transition on a bool that stays true would restart its own target
    // over and over.
    if (t.from < 0 && t.to == state_ && !t.canTransitionToSelf) continue;
    if (!exitTimeReached(t, before, time_) || !conditionsHold(t)) continue;
    for (const AnimatorCondition& c : t.conditions)
      if (bound_->parameters[std::size_t(c.parameter)].type == AnimatorParameterType::Trigger)
        valueAt(c.parameter) = 0.f;
    if (t.duration <= 0.f) {
      state_ = t.to;
      time_ = 0;
    } else {
      next_ = t.to;
      nextTime_ = 0;
      fadeTime_ = 0.f;
      fadeLength_ = t.duration;
    }
    // At most one transition fires per step. Going on would test the rest against the new state_
    // with the old state's times.
    break;
  }
}

}  // namespace cb
