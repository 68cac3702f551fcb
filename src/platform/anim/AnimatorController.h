#pragma once
// The state machine an Animator runs: parameters, states with their clip
// lengths, and the transitions between them. It is content: each unit
// template carries its own in the Animator's "controller" field. A controller
// is immutable once read, so every Animator read from the same JSON shares one
// (a battle of thousands of archers holds one archer controller); what each
// animator owns is its parameter values and where it is in the states.
//
//   "controller": {
//     "parameters": {"Idle": "bool", "Attacking": "bool", "Start": "trigger",
//                    "Speed": {"type": "float", "default": 1}},
//     "states": [{"name": "Idle", "length": 1.2},
//                {"name": "Pop", "length": 0.3, "loop": false,
//                 "scale": [[0, 1], [0.4, 1.25], [1, 1]],
//                 "tint": [[0, 1, 1, 1, 1], [0.5, 1.4, 1.4, 1.4, 1], [1, 1, 1, 1, 1]]},
//                {"name": "Attack", "length": 0.8, "loop": true, "speed": 1.5},
//                {"name": "Die", "length": 1.0, "loop": false}],
//     "defaultState": "Idle",
//     "transitions": [
//       {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "Attacking", "is": true}],
//        "duration": 0.1},
//       {"from": "Attack", "to": "Idle", "conditions": [{"parameter": "Attacking", "is": false}],
//        "exitTime": 1.0},
//       {"to": "Die", "conditions": [{"parameter": "Die"}]}          <- no "from": from any state
//     ]}
//
// Conditions: a bool with "is": true/false; a trigger by its name alone; a
// float or int with "greater" or "less" (an int also "equals" or "notEqual").
// "exitTime" (normalized, optional) holds a transition back until the state
// has played that far: in a looping state, up to 1 means that point of every
// loop (1: the end of the loop playing), above 1 that point of the whole run; "duration" (seconds, default 0) is the cross-fade.
// A transition needs a condition or an exit time. States default to looping,
// speed 1. Any-state transitions do not lead into the state already playing
// unless "canTransitionToSelf" is set.

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/FieldCodec.h"

namespace cb {

enum class AnimatorParameterType { Bool, Trigger, Float, Int };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  float defaultValue = 0.f;  ///< Bools and triggers: 0 or 1.
};

struct AnimatorCondition {
  enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
  int parameter = 0;  ///< Index into the controller's parameters.
  Mode mode = Mode::If;
  float threshold = 0.f;
};

/// A key of a state's curve: at a point of the state's run (0: its start, 1: its end), a value.
struct AnimatorKey {
  float at = 0.f;       ///< [Limit: 0..1, rising from key to key]
  glm::vec4 value{1.f};  ///< A scale curve uses x alone.
};

struct AnimatorState {
  std::string name;
  float length = 1.f;  ///< Clip length, seconds. [Limit: > 0]
  bool loop = true;
  float speed = 1.f;  ///< [Limit: >= 0]
  /// What the state does to the object while it plays, sampled linearly between keys: "scale"
  /// multiplies the object's own scale, "tint" (RGBA) the colour of the graphics on it. A state
  /// without a curve leaves that property as it was before any curve touched it.
  std::vector<AnimatorKey> scale, tint;
};

struct AnimatorTransition {
  int from = -1;  ///< State index, or -1 for any state.
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.f;  ///< Normalized time of `from`. [Limit: >= 0]
  float duration = 0.f;  ///< Cross-fade seconds; 0 switches at once. [Limit: >= 0]
  bool canTransitionToSelf = false;
};

struct AnimatorController {
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;  ///< Any-state transitions first, then in file order.
  int defaultState = 0;
  bool hasCurves = false;  ///< Some state has a scale or tint curve.

  int findState(const std::string& name) const;
  int findParameter(const std::string& name) const;

  /// Reads the JSON form above; throws SceneError naming the file and path of the first fault.
  static std::shared_ptr<const AnimatorController> parse(const nlohmann::json& j, LoadContext& ctx,
                                                         const std::string& path);
  /// As parse, but JSON equal to one read before (and still in use) gives that same controller.
  static std::shared_ptr<const AnimatorController> shared(const nlohmann::json& j, LoadContext& ctx,
                                                          const std::string& path);
};

using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

template <>
struct FieldCodec<AnimatorControllerPtr> {
  static const char* kind() { return "animator controller"; }
  static void read(AnimatorControllerPtr& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
    v = j.is_null() ? nullptr : AnimatorController::shared(j, ctx, p);
  }
};

}  // namespace cb
