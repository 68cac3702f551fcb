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

// The live, enabled handlers of H on one object.
template <class H>
std::vector<Ref<Component>> handlersOn(SceneObject* o) {
  std::vector<Ref<Component>> out;
  if (!o || !o->alive()) return out;
  for (const auto& c : o->components())
    if (dynamic_cast<H*>(c.get()) && c->running()) out.emplace_back(c.get());
  return out;
}

template <class H>
SceneObject* handlerAbove(SceneObject* o) {
  for (; o; o = o->parent())
    if (!handlersOn<H>(o).empty()) return o;
  return nullptr;
}

/// Calls every handler of H on `o`; false when it has none.
template <class H, class F>
bool execute(SceneObject* o, F&& call) {
  const auto handlers = handlersOn<H>(o);
  for (const Ref<Component>& h : handlers)
    if (Component* c = h.get(); c && c->running()) call(*dynamic_cast<H*>(c));
  return !handlers.empty();
}

/// Calls the handlers of H on the nearest object from `o` upward that has one; returns that object.
template <class H, class F>
SceneObject* executeAbove(SceneObject* o, F&& call) {
  SceneObject* h = handlerAbove<H>(o);
  if (h) execute<H>(h, call);
  return h;
}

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
  return it != es.fingerOver_.end() && bool(it->second);
}

SceneObject* UiInput::currentSelectedSceneObject() { return current().selected_.get(); }

void UiInput::selectElement(SceneObject* object) { current().setSelected(object); }

const PointerEvent* UiInput::pointer(int pointerId) const {
  const auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second;
}

void UiInput::addCanvas(Canvas* canvas) {
  for (const Ref<Canvas>& c : canvases_)
    if (c.get() == canvas) return;
  canvases_.emplace_back(canvas);
}

void UiInput::removeCanvas(Canvas* canvas) {
  std::erase_if(canvases_, [canvas](const Ref<Canvas>& c) { return !c || c.get() == canvas; });
}

// Hit testing -----------------------------------------------------------------------

void UiInput::collect() {
  elements_.clear();
  std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
  std::vector<Canvas*> order;
  for (const Ref<Canvas>& c : canvases_)
    if (c->running() && c->isRootCanvas()) order.push_back(c.get());
  std::stable_sort(order.begin(), order.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->object().serial() < b->object().serial();
  });
  for (Canvas* c : order) visit(c->object(), c->rootFrame(), true, Rect{}, false);
}

void UiInput::visit(SceneObject& o, const UiFrame& frame, bool blocks, const Rect& clip, bool clipped) {
  if (o.destroyed() || !o.activeInTree()) return;
  Rect innerClip = clip;
  bool innerClipped = clipped;
  for (const auto& c : o.components()) {
    if (!c->alive() || !c->enabled()) continue;
    if (auto* g = dynamic_cast<CanvasGroup*>(c.get()))
      blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
    else if (dynamic_cast<ClipRect*>(c.get())) {
      innerClip = innerClipped ? intersect(innerClip, frame.screenRect()) : frame.screenRect();
      innerClipped = true;
    }
  }
  for (const auto& c : o.components())
    if (auto* g = dynamic_cast<Visual*>(c.get()); g && g->alive() && g->enabled())
      elements_.push_back({g, frame.screenRect(), clip, clipped, blocks});  // a mask clips what is under it
  for (std::size_t i = 0; i < o.children().size(); ++i) {
    SceneObject* child = o.children()[i];
    const UiRect* rt = child->get<UiRect>();
    visit(*child, rt ? frame.child(*rt, glm::vec2(child->transform.localScale())) : frame, blocks, innerClip,
          innerClipped);
  }
}

SceneObject* UiInput::hit(glm::vec2 point) const {
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
    const Element& e = *it;
    if (!e.graphic->alive() || !e.graphic->takesPointer || !e.blocks) continue;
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
  std::erase_if(pointers_, [&input](const auto& entry) {
    if (entry.first == PointerEvent::kMousePointer) return false;
    for (const Touch& t : input.touches())
      if (t.fingerId == entry.first) return false;
    return true;
  });

  // 4. The mouse, when there is one and no finger is down.
  if (input.mousePresent() && input.touches().empty()) processMouse(input);

  // 5. The selected element's turn.
  if (SceneObject* s = selected_.get()) execute<IUpdateSelectedHandler>(s, [](IUpdateSelectedHandler& h) { h.onUpdateSelected(); });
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
  if (p.scrollDelta != glm::vec2(0.f)) executeAbove<IScrollHandler>(target, [&p](IScrollHandler& h) { h.onScroll(p); });
}

void UiInput::press(PointerEvent& p, SceneObject* target) {
  p.eligibleForClick = true;
  p.dragging = false;
  p.useDragThreshold = true;
  p.pressPosition = p.position;
  p.rawPointerPress = Ref<SceneObject>(target);

  // Pressing anything but the selected element deselects it.
  if (handlerAbove<ISelectHandler>(target) != selected_.get()) setSelected(nullptr);

  SceneObject* pressed = executeAbove<IPointerDownHandler>(target, [&p](IPointerDownHandler& h) { h.onPointerDown(p); });
  if (!pressed) pressed = handlerAbove<IPointerClickHandler>(target);
  const double now = engine_.clock().realTime;
  if (pressed && pressed == p.pointerPress.get() && now - p.clickTime < doubleClickTime)
    ++p.clickCount;
  else
    p.clickCount = 1;
  p.clickTime = now;
  p.pointerPress = Ref<SceneObject>(pressed);

  p.pointerDrag = Ref<SceneObject>(handlerAbove<IDragHandler>(target));
  if (SceneObject* d = p.pointerDrag.get())
    execute<IInitializePotentialDragHandler>(d, [&p](IInitializePotentialDragHandler& h) { h.onInitializePotentialDrag(p); });
}

void UiInput::release(PointerEvent& p, SceneObject* target, bool allowClick) {
  SceneObject* pressed = p.pointerPress.get();
  if (pressed) execute<IPointerUpHandler>(pressed, [&p](IPointerUpHandler& h) { h.onPointerUp(p); });
  // A click needs the press and the release on the same object.
  SceneObject* clickHandler = handlerAbove<IPointerClickHandler>(target);
  if (allowClick && pressed && p.pointerPress.get() == clickHandler && p.eligibleForClick)
    execute<IPointerClickHandler>(clickHandler, [&p](IPointerClickHandler& h) { h.onPointerClick(p); });
  if (SceneObject* d = p.pointerDrag.get(); d && p.dragging)
    execute<IEndDragHandler>(d, [&p](IEndDragHandler& h) { h.onEndDrag(p); });
  p.eligibleForClick = false;
  p.pointerPress.reset();
  p.rawPointerPress.reset();
  p.pointerDrag.reset();
  p.dragging = false;
}

void UiInput::drag(PointerEvent& p) {
  SceneObject* d = p.pointerDrag.get();
  if (!d || p.delta == glm::vec2(0.f)) return;
  if (!p.dragging && (!p.useDragThreshold || glm::distance(p.position, p.pressPosition) >= dragThreshold)) {
    execute<IBeginDragHandler>(d, [&p](IBeginDragHandler& h) { h.onBeginDrag(p); });
    p.dragging = true;
  }
  if (!p.dragging) return;
  // A drag that another object takes ends the press: no click follows.
  if (SceneObject* pressed = p.pointerPress.get(); pressed && pressed != d) {
    execute<IPointerUpHandler>(pressed, [&p](IPointerUpHandler& h) { h.onPointerUp(p); });
    p.eligibleForClick = false;
    p.pointerPress.reset();
    p.rawPointerPress.reset();
  }
  if (SceneObject* still = p.pointerDrag.get()) execute<IDragHandler>(still, [&p](IDragHandler& h) { h.onDrag(p); });
}

void UiInput::enterAndExit(PointerEvent& p, SceneObject* target) {
  std::erase_if(p.hovered, [](const Ref<SceneObject>& o) { return !o; });
  SceneObject* old = p.pointerEnter.get();
  if (!target || !old) {
    // Leave everything, then enter the whole chain of the new element.
    const auto left = p.hovered;
    p.hovered.clear();
    for (const Ref<SceneObject>& o : left)
      execute<IPointerExitHandler>(o.get(), [&p](IPointerExitHandler& h) { h.onPointerExit(p); });
    p.pointerEnter = Ref<SceneObject>(target);
    for (SceneObject* o = target; o; o = o->parent()) {
      p.hovered.emplace_back(o);
      execute<IPointerEnterHandler>(o, [&p](IPointerEnterHandler& h) { h.onPointerEnter(p); });
    }
    return;
  }
  if (old == target) return;
  // Objects above both stay entered.
  SceneObject* common = nullptr;
  for (SceneObject* a = old; a && !common; a = a->parent())
    if (target == a || target->isChildOf(*a)) common = a;
  for (SceneObject* o = old; o && o != common; o = o->parent()) {
    std::erase_if(p.hovered, [o](const Ref<SceneObject>& h) { return h.get() == o; });
    execute<IPointerExitHandler>(o, [&p](IPointerExitHandler& h) { h.onPointerExit(p); });
  }
  p.pointerEnter = Ref<SceneObject>(target);
  std::vector<SceneObject*> entering;
  for (SceneObject* o = target; o && o != common; o = o->parent()) entering.push_back(o);
  for (SceneObject* o : entering) {
    p.hovered.emplace_back(o);
    execute<IPointerEnterHandler>(o, [&p](IPointerEnterHandler& h) { h.onPointerEnter(p); });
  }
}

void UiInput::setSelected(SceneObject* object) {
  if (selecting_) {
    spdlog::error("the selected interface element was changed while the selection was changing; the change to '{}' "
                  "is ignored",
                  object ? object->path() : "none");
    return;
  }
  if (selected_.get() == object) return;
  selecting_ = true;
  SceneObject* old = selected_.get();
  selected_ = Ref<SceneObject>(object);
  if (old) execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.onDeselect(); });
  if (object) execute<ISelectHandler>(object, [](ISelectHandler& h) { h.onSelect(); });
  selecting_ = false;
}

}  // namespace cb
