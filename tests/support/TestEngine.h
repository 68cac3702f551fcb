#pragma once
// Small helpers shared by the tests: an engine on the headless clock with an
// in-memory profile, and frame stepping.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"

namespace cb::test {

inline constexpr float kFrame = 1.f / 60.f;

struct TestEngine {
  Engine engine;
  explicit TestEngine(unsigned seed = 1) : engine(EngineOptions{true, seed, {}}) {}
  Scene& scene() { return engine.scene(); }
  void frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }
  /// Runs frames until `seconds` of real time have passed.
  void run(float seconds, float dt = kFrame) { frames(int(seconds / dt + 0.5f), dt); }
  void load(const std::string& sceneJson, int buildIndex = 0) {
    engine.scenes().loadJsonNow(nlohmann::json::parse(sceneJson), "test.json", buildIndex);
  }
};

}  // namespace cb::test
