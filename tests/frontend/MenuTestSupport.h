#pragma once
// The menu scenes as the game ships them, on the headless clock with an in-memory profile, and
// clicks on their buttons through the real pointer handling.

#include <string>

#include <gtest/gtest.h>

#include "frontend/BGM.h"
#include "frontend/SceneTable.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/Text.h"
#include "progression/LevelManager.h"
#include "support/TestEngine.h"

namespace cb::test {

// Build indices of the scene table, as the menu tests name them.
using cb::kBattleScene;
using cb::kCharacterScene;
using cb::kLevelSelectionScene;
using cb::kMainMenuScene;
using cb::kStartupScene;

struct MenuScenes : TestEngine {
  explicit MenuScenes(unsigned seed = 1) : TestEngine(seed) {
    // The level choice outlives scenes; each test starts from a fresh game.
    LevelManager::selected = false;
    LevelManager::LevelId = 0;
  }

  ProfileStore& profile() { return engine.profile(); }
  double now() { return engine.clock().time; }
  int activeScene() { return engine.scenes().activeBuildIndex(); }

  /// Loads a scene of the game now, outside the frame loop.
  void enter(int buildIndex) { ASSERT_TRUE(engine.scenes().loadNow(buildIndex)) << "scene " << buildIndex; }

  /// An object by path from the root, active or not ("/Canvas/Loading").
  SceneObject& at(const std::string& path) {
    SceneObject* o = scene().findByPath(path, true);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
  }
  bool shown(const std::string& path) { return at(path).activeInTree(); }
  std::string text(const std::string& path) {
    const Text* t = at(path).get<Text>();
    return t ? t->text : "<no Text at " + path + ">";
  }
  float fill(const std::string& path) { return at(path).get<Image>()->fillAmount; }

  /// Presses and releases the primary button over the centre of an active element.
  void click(const std::string& name) {
    SceneObject* o = scene().find(name);
    ASSERT_NE(o, nullptr) << "no active element '" << name << "' to click";
    const auto rect = screenRectOf(*o);
    ASSERT_TRUE(rect.has_value()) << name << " is not on a canvas";
    Input& input = engine.system<Input>();
    input.feedMouseMove(rect->center());
    input.feedMouseButton(0, true);
    frames(1);
    input.feedMouseButton(0, false);
    frames(1);
  }

  /// Runs frames until the scene with this build index is active, at most `seconds`.
  bool runUntilScene(int buildIndex, float seconds) {
    for (int i = 0; i < int(seconds / kFrame) && activeScene() != buildIndex; ++i) frames(1);
    return activeScene() == buildIndex;
  }
  /// Runs frames until `seconds` of game time have passed since `since`.
  void runUntil(double since, double seconds) {
    while (now() < since + seconds - 1e-6) frames(1);
  }
};

}  // namespace cb::test
