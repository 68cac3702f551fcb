/*
 * Moves content behind a viewport, with position_ as the state from which the rest is worked out.
 * Drags, the wheel, the scroll bars and code change position_ first, then apply() measures both
 * rectangles afresh, shifts the content to match and brings the bars into step. The event comes
 * last, through changed(), so listeners find the content already moved. Enabling works the other
 * way round: it reads position_ from where the content lies, and hooks up the bars until the view
 * is disabled.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(ScrollView, t) {
  t.field("content", &ScrollView::content);
  t.field("viewport", &ScrollView::viewport);
  t.field("horizontal", &ScrollView::horizontal);
  t.field("vertical", &ScrollView::vertical);
  t.field("scrollSensitivity", &ScrollView::scrollSensitivity);
  t.field("horizontalScrollbar", &ScrollView::horizontalScrollbar);
  t.field("verticalScrollbar", &ScrollView::verticalScrollbar);
  t.field("onValueChanged", &ScrollView::onValueChanged);
}

struct ScrollView::Areas {
  Rect view;                // canvas units
  Rect content;             // canvas units
  glm::vec2 contentParentScale{1.f};  // canvas units per unit of the content's offset
  float pixelsPerUnit = 1.f;
};

// Returns false when the content is unset or either object has no UiFrame; callers then leave the
// content where it is.
bool ScrollView::areas(Areas& out) const {
  UiRect* c = content.get();
  if (!c) return false;
  const auto cf = UiFrame::of(c->object());
  const auto vf = UiFrame::of(viewport ? viewport->object() : object());
  if (!cf || !vf) return false;
  out.view = vf->canvasRect();
  out.content = cf->canvasRect();
  const glm::vec2 own(c->object().transform.localScale());
  // Dividing out the content's own scale leaves that of its parent, in which offset is measured: a
  // frame scale of 2 with a local scale of 0.5 gives 4 canvas units per unit of offset. A zero
  // local scale falls back to 1 to avoid the division.
  out.contentParentScale = glm::vec2(own.x != 0.f ? cf->scale.x / own.x : 1.f, own.y != 0.f ? cf->scale.y / own.y : 1.f);
  out.pixelsPerUnit = cf->pixelsPerUnit;
  return true;
}

void ScrollView::moveContentBy(glm::vec2 units) {
  Areas a;
  if (!areas(a)) return;
  // A shift of 30 canvas units under a parent scale of 2 adds 15 to the offset. An axis scaled to
  // zero is skipped, as no offset could move it.
  for (int axis = 0; axis < 2; ++axis)
    if (a.contentParentScale[axis] != 0.f) content->offset[axis] += units[axis] / a.contentParentScale[axis];
}

void ScrollView::apply() {
  Areas a;
  if (!areas(a)) return;
  glm::vec2 shift(0.f);
  const glm::vec2 viewMin(a.view.x, a.view.y), viewSize(a.view.width, a.view.height);
  const glm::vec2 contentMin(a.content.x, a.content.y), contentSize(a.content.width, a.content.height);
  for (int axis = 0; axis < 2; ++axis) {
    // With content 300 high in a view of 100, spare is 200: position 0 lines up the bottom edges,
    // and position 1 puts the content's bottom 200 below the view's, so the tops meet.
    const float spare = contentSize[axis] - viewSize[axis];
    float wantMin;
    if (spare > 0.f)
      wantMin = viewMin[axis] - position_[axis] * spare;
    else  // fits: align to the left, or the top
      wantMin = axis == 0 ? viewMin.x : viewMin.y + viewSize.y - contentSize.y;
    // Measured from where the content is now, so applying the same position twice adds no second
    // shift.
    shift[axis] = wantMin - contentMin[axis];
  }
  moveContentBy(shift);
  if (Scrollbar* h = horizontalScrollbar.get()) {
    // The handle shows the visible share, 100 / 300 = 0.33 of the track, and fills it when the
    // content has no width. The bar is set without notifying, or its listener would call back into
    // setNormalizedPosition() from here.
    h->size = contentSize.x > 0.f ? std::clamp(viewSize.x / contentSize.x, 0.f, 1.f) : 1.f;
    h->setValueWithoutNotify(position_.x);
  }
  if (Scrollbar* v = verticalScrollbar.get()) {
    v->size = contentSize.y > 0.f ? std::clamp(viewSize.y / contentSize.y, 0.f, 1.f) : 1.f;
    v->setValueWithoutNotify(position_.y);
  }
}

void ScrollView::changed(glm::vec2 before) {
  if (position_ != before) onValueChanged.fire(position_);
}

void ScrollView::setNormalizedPosition(glm::vec2 p) {
  const glm::vec2 before = position_;
  // NaN passes through std::clamp unchanged, so it is turned into 0 first.
  for (int axis = 0; axis < 2; ++axis) position_[axis] = std::isnan(p[axis]) ? 0.f : std::clamp(p[axis], 0.f, 1.f);
  apply();
  changed(before);
}

void ScrollView::onEnable() {
  // Start from where the layout put the content, along the axes it overflows.
  Areas a;
  if (areas(a))
    for (int axis = 0; axis < 2; ++axis) {
      // The inverse of the placement in apply(): content starting 50 units below the view's bottom
      // with 200 to spare gives 0.25. An axis that fits keeps its stored position, since dividing
      // by its spare would mean nothing. No event is fired for this.
      const float spare = (axis ? a.content.height - a.view.height : a.content.width - a.view.width);
      const float offset = axis ? a.view.y - a.content.y : a.view.x - a.content.x;
      if (spare > 0.f) position_[axis] = std::clamp(offset / spare, 0.f, 1.f);
    }
  if (Scrollbar* h = horizontalScrollbar.get())
    hListener_ = h->onValueChanged.addListener([this](float v) { setHorizontalNormalizedPosition(v); });
  if (Scrollbar* v = verticalScrollbar.get())
    vListener_ = v->onValueChanged.addListener([this](float x) { setVerticalNormalizedPosition(x); });
  apply();
}

void ScrollView::onDisable() {
  if (Scrollbar* h = horizontalScrollbar.get()) h->onValueChanged.removeListener(hListener_);
  if (Scrollbar* v = verticalScrollbar.get()) v->onValueChanged.removeListener(vListener_);
  hListener_ = vListener_ = 0;
  // A drag cut off by disabling does not resume: onDrag() ignores the pointer until another
  // onDragStart().
  dragging_ = false;
}

void ScrollView::onDragStart(PointerEvent& e) {
  if (e.button != 0 || !content) return;
  dragging_ = true;
  pointerStart_ = e.pressPosition;  // the content follows the pointer from where it went down
  // Both start points stay fixed for the whole drag, and each onDrag() works from them.
  contentStart_ = content->offset;
}

void ScrollView::onDrag(PointerEvent& e) {
  if (!dragging_ || !content) return;
  Areas a;
  if (!areas(a)) return;
  // Where the content would be, dragged with the pointer along the free axes.
  const glm::vec2 pixels = e.position - pointerStart_;
  const glm::vec2 before = position_;
  // Put back to its start and measured again, because the pointer's movement is counted from the
  // press. Adding it to the already moved content would count earlier frames twice.
  content->offset = contentStart_;
  if (!areas(a)) return;
  // Screen pixels become canvas units: 60 pixels at 2 pixels per unit move the content by 30.
  glm::vec2 units = pixels / a.pixelsPerUnit;
  if (!horizontal) units.x = 0.f;
  if (!vertical) units.y = 0.f;
  for (int axis = 0; axis < 2; ++axis) {
    const float spare = axis ? a.content.height - a.view.height : a.content.width - a.view.width;
    if (spare <= 0.f) continue;
    // Content dragged right or up raises its lower edge, which lowers the position: 30 units with
    // 200 to spare take off 0.15.
    const float offset = (axis ? a.view.y - a.content.y : a.view.x - a.content.x) - units[axis];
    position_[axis] = std::clamp(offset / spare, 0.f, 1.f);
  }
  apply();  // clamped: the content never leaves the viewport's edges
  changed(before);
}

void ScrollView::onDragEnd(PointerEvent&) { dragging_ = false; }

void ScrollView::onScroll(PointerEvent& e) {
  Areas a;
  if (!areas(a)) return;
  glm::vec2 delta = e.scrollDelta;
  if (!vertical && horizontal && delta.x == 0.f) delta.x = delta.y;  // a plain wheel scrolls a sideways view
  const glm::vec2 before = position_;
  for (int axis = 0; axis < 2; ++axis) {
    if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) continue;
    const float spare = axis ? a.content.height - a.view.height : a.content.width - a.view.width;
    if (spare <= 0.f) continue;
    // The wheel turned away from the player shows what is above (or to the left).
    const float move = axis ? delta.y : -delta.x;
    // Sensitivity is a distance, so it is divided by the spare length: one line at 10 units with
    // 200 to spare moves the position by 0.05, and longer content takes more lines to cross.
    position_[axis] = std::clamp(position_[axis] + move * scrollSensitivity / spare, 0.f, 1.f);
  }
  apply();
  changed(before);
}

}  // namespace cb
