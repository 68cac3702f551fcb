// Scene graph costs at battle scale: tag searches and template createFrom/destroy.

#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Template.h"

namespace {

struct Marker : cb::Component {
  int hp = 100;
};
// Registration lets the template's JSON name the type "Marker" and set hp.
CB_COMPONENT(Marker, t) { t.field("hp", &Marker::hp); }

// 10,000 objects, half "Knight", half "Enemy"; the search visits one side.
void BM_FindAllWithTag(benchmark::State& state) {
  cb::Engine engine;
  const int n = int(state.range(0));
  // Odd indices become "Enemy", so n / 2 objects match, also for an odd n: 5 gives indices 1 and
  // 3.
  for (int i = 0; i < n; ++i) engine.scene().createObject("u")->setTag(i % 2 ? "Enemy" : "Knight");
  for (auto _ : state) {
    auto found = engine.scene().findAllWithTag("Enemy");
    benchmark::DoNotOptimize(found.data());
  }
  // Counts the objects found, 5,000 per iteration for 10,000 in the scene.
  state.SetItemsProcessed(state.iterations() * (n / 2));
}
BENCHMARK(BM_FindAllWithTag)->Arg(10000);

// Same scene and tag as BM_FindAllWithTag, but a callback visits the matches and no list is
// returned, so the two results compare directly.
void BM_ForEachWithTag(benchmark::State& state) {
  cb::Engine engine;
  const int n = int(state.range(0));
  for (int i = 0; i < n; ++i) engine.scene().createObject("u")->setTag(i % 2 ? "Enemy" : "Knight");
  for (auto _ : state) {
    int count = 0;
    engine.scene().forEachWithTag("Enemy", [&count](cb::SceneObject*) { ++count; });
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * (n / 2));
}
BENCHMARK(BM_ForEachWithTag)->Arg(10000);

// Create 10,000 copies of a small unit template, then destroy and free them.
void BM_CreateFromTemplateAndDestroy(benchmark::State& state) {
  cb::Engine engine;
  // Built once outside the loop, so JSON parsing is not timed. Each copy makes three objects: the
  // unit and two children.
  const cb::Template unit = cb::Template::fromJson("bench/unit.json", nlohmann::json::parse(R"(
    {"name": "Unit", "tag": "Knight", "components": [{"type": "Marker", "hp": 50}],
     "children": [{"name": "Body"}, {"name": "Health bar"}]})"));
  const int n = int(state.range(0));
  std::vector<cb::SceneObject*> made;
  // clear() keeps this capacity, so the vector never reallocates in the timed loop.
  made.reserve(std::size_t(n));
  for (auto _ : state) {
    made.clear();
    // Copies stand in rows of 100: i = 250 goes to x = 50, z = 2.
    for (int i = 0; i < n; ++i)
      made.push_back(engine.scene().createFrom(unit, glm::vec3(float(i % 100), 0, float(i / 100)), glm::quat(1, 0, 0, 0)));
    for (cb::SceneObject* o : made) engine.scene().destroy(o);
    // Kept inside the timed loop so that freeing is part of the measured cost.
    engine.scene().flushDestroyed();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CreateFromTemplateAndDestroy)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
