#pragma once
// Builds scene objects from JSON scene and template files.
//
// Scene file: {"objects": [OBJECT, ...]}. Template file: OBJECT.
// OBJECT keys:
//   "name", "tag", "active" (default true),
//   "transform": {"position": [x,y,z], "rotation": [x,y,z] Euler degrees, "scale": [x,y,z]} (local),
//   "components": [{"type": "Manager", "enabled": true, <field>: <value>, ...}],
//   "children": [OBJECT, ...],
//   "onDemand": true (a child in a template) to leave the child and its own children
//     unbuilt until Scene::buildOnDemand asks for it; it may hold no template copies and no
//     children on demand of its own,
//   "template": "templates/knight.json" to place a copy of a template here; the
//     other keys then rename, move or extend it, and "set": {"Type": {<field>: <value>}}
//     changes fields of the copy's first component of that type.
// A reference is "@/Root/Child/..." resolved after the whole file is built,
// against the root objects of the same file (a template's single root is
// addressed by its own name), or null.
// Every error names the file and the JSON path and leaves the scene as it was.

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

namespace cb {

class Component;
class SceneObject;
class Scene;
class Template;

struct SceneLoader {
  /// Builds every object of a scene JSON, unactivated; the caller activates them with activate().
  static std::vector<SceneObject*> build(Scene& scene, const nlohmann::json& file, const std::string& label);
  /// Wakes built roots (onCreate, onEnable) in file order.
  static void activate(Scene& scene, const std::vector<SceneObject*>& roots);
  /// Builds and activates a scene JSON in one go.
  static std::vector<SceneObject*> load(Scene& scene, const nlohmann::json& file, const std::string& label);
  /// Builds and activates a copy of a template; throws SceneError.
  static SceneObject* createFrom(Scene& scene, const Template& t, SceneObject* parent, const glm::vec3* position,
                                 const glm::quat* rotation);
  /// Builds a child that a copy of `source` held back ("onDemand"), under `parent`, unactivated;
  /// Scene::buildOnDemand activates it. Throws SceneError naming the template and `jsonPath`.
  static SceneObject* buildOnDemand(Scene& scene, SceneObject& parent, const Template& source,
                                    const nlohmann::json& child, const std::string& jsonPath);
  /// The first component of a type on a template's root, as the template's fields set it, on no
  /// object and with no hooks run; its references stay null. Nullptr when the root has none.
  /// Lets rosters read a unit template's record (price, picture) without placing the unit.
  static std::unique_ptr<Component> readComponent(const Template& t, const std::string& typeName);
  template <class T>
  static std::unique_ptr<T> readComponent(const Template& t);
};

}  // namespace cb

#include "platform/scene/Registry.h"

namespace cb {

template <class T>
std::unique_ptr<T> SceneLoader::readComponent(const Template& t) {
  const ComponentType* type = Registry::instance().find(std::type_index(typeid(T)));
  if (!type) return nullptr;
  return std::unique_ptr<T>(static_cast<T*>(readComponent(t, type->name).release()));
}

}  // namespace cb
