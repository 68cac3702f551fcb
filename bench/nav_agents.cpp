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
//
// BM_CrowdStep puts the same marching armies straight into a crowd, ours or
// DetourCrowd (kept here for the comparison only, with the settings the game
// used with it: low-quality avoidance, separation, turn anticipation, topology
// optimisation), on the same mesh in the same run, and times one step of
// walking agents; ours also by the number of worker threads (0: every core).
// Times are wall-clock (the workers run on other threads).
//
//   taskset -c 2-5 build/bench/bench_nav_agents --benchmark_filter=CrowdStep --benchmark_repetitions=3

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Workers.h"
#include "platform/nav/Crowd.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMeshBuilder.h"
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

// Our crowd against DetourCrowd -----------------------------------------------------------------

enum CrowdKind { kOurs = 0, kDetour = 1 };

struct March {
  glm::vec3 from, to;
};

/// The two armies of BM_ArmiesStep: where each agent starts and where it walks to.
std::vector<March> marchingArmies(int total) {
  std::vector<March> m;
  const int perArmy = total / 2;
  const int columns = int(std::ceil(std::sqrt(float(perArmy))));
  for (int side = 0; side < 2; ++side) {
    const float toward = side == 0 ? 1.f : -1.f;
    for (int i = 0; i < perArmy; ++i) {
      const float row = float(i / columns), column = float(i % columns);
      const glm::vec3 at(-toward * (kFrontLine + row * kSpacing), 0.f, (column - float(columns - 1) / 2.f) * kSpacing);
      m.push_back({at, {-at.x, 0.f, at.z}});
    }
  }
  return m;
}

struct DetourFree {
  void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

// Args: walking agents, crowd (0: ours, 1: DetourCrowd), worker threads for ours (0: every core).
void BM_CrowdStep(benchmark::State& state) {
  const int total = int(state.range(0));
  const auto kind = CrowdKind(state.range(1));
  cb::workers::setThreads(int(state.range(2)));

  // Wide enough for the 10,000: each army's block is 71 rows deep.
  cb::NavGeometry g;
  g.addBox(glm::mat4(1.f), glm::vec3(0.f, -0.5f, 0.f), glm::vec3(300.f, 1.f, 200.f));
  const cb::NavSettings settings;
  std::string error;
  const cb::NavMeshPtr mesh = cb::NavMeshBuilder::build(g, settings, error);
  std::unique_ptr<dtNavMeshQuery, DetourFree> query(dtAllocNavMeshQuery());
  if (!mesh || dtStatusFailed(query->init(mesh.get(), 2048))) {
    state.SkipWithError(("no mesh: " + error).c_str());
    return;
  }
  const dtQueryFilter filter;
  const std::vector<March> march = marchingArmies(total);

  cb::Crowd ours;
  std::unique_ptr<dtCrowd, DetourFree> detour;
  if (kind == kOurs) {
    ours.init(total, settings.maxAgentRadius, *mesh);
  } else {
    detour.reset(dtAllocCrowd());
    detour->init(total, settings.maxAgentRadius, mesh.get());
    dtObstacleAvoidanceParams p = *detour->getObstacleAvoidanceParams(0);
    p.velBias = 0.5f;
    p.adaptiveDivs = 5;
    p.adaptiveRings = 2;
    p.adaptiveDepth = 1;
    detour->setObstacleAvoidanceParams(0, &p);
  }
  for (const March& m : march) {
    dtPolyRef from = 0, to = 0;
    float fromAt[3], toAt[3];
    query->findNearestPoly(&m.from.x, &settings.placementExtents.x, &filter, &from, fromAt);
    query->findNearestPoly(&m.to.x, &settings.destinationExtents.x, &filter, &to, toAt);
    if (!from || !to) {
      state.SkipWithError("an agent or its goal is off the mesh");
      return;
    }
    if (kind == kOurs) {
      cb::Crowd::Params p;
      p.queryRange = 4.f;
      p.flags = cb::Crowd::kAnticipateTurns | cb::Crowd::kSeparation | cb::Crowd::kAvoidance;
      const int i = ours.add({fromAt[0], fromAt[1], fromAt[2]}, from, p);
      ours.requestMove(i, to, {toAt[0], toAt[1], toAt[2]});
    } else {
      dtCrowdAgentParams p{};
      p.radius = 0.5f;
      p.height = 2.f;
      p.maxAcceleration = 8.f;
      p.maxSpeed = 3.5f;
      p.collisionQueryRange = 4.f;
      p.pathOptimizationRange = 15.f;
      p.separationWeight = 2.f;
      p.updateFlags =
          DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_SEPARATION | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_OPTIMIZE_TOPO;
      const int i = detour->addAgent(fromAt, &p);
      detour->requestMoveTarget(i, to, toAt);
    }
  }
  auto step = [&] {
    if (kind == kOurs)
      ours.step(kStep);
    else
      detour->update(kStep, nullptr);
  };
  for (int i = 0; i < kWarmUpSteps; ++i) step();

  std::vector<double> ms;
  ms.reserve(kTimedSteps);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    step();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["us_per_agent"] = ms[ms.size() / 2] * 1000.0 / double(total);
  state.SetLabel(kind == kOurs ? "ours" : "DetourCrowd");
  if (kind == kOurs) {
    // Where the agents ended, hashed: the same for every thread count, and unchanged by a change
    // of the step that is meant to give the same floats.
    std::uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < ours.capacity(); ++i)
      for (const float f : {ours.position(i).x, ours.position(i).z, ours.velocity(i).x, ours.velocity(i).z}) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
      }
    state.counters["end_hash"] = double(h >> 12);
  }
  cb::workers::setThreads(0);
}
BENCHMARK(BM_CrowdStep)
    ->ArgNames({"agents", "detour", "threads"})
    ->ArgsProduct({{1000, 10000}, {kDetour}, {1}})
    ->ArgsProduct({{1000, 10000}, {kOurs}, {1, 2, 4, 0}})
    ->Iterations(kTimedSteps / 2)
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
