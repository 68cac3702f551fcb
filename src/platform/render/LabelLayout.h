#pragma once
// How the level labels over the units share the screen. The world pass gives
// each label the size its text has at that distance (perspective alone);
// arrangeLabels then:
//   1. scales it up to a readable size that still falls with distance
//      (kLabelScale times the perspective size, at most kLargestLabel pixels),
//      and drops labels that would be smaller than kSmallestLabel;
//   2. keeps, nearest first, only labels whose pill does not cover a label
//      already kept by more than kMostCovered of its own area, so a packed
//      army far away shows a scattering of labels instead of a wall of pills.
// What is left is ordered far to near, the order they are drawn in.

#include <vector>

#include <glm/glm.hpp>

#include "platform/render/WorldRenderer.h"

namespace cb {

inline constexpr float kLabelScale = 2.5f;
inline constexpr float kSmallestLabel = 7.f;   ///< Pixels of text height.
inline constexpr float kLargestLabel = 26.f;
inline constexpr float kMostCovered = 0.05f;   ///< Share of a pill's area another may cover.

/// The pill a label is drawn on, in screen pixels: min and max corners. An estimate of the text's
/// width from its characters (wide ones for Chinese), the same padding the interface draws.
struct LabelBox {
  glm::vec2 min{0.f}, max{0.f};
  float area() const { return (max.x - min.x) * (max.y - min.y); }
};
LabelBox labelBox(const WorldLabel& label);

void arrangeLabels(std::vector<WorldLabel>& labels);

}  // namespace cb
