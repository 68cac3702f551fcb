#include "platform/render/LabelLayout.h"

#include <algorithm>

namespace cb {

LabelBox labelBox(const WorldLabel& l) {
  // Latin digits and letters run about 0.55 of the text height wide, Chinese characters 1.0.
  float width = 0.f;
  for (std::size_t i = 0; i < l.text.size();) {
    const unsigned char c = static_cast<unsigned char>(l.text[i]);
    const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    width += n >= 3 ? 1.f : 0.55f;
    i += n;
  }
  const float h = l.pixelHeight;
  const glm::vec2 half{width * h * 0.5f + h * 0.35f, h * 0.5f + h * 0.12f};
  return {l.screen - half, l.screen + half};
}

namespace {

float overlap(const LabelBox& a, const LabelBox& b) {
  const glm::vec2 lo = glm::max(a.min, b.min), hi = glm::min(a.max, b.max);
  return hi.x > lo.x && hi.y > lo.y ? (hi.x - lo.x) * (hi.y - lo.y) : 0.f;
}

}  // namespace

void arrangeLabels(std::vector<WorldLabel>& labels) {
  // 1. Readable sizes, falling with distance.
  std::vector<WorldLabel> sized;
  sized.reserve(labels.size());
  for (WorldLabel& l : labels) {
    const float px = std::min(l.pixelHeight * kLabelScale, kLargestLabel);
    if (px < kSmallestLabel) continue;
    l.pixelHeight = px;
    sized.push_back(std::move(l));
  }
  // 2. Nearest first, each kept only where it stays clear of those kept before it.
  std::stable_sort(sized.begin(), sized.end(), [](const WorldLabel& a, const WorldLabel& b) { return a.depth < b.depth; });
  std::vector<WorldLabel> kept;
  std::vector<LabelBox> boxes;
  for (WorldLabel& l : sized) {
    const LabelBox box = labelBox(l);
    bool clear = true;
    for (const LabelBox& k : boxes)
      if (overlap(box, k) > kMostCovered * std::min(box.area(), k.area())) {
        clear = false;
        break;
      }
    if (!clear) continue;
    boxes.push_back(box);
    kept.push_back(std::move(l));
  }
  std::reverse(kept.begin(), kept.end());
  labels = std::move(kept);
}

}  // namespace cb
