#include "platform/scene/Assets.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/scene/FieldCodec.h"

namespace cb {

std::filesystem::path Assets::root() {
  if (Engine::exists() && !Engine::current().options().assetDir.empty())
    return Engine::current().options().assetDir;
  if (const char* env = std::getenv("CASTLEBATTLE_ASSETS"); env && *env) return env;
  return CB_ASSET_DIR;
}

std::filesystem::path Assets::resolve(const std::string& relative) {
  const std::filesystem::path rel(relative);
  if (relative.empty() || rel.is_absolute())
    throw SceneError("asset path '" + relative + "' must be relative to the assets folder");
  for (const auto& part : rel)
    if (part == "..") throw SceneError("asset path '" + relative + "' must not climb out of the assets folder");
  return root() / rel;
}

nlohmann::json Assets::readJson(const std::string& relative) {
  const auto path = resolve(relative);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SceneError(relative + ": cannot open " + path.string());
  std::stringstream buf;
  buf << in.rdbuf();
  try {
    return nlohmann::json::parse(buf.str());
  } catch (const nlohmann::json::parse_error& e) {
    throw SceneError(relative + ": not valid JSON (" + e.what() + ")");
  }
}

}  // namespace cb
