#pragma once
// The one seeded random generator of the game. A headless run with the same
// seed, input and content gives the same result frame for frame, so nothing
// in the game draws randomness from anywhere else.

#include <cstdint>
#include <random>

namespace cb {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : gen_(seed) {}
  void seed(std::uint64_t s) { gen_.seed(s); }

  /// Uniform int in [minInclusive, maxExclusive); returns min when the range is empty.
  int rangeInt(int minInclusive, int maxExclusive);
  /// Uniform float in [minInclusive, maxInclusive].
  float rangeFloat(float minInclusive, float maxInclusive);
  /// Uniform float in [0, 1].
  float value() { return rangeFloat(0.f, 1.f); }

  // Facades over the current engine's generator.
  static int range(int minInclusive, int maxExclusive);
  static float range(float minInclusive, float maxInclusive);
  static float value01();

 private:
  std::mt19937_64 gen_;
};

}  // namespace cb
