#pragma once
// A scene object: name, tag, activation, parent and children, a transform and
// a list of components. Objects are created and owned by the Scene.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace cb {

class Component;
class Scene;
class SpatialIndex;

class SceneObject final : public Object {
  // Read by every search and every pass over the components' hooks: kept at the front, in the
  // same cache line as the name.
  bool activeInTree_ = false;  // set once the scene activates the object
  bool destroyed_ = false;

 public:
  SceneObject(Scene& scene, std::string name, std::uint64_t serial);
  ~SceneObject() override;

  std::string name;
  Transform transform{*this};

  Scene& scene() const { return scene_; }
  /// Creation serial; lower means created earlier. Searches return objects in this order.
  std::uint64_t serial() const { return serial_; }

  // Tag ("Untagged" by default). Re-tagging updates the scene's tag index at once.
  const std::string& tag() const { return *tag_; }
  void setTag(std::string tag);
  bool hasTag(std::string_view t) const { return *tag_ == t; }

  // Activation. Deactivating stops the routines of the object and its children.
  bool isActive() const { return active_; }
  bool activeInTree() const { return activeInTree_; }
  void setActive(bool active);

  // Hierarchy.
  SceneObject* parent() const { return parent_; }
  const std::vector<SceneObject*>& children() const { return children_; }
  void setParent(SceneObject* parent, bool keepWorldPosition = true);
  SceneObject* root();
  /// A descendant by relative path of names ("Panel/Button/Text"); nullptr when absent.
  SceneObject* findChild(std::string_view path) const;
  /// Path from the scene root, "/Canvas/Game panel".
  std::string path() const;
  bool isChildOf(const SceneObject& ancestor) const;

  // Components.
  template <class T, class... Args>
  T* add(Args&&... args);
  Component* add(std::unique_ptr<Component> c);
  template <class T>
  T* get() const;
  template <class T>
  std::vector<T*> getAll() const;
  /// On this object or any active descendant, depth first (inactive ones too with includeInactive).
  template <class T>
  T* getInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getAllInChildren(bool includeInactive = false) const;
  template <class T>
  T* getInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// Calls the method registered under `method` on every component that has it.
  /// Returns whether any component had it.
  bool callMethod(const std::string& method);
  bool callMethod(const std::string& method, const std::string& arg);

  /// True from destroy() on (the object is skipped by every search), until it is freed.
  bool destroyed() const { return destroyed_; }
  /// Survives scene loads (only for root objects; a child follows its root).
  bool persistent() const { return persistent_; }

 private:
  friend class Scene;
  friend struct Lifecycle;
  friend class Component;
  friend class Transform;
  friend class SpatialIndex;
  void refreshActiveInTree(bool notify);
  /// From Transform: the world position of this object (`self`) or only of its descendants changed.
  void moved(bool self);
  void markDestroyed();

  Scene& scene_;
  std::uint64_t serial_;
  // The tag's text is the key of its list in the scene's tag index, which keeps every tag it has
  // ever seen: one copy of each tag however many objects carry it.
  const std::string* tag_;
  bool active_ = true;
  bool freed_ = false;  // hooks ran; memory goes at the end of the flush
  bool persistent_ = false;
  bool built_ = false;  // false while a scene file or template is still wiring it up
  // Its record in the scene's spatial index (-1: none). Only objects with an indexed tag, or
  // with such objects below them, have one; everything else the index knows of it lives there.
  std::int32_t spatialSlot_ = -1;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace cb

#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/core/Component.h"

namespace cb {

namespace detail {
/// The component as a T, or nullptr: what dynamic_cast gives, but the answer for each dynamic
/// type is learned once. Searches by type ask it of every component they pass, and a failing
/// dynamic_cast walks the class hierarchy each time.
template <class T>
T* asComponent(Component* c) {
  const std::type_info* type = &typeid(*c);
  if constexpr (std::is_base_of_v<Component, T>)
    if (type == &typeid(T)) return static_cast<T*>(c);
  thread_local std::vector<std::pair<const std::type_info*, bool>> derives;
  for (const auto& [known, yes] : derives)
    if (known == type) return yes ? dynamic_cast<T*>(c) : nullptr;
  T* t = dynamic_cast<T*>(c);
  derives.emplace_back(type, t != nullptr);
  return t;
}
}  // namespace detail

template <class T, class... Args>
T* SceneObject::add(Args&&... args) {
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  detail::noteMade<T>(*c);
  return static_cast<T*>(add(std::move(c)));
}

template <class T>
T* SceneObject::get() const {
  for (const auto& c : components_)
    if (auto* t = detail::asComponent<T>(c.get()); t && c->alive()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getAll() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (auto* t = detail::asComponent<T>(c.get()); t && c->alive()) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::getInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInTree_) return nullptr;
  if (T* t = get<T>()) return t;
  for (SceneObject* c : children_)
    if (!c->destroyed_)
      if (T* t = c->getInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getAllInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInTree_) return out;
  for (T* t : getAll<T>()) out.push_back(t);
  for (SceneObject* c : children_)
    if (!c->destroyed_)
      for (T* t : c->getAllInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::getInParent() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (T* t = o->get<T>()) return t;
  return nullptr;
}

}  // namespace cb
