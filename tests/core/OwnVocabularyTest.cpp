// The engine layer speaks the game's own words. This lists every place in the sources, tests,
// benchmarks, content and scripts where a name from another engine's API has come back, so a
// copy-and-paste from elsewhere fails here instead of in review.

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = fs::path(CB_TEST_DIR).parent_path();

// What we call each of them is in the architecture's vocabulary table.
const char* const kForeignNames =
    R"(\b(GameObject|Instantiate|SendMessage|gameObject|lateUpdate|fixedUpdate|onGUI|isActiveAndEnabled|activeInHierarchy)"
    R"(|instantiate|dontDestroyOnLoad|invokeRepeating|cancelInvoke|sendMessage|findObjectsOfType)"
    R"(|findObjectOfType|realtimeSinceStartup|deltaTime|unscaledDeltaTime|fixedDeltaTime|AsyncOperation)"
    R"(|allowSceneActivation|getAxis|getKeyDown|getMouseButtonDown|RectTransform|RectMask2D|ScrollRect)"
    R"(|EventSystem|Selectable|Graphic|ColorBlock|CameraBrain|BlendListCamera|getComponent|addComponent)"
    R"(|compareTag|playOnAwake|sizeDelta|anchoredPosition|raycastTarget|blocksRaycasts|lossyScale)"
    R"(|screenPointToRay|worldToScreenPoint|I[A-Z][A-Za-z]*Handler)\b)"
    R"(|\bawake\(|\b(start|update)\(\) override|\b(Awake|Start|Update|LateUpdate|FixedUpdate|OnGUI)\(\))"
    R"(|\binvoke\(|\bvoid start\()";

// Places that must name an old word on purpose: the scene loader points old scene files at the
// new names, and its test shows that it does.
const std::set<std::pair<std::string, std::string>> kOnPurpose = {
    {"src/platform/scene/SceneLoader.cpp", "RectTransform"}, {"src/platform/scene/SceneLoader.cpp", "RectMask2D"},
    {"src/platform/scene/SceneLoader.cpp", "ScrollRect"},    {"src/platform/scene/SceneLoader.cpp", "CameraBrain"},
    {"src/platform/scene/SceneLoader.cpp", "BlendListCamera"}, {"src/platform/scene/SceneLoader.cpp", "anchoredPosition"},
    {"src/platform/scene/SceneLoader.cpp", "sizeDelta"},     {"src/platform/scene/SceneLoader.cpp", "raycastTarget"},
    {"src/platform/scene/SceneLoader.cpp", "playOnAwake"},   {"src/platform/scene/SceneLoader.cpp", "blocksRaycasts"},
    {"tests/core/SceneFileTest.cpp", "RectTransform"},       {"tests/core/SceneFileTest.cpp", "sizeDelta"},
};

bool scanned(const fs::path& p) {
  static const std::set<std::string> kinds = {".h", ".cpp", ".json", ".py", ".sh", ".txt", ".md"};
  return kinds.count(p.extension().string()) > 0;
}

TEST(OwnVocabulary, NoNameOfAnotherEngineComesBack) {
  const std::regex foreign(kForeignNames);
  const fs::path self = fs::path(__FILE__).lexically_normal();
  std::vector<std::string> found;
  int files = 0;
  for (const char* dir : {"src", "tests", "bench", "assets", "scripts"}) {
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / dir)) {
      if (!entry.is_regular_file() || !scanned(entry.path())) continue;
      if (fs::equivalent(entry.path(), self)) continue;
      ++files;
      const std::string rel = entry.path().lexically_relative(kRoot).generic_string();
      std::ifstream in(entry.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n)
        for (std::sregex_iterator m(line.begin(), line.end(), foreign), end; m != end; ++m)
          if (!kOnPurpose.count({rel, m->str()}))
            found.push_back(rel + ":" + std::to_string(n) + ": " + m->str());
    }
  }
  ASSERT_GT(files, 100) << "the walk found no sources under " << kRoot;
  std::string list;
  for (const auto& f : found) list += "\n  " + f;
  EXPECT_TRUE(found.empty()) << "names of another engine's API (use ours, see the architecture's vocabulary):" << list;
}

TEST(OwnVocabulary, TheCheckCatchesWhatItLooksFor) {
  const std::regex foreign(kForeignNames);
  for (const char* line : {"GameObject* o;", "void update() override;", "c->awake();", "obj->getComponent<Button>()",
                           "struct X : IPointerDownHandler {", "invoke(\"dispear\", 1.f);", "  void start() {"})
    EXPECT_TRUE(std::regex_search(line, foreign)) << line;
  for (const char* line : {"SceneObject* o;", "void onFrame() override;", "Graphics quality", "spdlog::debug(\"===awake==\");",
                           "onClick.fire();", "callLater(\"dispear\", 1.f);"})
    EXPECT_FALSE(std::regex_search(line, foreign)) << line;
}

}  // namespace
