/*
 * Turns paths relative to one assets folder into full paths and loads JSON through them,
 * rethrowing JsonTextError as a SceneError that names the asset.
 */
#include "platform/scene/Assets.h"

#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/core/JsonText.h"
#include "platform/scene/FieldCodec.h"

namespace cb {

namespace {
// The largest scene in the game is about a megabyte.
constexpr std::size_t kMaxJsonFileBytes = 64u * 1024 * 1024;
}  // namespace

std::filesystem::path Assets::root() {
  // Nothing is cached, so a path resolved before the engine exists may point to a different folder
  // than a later one.
  if (Engine::exists() && !Engine::current().options().assetDir.empty())
    return Engine::current().options().assetDir;
  // A variable set to an empty string counts as unset.
  if (const char* env = std::getenv("CASTLEBATTLE_ASSETS"); env && *env) return env;
  return CB_ASSET_DIR;
}

std::filesystem::path Assets::resolve(const std::string& relative) {
  const std::filesystem::path rel(relative);
  if (relative.empty() || rel.is_absolute())
    throw SceneError("asset path '" + relative + "' must be relative to the assets folder");
  // Whole components are compared: "a/../b" is refused although it stays inside, while "a..b"
  // passes.
  for (const auto& part : rel)
    if (part == "..") throw SceneError("asset path '" + relative + "' must not climb out of the assets folder");
  return root() / rel;
}

nlohmann::json Assets::readJson(const std::string& relative) {
  const auto path = resolve(relative);
  std::string text;
  try {
    text = readTextFile(path, kMaxJsonFileBytes);
  } catch (const JsonTextError& e) {
    throw SceneError(relative + ": cannot open " + path.string() + ": " + e.what());
  }
  try {
    return parseJsonText(text);
  } catch (const JsonTextError& e) {
    throw SceneError(relative + ": " + e.what());
  }
}

}  // namespace cb
