// Interface geometry: screen rectangles to draw-list rectangles, fills, text alignment.

#include <cmath>

#include <gtest/gtest.h>

#include "platform/render/GlyphSet.h"
#include "platform/render/UiLayout.h"

namespace cb {
namespace {

TEST(UiLayout, ScreenRectFlipsToTopDownPixels) {
  const DrawRect r = toDrawRect({10.f, 20.f, 100.f, 50.f}, 720.f);
  EXPECT_EQ(r.min, glm::vec2(10.f, 650.f));
  EXPECT_EQ(r.max, glm::vec2(110.f, 700.f));
  const DrawRect whole = toDrawRect({0.f, 0.f, 1280.f, 720.f}, 720.f);
  EXPECT_EQ(whole.min, glm::vec2(0.f));
  EXPECT_EQ(whole.max, glm::vec2(1280.f, 720.f));
  EXPECT_TRUE(intersect(r, {{200.f, 0.f}, {300.f, 10.f}}).empty());
}

TEST(UiLayout, LinearFillShowsTheClampedAmountFromItsOrigin) {
  const DrawRect r{{100.f, 100.f}, {200.f, 150.f}};  // 100 wide, 50 high
  const struct {
    FillMethod method;
    int origin;
    float amount;
    DrawRect expected;
  } cases[] = {
      {FillMethod::Horizontal, 0, 0.25f, {{100.f, 100.f}, {125.f, 150.f}}},  // from the left
      {FillMethod::Horizontal, 1, 0.25f, {{175.f, 100.f}, {200.f, 150.f}}},  // from the right
      {FillMethod::Vertical, 0, 0.2f, {{100.f, 140.f}, {200.f, 150.f}}},     // from the bottom (y down)
      {FillMethod::Vertical, 1, 0.2f, {{100.f, 100.f}, {200.f, 110.f}}},     // from the top
      {FillMethod::Horizontal, 0, 1.7f, {{100.f, 100.f}, {200.f, 150.f}}},   // written too high: full
      {FillMethod::Horizontal, 0, -2.f, {{100.f, 100.f}, {100.f, 150.f}}},   // written negative: nothing
      {FillMethod::Horizontal, 0, std::nanf(""), {{100.f, 100.f}, {100.f, 150.f}}},
  };
  for (const auto& c : cases) {
    const DrawRect f = linearFill(r, c.method, c.origin, c.amount);
    EXPECT_EQ(f.min, c.expected.min) << int(c.method) << " " << c.origin << " " << c.amount;
    EXPECT_EQ(f.max, c.expected.max) << int(c.method) << " " << c.origin << " " << c.amount;
  }
}

TEST(UiLayout, RadialFillCoversItsShareOfTheRect) {
  const DrawRect r{{0.f, 0.f}, {100.f, 100.f}};
  for (FillMethod m : {FillMethod::Radial360, FillMethod::Radial180, FillMethod::Radial90})
    for (int origin = 0; origin < 4; ++origin)
      for (bool clockwise : {true, false}) {
        EXPECT_NEAR(polygonArea(radialFill(r, m, origin, clockwise, 1.f)), 10000.f, 1.f) << int(m) << origin;
        EXPECT_TRUE(radialFill(r, m, origin, clockwise, 0.f).empty());
      }
  // Half a turn from the bottom, clockwise (screen terms): the left half.
  const auto half = radialFill(r, FillMethod::Radial360, 0, true, 0.5f);
  EXPECT_NEAR(polygonArea(half), 5000.f, 1.f);
  for (const glm::vec2& p : half) EXPECT_LE(p.x, 50.001f);
  // A quarter turn about the centre from the top: the triangle-ish quarter.
  EXPECT_NEAR(polygonArea(radialFill(r, FillMethod::Radial360, 2, false, 0.25f)), 2500.f, 1.f);
  EXPECT_NEAR(polygonArea(radialFill(r, FillMethod::Radial360, 1, true, 1.6f)), 10000.f, 1.f);  // clamped
}

TEST(UiLayout, TextBlocksAlignInTheirBox) {
  const DrawRect box{{0.f, 0.f}, {100.f, 60.f}};
  const glm::vec2 size{40.f, 20.f};
  const struct {
    TextAnchor anchor;
    glm::vec2 corner;
  } cases[] = {
      {TextAnchor::UpperLeft, {0.f, 0.f}},    {TextAnchor::UpperCenter, {30.f, 0.f}},   {TextAnchor::UpperRight, {60.f, 0.f}},
      {TextAnchor::MiddleLeft, {0.f, 20.f}},  {TextAnchor::MiddleCenter, {30.f, 20.f}}, {TextAnchor::MiddleRight, {60.f, 20.f}},
      {TextAnchor::LowerLeft, {0.f, 40.f}},   {TextAnchor::LowerCenter, {30.f, 40.f}},  {TextAnchor::LowerRight, {60.f, 40.f}},
  };
  for (const auto& c : cases) EXPECT_EQ(alignBlock(box, size, c.anchor), c.corner) << int(c.anchor);
}

TEST(GlyphSet, NewCharactersAreNoticedOnceAndEndUpInTheRanges) {
  GlyphSet g;
  g.takeChanged();
  EXPECT_FALSE(g.add("Castle Battle 123"));  // printable ASCII is always there
  EXPECT_FALSE(g.changed());
  EXPECT_TRUE(g.add("等级 3"));
  EXPECT_TRUE(g.changed());
  EXPECT_FALSE(g.add("等级 7"));
  EXPECT_TRUE(g.contains(U'等'));
  EXPECT_TRUE(g.contains(U'级'));
  // The ranges (pairs of first and last, zero-terminated) hold every character.
  const ImWchar* ranges = g.ranges();
  auto covered = [ranges](char32_t c) {
    for (const ImWchar* r = ranges; r[0]; r += 2)
      if (c >= r[0] && c <= r[1]) return true;
    return false;
  };
  for (char32_t c : {U'A', U'~', U'等', U'级'}) EXPECT_TRUE(covered(c)) << std::uint32_t(c);
  EXPECT_FALSE(covered(U'双'));
}

TEST(GlyphSet, MalformedTextDecodesToReplacementCharacters) {
  const struct {
    std::string text;
    std::vector<char32_t> decoded;
  } cases[] = {
      {"a\xE7\xAD\x89", {U'a', U'等'}},
      {"\xE7\xAD", {0xFFFD}},            // cut short
      {"\xC0\xAF", {0xFFFD}},            // overlong
      {"\xED\xA0\x80", {0xFFFD}},        // a surrogate
      {"\x80x", {0xFFFD, U'x'}},         // a stray continuation byte
      {"\xF0\x9F\x8F\xB0", {0x1F3F0}},   // beyond 16 bits: decoded, but not added
  };
  for (const auto& c : cases) {
    std::vector<char32_t> got;
    for (std::size_t i = 0; i < c.text.size();) got.push_back(GlyphSet::decode(c.text, i));
    EXPECT_EQ(got, c.decoded);
  }
  GlyphSet g;
  g.takeChanged();
  EXPECT_FALSE(g.add("\xF0\x9F\x8F\xB0"));
}

}  // namespace
}  // namespace cb
