/*
 * Holds the index of the chosen option, mirrors it in the caption, and builds the open list from
 * scene objects on demand. show() places a blocker over the whole canvas and then the list with
 * one item per option. A click on an item goes through setValue() and then hide(); a click on the
 * blocker only hides. hide() destroys both objects, so each opening reflects the options of that
 * moment.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"

namespace cb {

void DropdownOption::describe(StructFields<DropdownOption>& f) {
  f.field("text", &DropdownOption::text);
  f.field("image", &DropdownOption::image);
}

CB_COMPONENT(Dropdown, t) {
  detail::describeControl(t);
  t.field("options", &Dropdown::options);
  t.field("value", &Dropdown::value).atLeast(0);
  t.field("captionText", &Dropdown::captionText);
  t.field("captionImage", &Dropdown::captionImage);
  t.field("itemHeight", &Dropdown::itemHeight);
  t.field("onValueChanged", &Dropdown::onValueChanged);
}

namespace {

// One option of the open list.
class DropdownItem : public Component, public PointerListener {
 public:
  unsigned hears() const override { return kClick; }
  Ref<Dropdown> owner;
  int index = 0;
  void onPointerClick(PointerEvent& e) override {
    Dropdown* d = owner.get();
    if (e.button != 0 || !d) return;
    d->setValue(index);
    d->hide();
  }
};

// Closes the list on a click outside it.
class DropdownBlocker : public Component, public PointerListener {
 public:
  unsigned hears() const override { return kClick; }
  Ref<Dropdown> owner;
  void onPointerClick(PointerEvent&) override {
    if (Dropdown* d = owner.get()) d->hide();
  }
};

UiRect* place(SceneObject& o, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 position,
                     glm::vec2 sizeOffset) {
  auto* rt = o.add<UiRect>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->pivot = pivot;
  rt->offset = position;
  rt->sizeOffset = sizeOffset;
  return rt;
}

}  // namespace

void Dropdown::onFirstFrame() { refreshShownValue(); }

void Dropdown::set(int index, bool notify) {
  // With 3 options, 7 becomes 2 and -1 becomes 0. The comparison below uses the clamped index, so
  // asking for 7 while value is 2 neither refreshes nor notifies.
  index = options.empty() ? 0 : std::clamp(index, 0, int(options.size()) - 1);
  if (index == value) return;
  value = index;
  // Value and caption are updated before the event fires, so listeners see the new state.
  refreshShownValue();
  if (notify) onValueChanged.fire(value);
}

void Dropdown::setValue(int index) { set(index, true); }
void Dropdown::setValueWithoutNotify(int index) { set(index, false); }

void Dropdown::refreshShownValue() {
  // value is not clamped when options changes, so an index out of range is possible here and shows
  // an empty caption.
  const DropdownOption* o = value >= 0 && value < int(options.size()) ? &options[std::size_t(value)] : nullptr;
  if (Text* t = captionText.get()) t->text = o ? o->text : "";
  if (Image* i = captionImage.get()) i->sprite = o ? o->image : "";
}

void Dropdown::onPointerClick(PointerEvent& e) {
  if (e.button != 0 || !isInteractable()) return;
  if (isExpanded())
    hide();
  else
    show();
}

void Dropdown::show() {
  if (isExpanded() || !isInteractable() || options.empty()) return;
  Canvas* canvas = nullptr;
  // Does not stop at the first match: the last one found is the outermost canvas, so the blocker
  // covers the whole surface and not just a nested canvas.
  for (SceneObject* o = &object(); o; o = o->parent())
    if (Canvas* c = o->get<Canvas>()) canvas = c;
  const auto frame = UiFrame::of(object());
  if (!canvas || !frame) return;
  SceneObject& root = canvas->object();
  Scene& scene = object().scene();
  const Rect r = frame->canvasRect();
  const float height = itemHeight * float(options.size());

  // 1. The blocker over everything already on the canvas.
  SceneObject* blocker = scene.createObject("Blocker", &root);
  // Made before the list because later siblings lie over earlier ones; the items then get their
  // clicks ahead of the blocker.
  place(*blocker, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  blocker->add<Image>()->color = glm::vec4(0.f);
  blocker->add<DropdownBlocker>()->owner = Ref<Dropdown>(this);

  // 2. The list under the dropdown, or over it when the screen ends below.
  SceneObject* list = scene.createObject("Dropdown List", &root);
  // y grows upward from the canvas's bottom edge. With r.y = 100, five options of height 30 need
  // 150, and 100 - 150 is below 0, so the list stands on the dropdown's top edge; with r.y = 200
  // it hangs from the bottom edge by its top-left pivot.
  const bool above = r.y - height < 0.f;
  place(*list, {0, 0}, {0, 0}, above ? glm::vec2(0, 0) : glm::vec2(0, 1),
        above ? glm::vec2(r.x, r.y + r.height) : glm::vec2(r.x, r.y), {r.width, height});
  list->add<Image>();

  // 3. One item per option, top down.
  for (std::size_t i = 0; i < options.size(); ++i) {
    SceneObject* item = scene.createObject("Item " + std::to_string(i) + ": " + options[i].text, list);
    // Anchored to the list's top edge and stretched over its width: at itemHeight 30, item 2
    // starts 60 units down.
    place(*item, {0, 1}, {1, 1}, {0.5f, 1}, {0, -itemHeight * float(i)}, {0, itemHeight});
    auto* background = item->add<Image>();
    background->sprite = options[i].image;
    auto* handler = item->add<DropdownItem>();
    handler->owner = Ref<Dropdown>(this);
    // Fixed when the list is built; if options shrinks while it is open, set() still clamps the
    // index.
    handler->index = int(i);
    SceneObject* label = scene.createObject("Item Label", item);
    place(*label, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* text = label->add<Text>();
    text->text = options[i].text;
    text->alignment = TextAnchor::MiddleLeft;
    // The label covers the whole item, so it must let the pointer through to the item that handles
    // the click.
    text->takesPointer = false;
    if (Text* caption = captionText.get()) {
      text->font = caption->font;
      text->fontSize = caption->fontSize;
      text->color = caption->color;
    }
  }
  blocker_ = Ref<SceneObject>(blocker);
  list_ = Ref<SceneObject>(list);
}

void Dropdown::hide() {
  // With nothing open both references are empty and this does nothing, so callers need not check
  // first.
  if (SceneObject* l = list_.get()) l->scene().destroy(l);
  if (SceneObject* b = blocker_.get()) b->scene().destroy(b);
  list_.reset();
  blocker_.reset();
}

void Dropdown::onDisable() {
  // This override replaces the base one, which clears the pointer flags and the selection, so it
  // has to be called. The list hangs under the canvas rather than this object, hence the explicit
  // hide().
  Control::onDisable();
  hide();
}

}  // namespace cb
