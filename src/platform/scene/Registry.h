#pragma once
// The component registry: every component type that scene files may name
// registers once with its fields (name, member, kind, limits) and the methods
// that are called by name (delayed calls, button bindings, SDK callbacks).
//
//   CB_COMPONENT(Manager, t) {
//     t.field("lives", &Manager::lives).atLeast(0);
//     t.field("gamePanel", &Manager::gamePanel);
//     t.method("Restart", &Manager::Restart);
//   }

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/FieldCodec.h"

namespace cb {

class Component;

/// Argument of a method called by name: none, int, float, string or bool.
using MethodArg = std::variant<std::monostate, int, float, std::string, bool>;

struct FieldInfo {
  std::string name;
  std::string kind;  ///< For error messages: "int", "float", "object reference", ...
  std::function<void(Component&, const nlohmann::json&, LoadContext&, const std::string& jsonPath)> read;
};

struct MethodInfo {
  std::string name;
  std::function<void(Component&, const MethodArg&)> call;
  int argIndex = 0;  ///< Index of the MethodArg alternative the method takes.
};

struct ComponentType {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::map<std::string, MethodInfo> methods;
  std::type_index baseType = typeid(void);  ///< Fields and methods are inherited from this type.

  const ComponentType* base() const;

  const FieldInfo* findField(const std::string& n) const;
  const MethodInfo* findMethod(const std::string& n) const;
  std::vector<std::string> allFieldNames() const;
};

class Registry {
 public:
  static Registry& instance();

  ComponentType& add(const std::string& name, std::type_index type,
                     std::function<std::unique_ptr<Component>()> create);
  const ComponentType* find(const std::string& name) const;
  const ComponentType* find(std::type_index type) const;
  std::vector<std::string> names() const;

 private:
  std::unordered_map<std::string, std::unique_ptr<ComponentType>> byName_;
  std::unordered_map<std::type_index, ComponentType*> byType_;
};

/// Calls a registered method by name; false when the component's type has no such method.
bool invokeMethod(Component& c, const std::string& method, const MethodArg& arg = {});

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& t) : type_(t) {}

  template <class M>
  class FieldBuilder {
   public:
    FieldBuilder(FieldInfo& f, M T::*member) : f_(f), member_(member) {}
    /// The loader rejects a value below `lo`.
    FieldBuilder& atLeast(double lo) { return check([lo](double v) { return v >= lo; }, ">= " + num(lo)); }
    /// The loader rejects a value of `lo` or below.
    FieldBuilder& above(double lo) { return check([lo](double v) { return v > lo; }, "> " + num(lo)); }
    FieldBuilder& range(double lo, double hi) {
      return check([lo, hi](double v) { return v >= lo && v <= hi; }, "in [" + num(lo) + ", " + num(hi) + "]");
    }

   private:
    static std::string num(double v) { return nlohmann::json(v).dump(); }
    FieldBuilder& check(std::function<bool(double)> ok, std::string what) {
      if constexpr (std::is_arithmetic_v<M>) {
        auto inner = f_.read;
        auto member = member_;
        f_.read = [inner, ok, what, member](Component& c, const nlohmann::json& j, LoadContext& ctx,
                                            const std::string& path) {
          inner(c, j, ctx, path);
          const double v = double(static_cast<T&>(c).*member);
          if (!ok(v)) ctx.fail(path, "value " + jsonExcerpt(j) + " is out of range; it must be " + what);
        };
      }
      return *this;
    }
    FieldInfo& f_;
    M T::*member_;
  };

  template <class M>
  FieldBuilder<M> field(const std::string& name, M T::*member) {
    FieldInfo& f = type_.fields.emplace_back();
    f.name = name;
    f.kind = FieldCodec<M>::kind();
    f.read = [member](Component& c, const nlohmann::json& j, LoadContext& ctx, const std::string& path) {
      FieldCodec<M>::read(static_cast<T&>(c).*member, j, ctx, path);
    };
    return FieldBuilder<M>(f, member);
  }

  template <class R>
  TypeBuilder& method(const std::string& name, R (T::*fn)()) {
    type_.methods[name] = {name, [fn](Component& c, const MethodArg&) { (static_cast<T&>(c).*fn)(); }, 0};
    return *this;
  }
  template <class R, class A>
  TypeBuilder& method(const std::string& name, R (T::*fn)(A)) {
    using Arg = std::decay_t<A>;
    constexpr int idx = std::is_same_v<Arg, int> ? 1
                        : std::is_same_v<Arg, float> ? 2
                        : std::is_same_v<Arg, std::string> ? 3
                        : std::is_same_v<Arg, bool> ? 4
                                                    : -1;
    static_assert(idx > 0, "methods called by name take no argument, or one int, float, string or bool");
    type_.methods[name] = {name,
                           [fn](Component& c, const MethodArg& a) {
                             if (const Arg* v = std::get_if<Arg>(&a))
                               (static_cast<T&>(c).*fn)(*v);
                             else
                               (static_cast<T&>(c).*fn)(Arg{});
                           },
                           idx};
    return *this;
  }
  /// Inherit the fields and methods registered for a base component type.
  template <class B>
  TypeBuilder& inherits();

 private:
  ComponentType& type_;
};

namespace detail {
template <class T>
struct Registrar {
  Registrar(const char* name, void (*describe)(TypeBuilder<T>&)) {
    ComponentType& t = Registry::instance().add(name, typeid(T), [] {
      auto c = std::make_unique<T>();
      noteMade<T>(*c);
      return c;
    });
    TypeBuilder<T> b(t);
    describe(b);
  }
};
}  // namespace detail

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::inherits() {
  type_.baseType = typeid(B);
  return *this;
}

}  // namespace cb

#define CB_CONCAT_INNER(a, b) a##b
#define CB_CONCAT(a, b) CB_CONCAT_INNER(a, b)
/// Registers a component type under its class name; the body describes fields and methods.
#define CB_COMPONENT(Type, builder)                                                              \
  static void CB_CONCAT(cbDescribe_, Type)(::cb::TypeBuilder<Type> & builder);                   \
  static const ::cb::detail::Registrar<Type> CB_CONCAT(cbRegistrar_, Type){#Type,                 \
                                                                           &CB_CONCAT(cbDescribe_, Type)}; \
  static void CB_CONCAT(cbDescribe_, Type)(::cb::TypeBuilder<Type> & builder)
