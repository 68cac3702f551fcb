// Fuzz target: the scene and template reader, on any bytes, as a scene file and as a template.
//
// The engine layer alone is linked, so the fields are those of a probe component that has one
// field of every kind the loader reads (numbers with limits, text, vectors, rotations, enums,
// references to objects and components, lists, structs and templates).

#include <cstdint>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/JsonText.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Template.h"

namespace cb {
namespace {

enum class Side { Player, Enemy };

struct Troop {
  int type = 0;
  int count = 1;
  static void describe(StructFields<Troop>& f) {
    f.field("type", &Troop::type);
    f.field("count", &Troop::count);
  }
};

struct Probe : Component {
  int lives = 3;
  unsigned waves = 1;
  float speed = 1.f;
  double weight = 1.0;
  bool flying = false;
  std::string label;
  Side side = Side::Player;
  glm::vec2 size{1.f};
  glm::vec3 offset{0.f};
  glm::vec4 colour{1.f};
  glm::quat facing{1, 0, 0, 0};
  Ref<SceneObject> target;
  Ref<Probe> partner;
  std::vector<Ref<SceneObject>> spawns;
  std::vector<Troop> troops;
  std::vector<float> curve;
  Template unit;
  void onCreate() override {
    // As a roster does: read a unit template's record when the scene wakes.
    if (unit) SceneLoader::readComponent<Probe>(unit);
  }
};
CB_COMPONENT(Probe, t) {
  t.field("lives", &Probe::lives).atLeast(0);
  t.field("waves", &Probe::waves);
  t.field("speed", &Probe::speed).range(0, 100);
  t.field("weight", &Probe::weight).above(0);
  t.field("flying", &Probe::flying);
  t.field("label", &Probe::label);
  t.field("side", &Probe::side);
  t.field("size", &Probe::size);
  t.field("offset", &Probe::offset);
  t.field("colour", &Probe::colour);
  t.field("facing", &Probe::facing);
  t.field("target", &Probe::target);
  t.field("partner", &Probe::partner);
  t.field("spawns", &Probe::spawns);
  t.field("troops", &Probe::troops);
  t.field("curve", &Probe::curve);
  t.field("unit", &Probe::unit);
}

}  // namespace
}  // namespace cb

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static cb::Engine* engine = [] {
    spdlog::set_level(spdlog::level::off);
    return new cb::Engine(cb::EngineOptions{true, 1, CB_FUZZ_ASSET_DIR});
  }();
  nlohmann::json file;
  try {
    file = cb::parseJsonText(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const cb::JsonTextError&) {
    return 0;
  }
  engine->scene().unloadNonPersistent();  // what the last input built, so that nothing piles up
  try {
    engine->scenes().loadJsonNow(file, "fuzz.json");
    engine->frame(1.f / 60.f);
  } catch (const cb::SceneError&) {
  }
  if (file.is_object()) {
    try {
      engine->scene().createFrom(cb::Template::fromJson("fuzz-template.json", file));
      engine->frame(1.f / 60.f);
    } catch (const cb::SceneError&) {
    }
  }
  return 0;
}
