#pragma once
// An object template: a JSON file under assets/ describing one object with its
// components and children, instantiated with Scene::createFrom. Templates are
// parsed once and cached.

#include <memory>
#include <string>
#include <unordered_map>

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

  explicit operator bool() const { return bool(source_); }
  /// The asset path (or the label given to fromJson); empty for no template.
  const std::string& path() const;
  const nlohmann::json& json() const { return source_->json; }

 private:
  struct Source {
    std::string path;
    nlohmann::json json;
  };
  // Shared by every copy, path included: each unit holds a few template fields
  // (what it leaves when it dies, what it shoots), and a battle holds thousands of units.
  std::shared_ptr<const Source> source_;

  /// Files read so far, by asset path.
  static std::unordered_map<std::string, std::shared_ptr<const Source>>& cache();
};

}  // namespace cb
