#pragma once
// The interface's pointer handling: which element lies under the mouse and
// each finger, and the enter, exit, down, up, click, drag and scroll events
// that follow (PointerEvent.h), plus the selected element.
//
// Hit testing works in screen space on the graphics of every canvas, in
// drawing order (Canvas.h): the topmost graphic under the point that is a
// raycast target wins, unless a canvas group over it does not block raycasts
// (then the pointer passes through to what lies beneath) or a ClipRect over
// it clips the point away. A canvas group that is not interactable leaves its
// elements hit (they still cover what is beneath) but its controls ignore
// the pointer.
//
// Each frame, right after Input has read its events: every finger is a pointer
// of its own (a tap clicks like a mouse click); the mouse is a pointer when a
// real mouse has reported and no finger is down. The selected element then
// gets its per-frame call (a text field takes the typed text).
// The immediate-mode GUI (GUI.h) is not part of hit testing.

#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Geometry.h"
#include "platform/ui/PointerEvent.h"

namespace cb {

class Canvas;
class Visual;
class Input;
struct Touch;
struct UiFrame;

class UiInput final : public Subsystem {
 public:
  explicit UiInput(Engine& engine);

  /// Runs right after Input.
  int order() const override { return -90; }
  void readInput() override;

  // Facades over the current engine's event system.
  static UiInput& current();
  /// The mouse pointer (or, without a mouse, the pointer a first finger moves) is over an element.
  static bool pointerOverInterface();
  /// That finger is down (or lifted this frame) over an element.
  static bool pointerOverInterface(int fingerId);
  static SceneObject* selectedElement();
  /// Deselects the current element and selects `object` (nullptr: none).
  static void selectElement(SceneObject* object);

  /// The topmost element under a screen point that takes the pointer, or nullptr.
  SceneObject* raycast(glm::vec2 screenPoint);
  /// Every element under the point that takes the pointer, topmost first.
  std::vector<SceneObject*> raycastAll(glm::vec2 screenPoint);
  /// The state of a pointer that is down or hovering, or nullptr.
  const PointerEvent* pointer(int pointerId) const;
  SceneObject* selected() const { return selected_.get(); }
  /// Deselects the current element and selects `object` (nullptr: none).
  void setSelected(SceneObject* object);

  float dragThreshold = 10.f;      ///< Pixels a press must travel before it drags. [Limit: >= 0]
  float doubleClickTime = 0.3f;    ///< Real seconds between presses of a double click.

  /// The root canvases that run, in drawing order (sorting order, then creation).
  std::vector<Canvas*> rootCanvases();

  // For canvases.
  void addCanvas(Canvas* canvas);
  void removeCanvas(Canvas* canvas);

 private:
  struct Element {
    Visual* graphic;
    Rect rect;
    Rect clip;
    bool clipped;
    bool blocks;
  };

  void collect();
  void visit(SceneObject& object, const UiFrame& frame, bool blocks, const Rect& clip, bool clipped);
  SceneObject* hit(glm::vec2 point) const;
  void processTouch(const Touch& touch);
  void processMouse(const Input& input);
  void press(PointerEvent& p, SceneObject* target);
  void release(PointerEvent& p, SceneObject* target, bool allowClick);
  void drag(PointerEvent& p);
  void enterAndExit(PointerEvent& p, SceneObject* target);

  Engine& engine_;
  std::vector<Ref<Canvas>> canvases_;
  std::vector<Element> elements_;  // drawing order, bottom first
  std::map<int, PointerEvent> pointers_;
  Ref<SceneObject> mouseOver_;
  std::map<int, Ref<SceneObject>> fingerOver_;
  Ref<SceneObject> selected_;
  bool selecting_ = false;
};

}  // namespace cb
