// Frames per second of the desktop renderer at 1280 x 720: a battlefield with
// two castles, scenery and N units of every kind walking and fighting, each
// with its walking dust and half of them with a health bar showing, seen from
// the fight camera's distance so that all of them are in view. One iteration
// is one engine frame (game logic of the units is left out: they only move),
// drawing, glFinish and the buffer swap.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bench/bench_render_fps
//
// Without a display the benchmarks are skipped with an error, not failed.

#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "battle/Castle.h"
#include "battle/Stats.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/render/Drawable.h"
#include "platform/render/GlApi.h"
#include "platform/render/Renderer.h"
#include "platform/render/UnitModels.h"
#include "platform/time/Clock.h"
#include "platform/ui/Slider.h"
#include "platform/window/Window.h"

namespace {

using namespace cb;

/// Walks back and forth across its side of the field.
struct Marcher : Component {
  // World units per second; buildBattle sets it along z only, so x and y never change while
  // marching.
  glm::vec3 velocity{0.f};
  // The limits are tested on the new position, and the step that crosses one is still taken. The
  // reversed step that follows, equally long at a fixed frame time, brings the unit back inside.
  // Turning at 3 as well as at 60 keeps the two sides from crossing the middle.
  void onFrame() override {
    glm::vec3 p = transform().position() + velocity * Time::frameTime();
    if (std::abs(p.z) > 60.f || std::abs(p.z) < 3.f) velocity = -velocity;
    transform().setPosition(p);
    // Uses the velocity after a possible turn, so the unit faces its new direction in the same
    // frame.
    transform().lookAt(p + velocity);
  }
};

// The only transition leads from Walk to Attack, so a unit whose Attacking flag is set stays in
// Attack for the rest of the run.
std::shared_ptr<const AnimatorController> fighterController() {
  LoadContext ctx;
  ctx.file = "bench";
  return AnimatorController::parse(nlohmann::json::parse(R"({
      "parameters": {"Attacking": "bool"},
      "states": [{"name": "Walk", "length": 1.0}, {"name": "Attack", "length": 0.8}],
      "defaultState": "Walk",
      "transitions": [{"from": "Walk", "to": "Attack", "conditions": [{"parameter": "Attacking", "is": true}]}]})"),
                                   ctx, "/controller");
}

// Places everything by arithmetic on the index, with no random numbers, so each repetition draws
// the same scene and results can be compared.
void buildBattle(Scene& scene, int units) {
  SceneObject* cam = scene.createObject("Main Camera");
  cam->setTag("MainCamera");
  cam->transform.setLocalPosition({0.f, 55.f, -95.f});
  cam->transform.lookAt({0.f, 0.f, 0.f});
  cam->add<Camera>()->fieldOfView = 50.f;

  SceneObject* ground = scene.createObject("Battle ground");
  ground->setTag("Battle ground");
  // Half of the box's height of 1 below zero, which puts its top at y = 0, where the units stand.
  ground->transform.setLocalPosition({0.f, -0.5f, 0.f});
  ground->add<BoxCollider>()->size = {200.f, 1.f, 200.f};
  ground->add<Drawable>()->shape = DrawShape::Ground;
  for (int i = 0; i < 6; ++i) {
    SceneObject* rock = scene.createObject("Rock");
    rock->transform.setLocalPosition({float(i * 31 % 160) - 80.f, 1.f, float(i * 53 % 120) - 60.f});
    rock->add<BoxCollider>()->size = {6.f, 2.f, 4.f};
  }
  for (int side : {1, -1}) {
    SceneObject* castle = scene.createObject("Castle");
    castle->setTag(side > 0 ? "Player Castle" : "Enemy Castle");
    castle->transform.setLocalPosition({0.f, 0.f, -75.f * float(side)});
    castle->add<Castle>();
    auto* box = castle->add<BoxCollider>();
    box->size = {14.f, 12.f, 14.f};
    box->center = {0.f, 6.f, 0.f};
  }

  // Parsed once and shared by all the units' animators.
  const auto controller = fighterController();
  const int perRow = 25;
  for (int i = 0; i < units; ++i) {
    const int side = i % 2 ? -1 : 1;
    const int rank = i / 2;
    SceneObject* u = scene.createObject("Unit");
    u->setTag(side > 0 ? "Knight" : "Enemy");
    // Ranks fill rows of 25, 3 apart, with x from -36 to 36. For i = 53: side -1, rank 26, column
    // 1, row 1, so x = -33 and z = 8.
    u->transform.setLocalPosition({float(rank % perRow) * 3.f - 36.f, 0.f, -float(side) * (5.f + float(rank / perRow) * 3.f)});
    auto* stats = u->add<Stats>();
    stats->Name = std::string(modelKindName(ModelKind(i % int(ModelKind::Count))));
    // The Drawable is fetched, not added, so it must already exist once Stats is on the object.
    u->get<Drawable>()->model = ModelKind(i % int(ModelKind::Count));
    auto* march = u->add<Marcher>();
    // Speeds run from 1.5 to 3.3, and the sign points each side from its own half towards the
    // middle.
    march->velocity = {0.f, 0.f, float(side) * (1.5f + float(i % 7) * 0.3f)};
    SceneObject* model = scene.createObject("Model", u);
    auto* anim = model->add<Animator>();
    anim->controller = controller;
    if (i % 3 == 0) anim->setBool("Attacking", true);
    // Even indices are also the Knight side, so the health bars all sit on that side.
    if (i % 2 == 0) {
      SceneObject* health = scene.createObject("Health", u);
      health->transform.setLocalPosition({0.f, 2.6f, 0.f});
      auto* bar = scene.createObject("Healthbar", health)->add<Slider>();
      bar->maxValue = 100.f;
      // Bars are filled to between 20 and 98, as i is even here: i = 158 gives 20 + 78 = 98.
      bar->setValue(float(20 + i % 80));
    }
    SceneObject* dust = scene.createObject("dust", u);
    dust->transform.setLocalEulerAngles({-90.f, 0.f, 0.f});
    auto* ps = dust->add<ParticleSystem>();
    ps->startLifetime = 0.6f;
    ps->startSpeed = 1.f;
    ps->startSize = 0.4f;
    // With a lifetime of 0.6 s this settles at about 6 live particles per unit, well below the cap
    // of 30.
    ps->rateOverTime = 10.f;
    ps->maxParticles = 30;
    ps->startColor = {0.6f, 0.52f, 0.4f, 0.5f};
    ps->play();
  }
}

void BM_RenderBattle(benchmark::State& state) {
  std::string why;
  if (!Window::displayAvailable(&why)) {
    state.SkipWithError(("no display (" + why + "); run under xvfb-run").c_str());
    return;
  }
  Engine engine(EngineOptions{false, 1, {}});
  WindowOptions wo;
  // With vsync on, the swap would wait for the display and cap the measured rate at its refresh
  // rate.
  wo.vsync = false;
  wo.resizable = false;
  std::unique_ptr<Window> window = Window::open(wo, why);
  if (!window) {
    state.SkipWithError(why.c_str());
    return;
  }
  const glm::ivec2 size = window->drawableSize();
  engine.setScreenSize(size.x, size.y);
  Renderer& renderer = engine.system<Renderer>();
  renderer.attach();
  buildBattle(engine.scene(), int(state.range(0)));
  // Half a second of simulated time, enough for about 5 of the 6 particles each emitter settles
  // at; it runs before the timed loop.
  for (int i = 0; i < 30; ++i) {  // dust under way, caches warm
    engine.frame(1.f / 60.f);
    window->swap();
  }

  for (auto _ : state) {
    // A fixed step, so the simulated motion per frame does not depend on how fast the machine
    // draws.
    engine.frame(1.f / 60.f);
    // Waits until the GPU has finished; without it an iteration could end with drawing commands
    // still queued.
    glFinish();
    window->swap();
  }
  // kIsRate divides the count by the elapsed time: 600 iterations in 4 s show as 150.
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["units drawn"] = renderer.stats().units;
  state.counters["draw calls"] = renderer.stats().drawCalls;
  state.counters["triangles"] = renderer.stats().triangles;
  state.SetLabel(window->rendererName());
  // Locals are destroyed in reverse order, the window before the engine, so the renderer must let
  // go here while the window still exists.
  renderer.detach();
}
// Arg(0) is the baseline of castles and scenery, to be subtracted when judging the cost of units.
// Real time is used because CPU time would leave out waiting for the GPU.
BENCHMARK(BM_RenderBattle)->Arg(0)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4.0)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
