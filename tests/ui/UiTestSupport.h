#pragma once
// A canvas on the headless 1280 × 720 screen and helpers to place elements and
// to point, click and tap at screen points.

#include <string>

#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "support/TestEngine.h"

namespace cb::test {

struct UiScene : TestEngine {
  SceneObject* canvas = nullptr;

  UiScene() {
    canvas = scene().createObject("Canvas");
    canvas->add<Canvas>();
  }

  Input& input() { return engine.system<Input>(); }
  UiInput& events() { return engine.system<UiInput>(); }

  /// An element at x, y (bottom-left corner, canvas units from the parent's
  /// bottom-left corner) of the given size, with an image to hit.
  SceneObject* element(const std::string& name, Rect r, SceneObject* parent = nullptr) {
    SceneObject* o = scene().createObject(name, parent ? parent : canvas);
    auto* rt = o->add<UiRect>();
    rt->anchorMin = rt->anchorMax = rt->pivot = glm::vec2(0.f);
    rt->offset = {r.x, r.y};
    rt->sizeOffset = {r.width, r.height};
    o->add<Image>();
    return o;
  }

  void pointAt(glm::vec2 p) {
    input().feedMouseMove(p);
    frames(1);
  }
  void press(glm::vec2 p) {
    input().feedMouseMove(p);
    input().feedMouseButton(0, true);
    frames(1);
  }
  void release(glm::vec2 p) {
    input().feedMouseMove(p);
    input().feedMouseButton(0, false);
    frames(1);
  }
  void click(glm::vec2 p) {
    press(p);
    release(p);
  }
  void tap(glm::vec2 p, int finger = 0) {
    input().feedTouch(finger, TouchAction::Down, p);
    frames(1);
    input().feedTouch(finger, TouchAction::Up, p);
    frames(1);
  }
};

}  // namespace cb::test
