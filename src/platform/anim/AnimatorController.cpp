/*
 * Turns controller JSON into an AnimatorController that its users share as const. parse() reads
 * parameters, then states, then transitions, because transitions and their conditions turn names
 * into indices of the lists filled before them; the animator can then test them without comparing
 * names. The first fault ends the reading through ctx.fail(), which throws, so a half-read
 * controller never gets out. shared() stands in front of parse() and hands out the same object for
 * equal JSON as long as somebody still holds it.
 */
#include "platform/anim/AnimatorController.h"

#include <algorithm>
#include <unordered_map>

namespace cb {

namespace {

// The readers ask only for keys they know, so a misspelt optional key would pass unnoticed without
// this check. j must be an object, since it.key() throws on other types; callers make sure of that
// first.
void rejectUnknownKeys(const nlohmann::json& j, const std::vector<std::string>& known, const char* what,
                       LoadContext& ctx, const std::string& path) {
  for (auto it = j.begin(); it != j.end(); ++it)
    if (std::find(known.begin(), known.end(), it.key()) == known.end())
      ctx.fail(path, std::string("unknown ") + what + " key '" + it.key() + "'" + suggestName(it.key(), known));
}

float readNumber(const nlohmann::json& j, LoadContext& ctx, const std::string& path, float lowest) {
  detail::expect(j.is_number(), "number", j, ctx, path);
  const float v = j.get<float>();
  // Written as a negation so that a NaN, which fails every comparison, is refused too.
  if (!(v >= lowest)) ctx.fail(path, "value " + j.dump() + " is out of range; it must be >= " + nlohmann::json(lowest).dump());
  return v;
}

/// [[at, v...], ...] with `values` numbers after each point of the run, the points rising in 0..1.
std::vector<AnimatorKey> readCurve(const nlohmann::json& j, int values, LoadContext& ctx, const std::string& path) {
  detail::expect(j.is_array() && !j.empty(), "non-empty array of keys", j, ctx, path);
  std::vector<AnimatorKey> keys;
  for (std::size_t i = 0; i < j.size(); ++i) {
    const std::string kp = path + "/" + std::to_string(i);
    const auto& kj = j[i];
    // A scale key has two numbers, such as [0.5, 1.2], and a tint key has five.
    if (!kj.is_array() || kj.size() != std::size_t(values) + 1)
      ctx.fail(kp, "a key is [at, " + std::string(values == 1 ? "value" : "r, g, b, a") + "], got " + kj.dump());
    AnimatorKey k;
    k.at = readNumber(kj[0], ctx, kp + "/0", 0.f);
    if (k.at > 1.f) ctx.fail(kp + "/0", "a key's point of the run is 0 to 1, got " + kj[0].dump());
    // Equal points are let through; Animator::sample() turns them into a jump.
    if (!keys.empty() && k.at < keys.back().at)
      ctx.fail(kp + "/0", "keys must come in the order of their points of the run");
    // With one value only x is filled, the component applyCurves() reads for a scale. Values above
    // 1 are allowed, so a scale can grow the object.
    for (int v = 0; v < values; ++v) k.value[v] = readNumber(kj[std::size_t(v) + 1], ctx, kp + "/" + std::to_string(v + 1), 0.f);
    keys.push_back(k);
  }
  return keys;
}

AnimatorParameterType parameterType(const nlohmann::json& j, LoadContext& ctx, const std::string& path) {
  detail::expect(j.is_string(), "string", j, ctx, path);
  const auto s = j.get<std::string>();
  if (s == "bool") return AnimatorParameterType::Bool;
  if (s == "trigger") return AnimatorParameterType::Trigger;
  if (s == "float") return AnimatorParameterType::Float;
  if (s == "int") return AnimatorParameterType::Int;
  // No return follows because fail() throws.
  ctx.fail(path, "unknown parameter type '" + s + "'; use \"bool\", \"trigger\", \"float\" or \"int\"");
}

int stateIndex(const AnimatorController& c, const nlohmann::json& j, LoadContext& ctx, const std::string& path) {
  detail::expect(j.is_string(), "state name", j, ctx, path);
  const auto name = j.get<std::string>();
  // Finds only states already in the list, so parse() calls this after its state loop. That lets a
  // transition name any state, wherever it stands in the array.
  const int i = c.findState(name);
  if (i < 0) {
    std::vector<std::string> names;
    for (const auto& s : c.states) names.push_back(s.name);
    ctx.fail(path, "unknown state '" + name + "'" + suggestName(name, names));
  }
  return i;
}

AnimatorCondition readCondition(const AnimatorController& c, const nlohmann::json& j, LoadContext& ctx,
                                const std::string& path) {
  detail::expect(j.is_object(), "object", j, ctx, path);
  rejectUnknownKeys(j, {"parameter", "is", "greater", "less", "equals", "notEqual"}, "condition", ctx, path);
  if (!j.contains("parameter")) ctx.fail(path, "a condition needs a \"parameter\"");
  const auto& pj = j["parameter"];
  detail::expect(pj.is_string(), "parameter name", pj, ctx, path + "/parameter");
  const auto name = pj.get<std::string>();
  AnimatorCondition cond;
  // Stored as an index, the same one Animator::valueAt() takes, so parameters must not be
  // reordered after this.
  cond.parameter = c.findParameter(name);
  if (cond.parameter < 0) {
    std::vector<std::string> names;
    for (const auto& p : c.parameters) names.push_back(p.name);
    ctx.fail(path + "/parameter", "unknown parameter '" + name + "'" + suggestName(name, names) +
                                      "; declare it under \"parameters\"");
  }
  const AnimatorParameterType type = c.parameters[std::size_t(cond.parameter)].type;
  // Unknown keys were refused above, so whatever stands beside "parameter" is a test:
  // {"parameter": "Ammo", "less": 3} counts 1.
  const std::size_t tests = j.size() - 1;
  switch (type) {
    case AnimatorParameterType::Trigger:
      if (tests != 0) ctx.fail(path, "trigger '" + name + "' takes no test: it holds while it is set");
      // A set trigger is stored as 1, so the test for non-zero serves it as it does a bool.
      // Animator::step() sets it back to 0 when the transition fires.
      cond.mode = AnimatorCondition::Mode::If;
      break;
    case AnimatorParameterType::Bool:
      if (tests != 1 || !j.contains("is")) ctx.fail(path, "bool '" + name + "' needs \"is\": true or false");
      detail::expect(j["is"].is_boolean(), "bool", j["is"], ctx, path + "/is");
      cond.mode = j["is"].get<bool>() ? AnimatorCondition::Mode::If : AnimatorCondition::Mode::IfNot;
      break;
    case AnimatorParameterType::Float:
    case AnimatorParameterType::Int: {
      const bool isInt = type == AnimatorParameterType::Int;
      // Equality is left to ints, because conditionsHold() compares the stored floats exactly.
      if (tests != 1 || j.contains("is") || (!isInt && (j.contains("equals") || j.contains("notEqual"))))
        ctx.fail(path, std::string(isInt ? "int" : "float") + " '" + name + "' needs one of \"greater\", \"less\"" +
                           (isInt ? ", \"equals\" or \"notEqual\"" : ""));
      static const std::pair<const char*, AnimatorCondition::Mode> kModes[] = {
          {"greater", AnimatorCondition::Mode::Greater},
          {"less", AnimatorCondition::Mode::Less},
          {"equals", AnimatorCondition::Mode::Equals},
          {"notEqual", AnimatorCondition::Mode::NotEqual}};
      // Exactly one of the four keys is present by now, so the loop sets mode and threshold once.
      // The low bound lets negative thresholds through.
      for (const auto& [key, mode] : kModes)
        if (j.contains(key)) {
          cond.mode = mode;
          cond.threshold = readNumber(j[key], ctx, path + "/" + key, -3.4e38f);
        }
      break;
    }
  }
  return cond;
}

// Controllers read so far, by the JSON they were read from. An entry holds no
// controller alive: once the last animator using it is gone, equal JSON is read
// afresh. The JSON is kept to tell apart different controllers with one hash.
struct CachedController {
  nlohmann::json source;
  std::weak_ptr<const AnimatorController> controller;
};

// Lives from the first call to the end of the program. A multimap, since unequal JSON may share a
// hash. Nothing here locks, so calls to shared() must not overlap.
std::unordered_multimap<std::size_t, CachedController>& controllerCache() {
  static std::unordered_multimap<std::size_t, CachedController> cache;
  return cache;
}

}  // namespace

// Returns -1 for an unknown name, which callers must test before indexing. parse() also uses it to
// catch a name declared twice.
int AnimatorController::findState(const std::string& name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return int(i);
  return -1;
}

// The index is also the parameter's slot among an animator's values. The animator walks this list
// at each call by name, so its cost grows with the number of parameters.
int AnimatorController::findParameter(const std::string& name) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return int(i);
  return -1;
}

std::shared_ptr<const AnimatorController> AnimatorController::parse(const nlohmann::json& j, LoadContext& ctx,
                                                                    const std::string& path) {
  detail::expect(j.is_object(), "object", j, ctx, path);
  rejectUnknownKeys(j, {"parameters", "states", "defaultState", "transitions"}, "controller", ctx, path);
  // Filled while still mutable; callers receive it as const, so animators can share it while each
  // keeps its own time and values.
  auto c = std::make_shared<AnimatorController>();

  // 1. Parameters: {"Name": "bool"} or {"Name": {"type": "float", "default": 1}}.
  if (j.contains("parameters")) {
    const auto& ps = j["parameters"];
    const std::string pp = path + "/parameters";
    detail::expect(ps.is_object(), "object of parameter types", ps, ctx, pp);
    // nlohmann::json walks an object in the order of its keys, so indices follow the sorted names,
    // not the file. Nothing may count on a parameter's place in the JSON.
    for (auto it = ps.begin(); it != ps.end(); ++it) {
      const std::string ip = pp + "/" + it.key();
      AnimatorParameter p;
      p.name = it.key();
      if (it->is_object()) {
        rejectUnknownKeys(*it, {"type", "default"}, "parameter", ctx, ip);
        if (!it->contains("type")) ctx.fail(ip, "a parameter needs a \"type\"");
        p.type = parameterType((*it)["type"], ctx, ip + "/type");
        if (it->contains("default")) {
          const auto& d = (*it)["default"];
          // Both are stored as 0 or 1. A trigger with default true is set from the start, and
          // again each time its animator is enabled.
          if (p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger) {
            detail::expect(d.is_boolean(), "bool", d, ctx, ip + "/default");
            p.defaultValue = d.get<bool>() ? 1.f : 0.f;
          } else {
            p.defaultValue = readNumber(d, ctx, ip + "/default", -3.4e38f);
          }
        }
      } else {
        p.type = parameterType(*it, ctx, ip);
      }
      c->parameters.push_back(std::move(p));
    }
  }

  // 2. States.
  if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
    ctx.fail(path + "/states", "a controller needs a non-empty array of states");
  const auto& ss = j["states"];
  for (std::size_t i = 0; i < ss.size(); ++i) {
    const std::string sp = path + "/states/" + std::to_string(i);
    const auto& sj = ss[i];
    detail::expect(sj.is_object(), "object", sj, ctx, sp);
    rejectUnknownKeys(sj, {"name", "length", "loop", "speed", "scale", "tint"}, "state", ctx, sp);
    AnimatorState s;
    if (!sj.contains("name") || !sj["name"].is_string()) ctx.fail(sp, "a state needs a \"name\" string");
    s.name = sj["name"].get<std::string>();
    // Asked before the push below, so it sees only earlier states and not this one.
    if (c->findState(s.name) >= 0) ctx.fail(sp + "/name", "state '" + s.name + "' is declared twice");
    if (sj.contains("length")) {
      s.length = readNumber(sj["length"], ctx, sp + "/length", 0.f);
      // readNumber() lets 0 through, but Animator::rate() divides by the length.
      if (s.length <= 0.f) ctx.fail(sp + "/length", "a clip length must be above 0 seconds");
    }
    if (sj.contains("loop")) {
      detail::expect(sj["loop"].is_boolean(), "bool", sj["loop"], ctx, sp + "/loop");
      s.loop = sj["loop"].get<bool>();
    }
    // A speed of 0 is valid and holds the state at the time it was entered with; conditions can
    // still lead out of it.
    if (sj.contains("speed")) s.speed = readNumber(sj["speed"], ctx, sp + "/speed", 0.f);
    if (sj.contains("scale")) s.scale = readCurve(sj["scale"], 1, ctx, sp + "/scale");
    if (sj.contains("tint")) s.tint = readCurve(sj["tint"], 4, ctx, sp + "/tint");
    // One state with a curve is enough. It makes advancesAlone() false for every animator on this
    // controller, so they advance on the main thread, where touching the object is allowed.
    c->hasCurves = c->hasCurves || !s.scale.empty() || !s.tint.empty();
    c->states.push_back(std::move(s));
  }
  if (j.contains("defaultState")) c->defaultState = stateIndex(*c, j["defaultState"], ctx, path + "/defaultState");

  // 3. Transitions; any-state ones are tried first, so they are kept first.
  if (j.contains("transitions")) {
    const auto& ts = j["transitions"];
    detail::expect(ts.is_array(), "array", ts, ctx, path + "/transitions");
    // Two lists, because Animator::step() fires the first transition that fits: the order decides
    // which one wins.
    std::vector<AnimatorTransition> anyState, fromState;
    for (std::size_t i = 0; i < ts.size(); ++i) {
      const std::string tp = path + "/transitions/" + std::to_string(i);
      const auto& tj = ts[i];
      detail::expect(tj.is_object(), "object", tj, ctx, tp);
      rejectUnknownKeys(tj, {"from", "to", "conditions", "exitTime", "duration", "canTransitionToSelf"}, "transition",
                        ctx, tp);
      AnimatorTransition t;
      // Without "from" the index stays negative, which marks an any-state transition here and in
      // step().
      if (tj.contains("from")) t.from = stateIndex(*c, tj["from"], ctx, tp + "/from");
      if (!tj.contains("to")) ctx.fail(tp, "a transition needs a \"to\" state");
      t.to = stateIndex(*c, tj["to"], ctx, tp + "/to");
      if (tj.contains("conditions")) {
        const auto& cs = tj["conditions"];
        detail::expect(cs.is_array(), "array", cs, ctx, tp + "/conditions");
        for (std::size_t k = 0; k < cs.size(); ++k)
          t.conditions.push_back(readCondition(*c, cs[k], ctx, tp + "/conditions/" + std::to_string(k)));
      }
      if (tj.contains("exitTime")) {
        // A flag of its own, since 0 is a valid exit time and cannot stand for none.
        t.hasExitTime = true;
        t.exitTime = readNumber(tj["exitTime"], ctx, tp + "/exitTime", 0.f);
      }
      // With 0 the switch happens within one step, without a cross-fade.
      if (tj.contains("duration")) t.duration = readNumber(tj["duration"], ctx, tp + "/duration", 0.f);
      if (tj.contains("canTransitionToSelf")) {
        detail::expect(tj["canTransitionToSelf"].is_boolean(), "bool", tj["canTransitionToSelf"], ctx,
                       tp + "/canTransitionToSelf");
        t.canTransitionToSelf = tj["canTransitionToSelf"].get<bool>();
      }
      if (t.conditions.empty() && !t.hasExitTime)
        ctx.fail(tp, "a transition needs conditions or an \"exitTime\"; without either it would fire every frame");
      (t.from < 0 ? anyState : fromState).push_back(std::move(t));
    }
    c->transitions = std::move(anyState);
    // Each group keeps its file order. A to B, any to C, A to D in the JSON becomes any to C, A to
    // B, A to D.
    c->transitions.insert(c->transitions.end(), fromState.begin(), fromState.end());
  }
  return c;
}

// The cache holds only weak pointers, so the caller has to keep the result for later calls to find
// it. ctx and path matter only when the JSON is really parsed.
std::shared_ptr<const AnimatorController> AnimatorController::shared(const nlohmann::json& j, LoadContext& ctx,
                                                                     const std::string& path) {
  auto& cache = controllerCache();
  const std::size_t key = std::hash<nlohmann::json>{}(j);
  auto [first, last] = cache.equal_range(key);
  for (auto it = first; it != last; ++it) {
    // The hash only narrows the search; the full comparison decides.
    if (it->second.source != j) continue;
    // lock() tests and takes hold in one step, so the controller cannot go between the two.
    if (auto c = it->second.controller.lock()) return c;
    // Known JSON whose controller has gone: the entry is used again and only its pointer is
    // replaced, so no second entry for the same JSON appears.
    auto c = parse(j, ctx, path);
    it->second.controller = c;
    return c;
  }
  auto c = parse(j, ctx, path);  // a fault throws before anything is cached
  // Drop the entries no animator uses any more, so scenes loaded one after
  // another do not pile up the JSON of controllers long gone.
  for (auto it = cache.begin(); it != cache.end();) it = it->second.controller.expired() ? cache.erase(it) : std::next(it);
  // Added after the sweep, which may have erased entries that first and last pointed to; neither
  // is used from there on.
  cache.emplace(key, CachedController{j, c});
  return c;
}

}  // namespace cb
