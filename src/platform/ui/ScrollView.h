#pragma once
// A scroll view: content larger than its viewport, moved by dragging, the
// wheel, scroll bars or code. The position is normalized per axis: 0 shows the
// left (bottom) edge of the content, 1 the right (top) edge. Content that fits
// the viewport along an axis stays aligned to its top-left there, but the
// position along that axis still reads back what was set, so code stepping it
// toward a target always gets there. Put a ClipRect on the viewport to clip
// the content to it.

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/UiEvent.h"

namespace cb {

class ScrollView : public Component, public PointerListener {
 public:
  unsigned hears() const override { return kDragStart | kDrag | kDragEnd | kScroll; }
  Ref<UiRect> content;
  Ref<UiRect> viewport;  ///< The visible area; unset: the scroll view's own rectangle.
  bool horizontal = true;
  bool vertical = true;
  float scrollSensitivity = 10.f;  ///< Canvas units per wheel line.
  Ref<Scrollbar> horizontalScrollbar;  ///< Optional; kept in step both ways.
  Ref<Scrollbar> verticalScrollbar;
  UiEvent<glm::vec2> onValueChanged;

  glm::vec2 normalizedPosition() const { return position_; }
  float horizontalNormalizedPosition() const { return position_.x; }
  float verticalNormalizedPosition() const { return position_.y; }
  /// Clamped to 0..1; moves the content and fires onValueChanged when it changed.
  void setNormalizedPosition(glm::vec2 p);
  void setHorizontalNormalizedPosition(float x) { setNormalizedPosition({x, position_.y}); }
  void setVerticalNormalizedPosition(float y) { setNormalizedPosition({position_.x, y}); }
  bool isDragging() const { return dragging_; }

  void onEnable() override;
  void onDisable() override;
  void onDragStart(PointerEvent& e) override;
  void onDrag(PointerEvent& e) override;
  void onDragEnd(PointerEvent& e) override;
  void onScroll(PointerEvent& e) override;

 private:
  struct Areas;
  bool areas(Areas& out) const;
  void apply();
  void moveContentBy(glm::vec2 canvasUnits);
  void changed(glm::vec2 before);

  glm::vec2 position_{0.f, 1.f};  // starts at the top-left
  bool dragging_ = false;
  glm::vec2 pointerStart_{0.f};
  glm::vec2 contentStart_{0.f};
  int hListener_ = 0, vListener_ = 0;
};

}  // namespace cb
