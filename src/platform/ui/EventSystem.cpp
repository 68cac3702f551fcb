/*
 * Turns each frame's mouse and touch state into handler calls on scene objects. readInput flattens
 * the active root canvases into elements_ in drawing order, and hit searches that list backwards
 * so that the topmost element wins. Each pointer keeps its PointerEvent in pointers_ between
 * frames; enterAndExit, press, drag and release read and update it, which lets one gesture span
 * several frames. Handlers are found by interface on an object or its nearest ancestor, and all
 * pointers share one selected object.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"

namespace cb {

namespace {

// The live, enabled handlers of H on one object.
template <class H>
std::vector<Ref<Component>> handlersOn(GameObject* o) {
  // References are gathered before anything is called, because a handler may destroy or disable
  // components of the same object.
  std::vector<Ref<Component>> out;
  // A null object has no handlers, so callers can pass the result of a missed hit test straight
  // in.
  if (!o || !o->alive()) return out;
  for (const auto& c : o->components())
    if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) out.emplace_back(c.get());
  return out;
}

// The object itself is tried first. One whose handlers are all disabled does not stop the climb,
// so a press on a caption inside a button reaches the button.
template <class H>
GameObject* handlerAbove(GameObject* o) {
  for (; o; o = o->parent())
    if (!handlersOn<H>(o).empty()) return o;
  return nullptr;
}

/// Calls every handler of H on `o`; false when it has none.
template <class H, class F>
bool execute(GameObject* o, F&& call) {
  const auto handlers = handlersOn<H>(o);
  // Each handler is checked again right before its call, since an earlier one in the list may have
  // destroyed or disabled it.
  for (const Ref<Component>& h : handlers)
    if (Component* c = h.get(); c && c->isActiveAndEnabled()) call(*dynamic_cast<H*>(c));
  // True means that there were handlers at the start, even if an earlier one disabled the rest.
  return !handlers.empty();
}

/// Calls the handlers of H on the nearest object from `o` upward that has one; returns that object.
template <class H, class F>
GameObject* executeAbove(GameObject* o, F&& call) {
  GameObject* h = handlerAbove<H>(o);
  if (h) execute<H>(h, call);
  return h;
}

Rect intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

}  // namespace

EventSystem::EventSystem(Engine& engine) : engine_(engine) { engine.system<Input>(); }

// Facades -------------------------------------------------------------------------

EventSystem& EventSystem::current() { return Engine::current().system<EventSystem>(); }

// Answers from the hit test of the last readInput; it makes no new one.
bool EventSystem::isPointerOverGameObject() { return bool(current().mouseOver_); }

// A finger that was not among the touches of the last readInput gives false, as fingerOver_ is
// rebuilt there each frame.
bool EventSystem::isPointerOverGameObject(int fingerId) {
  const EventSystem& es = current();
  const auto it = es.fingerOver_.find(fingerId);
  return it != es.fingerOver_.end() && bool(it->second);
}

GameObject* EventSystem::currentSelectedGameObject() { return current().selected_.get(); }

void EventSystem::setSelectedGameObject(GameObject* object) { current().setSelected(object); }

// The result points into pointers_. A finger's entry is erased once the finger is gone, so don't
// keep the pointer across frames.
const PointerEvent* EventSystem::pointer(int pointerId) const {
  const auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second;
}

// Adding a canvas twice has no effect; a second entry would list its elements twice.
void EventSystem::addCanvas(Canvas* canvas) {
  for (const Ref<Canvas>& c : canvases_)
    if (c.get() == canvas) return;
  canvases_.emplace_back(canvas);
}

void EventSystem::removeCanvas(Canvas* canvas) {
  std::erase_if(canvases_, [canvas](const Ref<Canvas>& c) { return !c || c.get() == canvas; });
}

// Hit testing -----------------------------------------------------------------------

void EventSystem::collect() {
  elements_.clear();
  // Dead references must go before the loop below, which dereferences each one without a check.
  std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
  std::vector<Canvas*> order;
  for (const Ref<Canvas>& c : canvases_)
    if (c->isActiveAndEnabled() && c->isRootCanvas()) order.push_back(c.get());
  // A lower sortingOrder comes first, so it lies underneath and hit reaches it last. Equal orders
  // fall back to the object serial, which keeps the result independent of the order in which
  // canvases were added.
  std::stable_sort(order.begin(), order.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->gameObject().serial() < b->gameObject().serial();
  });
  for (Canvas* c : order) visit(c->gameObject(), c->rootFrame(), true, Rect{}, false);
}

// Walks depth first, listing a parent before its children so that children lie on top. The
// blocking flag and the clip are handed down by value, so a group or mask affects its own subtree
// and not its siblings.
void EventSystem::visit(GameObject& o, const UiFrame& frame, bool blocks, const Rect& clip, bool clipped) {
  if (o.destroyed() || !o.activeInHierarchy()) return;
  Rect innerClip = clip;
  bool innerClipped = clipped;
  // Groups and masks are settled in a pass of their own, so a CanvasGroup also governs a Graphic
  // that stands before it in the component list.
  for (const auto& c : o.components()) {
    if (!c->alive() || !c->enabled()) continue;
    if (auto* g = dynamic_cast<CanvasGroup*>(c.get()))
      blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
    else if (dynamic_cast<RectMask2D*>(c.get())) {
      // Nested masks narrow the clip: what lies under both is hit only where the two overlap.
      innerClip = innerClipped ? intersect(innerClip, frame.screenRect()) : frame.screenRect();
      innerClipped = true;
    }
  }
  for (const auto& c : o.components())
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->alive() && g->enabled())
      elements_.push_back({g, frame.screenRect(), clip, clipped, blocks});  // a mask clips what is under it
  for (std::size_t i = 0; i < o.children().size(); ++i) {
    GameObject* child = o.children()[i];
    const RectTransform* rt = child->getComponent<RectTransform>();
    // A child without a RectTransform passes its parent's frame on unchanged, so elements below it
    // are still laid out.
    visit(*child, rt ? frame.child(*rt, glm::vec2(child->transform.localScale())) : frame, blocks, innerClip,
          innerClipped);
  }
}

GameObject* EventSystem::hit(glm::vec2 point) const {
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
    const Element& e = *it;
    // Such an element is transparent to the pointer and the search goes on beneath it. Liveness is
    // tested again because the handlers of one finger may destroy elements before the next finger
    // is tested.
    if (!e.graphic->alive() || !e.graphic->raycastTarget || !e.blocks) continue;
    if (!e.rect.contains(point) || (e.clipped && !e.clip.contains(point))) continue;
    return &e.graphic->gameObject();
  }
  return nullptr;
}

// Lays the canvases out again first, so the answer reflects changes made since readInput.
GameObject* EventSystem::raycast(glm::vec2 screenPoint) {
  collect();
  return hit(screenPoint);
}

// Topmost first. An object appears once for each of its graphics under the point, so it can be
// listed more than once.
std::vector<GameObject*> EventSystem::raycastAll(glm::vec2 screenPoint) {
  collect();
  std::vector<GameObject*> out;
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
    const Element& e = *it;
    if (!e.graphic->raycastTarget || !e.blocks) continue;
    if (!e.rect.contains(screenPoint) || (e.clipped && !e.clip.contains(screenPoint))) continue;
    out.push_back(&e.graphic->gameObject());
  }
  return out;
}

// Each frame ------------------------------------------------------------------------

void EventSystem::readInput() {
  const Input& input = engine_.system<Input>();

  // 1. Lay out what is on screen, in drawing order.
  collect();

  // 2. What the mouse pointer is over (a first finger moves it when there is no mouse).
  mouseOver_ = Ref<GameObject>(hit(Input::mousePosition()));

  // 3. Every finger is a pointer of its own.
  fingerOver_.clear();
  for (const Touch& t : input.touches()) processTouch(t);
  // A finger's state lasts as long as the finger is reported. In the frame it ends it is still
  // among the touches, so its entry goes in the next one; the mouse entry stays.
  std::erase_if(pointers_, [&input](const auto& entry) {
    if (entry.first == PointerEvent::kMousePointer) return false;
    for (const Touch& t : input.touches())
      if (t.fingerId == entry.first) return false;
    return true;
  });

  // 4. The mouse, when there is one and no finger is down.
  if (input.mousePresent() && input.touches().empty()) processMouse(input);

  // 5. The selected element's turn.
  if (GameObject* s = selected_.get()) execute<IUpdateSelectedHandler>(s, [](IUpdateSelectedHandler& h) { h.onUpdateSelected(); });
}

void EventSystem::processTouch(const Touch& t) {
  GameObject* target = hit(t.position);
  fingerOver_[t.fingerId] = Ref<GameObject>(target);
  PointerEvent& p = pointers_[t.fingerId];
  p.pointerId = t.fingerId;
  p.button = 0;
  p.position = t.position;
  p.delta = t.deltaPosition;
  switch (t.phase) {
    case TouchPhase::Began:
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
      // The last movement is delivered before the release, so onDrag comes before onEndDrag. A
      // cancelled touch is released too, but without a click.
      drag(p);
      release(p, target, t.phase == TouchPhase::Ended);
      enterAndExit(p, nullptr);  // a lifted finger hovers nothing
      break;
  }
}

void EventSystem::processMouse(const Input& input) {
  PointerEvent& p = pointers_[PointerEvent::kMousePointer];
  p.pointerId = PointerEvent::kMousePointer;
  p.button = 0;
  p.position = Input::mousePosition();
  p.delta = input.mouseDelta();
  p.scrollDelta = Input::mouseScrollDelta();
  GameObject* target = mouseOver_.get();

  // 1. Hovering.
  enterAndExit(p, target);
  // 2. Press and release of the primary button (both may come in one frame).
  if (Input::getMouseButtonDown(0)) press(p, target);
  if (Input::getMouseButtonUp(0)) release(p, target, true);
  // 3. Dragging.
  if (Input::getMouseButton(0)) drag(p);
  // 4. The wheel.
  if (p.scrollDelta != glm::vec2(0.f)) executeAbove<IScrollHandler>(target, [&p](IScrollHandler& h) { h.onScroll(p); });
}

// Starts a gesture. The selection can only be cleared here; selecting the pressed object is left
// to the handlers that are called.
void EventSystem::press(PointerEvent& p, GameObject* target) {
  p.eligibleForClick = true;
  p.dragging = false;
  // Set before the handlers run, so one that clears it in onInitializePotentialDrag lets the drag
  // begin at the first movement.
  p.useDragThreshold = true;
  p.pressPosition = p.position;
  p.rawPointerPress = Ref<GameObject>(target);

  // Pressing anything but the selected element deselects it.
  if (handlerAbove<ISelectHandler>(target) != selected_.get()) setSelected(nullptr);

  GameObject* pressed = executeAbove<IPointerDownHandler>(target, [&p](IPointerDownHandler& h) { h.onPointerDown(p); });
  // Without a press handler, the object that would take the click counts as pressed. With one, a
  // click follows only if the nearest click handler sits on that same object, since release
  // compares the two.
  if (!pressed) pressed = handlerAbove<IPointerClickHandler>(target);
  const double now = engine_.clock().realtime;
  if (pressed && pressed == p.pointerPress.get() && now - p.clickTime < doubleClickTime)
    ++p.clickCount;
  else
    p.clickCount = 1;
  p.clickTime = now;
  p.pointerPress = Ref<GameObject>(pressed);

  // The drag target is looked up separately from the pressed object: a button inside a scrolling
  // list can take the press while the list takes the drag.
  p.pointerDrag = Ref<GameObject>(handlerAbove<IDragHandler>(target));
  if (GameObject* d = p.pointerDrag.get())
    execute<IInitializePotentialDragHandler>(d, [&p](IInitializePotentialDragHandler& h) { h.onInitializePotentialDrag(p); });
}

void EventSystem::release(PointerEvent& p, GameObject* target, bool allowClick) {
  GameObject* pressed = p.pointerPress.get();
  // The pressed object hears the release wherever the pointer is by now.
  if (pressed) execute<IPointerUpHandler>(pressed, [&p](IPointerUpHandler& h) { h.onPointerUp(p); });
  // A click needs the press and the release on the same object.
  GameObject* clickHandler = handlerAbove<IPointerClickHandler>(target);
  // pointerPress is read again because onPointerUp may have destroyed the object.
  if (allowClick && pressed && p.pointerPress.get() == clickHandler && p.eligibleForClick)
    execute<IPointerClickHandler>(clickHandler, [&p](IPointerClickHandler& h) { h.onPointerClick(p); });
  if (GameObject* d = p.pointerDrag.get(); d && p.dragging)
    execute<IEndDragHandler>(d, [&p](IEndDragHandler& h) { h.onEndDrag(p); });
  // With these cleared, drag does nothing until the next press.
  p.eligibleForClick = false;
  p.pointerPress.reset();
  p.rawPointerPress.reset();
  p.pointerDrag.reset();
  p.dragging = false;
}

void EventSystem::drag(PointerEvent& p) {
  GameObject* d = p.pointerDrag.get();
  if (!d || p.delta == glm::vec2(0.f)) return;
  // The distance is measured from the press position, not per frame, so slow movement adds up:
  // with a threshold of 10, steps of 4 in one direction begin the drag on the third frame, at 12.
  if (!p.dragging && (!p.useDragThreshold || glm::distance(p.position, p.pressPosition) >= dragThreshold)) {
    execute<IBeginDragHandler>(d, [&p](IBeginDragHandler& h) { h.onBeginDrag(p); });
    p.dragging = true;
  }
  if (!p.dragging) return;
  // A drag that another object takes ends the press: no click follows.
  if (GameObject* pressed = p.pointerPress.get(); pressed && pressed != d) {
    execute<IPointerUpHandler>(pressed, [&p](IPointerUpHandler& h) { h.onPointerUp(p); });
    p.eligibleForClick = false;
    // Also keeps release from sending a second onPointerUp to this object.
    p.pointerPress.reset();
    p.rawPointerPress.reset();
  }
  if (GameObject* still = p.pointerDrag.get()) execute<IDragHandler>(still, [&p](IDragHandler& h) { h.onDrag(p); });
}

// Keeps p.hovered equal to the chain from the element under the pointer up to its root, and calls
// handlers only for objects that join or leave it. pointerEnter is the lowest object of that
// chain.
void EventSystem::enterAndExit(PointerEvent& p, GameObject* target) {
  std::erase_if(p.hovered, [](const Ref<GameObject>& o) { return !o; });
  GameObject* old = p.pointerEnter.get();
  // A destroyed old element also reads as null here, so its surviving ancestors get an exit and,
  // if they are above the new target, an enter again.
  if (!target || !old) {
    // Leave everything, then enter the whole chain of the new element.
    const auto left = p.hovered;
    p.hovered.clear();
    for (const Ref<GameObject>& o : left)
      execute<IPointerExitHandler>(o.get(), [&p](IPointerExitHandler& h) { h.onPointerExit(p); });
    p.pointerEnter = Ref<GameObject>(target);
    for (GameObject* o = target; o; o = o->parent()) {
      p.hovered.emplace_back(o);
      execute<IPointerEnterHandler>(o, [&p](IPointerEnterHandler& h) { h.onPointerEnter(p); });
    }
    return;
  }
  if (old == target) return;
  // Objects above both stay entered.
  GameObject* common = nullptr;
  // Finds the nearest object that holds both. Moving from A/B/C to A/B/D gives B: C is left, D is
  // entered, and A and B hear nothing. If the target is itself above the old element, nothing is
  // entered.
  for (GameObject* a = old; a && !common; a = a->parent())
    if (target == a || target->isChildOf(*a)) common = a;
  for (GameObject* o = old; o && o != common; o = o->parent()) {
    std::erase_if(p.hovered, [o](const Ref<GameObject>& h) { return h.get() == o; });
    execute<IPointerExitHandler>(o, [&p](IPointerExitHandler& h) { h.onPointerExit(p); });
  }
  p.pointerEnter = Ref<GameObject>(target);
  std::vector<GameObject*> entering;
  for (GameObject* o = target; o && o != common; o = o->parent()) entering.push_back(o);
  for (GameObject* o : entering) {
    p.hovered.emplace_back(o);
    execute<IPointerEnterHandler>(o, [&p](IPointerEnterHandler& h) { h.onPointerEnter(p); });
  }
}

void EventSystem::setSelected(GameObject* object) {
  // A handler called below may try to change the selection again; refusing that keeps the deselect
  // and select calls in matching pairs.
  if (selecting_) {
    spdlog::error("the selected interface element was changed while the selection was changing; the change to '{}' "
                  "is ignored",
                  object ? object->path() : "none");
    return;
  }
  if (selected_.get() == object) return;
  selecting_ = true;
  GameObject* old = selected_.get();
  // Stored before the handlers run, so onDeselect already sees the new selection.
  selected_ = Ref<GameObject>(object);
  if (old) execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.onDeselect(); });
  if (object) execute<ISelectHandler>(object, [](ISelectHandler& h) { h.onSelect(); });
  selecting_ = false;
}

}  // namespace cb
