#include "platform/scene/Template.h"

#include <unordered_map>

#include "platform/scene/Assets.h"
#include "platform/scene/FieldCodec.h"

namespace cb {

namespace {
std::unordered_map<std::string, std::shared_ptr<const nlohmann::json>>& cache() {
  static std::unordered_map<std::string, std::shared_ptr<const nlohmann::json>> c;
  return c;
}
}  // namespace

Template Template::load(const std::string& assetPath) {
  Template t;
  t.path_ = assetPath;
  auto& c = cache();
  if (auto it = c.find(assetPath); it != c.end()) {
    t.json_ = it->second;
    return t;
  }
  auto j = std::make_shared<const nlohmann::json>(Assets::readJson(assetPath));
  if (!j->is_object()) throw SceneError(assetPath + ": a template file is one object");
  c[assetPath] = j;
  t.json_ = j;
  return t;
}

Template Template::fromJson(std::string label, nlohmann::json root) {
  Template t;
  t.path_ = std::move(label);
  t.json_ = std::make_shared<const nlohmann::json>(std::move(root));
  return t;
}

void Template::clearCache() { cache().clear(); }

}  // namespace cb
