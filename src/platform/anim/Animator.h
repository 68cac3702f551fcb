#pragma once
// Runs an AnimatorController for one model: parameter values, the current
// state and how far it has played. The animation system advances every
// enabled animator once per frame, after update and afterFrame, by the
// frame's scaled time (or unscaled, with unscaledTime) times `speed`.
//
// Each advance:
//   1. a running cross-fade advances both states; when it ends the new state
//      is the current one;
//   2. otherwise the current state advances, and the first transition whose
//      exit time has come and whose conditions hold fires (any-state
//      transitions first, then the current state's, in file order);
//      the triggers it tested are consumed;
//   3. the playing state's scale and tint curves, if it has any, set the
//      object's scale and its graphic's colour (interface animations: a card
//      that pops, a button that glows); disabling the animator puts both back.
// Enabling the animator (again) starts over in the default state with the
// default parameter values. Unknown parameter or state names are logged
// once (per object name) and otherwise ignored, so a typo in content shows in
// the log without stopping the battle.

#include <array>
#include <cstdint>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"

namespace cb {

class Animator : public Component {
 public:
  AnimatorControllerPtr controller;
  float speed = 1.f;          ///< Playback rate of every state. [Limit: >= 0]
  bool unscaledTime = false;  ///< Plays on while the game is paused.

  // Parameters.
  void setBool(const std::string& name, bool value);
  bool getBool(const std::string& name) const;
  /// Sets a trigger until a transition that tests it fires (or resetTrigger).
  void setTrigger(const std::string& name);
  void resetTrigger(const std::string& name);
  void setFloat(const std::string& name, float value);
  float getFloat(const std::string& name) const;
  void setInteger(const std::string& name, int value);
  int getInteger(const std::string& name) const;

  // The current state (while a cross-fade runs: the state it started from).
  /// Empty without a controller.
  const std::string& currentStateName() const;
  bool isInState(const std::string& name) const { return currentStateName() == name; }
  /// How far the current state has played, in clip lengths: a looping state
  /// goes past 1 (2.5 is halfway through its third loop); a non-looping state
  /// stops at 1.
  float normalizedTime() const;
  bool isInTransition() const;
  /// The state a running cross-fade leads into; empty when none runs.
  const std::string& nextStateName() const;

  /// Jumps into a state at once, at a normalized time, cancelling any cross-fade.
  void play(const std::string& state, float normalizedTime = 0.f);

  /// Advances by `seconds` (before `speed`); the animation system calls this each frame.
  void advance(float seconds);
  /// Whether advancing touches nothing but this animator's own state (it is bound to its
  /// controller, whose states have no curves that scale the object or tint its look), so that
  /// animators like it may advance side by side.
  bool advancesAlone() const;

  void onEnable() override;
  void onDisable() override;

  /// A curve's value at a point of the state's run (0..1); no keys: 1.
  static glm::vec4 sample(const std::vector<AnimatorKey>& keys, float at);

 private:
  friend class AnimationSystem;
  std::int32_t listed_ = -1;  // its place in the animation system's list, -1 when not in it
  void step(float seconds);
  /// Sets the object's scale and its graphic's colour from the playing state's curves.
  void applyCurves();
  void restoreCurves();
  int parameter(const std::string& name, AnimatorParameterType type) const;
  float value(const std::string& name, AnimatorParameterType type) const;
  void set(const std::string& name, AnimatorParameterType type, float v);
  void bind() const;
  void bindIfChanged() const;
  bool conditionsHold(const AnimatorTransition& t) const;
  bool exitTimeReached(const AnimatorTransition& t, double before, double now) const;
  double rate(int state) const;
  void warnOnce(const std::string& what) const;
  float& valueAt(int parameter) const {
    return moreValues_ ? moreValues_[std::size_t(parameter)] : inlineValues_[std::size_t(parameter)];
  }

  // Parameter values by the controller's parameter index, held in the animator
  // itself while they fit (a unit's controller has five): the animation system
  // reads them for thousands of units a frame.
  static constexpr std::size_t kInlineValues = 6;

  // Bound lazily, so a controller assigned after the component was added takes effect.
  mutable const AnimatorController* bound_ = nullptr;
  mutable std::array<float, kInlineValues> inlineValues_{};
  mutable std::unique_ptr<float[]> moreValues_;  // instead, for a controller with more parameters
  mutable int state_ = -1;
  mutable double time_ = 0;  // normalized, not clamped
  mutable int next_ = -1;    // cross-fade target, or -1
  mutable double nextTime_ = 0;
  mutable float fadeTime_ = 0.f;
  mutable float fadeLength_ = 0.f;
  // What the curves started from, to go back to when a state without one plays.
  glm::vec3 baseScale_{1.f};
  glm::vec4 baseColor_{1.f};
  bool scaleTouched_ = false, tintTouched_ = false;
};

}  // namespace cb
