#pragma once
// An object template: a JSON file under assets/ describing one object with its
// components and children, instantiated with Scene::instantiate. Templates are
// parsed once and cached.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace cb {

class Template {
 public:
  Template() = default;
  /// Loads (or takes from the cache) a template file; throws SceneError naming the file.
  static Template load(const std::string& assetPath);
  /// A template from JSON held in memory (tests, generated content).
  static Template fromJson(std::string label, nlohmann::json root);
  static void clearCache();

  explicit operator bool() const { return bool(json_); }
  const std::string& path() const { return path_; }
  const nlohmann::json& json() const { return *json_; }

 private:
  std::string path_;
  std::shared_ptr<const nlohmann::json> json_;
};

}  // namespace cb
