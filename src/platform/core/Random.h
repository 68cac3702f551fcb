#pragma once
// The one seeded random generator of the game. A headless run with the same
// seed, input and content gives the same result frame for frame, so nothing
// in the game draws randomness from anywhere else.
//
// Effects (particle systems) draw from generators of their own, seeded from
// the run's seed; they never touch the game's, so how dust scatters cannot
// change a battle. A battle at scale has one per unit, which is why theirs is
// SplitMix64 (8 bytes of state) and not the game's Mersenne Twister (2.5 KiB).

#include <cstdint>
#include <random>

namespace cb {

/// SplitMix64: a 64-bit generator of one word of state, plenty for the scatter of effects.
class SplitMix64 {
 public:
  using result_type = std::uint64_t;
  explicit SplitMix64(std::uint64_t seed = 1) : state_(seed) {}
  void seed(std::uint64_t s) { state_ = s; }
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return ~result_type(0); }
  result_type operator()() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_;
};

/// Uniform draws over a 64-bit generator, the same on every platform.
template <class Generator>
class BasicRandom {
 public:
  explicit BasicRandom(std::uint64_t seed = 1) : gen_(seed) {}
  void seed(std::uint64_t s) { gen_.seed(s); }

  /// Uniform int in [minInclusive, maxExclusive); returns min when the range is empty.
  int rangeInt(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Lemire's multiply-shift with rejection: unbiased and the same on every platform.
    const std::uint64_t span = std::uint64_t(std::int64_t(maxExclusive) - std::int64_t(minInclusive));
    for (;;) {
      const std::uint64_t x = gen_() >> 32;  // 32 random bits
      const std::uint64_t m = x * span;
      if ((m & 0xffffffffu) >= ((std::uint64_t(1) << 32) % span)) return minInclusive + int(m >> 32);
    }
  }
  /// Uniform float in [minInclusive, maxInclusive].
  float rangeFloat(float minInclusive, float maxInclusive) {
    // 24 bits give every float step of [0, 1] with both ends reachable.
    const float u = float(gen_() >> 40) / float((1u << 24) - 1);
    return minInclusive + (maxInclusive - minInclusive) * u;
  }
  /// Uniform float in [0, 1].
  float value() { return rangeFloat(0.f, 1.f); }

 private:
  static_assert(Generator::min() == 0 && Generator::max() == ~std::uint64_t(0), "draws assume 64 random bits");
  Generator gen_;
};

/// The game's generator, with facades over the current engine's.
class Random : public BasicRandom<std::mt19937_64> {
 public:
  using BasicRandom::BasicRandom;

  static int range(int minInclusive, int maxExclusive);
  static float range(float minInclusive, float maxInclusive);
  static float value01();
};

/// An effect's own generator.
using EffectRandom = BasicRandom<SplitMix64>;

}  // namespace cb
