// The engine layer (src/platform) is written against nothing of the game: the game's folders may
// include the engine, never the other way round. The build already refuses such an include (the
// engine's sources see no game headers); this names every one that is tried, file and line.

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

const std::regex kGameInclude(R"(^\s*#\s*include\s*[<"](battle|progression|network|frontend|ads|app)/)");

TEST(Layering, TheEngineLayerIncludesNoGameCode) {
  const fs::path platform = fs::path(CB_TEST_DIR).parent_path() / "src" / "platform";
  std::vector<std::string> found;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(platform)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
      if (std::regex_search(line, kGameInclude))
        found.push_back(entry.path().lexically_relative(platform).generic_string() + ":" + std::to_string(n) + ": " + line);
  }
  ASSERT_GT(files, 50) << "no engine sources found under " << platform;
  std::string list;
  for (const auto& f : found) list += "\n  src/platform/" + f;
  EXPECT_TRUE(found.empty()) << "the engine layer includes game code; give it engine-level data instead:" << list;
}

TEST(Layering, TheCheckRecognisesAGameInclude) {
  EXPECT_TRUE(std::regex_search("#include \"battle/Character.h\"", kGameInclude));
  EXPECT_TRUE(std::regex_search("  #  include <ads/ADManager.h>", kGameInclude));
  EXPECT_FALSE(std::regex_search("#include \"platform/core/Scene.h\"", kGameInclude));
  EXPECT_FALSE(std::regex_search("// see battle/Character.h", kGameInclude));
}

}  // namespace
