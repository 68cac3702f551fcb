#pragma once
// An engine that draws into a real window, for tests that look at pixels.
// Tests using it skip when no display can be reached (run them under
// xvfb-run to have one).

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/camera/Camera.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "platform/window/Window.h"
#include "support/TestEngine.h"

namespace cb::test {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // top row first
  glm::ivec3 at(int x, int yFromTop) const {
    const std::size_t i = (std::size_t(yFromTop) * std::size_t(width) + std::size_t(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
  /// Pixels in a box (top-left x0, y0 inclusive .. x1, y1 exclusive) that differ from `other` by more than `tolerance`.
  int differing(const Picture& other, int x0, int y0, int x1, int y1, int tolerance = 24) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const glm::ivec3 d = glm::abs(at(x, y) - other.at(x, y));
        if (d.x + d.y + d.z > tolerance) ++n;
      }
    return n;
  }
  /// Pixels in a box whose colour is closer to `color` than `tolerance` (sum of channel differences).
  int near(glm::ivec3 color, int x0, int y0, int x1, int y1, int tolerance = 60) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const glm::ivec3 d = glm::abs(at(x, y) - color);
        if (d.x + d.y + d.z <= tolerance) ++n;
      }
    return n;
  }
  /// Writes the picture when CB_RENDER_DUMP names a folder, for looking at a failure.
  void dump(const std::string& name) const {
    if (const char* dir = std::getenv("CB_RENDER_DUMP")) writePng(std::string(dir) + "/" + name + ".png", width, height, rgb);
  }
};

struct GlScene : TestEngine {
  std::unique_ptr<Window> window;
  Renderer* renderer = nullptr;

  /// False (and the test should skip) without a display.
  bool open(int width = 1280, int height = 720, const std::string& fontPath = {}) {
    std::string error;
    if (!Window::displayAvailable(&error)) return false;
    WindowOptions o;
    o.width = width;
    o.height = height;
    o.resizable = false;
    o.vsync = false;
    window = Window::open(o, error);
    if (!window) {
      ADD_FAILURE() << error;
      return false;
    }
    const glm::ivec2 size = window->drawableSize();
    engine.setScreenSize(size.x, size.y);
    renderer = &engine.system<Renderer>();
    renderer->attach(fontPath);
    return true;
  }
  ~GlScene() {
    if (window) window->makeCurrent();
    if (renderer) renderer->detach();
    window.reset();
  }

  /// Runs one frame and returns what it drew.
  Picture draw() {
    window->makeCurrent();  // a test may hold two scenes, each with its own window
    engine.frame(kFrame);
    Picture p;
    p.rgb = window->readPixels(p.width, p.height);
    window->swap();
    return p;
  }

  /// A main camera at `position` looking at `target`.
  SceneObject* camera(glm::vec3 position, glm::vec3 target, float fov = 40.f) {
    SceneObject* o = scene().createObject("Main Camera");
    o->setTag("MainCamera");
    o->transform.setLocalPosition(position);
    o->transform.lookAt(target);
    o->add<Camera>()->fieldOfView = fov;
    return o;
  }

  /// A flat ground box whose top is at y = 0.
  SceneObject* ground(float size = 80.f) {
    SceneObject* o = scene().createObject("Battle ground");
    o->setTag("Battle ground");
    o->transform.setLocalPosition({0.f, -0.5f, 0.f});
    o->add<BoxCollider>()->size = {size, 1.f, size};
    return o;
  }
};

}  // namespace cb::test

#define CB_NEED_DISPLAY(scene)                                                      \
  do {                                                                              \
    if (!(scene).open()) GTEST_SKIP() << "no display; run the tests under xvfb-run"; \
  } while (0)
