#pragma once
// A small battlefield for the navigation tests: a flat ground box tagged
// "Battle ground" with its top at y = 0, and agents placed on it.

#include <memory>
#include <sstream>
#include <string>

#include <glm/glm.hpp>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "platform/core/SceneObject.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/nav/Navigation.h"
#include "support/TestEngine.h"

namespace cb::test {

/// Routes the default logger into a string while it lives.
class NavLog {
 public:
  NavLog() : previous_(spdlog::default_logger()) {
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream_);
    sink->set_pattern("%l: %v");
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("", sink));
  }
  ~NavLog() { spdlog::set_default_logger(previous_); }
  std::string text() const { return stream_.str(); }

 private:
  std::ostringstream stream_;
  std::shared_ptr<spdlog::logger> previous_;
};

struct Field {
  TestEngine te;
  Navigation& nav = te.engine.system<Navigation>();

  /// A ground box of `width` x `depth` centred on the origin, top at `top`.
  SceneObject* ground(float width = 40.f, float depth = 40.f, float top = 0.f) {
    SceneObject* g = te.scene().createObject("Ground");
    g->setTag("Battle ground");
    g->transform.setLocalPosition({0.f, top - 0.5f, 0.f});
    g->transform.setLocalScale({width, 1.f, depth});
    return g;
  }
  NavMeshObstacle* obstacle(const glm::vec3& at, const glm::vec3& size) {
    SceneObject* o = te.scene().createObject("Rock");
    o->transform.setLocalPosition(at);
    auto* ob = o->add<NavMeshObstacle>();
    ob->size = size;
    return ob;
  }
  NavAgent* agent(const glm::vec3& at, const std::string& name = "Unit") {
    SceneObject* o = te.scene().createObject(name);
    o->transform.setLocalPosition(at);
    return o->add<NavAgent>();
  }
  /// Runs frames until `done` holds or `seconds` have passed; whether it held.
  template <class F>
  bool runUntil(F&& done, float seconds) {
    for (int i = 0; i < int(seconds / kFrame); ++i) {
      if (done()) return true;
      te.frames(1);
    }
    return done();
  }
};

inline float flatDistance(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

}  // namespace cb::test
