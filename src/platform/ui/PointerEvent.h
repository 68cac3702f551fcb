#pragma once
// What the event system tells a component about a pointer (the mouse or one
// finger), and the handler interfaces a component implements to hear it.
//
// A handler is a component that also derives from one of the interfaces
// below; only enabled components on active objects hear events.
//   enter, exit   go to every object whose rectangle the pointer entered or
//                 left: the element hit and each object above it
//   down, click, up, drag, scroll
//                 go to the nearest object, from the element hit upward, that
//                 has a handler for them. A click follows a press and a
//                 release over the same object, unless a drag took over.
//   select, deselect, updateSelected
//                 go to the selected element (a pressed control becomes it).

#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Ref.h"

namespace cb {

class SceneObject;

struct PointerEvent {
  static constexpr int kMousePointer = -1;

  int pointerId = kMousePointer;    ///< kMousePointer, or the finger id of a touch.
  int button = 0;                   ///< Mouse button: 0 primary; touches are 0.
  glm::vec2 position{0.f};          ///< Screen pixels, origin at the bottom left.
  glm::vec2 delta{0.f};             ///< Movement this frame, pixels.
  glm::vec2 pressPosition{0.f};     ///< Where the current press began.
  glm::vec2 scrollDelta{0.f};       ///< Wheel lines this frame.
  Ref<SceneObject> pointerEnter;     ///< The element under the pointer.
  Ref<SceneObject> pointerPress;     ///< The object that took the current press.
  Ref<SceneObject> rawPointerPress;  ///< The element the press hit.
  Ref<SceneObject> pointerDrag;      ///< The object that takes drags from this press.
  std::vector<Ref<SceneObject>> hovered;  ///< Objects the pointer is inside (the element and those above).
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;     ///< A drag starts only past the event system's threshold.
  int clickCount = 0;               ///< 2 for a double click.
  double clickTime = 0;             ///< Real seconds of the last press.
};

struct IPointerEnterHandler {
  virtual ~IPointerEnterHandler() = default;
  virtual void onPointerEnter(PointerEvent& e) = 0;
};
struct IPointerExitHandler {
  virtual ~IPointerExitHandler() = default;
  virtual void onPointerExit(PointerEvent& e) = 0;
};
struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void onPointerDown(PointerEvent& e) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void onPointerUp(PointerEvent& e) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void onPointerClick(PointerEvent& e) = 0;
};
/// Told when a press lands on its drag handler, before any drag; may turn off the threshold.
struct IInitializePotentialDragHandler {
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void onInitializePotentialDrag(PointerEvent& e) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void onBeginDrag(PointerEvent& e) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void onDrag(PointerEvent& e) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void onEndDrag(PointerEvent& e) = 0;
};
struct IScrollHandler {
  virtual ~IScrollHandler() = default;
  virtual void onScroll(PointerEvent& e) = 0;
};
struct ISelectHandler {
  virtual ~ISelectHandler() = default;
  virtual void onSelect() = 0;
};
struct IDeselectHandler {
  virtual ~IDeselectHandler() = default;
  virtual void onDeselect() = 0;
};
/// Told once a frame while its object is the selected element.
struct IUpdateSelectedHandler {
  virtual ~IUpdateSelectedHandler() = default;
  virtual void onUpdateSelected() = 0;
};

}  // namespace cb
