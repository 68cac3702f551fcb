// Physics on a battlefield: ray casts per second from the battle camera against
// a 200 x 200 ground and two armies of capsule-shaped units, and the cost of a
// physics step while the units walk (as their path agents move them) or stand.
//
//   build/bench/bench_physics_raycast --benchmark_repetitions=5 --benchmark_report_aggregates_only

#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace {

using namespace cb;

constexpr float kStep = 0.02f;
constexpr int kArrows = 20;

struct Battlefield {
  Engine engine{EngineOptions{true, 1, {}}};
  std::vector<SceneObject*> units;
  std::vector<SceneObject*> arrows;

  explicit Battlefield(int unitCount) {
    Scene& scene = engine.scene();
    SceneObject* ground = scene.createObject("Ground");
    ground->setTag("Battle ground");
    ground->transform.setLocalPosition({0, -0.5f, 0});
    ground->add<BoxCollider>()->size = {200, 1, 200};

    // Two armies facing each other across the middle, in ranks 1.5 m apart.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    const int perRank = 50;
    for (int i = 0; i < unitCount; ++i) {
      const bool enemy = i % 2 == 1;
      const int n = i / 2;
      SceneObject* u = scene.createObject(enemy ? "Enemy" : "Knight");
      u->setTag(enemy ? "Enemy" : "Knight");
      u->transform.setLocalPosition({(n % perRank - perRank / 2) * 1.5f + jitter(rng), 0,
                                     (enemy ? 10.f : -10.f) + (enemy ? 1.f : -1.f) * (n / perRank) * 1.5f});
      auto* capsule = u->add<CapsuleCollider>();
      capsule->center = {0, 1, 0};
      capsule->radius = 0.5f;
      capsule->height = 2.f;
      units.push_back(u);
    }
    for (int i = 0; i < kArrows; ++i) {
      SceneObject* a = scene.createObject("Arrow");
      auto* body = a->add<Rigidbody>();
      body->mass = 0.1f;
      auto* tip = a->add<SphereCollider>();
      tip->radius = 0.1f;
      tip->isTrigger = true;
      arrows.push_back(a);
      launch(a, i);
    }
  }

  void launch(SceneObject* arrow, int i) {
    arrow->transform.setLocalPosition({(i - kArrows / 2) * 4.f, 1.5f, -12.f});
    arrow->get<Rigidbody>()->setVelocity({0, 8, 20});
  }

  PhysicsWorld& world() { return engine.system<PhysicsWorld>(); }
};

/// Rays from the battle camera through random points of the field, as taps would cast them.
std::vector<Ray> cameraRays(int count) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> x(-80.f, 80.f), z(-40.f, 40.f);
  const glm::vec3 eye(0, 45, -70);
  std::vector<Ray> rays;
  for (int i = 0; i < count; ++i) rays.push_back({eye, glm::normalize(glm::vec3(x(rng), 0.5f, z(rng)) - eye)});
  return rays;
}

void BM_RaycastFromCamera(benchmark::State& state) {
  Battlefield field(int(state.range(0)));
  const std::vector<Ray> rays = cameraRays(4096);
  std::size_t i = 0, unitHits = 0;
  RayHit hit;
  for (auto _ : state) {
    const bool any = Physics::raycast(rays[i++ & 4095], Physics::kInfinity, hit);
    benchmark::DoNotOptimize(any);
    unitHits += any && !hit.object->hasTag("Battle ground");
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["unit hits %"] = 100.0 * double(unitHits) / double(state.iterations());
}
BENCHMARK(BM_RaycastFromCamera)->Arg(1000)->Arg(5000);

void BM_StepWalkingUnits(benchmark::State& state) {
  Battlefield field(int(state.range(0)));
  PhysicsWorld& world = field.world();
  int tick = 0;
  for (auto _ : state) {
    // Every unit takes a 5 cm step toward the other army, turning back after a while.
    const float dir = (tick++ / 100) % 2 ? -1.f : 1.f;
    for (SceneObject* u : field.units) u->transform.setLocalPosition(u->transform.localPosition() + glm::vec3(0.f, 0.f, (u->hasTag("Enemy") ? -0.05f : 0.05f) * dir));
    for (int a = 0; a < kArrows; ++a)
      if (field.arrows[a]->transform.localPosition().y < -2.f) field.launch(field.arrows[a], a);
    world.physicsStep(kStep);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StepWalkingUnits)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_StepStandingUnits(benchmark::State& state) {
  Battlefield field(int(state.range(0)));
  PhysicsWorld& world = field.world();
  for (auto _ : state) {
    for (int a = 0; a < kArrows; ++a)
      if (field.arrows[a]->transform.localPosition().y < -2.f) field.launch(field.arrows[a], a);
    world.physicsStep(kStep);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StepStandingUnits)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
