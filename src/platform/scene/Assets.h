#pragma once
// Where content lives: the assets folder (the engine option, else
// $CASTLEBATTLE_ASSETS, else the folder the game was built with).

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace cb {

struct Assets {
  static std::filesystem::path root();
  /// A path inside the assets folder; throws SceneError for an absolute path or one that climbs out with "..".
  static std::filesystem::path resolve(const std::string& relative);
  /// Reads and parses a JSON asset; throws SceneError with the file name and the parser's position.
  static nlohmann::json readJson(const std::string& relative);
};

}  // namespace cb
