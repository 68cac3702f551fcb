/*
 * Holds the one table of component types, looked up by name for scene files and by type_index to
 * follow base types. Searches for a field or method go from the type up through its bases, so the
 * nearest definition wins, and invokeMethod relies on that search.
 */
#include "platform/scene/Registry.h"

#include <algorithm>

#include "platform/core/Component.h"

namespace cb {

// Created on first call, so registrars running during static initialisation find it ready whatever
// their order.
Registry& Registry::instance() {
  static Registry r;
  return r;
}

ComponentType& Registry::add(const std::string& name, std::type_index type,
                             std::function<std::unique_ptr<Component>()> create) {
  auto t = std::make_unique<ComponentType>();
  t->name = name;
  t->type = type;
  t->create = std::move(create);
  // Taken before the move; the heap object keeps its address, so this reference and the pointer in
  // byType_ stay valid as the maps grow.
  ComponentType& ref = *t;
  byType_[type] = &ref;
  byName_[name] = std::move(t);
  return ref;
}

const ComponentType* Registry::find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentType* Registry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> Registry::names() const {
  std::vector<std::string> out;
  for (const auto& [n, t] : byName_) out.push_back(n);
  std::sort(out.begin(), out.end());
  return out;
}

// Looked up on demand, so a base may register after its derived type; until then the result is
// null.
const ComponentType* ComponentType::base() const {
  return baseType == typeid(void) ? nullptr : Registry::instance().find(baseType);
}

const FieldInfo* ComponentType::findField(const std::string& n) const {
  for (const ComponentType* t = this; t; t = t->base())
    for (const auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* ComponentType::findMethod(const std::string& n) const {
  for (const ComponentType* t = this; t; t = t->base())
    if (auto it = t->methods.find(n); it != t->methods.end()) return &it->second;
  return nullptr;
}

std::vector<std::string> ComponentType::allFieldNames() const {
  std::vector<std::string> out;
  for (const ComponentType* t = this; t; t = t->base())
    for (const auto& f : t->fields) out.push_back(f.name);
  return out;
}

bool invokeMethod(Component& c, const std::string& method, const MethodArg& arg) {
  const ComponentType* t = c.type();
  const MethodInfo* m = t ? t->findMethod(method) : nullptr;
  if (!m) return false;
  m->call(c, arg);
  return true;
}

}  // namespace cb
