// Level labels over the units: their size falls with distance, far ones too small to read go, and
// a packed army does not turn into a wall of pills.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/LabelLayout.h"

namespace cb {
namespace {

WorldLabel label(glm::vec2 at, float perspectivePixels, float depth, std::string text = "1") {
  WorldLabel l;
  l.screen = at;
  l.pixelHeight = perspectivePixels;
  l.depth = depth;
  l.text = std::move(text);
  return l;
}

float overlap(const LabelBox& a, const LabelBox& b) {
  const glm::vec2 lo = glm::max(a.min, b.min), hi = glm::min(a.max, b.max);
  return hi.x > lo.x && hi.y > lo.y ? (hi.x - lo.x) * (hi.y - lo.y) : 0.f;
}

TEST(LevelLabels, ShrinkWithDistanceAndVanishWhenTooSmallToRead) {
  // One label per unit, spread out so that none covers another; perspective size ~ 1 / distance.
  std::vector<WorldLabel> labels;
  for (int i = 0; i < 8; ++i) {
    const float distance = 20.f + 25.f * float(i);
    labels.push_back(label({100.f + 140.f * float(i), 300.f}, 300.f / distance, distance));
  }
  arrangeLabels(labels);
  ASSERT_GE(labels.size(), 3u);
  ASSERT_LT(labels.size(), 8u) << "the farthest are too small to read";
  // Drawn far to near; each nearer one is at least as large, and the near ones grow.
  for (std::size_t i = 1; i < labels.size(); ++i) {
    EXPECT_GT(labels[i - 1].depth, labels[i].depth);
    EXPECT_LE(labels[i - 1].pixelHeight, labels[i].pixelHeight);
  }
  EXPECT_LT(labels.front().pixelHeight, labels.back().pixelHeight);
  for (const WorldLabel& l : labels) {
    EXPECT_GE(l.pixelHeight, kSmallestLabel);
    EXPECT_LE(l.pixelHeight, kLargestLabel);
  }
}

TEST(LevelLabels, APackedArmyShowsScatteredLabelsNotAWall) {
  // The opening's view of an enemy army: 10 rows of 12, each label nearly on its neighbours.
  std::vector<WorldLabel> labels;
  for (int row = 0; row < 10; ++row)
    for (int col = 0; col < 12; ++col)
      labels.push_back(label({500.f + 12.f * float(col), 400.f + 5.f * float(row)}, 5.f, 60.f + float(row), "等级 3"));
  arrangeLabels(labels);
  ASSERT_FALSE(labels.empty());
  EXPECT_LT(labels.size(), 20u);
  for (std::size_t i = 0; i < labels.size(); ++i)
    for (std::size_t j = i + 1; j < labels.size(); ++j) {
      const LabelBox a = labelBox(labels[i]), b = labelBox(labels[j]);
      EXPECT_LE(overlap(a, b), kMostCovered * std::min(a.area(), b.area()) + 1e-3f) << i << " and " << j;
    }
  // The nearest row keeps its label: it is what covers the others.
  EXPECT_FLOAT_EQ(labels.back().depth, 60.f);
}

TEST(LevelLabels, ChineseTextsGetWiderPills) {
  EXPECT_GT(labelBox(label({0, 0}, 10, 1, "等级 1")).area(), labelBox(label({0, 0}, 10, 1, "Lv 1")).area());
}

}  // namespace
}  // namespace cb
