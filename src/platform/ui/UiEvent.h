#pragma once
// What a control does when it fires (a button's click, a slider's new value):
// the calls bound in its scene file, then the C++ listeners added in code.
//
// In a scene file an event is a list of bindings:
//   "onClick": [{"target": "@/Manager", "method": "selectUnit", "argument": 2}]
//   target     the object whose components get the call
//   component  optional: only components of that type (by registered name)
//   method     a method registered by name for the component's type (Registry.h);
//              "SetActive" with a bool activates or deactivates the target itself
//   argument   optional int, float, string or bool. Without one, a control that
//              has a value (a slider's value, a toggle's state, a dropdown's
//              index, a field's text) passes it to a method that takes one.
// The loader checks that a component of the target has the method and that the
// argument fits it. A target destroyed since is skipped.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/Ref.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Registry.h"

namespace cb {

class SceneObject;

struct UiBinding {
  Ref<SceneObject> target;
  std::string component;  ///< Registered type name; empty: every component of the target with the method.
  std::string method;
  MethodArg argument;     ///< Empty: the control's own value, if the method takes one.
};

class UiEventBase {
 public:
  std::vector<UiBinding> bindings;

 protected:
  /// Runs the bindings; `value` is the control's value (empty for none).
  void callBindings(const MethodArg& value) const;
};

/// An event whose listeners get the control's value of type T (none for void).
template <class T = void>
class UiEvent : public UiEventBase {
 public:
  using Listener = std::function<void(const T&)>;

  /// Returns an id for removeListener.
  int addListener(Listener f) {
    listeners_.emplace_back(nextId_, std::move(f));
    return nextId_++;
  }
  void removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
  }
  void removeAllListeners() { listeners_.clear(); }

  void fire(const T& value) const {
    callBindings(asArg(value));
    const auto listeners = listeners_;  // a listener may add or remove listeners
    for (const auto& l : listeners) l.second(value);
  }

 private:
  static MethodArg asArg(const T& v) {
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, bool> ||
                  std::is_same_v<T, std::string>)
      return MethodArg(v);
    else
      return MethodArg{};
  }
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

template <>
class UiEvent<void> : public UiEventBase {
 public:
  using Listener = std::function<void()>;
  int addListener(Listener f) {
    listeners_.emplace_back(nextId_, std::move(f));
    return nextId_++;
  }
  void removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
  }
  void removeAllListeners() { listeners_.clear(); }

  void fire() const {
    callBindings(MethodArg{});
    const auto listeners = listeners_;
    for (const auto& l : listeners) l.second();
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

namespace detail {
/// Reads a list of bindings; `valueKind` is the MethodArg index of the value the control passes (0: none).
void readBindings(std::vector<UiBinding>& out, const nlohmann::json& j, LoadContext& ctx, const std::string& path,
                  int valueKind);

template <class T>
constexpr int uiValueKind() {
  if constexpr (std::is_same_v<T, int>) return 1;
  else if constexpr (std::is_same_v<T, float>) return 2;
  else if constexpr (std::is_same_v<T, std::string>) return 3;
  else if constexpr (std::is_same_v<T, bool>) return 4;
  else return 0;
}
}  // namespace detail

template <class T>
struct FieldCodec<UiEvent<T>> {
  static const char* kind() { return "list of method bindings"; }
  static void read(UiEvent<T>& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
    detail::readBindings(v.bindings, j, ctx, p, detail::uiValueKind<T>());
  }
};

}  // namespace cb
