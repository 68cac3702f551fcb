/*
 * Checks and runs the method calls that scene data attaches to a control's event. readBindings
 * parses the JSON list into UiBinding entries and queues a checkBinding for each, which runs once
 * references are resolved and rejects a binding whose method or argument cannot work. When the
 * control fires, callBindings looks up each target again, finds its components through addressed
 * and converts the argument with fitArg. Both stages use the MethodArg index as the code for an
 * argument's kind, and both treat SetActive without a component name as a call on the object
 * itself.
 */
#include "platform/ui/UiEvent.h"

#include <algorithm>
#include <cstdint>

#include <spdlog/spdlog.h>

#include "platform/core/SceneObject.h"

namespace cb {

namespace {

constexpr const char* kSetActive = "SetActive";

// The cases follow the order of the alternatives in MethodArg, with 0 for empty. fitArg,
// checkBinding and uiValueKind use the same numbers, so a change to that order has to reach all of
// them.
const char* argKindName(int index) {
  switch (index) {
    case 1: return "an int";
    case 2: return "a float";
    case 3: return "a string";
    case 4: return "a bool";
    default: return "no argument";
  }
}

// Climbs the base chain, so a binding that names a base type also reaches components of derived
// types. A null type matches nothing.
bool typeIs(const ComponentType* t, const std::string& name) {
  for (; t; t = t->base())
    if (t->name == name) return true;
  return false;
}

/// The argument as the method takes it; false when it cannot be made to fit.
bool fitArg(const MethodArg& given, int want, MethodArg& out) {
  const int have = int(given.index());
  // A method without a parameter accepts whatever the control passes; the value is dropped, so a
  // slider can call it too.
  if (want == 0) {
    out = MethodArg{};
    return true;
  }
  if (have == want) {
    out = given;
    return true;
  }
  if (have == 0) {  // nothing to pass: the method gets its kind's zero
    switch (want) {
      case 1: out = 0; return true;
      case 2: out = 0.f; return true;
      case 3: out = std::string(); return true;
      case 4: out = false; return true;
    }
  }
  if (have == 1 && want == 2) {
    out = float(std::get<int>(given));
    return true;
  }
  // The cast drops the fraction: a slider value of 2.9 reaches an int method as 2.
  if (have == 2 && want == 1) {
    out = int(std::get<float>(given));
    return true;
  }
  return false;
}

// The registered components of the target that the binding addresses.
std::vector<Component*> addressed(SceneObject& target, const std::string& component) {
  std::vector<Component*> out;
  for (const auto& c : target.components())
    if (c->alive() && c->type() && (component.empty() || typeIs(c->type(), component))) out.push_back(c.get());
  return out;
}

void checkBinding(const UiBinding& b, int valueKind, LoadContext& ctx, const std::string& path) {
  SceneObject* target = b.target.get();
  if (!target) ctx.fail(path + "/target", "the binding's target object is missing");
  const int given = int(b.argument.index());

  if (b.component.empty() && b.method == kSetActive) {
    // Without a literal argument, SetActive works only on a control whose own value is a bool,
    // such as a UiEvent<bool>.
    if (given != 4 && !(given == 0 && valueKind == 4))
      ctx.fail(path, "SetActive takes a bool; give \"argument\": true or false");
    return;
  }

  const std::vector<Component*> comps = addressed(*target, b.component);
  if (!b.component.empty() && comps.empty()) {
    std::vector<std::string> names;
    for (const auto& c : target->components())
      if (c->type()) names.push_back(c->type()->name);
    ctx.fail(path + "/component", "object " + target->path() + " has no " + b.component + " component" +
                                      suggestName(b.component, names));
  }
  const MethodInfo* method = nullptr;
  std::vector<std::string> known;
  for (Component* c : comps) {
    // The first component that has the method decides which argument kind is checked. callBindings
    // calls every addressed component that has it, and fitArg tests each one again there.
    if (!method) method = c->type()->findMethod(b.method);
    for (const ComponentType* t = c->type(); t; t = t->base())
      for (const auto& [n, m] : t->methods) known.push_back(n);
  }
  if (!method)
    ctx.fail(path + "/method", "no component of " + target->path() + " has a method '" + b.method + "'" +
                                   (known.empty() ? std::string("; its components register no methods")
                                                  : suggestName(b.method, known)));

  const int want = method->argIndex;
  if (given != 0) {
    if (want == 0) ctx.fail(path + "/argument", "method '" + b.method + "' takes no argument");
    // A literal int may feed a float method, so "argument": 2 arrives as 2.0. A literal float for
    // an int method is refused, although a control's own float value is accepted below and
    // truncated.
    if (given != want && !(given == 1 && want == 2))
      ctx.fail(path + "/argument", "method '" + b.method + "' takes " + argKindName(want) + ", not " + argKindName(given));
  } else if (want != 0) {
    // The control's own value may cross between int and float in either direction, matching the
    // two conversions in fitArg.
    const bool numeric = (valueKind == 1 || valueKind == 2) && (want == 1 || want == 2);
    if (valueKind == 0)
      ctx.fail(path, "method '" + b.method + "' takes " + argKindName(want) + "; give the binding an \"argument\"");
    if (valueKind != want && !numeric)
      ctx.fail(path, "method '" + b.method + "' takes " + argKindName(want) + " but this control passes " +
                         argKindName(valueKind) + "; give the binding an \"argument\"");
  }
}

}  // namespace

void UiEventBase::callBindings(const MethodArg& value) const {
  const auto calls = bindings;  // a call may change the control
  for (const UiBinding& b : calls) {
    SceneObject* target = b.target.get();
    if (!target) continue;
    // A literal argument wins over the control's value. The reference stays valid during the calls
    // because b lives in the local copy.
    const MethodArg& given = b.argument.index() != 0 ? b.argument : value;
    // Only an empty component name selects the built-in SetActive; with a component named, the
    // method is looked up like any other.
    if (b.component.empty() && b.method == kSetActive) {
      if (const bool* on = std::get_if<bool>(&given))
        target->setActive(*on);
      else
        spdlog::error("interface binding SetActive on {} needs a bool argument; the call is skipped", target->path());
      continue;
    }
    // References are held instead of raw pointers because one call may destroy a component later
    // in the list; that one then reads as null and is skipped.
    std::vector<Ref<Component>> comps;
    for (Component* c : addressed(*target, b.component)) comps.emplace_back(c);
    bool found = false;
    for (const Ref<Component>& ref : comps) {
      Component* c = ref.get();
      if (!c) continue;
      const MethodInfo* m = c->type()->findMethod(b.method);
      if (!m) continue;
      // Set before the argument is tested, so a misfit logs its own error and not the "no
      // component has a method" one as well.
      found = true;
      MethodArg arg;
      if (!fitArg(given, m->argIndex, arg)) {
        spdlog::error("interface binding {} on {}: the method takes {}, the call gives {}; the call is skipped",
                      b.method, target->path(), argKindName(m->argIndex), argKindName(int(given.index())));
        continue;
      }
      m->call(*c, arg);
    }
    if (!found)
      spdlog::error("interface binding: no component of {} has a method '{}'; the call is skipped", target->path(),
                    b.method);
  }
}

namespace detail {

// Replaces the whole list. The queued checks capture references to elements of `out`, so the
// vector must be neither resized nor destroyed until the fix-ups have run.
void readBindings(std::vector<UiBinding>& out, const nlohmann::json& j, LoadContext& ctx, const std::string& path,
                  int valueKind) {
  expect(j.is_array(), "a list of bindings [{\"target\": ..., \"method\": ...}]", j, ctx, path);
  out.clear();
  out.resize(j.size());  // sized first: the fix-ups below point into it
  static const std::vector<std::string> kKeys = {"target", "component", "method", "argument"};
  for (std::size_t i = 0; i < j.size(); ++i) {
    const std::string p = path + "/" + std::to_string(i);
    const nlohmann::json& e = j[i];
    UiBinding& b = out[i];
    expect(e.is_object(), "a binding object", e, ctx, p);
    // Unknown keys are refused, so a misspelt "argment" stops the load instead of silently leaving
    // the argument empty.
    for (auto it = e.begin(); it != e.end(); ++it)
      if (std::find(kKeys.begin(), kKeys.end(), it.key()) == kKeys.end())
        ctx.fail(p, "unknown binding key '" + it.key() + "'" + suggestName(it.key(), kKeys));
    if (!e.contains("target") || e["target"].is_null()) ctx.fail(p, "a binding needs a \"target\" object reference");
    if (!e.contains("method")) ctx.fail(p, "a binding needs a \"method\" name");
    FieldCodec<Ref<SceneObject>>::read(b.target, e["target"], ctx, p + "/target");
    FieldCodec<std::string>::read(b.method, e["method"], ctx, p + "/method");
    if (e.contains("component")) FieldCodec<std::string>::read(b.component, e["component"], ctx, p + "/component");
    // A missing or null argument leaves b.argument empty, which makes callBindings fall back to
    // the control's value.
    if (e.contains("argument")) {
      const nlohmann::json& a = e["argument"];
      if (a.is_boolean())
        b.argument = a.get<bool>();
      else if (a.is_number_integer()) {
        // Integers are tested before is_number, which is true for them too. Reading 64 bits first
        // lets a value such as 3000000000 be refused instead of wrapping when narrowed to int.
        const long long v = a.get<long long>();
        if (v < INT32_MIN || v > INT32_MAX) ctx.fail(p + "/argument", "int out of 32-bit range");
        b.argument = int(v);
      }
      else if (a.is_number())
        b.argument = a.get<float>();
      else if (a.is_string())
        b.argument = a.get<std::string>();
      else if (!a.is_null())
        ctx.fail(p + "/argument", std::string("expected an int, float, string or bool, got ") + jsonKindName(a));
    }
    // Runs after the target's own fix-up has resolved it.
    ctx.fixups.push_back([&b, valueKind, &ctx, p] { checkBinding(b, valueKind, ctx, p); });
  }
}

}  // namespace detail

}  // namespace cb
