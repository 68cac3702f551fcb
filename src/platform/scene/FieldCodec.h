/*
 * Turns JSON values into typed C++ members: the member's type picks the codec at compile time, and
 * a mismatch ends in a SceneError with the file and JSON path. Lists and structs extend the path
 * and hand each element to the codec of its own type. A reference may name an object that does not
 * exist yet, so its codec checks the syntax at once and queues the lookup in LoadContext::fixups.
 * The target member and the context must therefore stay at the same address until the queue has
 * been run or dropped.
 */
#pragma once
// How a field of each C++ kind is read from a scene file.
//
// Kinds: int, float, double, bool, string, enums (as int), glm vectors and
// colours (arrays), Euler rotations (quat from [x, y, z] degrees), references
// to objects ("@/Canvas/Game panel", or null), references to a component on
// an object (Ref<Text>), templates (a file under assets/), lists of any of
// these, and plain structs that describe their fields:
//
//   struct Troop {
//     int type = 0; int count = 1;
//     static void describe(StructFields<Troop>& f) { f.field("type", &Troop::type); ... }
//   };

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/JsonText.h"
#include "platform/core/Ref.h"

namespace cb {

// Forward declarations are enough up to the includes further down; the codec bodies that need the
// complete types come after those includes or in a .cpp file.
class SceneObject;
class Component;
class Template;

/// A scene or template file that cannot be loaded; the message names the file and the JSON path.
struct SceneError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// State of loading one file. A template copy gets a context of its own, so its errors name the
// template's file and its references are looked up inside the copy.
class LoadContext {
 public:
  std::string file;  ///< As shown in errors, "scenes/battle.json".
  /// Resolves "@/A/B" within the file being loaded; set by the loader.
  std::function<SceneObject*(const std::string& path)> resolve;
  /// Reference fix-ups, run once every object of the file exists.
  std::vector<std::function<void()>> fixups;

  // An empty path stands for the document root and is printed as "/", giving for example
  // "scenes/battle.json: /: message".
  [[noreturn]] void fail(const std::string& jsonPath, const std::string& message) const {
    throw SceneError(file + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + message);
  }
};

const char* jsonKindName(const nlohmann::json& j);

// Left undefined on purpose: a member whose type has no specialisation stops the build instead of
// failing at load time. The second parameter is the slot for enable_if conditions.
template <class T, class = void>
struct FieldCodec;

template <class T>
struct StructFields;

namespace detail {
// Detects plain structs that can list their own fields; it is true when T::describe accepts a
// StructFields<T>&.
template <class T, class = void>
struct HasDescribe : std::false_type {};
template <class T>
struct HasDescribe<T, std::void_t<decltype(T::describe(std::declval<StructFields<T>&>()))>> : std::true_type {};

inline void expect(bool ok, const char* want, const nlohmann::json& j, LoadContext& ctx, const std::string& path) {
  if (!ok) ctx.fail(path, std::string("expected ") + want + ", got " + jsonKindName(j));
}
/// A whole number of the file within [lo, hi]. JSON keeps integers above INT64_MAX unsigned, so
/// both kinds are compared as what they are, never through a wrapping conversion.
inline long long wholeNumber(const nlohmann::json& j, long long lo, long long hi, const char* what, LoadContext& ctx,
                             const std::string& path) {
  // True for signed and unsigned integers alike, but not for 3.0, which the parser stores as a
  // float.
  expect(j.is_number_integer(), what, j, ctx, path);
  // 18446744073709551615 is stored unsigned and would turn into -1 as a long long, passing the int
  // range; compared unsigned against hi it is refused. That branch skips lo, so lo must not be
  // above 0 and hi must not be negative.
  const bool fits = j.is_number_unsigned() ? j.get<unsigned long long>() <= static_cast<unsigned long long>(hi)
                                           : j.get<long long>() >= lo && j.get<long long>() <= hi;
  if (!fits)
    ctx.fail(path, std::string(what) + " " + j.dump() + " is out of range; it must be from " + std::to_string(lo) +
                       " to " + std::to_string(hi));
  return j.get<long long>();
}
/// A number of the file that a float holds (a double holds every JSON number).
inline double floatNumber(const nlohmann::json& j, LoadContext& ctx, const std::string& path) {
  expect(j.is_number(), "float", j, ctx, path);
  const double x = j.get<double>();
  // The negated comparison also catches NaN, for which every ordering test is false. A value such
  // as 1e39 fits a double but fails here.
  if (!(std::abs(x) <= double(std::numeric_limits<float>::max())))
    ctx.fail(path, "value " + j.dump() + " is beyond the range of a float");
  return x;
}
// Throws instead of returning null, so callers use the result without a test.
SceneObject* resolveRef(const nlohmann::json& j, LoadContext& ctx, const std::string& path);
void checkRefSyntax(const nlohmann::json& j, LoadContext& ctx, const std::string& path);
Template loadTemplateField(const nlohmann::json& j, LoadContext& ctx, const std::string& path);
}  // namespace detail

template <>
struct FieldCodec<int> {
  static const char* kind() { return "int"; }
  static void read(int& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
    v = int(detail::wholeNumber(j, INT32_MIN, INT32_MAX, "int", ctx, p));
  }
};
template <>
struct FieldCodec<unsigned> {
  static const char* kind() { return "unsigned int"; }
  static void read(unsigned& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
    // The parser stores integers without a minus sign as unsigned, so -1 stops here with a message
    // about its kind, before the range is looked at.
    detail::expect(j.is_number_unsigned(), "unsigned int", j, ctx, p);
    v = unsigned(detail::wholeNumber(j, 0, UINT32_MAX, "unsigned int", ctx, p));
  }
};
template <>
struct FieldCodec<float> {
  static const char* kind() { return "float"; }
  static void read(float& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
    v = float(detail::floatNumber(j, ctx, p));
  }
};
template <>
struct FieldCodec<double> {
  static const char* kind() { return "float"; }
  static void read(double& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
    // Accepts integers as well as fractions, and needs no range check.
    detail::expect(j.is_number(), "float", j, ctx, p);
    v = j.get<double>();
  }
};
template <>
struct FieldCodec<bool> {
  static const char* kind() { return "bool"; }
  static void read(bool& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
    detail::expect(j.is_boolean(), "bool", j, ctx, p);
    v = j.get<bool>();
  }
};
template <>
struct FieldCodec<std::string> {
  static const char* kind() { return "string"; }
  static void read(std::string& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
    detail::expect(j.is_string(), "string", j, ctx, p);
    v = j.get<std::string>();
  }
};
// Enum members are given by number; an enumerator's name in the file is a string and is refused.
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static const char* kind() { return "int (enumeration)"; }
  static void read(E& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
    v = E(detail::wholeNumber(j, INT32_MIN, INT32_MAX, "int", ctx, p));
  }
};
template <glm::length_t N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
  static const char* kind() { return "array of numbers"; }
  static void read(glm::vec<N, float, glm::defaultp>& v, const nlohmann::json& j, LoadContext& ctx,
                   const std::string& p) {
    // Length and element kinds are settled before the first write, so a wrong shape reports the
    // whole array and leaves v untouched.
    bool ok = j.is_array() && j.size() == std::size_t(N);
    if (ok)
      for (const auto& e : j) ok = ok && e.is_number();
    if (!ok) ctx.fail(p, "expected an array of " + std::to_string(N) + " numbers, got " + jsonExcerpt(j));
    // Each number gets its own path, so a too large second element of a position is reported at
    // ".../position/1".
    for (glm::length_t i = 0; i < N; ++i)
      v[i] = float(detail::floatNumber(j[std::size_t(i)], ctx, p + "/" + std::to_string(i)));
  }
};
template <>
struct FieldCodec<glm::quat> {
  static const char* kind() { return "Euler angles [x, y, z] in degrees"; }
  static void read(glm::quat& q, const nlohmann::json& j, LoadContext& ctx, const std::string& p);
};
template <>
struct FieldCodec<Ref<SceneObject>> {
  static const char* kind() { return "object reference"; }
  static void read(Ref<SceneObject>& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
    detail::checkRefSyntax(j, ctx, p);
    // Null takes effect at once; there is nothing to look up later.
    if (j.is_null()) {
      v.reset();
      return;
    }
    // The JSON value and path are copied because the caller's may be gone when the closure runs.
    // The member and the context are held by reference and have to outlive it.
    ctx.fixups.push_back([&v, j, &ctx, p] { v = Ref<SceneObject>(detail::resolveRef(j, ctx, p)); });
  }
};
// Chosen when C derives from Component, a test that needs C to be a complete type where the codec
// is used.
template <class C>
struct FieldCodec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
  static const char* kind() { return "component reference"; }
  static void read(Ref<C>& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p);
};
template <>
struct FieldCodec<Template> {
  static const char* kind() { return "template file"; }
  static void read(Template& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p);
};
template <class T>
struct FieldCodec<std::vector<T>> {
  static const char* kind() { return "array"; }
  static void read(std::vector<T>& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
    detail::expect(j.is_array(), "array", j, ctx, p);
    // A list in the file replaces the member's default contents; clearing first makes each element
    // start from its own defaults rather than from an old value.
    v.clear();
    v.resize(j.size());  // sized before reading: deferred references point into it
    for (std::size_t i = 0; i < j.size(); ++i) FieldCodec<T>::read(v[i], j[i], ctx, p + "/" + std::to_string(i));
  }
};

// The table of named readers that a struct's describe function fills in through chained field
// calls.
template <class T>
struct StructFields {
  struct Entry {
    std::string name;
    std::function<void(T&, const nlohmann::json&, LoadContext&, const std::string&)> read;
  };
  std::vector<Entry> entries;
  template <class M>
  StructFields& field(const std::string& name, M T::*member) {
    // The closure holds a pointer to member, not an object, so one table serves all instances of
    // T.
    entries.push_back({name, [member](T& t, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
                         FieldCodec<M>::read(t.*member, j, ctx, p);
                       }});
    return *this;
  }
};

std::string suggestName(const std::string& wrong, const std::vector<std::string>& known);

template <class T>
struct FieldCodec<T, std::enable_if_t<detail::HasDescribe<T>::value>> {
  static const char* kind() { return "object"; }
  static void read(T& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
    detail::expect(j.is_object(), "object", j, ctx, p);
    // Built on the first read of a T and shared by later reads, so describe runs once per type and
    // must not depend on a particular object.
    static const StructFields<T> fields = [] {
      StructFields<T> f;
      T::describe(f);
      return f;
    }();
    // The file's keys drive the loop: members it does not mention keep the values they had.
    for (auto it = j.begin(); it != j.end(); ++it) {
      const Entry* e = nullptr;
      for (const auto& candidate : fields.entries)
        if (candidate.name == it.key()) e = &candidate;
      if (!e) {
        std::vector<std::string> names;
        for (const auto& c : fields.entries) names.push_back(c.name);
        ctx.fail(p, "unknown field '" + it.key() + "'" + suggestName(it.key(), names));
      }
      e->read(v, it.value(), ctx, p + "/" + it.key());
    }
  }
  using Entry = typename StructFields<T>::Entry;
};

}  // namespace cb

#include "platform/core/SceneObject.h"
#include "platform/scene/Template.h"

namespace cb {

// Defined down here because get<C> needs the complete SceneObject.
template <class C>
void FieldCodec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>>::read(Ref<C>& v, const nlohmann::json& j,
                                                                                  LoadContext& ctx,
                                                                                  const std::string& p) {
  detail::checkRefSyntax(j, ctx, p);
  if (j.is_null()) {
    v.reset();
    return;
  }
  // By the time this runs the target's components have been added, so a reference may point to an
  // object that comes later in the file.
  ctx.fixups.push_back([&v, j, &ctx, p] {
    SceneObject* o = detail::resolveRef(j, ctx, p);
    C* c = o->get<C>();
    if (!c) ctx.fail(p, "object " + j.get<std::string>() + " has no component of the referenced type");
    v = Ref<C>(c);
  });
}

}  // namespace cb
