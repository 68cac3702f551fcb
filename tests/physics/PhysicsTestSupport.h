/*
 * Builds small physics scenes and captures log output for the tests. Each shape builder creates a
 * named object, places it by its local position, adds one collider and returns the object, so that
 * addBody can then give it a Rigidbody; without one it stays static. PhysicsLog swaps spdlog's
 * default logger for its own lifetime, so it must exist before the code whose messages are wanted.
 */
#pragma once
// Small builders for physics tests: objects with one collider at a place.

#include <memory>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <glm/glm.hpp>
#include <glm/gtx/string_cast.hpp>

#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace cb::test {

/// A vector within `tolerance` (Euclidean) of `expected`.
MATCHER_P2(Near, expected, tolerance, "") {
  *result_listener << glm::to_string(arg) << " against " << glm::to_string(expected);
  // The bound is inclusive and applies to the whole difference, not to each axis.
  return glm::length(arg - expected) <= tolerance;
}

inline SceneObject* boxAt(Scene& scene, std::string name, glm::vec3 position, glm::vec3 size, bool trigger = false) {
  SceneObject* o = scene.createObject(std::move(name));
  o->transform.setLocalPosition(position);
  auto* c = o->add<BoxCollider>();
  c->size = size;
  c->isTrigger = trigger;
  return o;
}

inline SceneObject* sphereAt(Scene& scene, std::string name, glm::vec3 position, float radius, bool trigger = false) {
  SceneObject* o = scene.createObject(std::move(name));
  o->transform.setLocalPosition(position);
  auto* c = o->add<SphereCollider>();
  c->radius = radius;
  c->isTrigger = trigger;
  return o;
}

// The height runs from tip to tip, rounded ends included.
inline SceneObject* capsuleAt(Scene& scene, std::string name, glm::vec3 position, float radius, float height) {
  SceneObject* o = scene.createObject(std::move(name));
  o->transform.setLocalPosition(position);
  auto* c = o->add<CapsuleCollider>();
  c->radius = radius;
  c->height = height;
  return o;
}

/// Collects what is logged while it lives.
class PhysicsLog {
 public:
  PhysicsLog() : previous_(spdlog::default_logger()) {
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream_);
    // Only level and text are printed, with no time, so tests can compare the whole output. The
    // sink writes into stream_, so the destructor must put the old logger back before that member
    // goes.
    sink->set_pattern("%l: %v");
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("", sink));
  }
  ~PhysicsLog() { spdlog::set_default_logger(previous_); }
  std::string text() const { return stream_.str(); }

 private:
  std::ostringstream stream_;
  std::shared_ptr<spdlog::logger> previous_;
};

/// The ground of a battlefield: a static box whose top is at y = 0.
inline SceneObject* groundAt(Scene& scene, float halfWidth = 50.f) {
  // One unit thick and centred at -0.5, which puts the top at 0.
  SceneObject* g = boxAt(scene, "Ground", {0, -0.5f, 0}, {2 * halfWidth, 1, 2 * halfWidth});
  g->setTag("Battle ground");
  return g;
}

inline Rigidbody* addBody(SceneObject* o, float mass = 1.f, bool gravity = true) {
  auto* b = o->add<Rigidbody>();
  b->mass = mass;
  b->useGravity = gravity;
  return b;
}

}  // namespace cb::test
