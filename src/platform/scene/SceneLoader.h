#pragma once
// Builds scene objects from JSON scene and template files.
//
// Scene file: {"objects": [OBJECT, ...]}. Template file: OBJECT.
// OBJECT keys:
//   "name", "tag", "active" (default true),
//   "transform": {"position": [x,y,z], "rotation": [x,y,z] Euler degrees, "scale": [x,y,z]} (local),
//   "components": [{"type": "Manager", "enabled": true, <field>: <value>, ...}],
//   "children": [OBJECT, ...],
//   "template": "templates/knight.json" to place a copy of a template here; the
//     other keys then rename, move or extend it, and "set": {"Type": {<field>: <value>}}
//     changes fields of the copy's first component of that type.
// A reference is "@/Root/Child/..." resolved after the whole file is built,
// against the root objects of the same file (a template's single root is
// addressed by its own name), or null.
// Every error names the file and the JSON path and leaves the scene as it was.

#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

namespace cb {

class GameObject;
class Scene;
class Template;

struct SceneLoader {
  /// Builds every object of a scene JSON, unactivated; the caller activates them with activate().
  static std::vector<GameObject*> build(Scene& scene, const nlohmann::json& file, const std::string& label);
  /// Wakes built roots (awake, onEnable) in file order.
  static void activate(Scene& scene, const std::vector<GameObject*>& roots);
  /// Builds and activates a scene JSON in one go.
  static std::vector<GameObject*> load(Scene& scene, const nlohmann::json& file, const std::string& label);
  /// Builds and activates a copy of a template; throws SceneError.
  static GameObject* instantiate(Scene& scene, const Template& t, GameObject* parent, const glm::vec3* position,
                                 const glm::quat* rotation);
};

}  // namespace cb
