// Fuzz target: the input script reader (--input FILE), on any bytes. A script that is accepted
// is also played for a few frames on an empty scene.

#include <cstdint>
#include <string>

#include <spdlog/spdlog.h>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static cb::Engine* engine = [] {
    spdlog::set_level(spdlog::level::off);
    return new cb::Engine(cb::EngineOptions{true, 1, {}});
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    cb::loadInputScriptString(*engine, text, "fuzz.json");
  } catch (const cb::InputScriptError&) {
    return 0;
  }
  for (int i = 0; i < 4; ++i) engine->frame(1.f / 60.f);
  engine->system<cb::Input>().runScript(nullptr);
  return 0;
}
