// Navigation at battle scale: the step cost of two armies walking toward each
// other across a 200 x 200 battlefield, and the cost of building its mesh.
//
// Each army is a block of agents 1.5 units apart; each agent walks to the
// place of its counterpart in the other army, so the blocks meet in the middle
// and pass through each other. Phase 0 ("march") times the first steps (open
// ground), phase 1 ("clash") the steps from the moment the front rows meet,
// phase 2 ("stand") armies that stand where they are, as in a fight. Setup 1
// turns obstacle avoidance off, setup 2 turns visibility optimisation on. The counter
// median_ms is the median time of one physics step (0.02 s of game time),
// which is what the frame pays 50 times a second.

#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/nav/Navigation.h"

namespace {

constexpr float kStep = 0.02f;
constexpr float kSpacing = 1.5f;
constexpr float kFrontLine = 20.f;  // each army's front row starts this far from the middle
constexpr int kWarmUpSteps = 20;
constexpr int kTimedSteps = 200;

void makeGround(cb::Engine& engine) {
  cb::SceneObject* g = engine.scene().createObject("Ground");
  g->setTag(cb::Navigation::kGroundTag);
  g->transform.setLocalPosition({0.f, -0.5f, 0.f});
  g->transform.setLocalScale({200.f, 1.f, 200.f});
}

enum Phase { kMarch = 0, kClash = 1, kStand = 2 };
enum Setup { kDefault = 0, kNoAvoidance = 1, kVisibility = 2 };

// Args: total agents, phase, crowd setup.
void BM_ArmiesStep(benchmark::State& state) {
  const int total = int(state.range(0));
  const auto phase = Phase(state.range(1));
  const auto setup = Setup(state.range(2));

  cb::Engine engine;
  auto& nav = engine.system<cb::Navigation>();
  cb::NavSettings settings;
  settings.optimizeVisibility = setup == kVisibility;
  nav.setSettings(settings);
  makeGround(engine);
  nav.build();

  // Two blocks, as wide as deep, side by side along x.
  const int perArmy = total / 2;
  const int columns = int(std::ceil(std::sqrt(float(perArmy))));
  for (int side = 0; side < 2; ++side) {
    const float toward = side == 0 ? 1.f : -1.f;
    for (int i = 0; i < perArmy; ++i) {
      const float row = float(i / columns), column = float(i % columns);
      const glm::vec3 at(-toward * (kFrontLine + row * kSpacing), 0.f, (column - float(columns - 1) / 2.f) * kSpacing);
      cb::SceneObject* o = engine.scene().createObject(side == 0 ? "Knight" : "Enemy");
      o->transform.setLocalPosition(at);
      auto* agent = o->add<cb::NavAgent>();
      if (setup == kNoAvoidance) agent->avoidance = cb::NavAvoidance::None;
      if (phase != kStand) agent->setDestination({-at.x, 0.f, at.z});
    }
  }
  if (nav.agentCount() != 2 * perArmy) {
    state.SkipWithError("not every agent got onto the mesh");
    return;
  }

  for (int i = 0; i < kWarmUpSteps; ++i) nav.physicsStep(kStep);
  if (phase == kClash) {
    // The front rows meet once each has covered the front line distance.
    const int toContact = int(kFrontLine / 3.5f / kStep);
    for (int i = kWarmUpSteps; i < toContact; ++i) nav.physicsStep(kStep);
  }

  std::vector<double> ms;
  ms.reserve(kTimedSteps);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    nav.physicsStep(kStep);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
  state.counters["agents"] = double(nav.agentCount());
}
BENCHMARK(BM_ArmiesStep)
    ->ArgNames({"agents", "phase", "setup"})
    ->ArgsProduct({{1000, 5000}, {kMarch, kClash, kStand}, {kDefault}})
    ->ArgsProduct({{1000, 5000}, {kClash}, {kNoAvoidance, kVisibility}})
    ->Iterations(kTimedSteps)
    ->Unit(benchmark::kMillisecond);

// Building the battlefield's mesh when a scene loads: the ground and a dozen obstacles.
void BM_BuildBattlefieldMesh(benchmark::State& state) {
  cb::Engine engine;
  auto& nav = engine.system<cb::Navigation>();
  makeGround(engine);
  for (int i = 0; i < 12; ++i) {
    cb::SceneObject* o = engine.scene().createObject("Rock");
    o->transform.setLocalPosition({-60.f + float(i % 4) * 40.f, 1.f, -40.f + float(i / 4) * 40.f});
    o->transform.setEulerAngles({0.f, float(i) * 25.f, 0.f});
    o->add<cb::NavMeshObstacle>()->size = {4.f, 2.f, 8.f};
  }
  for (auto _ : state) benchmark::DoNotOptimize(nav.build());
  state.counters["polygons"] = double(nav.polygonCount());
}
BENCHMARK(BM_BuildBattlefieldMesh)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
