// The effects' generator: SplitMix64 as published, and the game's draws over it.

#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include "platform/core/Random.h"

namespace cb {
namespace {

// Pins the raw generator to known outputs for seed 0, then checks EffectRandom's draws for range,
// even spread and repeatability, using fixed seeds so that each run gives the same result.
TEST(EffectRandomTest, SplitMix64GivesThePublishedSequence) {
  SplitMix64 g(0);
  const std::array<std::uint64_t, 3> expected = {0xE220A8397B1DCDAFull, 0x6E789E6AA1B965F4ull, 0x06C45D188009454Full};
  for (const std::uint64_t e : expected) EXPECT_EQ(g(), e);
}

TEST(EffectRandomTest, DrawsCoverTheirRangesEvenlyAndRepeatWithTheSeed) {
  EffectRandom r(7);
  std::array<int, 4> seen{};
  for (int i = 0; i < 40000; ++i) {
    const int v = r.rangeInt(0, 4);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 4);
    ++seen[std::size_t(v)];
    const float f = r.value();
    ASSERT_GE(f, 0.f);
    ASSERT_LE(f, 1.f);
  }
  // 40000 draws over four values average 10000 each. Chance alone moves a count by about 87, so
  // 400 allows more than four times that.
  for (const int n : seen) EXPECT_NEAR(n, 10000, 400) << "each of four values about a quarter of the time";
  EffectRandom a(42), b(42), c(43);
  int differ = 0;
  for (int i = 0; i < 100; ++i) {
    const float x = a.value();
    ASSERT_EQ(x, b.value());
    differ += x != c.value();
  }
  EXPECT_GT(differ, 90) << "another seed, another sequence";
}

}  // namespace
}  // namespace cb
