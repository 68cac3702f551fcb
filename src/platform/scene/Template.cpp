/*
 * Lets templates loaded from the same path share one parsed JSON object through a process-wide
 * cache. load returns the cached source or reads, checks and stores it; fromJson bypasses the
 * cache.
 */
#include "platform/scene/Template.h"

#include "platform/scene/Assets.h"
#include "platform/scene/FieldCodec.h"

namespace cb {

std::unordered_map<std::string, std::shared_ptr<const Template::Source>>& Template::cache() {
  static std::unordered_map<std::string, std::shared_ptr<const Source>> c;
  return c;
}

const std::string& Template::path() const {
  static const std::string kNone;
  return source_ ? source_->path : kNone;
}

Template Template::load(const std::string& assetPath) {
  Template t;
  auto& c = cache();
  if (auto it = c.find(assetPath); it != c.end()) {
    t.source_ = it->second;
    return t;
  }
  nlohmann::json j = Assets::readJson(assetPath);
  if (!j.is_object()) throw SceneError(assetPath + ": a template file is one object");
  t.source_ = std::make_shared<const Source>(Source{assetPath, std::move(j)});
  // Stored only after the object check, so a refused file is read again next time.
  c[assetPath] = t.source_;
  return t;
}

Template Template::fromJson(std::string label, nlohmann::json root) {
  Template t;
  t.source_ = std::make_shared<const Source>(Source{std::move(label), std::move(root)});
  return t;
}

// Templates already handed out keep their source alive through their shared_ptr.
void Template::clearCache() { cache().clear(); }

}  // namespace cb
