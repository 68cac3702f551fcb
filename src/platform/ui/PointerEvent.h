#pragma once
// What the interface input tells a component about a pointer (the mouse or one
// finger), and the listener interface a component implements to hear it.
//
// A listener is a component that also derives from PointerListener (below);
// only enabled components on active objects hear events.
//   enter, exit   go to every object whose rectangle the pointer entered or
//                 left: the element hit and each object above it
//   down, click, up, drag, scroll
//                 go to the nearest object, from the element hit upward, that
//                 has a listener for them. A click follows a press and a
//                 release over the same object, unless a drag took over.
//   select, deselect, selected frame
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
  Ref<SceneObject> over;     ///< The element under the pointer.
  Ref<SceneObject> pressTarget;     ///< The object that took the current press.
  Ref<SceneObject> pressHit;  ///< The element the press hit.
  Ref<SceneObject> dragTarget;      ///< The object that takes drags from this press.
  std::vector<Ref<SceneObject>> hovered;  ///< Objects the pointer is inside (the element and those above).
  bool mayClick = false;
  bool dragging = false;
  bool waitForDragDistance = true;     ///< A drag starts only past the event system's threshold.
  int clickCount = 0;               ///< 2 for a double click.
  double clickTime = 0;             ///< Real seconds of the last press.
};

/// A component that hears the pointer also derives from PointerListener and says which of its
/// events it hears (a bit set of `PointerListener::Hears`); only those reach it, and the routing
/// above ("the nearest object that has a handler") counts only listeners that hear the event.
struct PointerListener {
  enum Hears : unsigned {
    kEnter = 1u << 0,
    kExit = 1u << 1,
    kDown = 1u << 2,
    kUp = 1u << 3,
    kClick = 1u << 4,
    kDragPress = 1u << 5,  ///< a press landed on its drag listener, before any drag
    kDragStart = 1u << 6,
    kDrag = 1u << 7,
    kDragEnd = 1u << 8,
    kScroll = 1u << 9,
    kSelect = 1u << 10,
    kDeselect = 1u << 11,
    kSelectedFrame = 1u << 12,  ///< once a frame while its object is the selected element
  };
  virtual ~PointerListener() = default;
  virtual unsigned hears() const = 0;

  virtual void onPointerEnter(PointerEvent& /*e*/) {}
  virtual void onPointerExit(PointerEvent& /*e*/) {}
  virtual void onPointerDown(PointerEvent& /*e*/) {}
  virtual void onPointerUp(PointerEvent& /*e*/) {}
  virtual void onPointerClick(PointerEvent& /*e*/) {}
  /// May turn off the drag distance (`waitForDragDistance`) for this press.
  virtual void onDragPress(PointerEvent& /*e*/) {}
  virtual void onDragStart(PointerEvent& /*e*/) {}
  virtual void onDrag(PointerEvent& /*e*/) {}
  virtual void onDragEnd(PointerEvent& /*e*/) {}
  virtual void onScroll(PointerEvent& /*e*/) {}
  virtual void onSelect() {}
  virtual void onDeselect() {}
  virtual void onSelectedFrame() {}
};

}  // namespace cb
