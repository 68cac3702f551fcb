/*
 * Turns mouse and touch state into pointer events on scene objects, and keeps the selected
 * element. Each frame readInput flattens the canvases into a list in drawing order, hit-tests it
 * from the back, and feeds each pointer through hovering, pressing, dragging and releasing. A
 * PointerEvent per pointer carries the state between frames, so a release can find the press and
 * drag targets chosen earlier. Events reach components through execute, or executeAbove when the
 * nearest listening ancestor should take them. The list must be collected before hit is called,
 * which raycast and raycastAll do themselves.
 */
#include "platform/ui/UiInput.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Visual.h"
#include "platform/ui/ClipRect.h"
#include "platform/ui/UiRect.h"

namespace cb {

namespace {

/// The listener part of a component that hears `kind`, or nullptr.
PointerListener* listenerFor(Component* c, unsigned kind) {
  // PointerListener is not a base of Component, so this casts sideways at run time and gives null
  // for components that do not derive from both.
  auto* l = dynamic_cast<PointerListener*>(c);
  return l && (l->hears() & kind) ? l : nullptr;
}

// The live, enabled listeners on one object that hear `kind`.
std::vector<Ref<Component>> listenersOn(SceneObject* o, unsigned kind) {
  // Collected as references before any call is made, so a listener that adds or removes components
  // does not disturb the loop that is telling them.
  std::vector<Ref<Component>> out;
  if (!o || !o->alive()) return out;
  for (const auto& c : o->components())
    if (listenerFor(c.get(), kind) && c->running()) out.emplace_back(c.get());
  return out;
}

// Starts with `o` itself and climbs the parents. An object whose matching listeners are all
// disabled is passed over, so the event goes on to an ancestor.
SceneObject* handlerAbove(unsigned kind, SceneObject* o) {
  for (; o; o = o->parent())
    if (!listenersOn(o, kind).empty()) return o;
  return nullptr;
}

/// Tells every listener on `o` that hears `kind`; false when it has none. A listener that
/// stops running during the calls is skipped.
template <class F>
bool execute(unsigned kind, SceneObject* o, F&& call) {
  // The result tells whether listeners were found at the start, even if an earlier call then
  // stopped the others from running.
  const auto listeners = listenersOn(o, kind);
  for (const Ref<Component>& l : listeners)
    if (Component* c = l.get(); c && c->running()) call(*listenerFor(c, kind));
  return !listeners.empty();
}

/// Tells the listeners on the nearest object from `o` upward that hears `kind`; returns that object.
template <class F>
SceneObject* executeAbove(unsigned kind, SceneObject* o, F&& call) {
  SceneObject* h = handlerAbove(kind, o);
  if (h) execute(kind, h, call);
  return h;
}

// The overlap of two rectangles: {0, 0, 100, 50} and {80, 40, 100, 100} give {80, 40, 20, 10}.
// Rectangles that do not meet give zero width or height, never a negative size.
Rect intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

}  // namespace

UiInput::UiInput(Engine& engine) : engine_(engine) { engine.system<Input>(); }

// Facades -------------------------------------------------------------------------

UiInput& UiInput::current() { return Engine::current().system<UiInput>(); }

bool UiInput::pointerOverInterface() { return bool(current().mouseOver_); }

bool UiInput::pointerOverInterface(int fingerId) {
  const UiInput& es = current();
  const auto it = es.fingerOver_.find(fingerId);
  // An entry can exist and still be empty, because a finger over no element is stored too.
  return it != es.fingerOver_.end() && bool(it->second);
}

SceneObject* UiInput::selectedElement() { return current().selected_.get(); }

void UiInput::selectElement(SceneObject* object) { current().setSelected(object); }

// Null for a pointer not seen yet. A finger's entry is dropped by readInput once the finger leaves
// the touch list, so the result should not be kept across frames.
const PointerEvent* UiInput::pointer(int pointerId) const {
  const auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second;
}

void UiInput::addCanvas(Canvas* canvas) {
  // A canvas is listed once however often it is added; a second entry would have its elements
  // visited twice.
  for (const Ref<Canvas>& c : canvases_)
    if (c.get() == canvas) return;
  canvases_.emplace_back(canvas);
}

void UiInput::removeCanvas(Canvas* canvas) {
  std::erase_if(canvases_, [canvas](const Ref<Canvas>& c) { return !c || c.get() == canvas; });
}

// Hit testing -----------------------------------------------------------------------

std::vector<Canvas*> UiInput::rootCanvases() {
  std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
  std::vector<Canvas*> order;
  for (const Ref<Canvas>& c : canvases_)
    if (c->running() && c->isRootCanvas()) order.push_back(c.get());
  // Lower sorting orders come first and equal ones go by object serial, so the order does not
  // depend on when canvases were added. Later canvases win hits, because hit reads the list
  // backwards.
  std::stable_sort(order.begin(), order.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->object().serial() < b->object().serial();
  });
  return order;
}

void UiInput::collect() {
  elements_.clear();
  // The empty rectangle is no clip at all: it is ignored while the clipped flag is false, until a
  // ClipRect is met below.
  for (Canvas* c : rootCanvases()) visit(c->object(), c->rootFrame(), true, Rect{}, false);
}

// Depth first, an object before its children and children in sibling order. `blocks` and the clip
// are passed down by value, so what one branch sets does not leak into its siblings.
void UiInput::visit(SceneObject& o, const UiFrame& frame, bool blocks, const Rect& clip, bool clipped) {
  // Returning here drops the whole subtree, not just this object.
  if (o.destroyed() || !o.activeInTree()) return;
  Rect innerClip = clip;
  bool innerClipped = clipped;
  for (const auto& c : o.components()) {
    if (!c->alive() || !c->enabled()) continue;
    if (auto* g = dynamic_cast<CanvasGroup*>(c.get()))
      blocks = g->ignoresOuterGroups ? g->blocksPointer : blocks && g->blocksPointer;
    else if (dynamic_cast<ClipRect*>(c.get())) {
      // Nested clips narrow each other: a point must lie inside every enclosing ClipRect.
      innerClip = innerClipped ? intersect(innerClip, frame.screenRect()) : frame.screenRect();
      innerClipped = true;
    }
  }
  for (const auto& c : o.components())
    if (auto* g = dynamic_cast<Visual*>(c.get()); g && g->alive() && g->enabled())
      elements_.push_back({g, frame.screenRect(), clip, clipped, blocks});  // a mask clips what is under it
  for (std::size_t i = 0; i < o.children().size(); ++i) {
    SceneObject* child = o.children()[i];
    // A child without a UiRect is laid out in its parent's frame, so plain grouping objects may
    // sit between interface elements.
    const UiRect* rt = child->get<UiRect>();
    visit(*child, rt ? frame.child(*rt, glm::vec2(child->transform.localScale())) : frame, blocks, innerClip,
          innerClipped);
  }
}

SceneObject* UiInput::hit(glm::vec2 point) const {
  // Last added is drawn last and so lies on top; the first match from the back is the one the user
  // sees.
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
    const Element& e = *it;
    if (!e.graphic->alive() || !e.graphic->takesPointer || !e.blocks) continue;
    // The element's own rectangle is not enough: a part cut away by an ancestor's ClipRect takes
    // no hits.
    if (!e.rect.contains(point) || (e.clipped && !e.clip.contains(point))) continue;
    return &e.graphic->object();
  }
  return nullptr;
}

SceneObject* UiInput::raycast(glm::vec2 screenPoint) {
  collect();
  return hit(screenPoint);
}

std::vector<SceneObject*> UiInput::raycastAll(glm::vec2 screenPoint) {
  // Collects afresh, so changes made since the start of the frame count. The results run from the
  // topmost element down.
  collect();
  std::vector<SceneObject*> out;
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
    const Element& e = *it;
    if (!e.graphic->takesPointer || !e.blocks) continue;
    if (!e.rect.contains(screenPoint) || (e.clipped && !e.clip.contains(screenPoint))) continue;
    out.push_back(&e.graphic->object());
  }
  return out;
}

// Each frame ------------------------------------------------------------------------

void UiInput::readInput() {
  const Input& input = engine_.system<Input>();

  // 1. Lay out what is on screen, in drawing order.
  collect();

  // 2. What the mouse pointer is over (a first finger moves it when there is no mouse).
  mouseOver_ = Ref<SceneObject>(hit(Input::mousePosition()));

  // 3. Every finger is a pointer of its own.
  fingerOver_.clear();
  for (const Touch& t : input.touches()) processTouch(t);
  // Runs after the touches are processed, so an ended finger still had its entry for the release.
  // The mouse entry is kept, since its hover and press state must last between frames.
  std::erase_if(pointers_, [&input](const auto& entry) {
    if (entry.first == PointerEvent::kMousePointer) return false;
    for (const Touch& t : input.touches())
      if (t.fingerId == entry.first) return false;
    return true;
  });

  // 4. The mouse, when there is one and no finger is down.
  if (input.mousePresent() && input.touches().empty()) processMouse(input);

  // 5. The selected element's turn.
  if (SceneObject* s = selected_.get()) execute(PointerListener::kSelectedFrame, s, [](PointerListener& h) { h.onSelectedFrame(); });
}

void UiInput::processTouch(const Touch& t) {
  SceneObject* target = hit(t.position);
  fingerOver_[t.fingerId] = Ref<SceneObject>(target);
  PointerEvent& p = pointers_[t.fingerId];
  p.pointerId = t.fingerId;
  p.button = 0;
  p.position = t.position;
  p.delta = t.deltaPosition;
  switch (t.phase) {
    case TouchPhase::Began:
      // Entering comes before the press, so a listener knows the pointer is inside when it hears
      // the down event.
      enterAndExit(p, target);
      press(p, target);
      break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      enterAndExit(p, target);
      drag(p);
      break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      // The finger's last movement is delivered before the release clears the drag target. A
      // cancelled touch still sends up and drag end, but never a click.
      drag(p);
      release(p, target, t.phase == TouchPhase::Ended);
      enterAndExit(p, nullptr);  // a lifted finger hovers nothing
      break;
  }
}

void UiInput::processMouse(const Input& input) {
  PointerEvent& p = pointers_[PointerEvent::kMousePointer];
  p.pointerId = PointerEvent::kMousePointer;
  p.button = 0;
  p.position = Input::mousePosition();
  p.delta = input.mouseDelta();
  p.scrollDelta = Input::mouseScrollDelta();
  SceneObject* target = mouseOver_.get();

  // 1. Hovering.
  enterAndExit(p, target);
  // 2. Press and release of the primary button (both may come in one frame).
  if (Input::mousePressed(0)) press(p, target);
  if (Input::mouseReleased(0)) release(p, target, true);
  // 3. Dragging.
  if (Input::mouseHeld(0)) drag(p);
  // 4. The wheel.
  if (p.scrollDelta != glm::vec2(0.f)) executeAbove(PointerListener::kScroll, target, [&p](PointerListener& h) { h.onScroll(p); });
}

void UiInput::press(PointerEvent& p, SceneObject* target) {
  // Everything left from the previous press is reset here, including a drag distance that an
  // earlier onDragPress turned off.
  p.mayClick = true;
  p.dragging = false;
  p.waitForDragDistance = true;
  p.pressPosition = p.position;
  p.pressHit = Ref<SceneObject>(target);

  // Pressing anything but the selected element deselects it.
  if (handlerAbove(PointerListener::kSelect, target) != selected_.get()) setSelected(nullptr);

  // An object that hears clicks but not presses still becomes the press target; without this
  // fallback its release could not match and it would get no click.
  SceneObject* pressed = executeAbove(PointerListener::kDown, target, [&p](PointerListener& h) { h.onPointerDown(p); });
  if (!pressed) pressed = handlerAbove(PointerListener::kClick, target);
  const double now = engine_.clock().realTime;
  if (pressed && pressed == p.pressTarget.get() && now - p.clickTime < doubleClickTime)
    ++p.clickCount;
  else
    p.clickCount = 1;
  p.clickTime = now;
  p.pressTarget = Ref<SceneObject>(pressed);

  // Looked up separately from the press target, so a button inside a scroll view takes the press
  // while the view takes the drag.
  p.dragTarget = Ref<SceneObject>(handlerAbove(PointerListener::kDrag, target));
  if (SceneObject* d = p.dragTarget.get())
    execute(PointerListener::kDragPress, d, [&p](PointerListener& h) { h.onDragPress(p); });
}

void UiInput::release(PointerEvent& p, SceneObject* target, bool allowClick) {
  SceneObject* pressed = p.pressTarget.get();
  // Up goes to the object that took the press, wherever the pointer is now, so a control can
  // always leave its pressed state.
  if (pressed) execute(PointerListener::kUp, pressed, [&p](PointerListener& h) { h.onPointerUp(p); });
  // A click needs the press and the release on the same object.
  SceneObject* clickHandler = handlerAbove(PointerListener::kClick, target);
  // The press target is read again because an onPointerUp listener may have destroyed it.
  if (allowClick && pressed && p.pressTarget.get() == clickHandler && p.mayClick)
    execute(PointerListener::kClick, clickHandler, [&p](PointerListener& h) { h.onPointerClick(p); });
  // Only a drag that really started gets an end, and it comes after any click.
  if (SceneObject* d = p.dragTarget.get(); d && p.dragging)
    execute(PointerListener::kDragEnd, d, [&p](PointerListener& h) { h.onDragEnd(p); });
  p.mayClick = false;
  p.pressTarget.reset();
  p.pressHit.reset();
  p.dragTarget.reset();
  p.dragging = false;
}

void UiInput::drag(PointerEvent& p) {
  SceneObject* d = p.dragTarget.get();
  // A pointer that did not move this frame sends nothing, even in the middle of a drag.
  if (!d || p.delta == glm::vec2(0.f)) return;
  // Distance is measured from where the press began, so slow movement adds up over frames. With a
  // threshold of 10, a press at (100, 100) starts dragging at (106, 108), exactly 10 away.
  if (!p.dragging && (!p.waitForDragDistance || glm::distance(p.position, p.pressPosition) >= dragThreshold)) {
    execute(PointerListener::kDragStart, d, [&p](PointerListener& h) { h.onDragStart(p); });
    // Set after the start calls, so listeners still see `dragging` as false in onDragStart; onDrag
    // follows in the same frame.
    p.dragging = true;
  }
  if (!p.dragging) return;
  // A drag that another object takes ends the press: no click follows.
  if (SceneObject* pressed = p.pressTarget.get(); pressed && pressed != d) {
    // The up event is sent now and the target cleared, so release does not send a second one. A
    // slider that takes both press and drag is its own drag target and stays pressed.
    execute(PointerListener::kUp, pressed, [&p](PointerListener& h) { h.onPointerUp(p); });
    p.mayClick = false;
    p.pressTarget.reset();
    p.pressHit.reset();
  }
  // Fetched again, since the start or up listeners may have destroyed the object.
  if (SceneObject* still = p.dragTarget.get()) execute(PointerListener::kDrag, still, [&p](PointerListener& h) { h.onDrag(p); });
}

void UiInput::enterAndExit(PointerEvent& p, SceneObject* target) {
  std::erase_if(p.hovered, [](const Ref<SceneObject>& o) { return !o; });
  // Null when the pointer was over nothing, and also when the old element has been destroyed; the
  // branch below then tells the surviving ancestors to exit.
  SceneObject* old = p.over.get();
  if (!target || !old) {
    // Leave everything, then enter the whole chain of the new element.
    const auto left = p.hovered;
    // Cleared before the calls, so exit listeners already see the pointer as inside nothing.
    p.hovered.clear();
    for (const Ref<SceneObject>& o : left)
      execute(PointerListener::kExit, o.get(), [&p](PointerListener& h) { h.onPointerExit(p); });
    p.over = Ref<SceneObject>(target);
    for (SceneObject* o = target; o; o = o->parent()) {
      p.hovered.emplace_back(o);
      execute(PointerListener::kEnter, o, [&p](PointerListener& h) { h.onPointerEnter(p); });
    }
    return;
  }
  if (old == target) return;
  // Objects above both stay entered.
  SceneObject* common = nullptr;
  // Finds the nearest object holding both elements. Moving from button A to button B in one panel
  // exits A and enters B, while the panel hears nothing. Moving from an element to its own child
  // exits nothing.
  for (SceneObject* a = old; a && !common; a = a->parent())
    if (target == a || target->isChildOf(*a)) common = a;
  for (SceneObject* o = old; o && o != common; o = o->parent()) {
    std::erase_if(p.hovered, [o](const Ref<SceneObject>& h) { return h.get() == o; });
    execute(PointerListener::kExit, o, [&p](PointerListener& h) { h.onPointerExit(p); });
  }
  // Changed between the two rounds: exit listeners still find the old element in `over`, enter
  // listeners the new one.
  p.over = Ref<SceneObject>(target);
  std::vector<SceneObject*> entering;
  // Ordered from the element outward, so the innermost object hears the enter event first.
  for (SceneObject* o = target; o && o != common; o = o->parent()) entering.push_back(o);
  for (SceneObject* o : entering) {
    p.hovered.emplace_back(o);
    execute(PointerListener::kEnter, o, [&p](PointerListener& h) { h.onPointerEnter(p); });
  }
}

void UiInput::setSelected(SceneObject* object) {
  // Set while the listeners below run, so an onSelect or onDeselect that selects something else is
  // refused instead of recursing.
  if (selecting_) {
    spdlog::error("the selected interface element was changed while the selection was changing; the change to '{}' "
                  "is ignored",
                  object ? object->path() : "none");
    return;
  }
  if (selected_.get() == object) return;
  selecting_ = true;
  SceneObject* old = selected_.get();
  // Stored before the calls, so a listener asking for the selected element in onDeselect already
  // gets the new one.
  selected_ = Ref<SceneObject>(object);
  if (old) execute(PointerListener::kDeselect, old, [](PointerListener& h) { h.onDeselect(); });
  if (object) execute(PointerListener::kSelect, object, [](PointerListener& h) { h.onSelect(); });
  selecting_ = false;
}

}  // namespace cb
