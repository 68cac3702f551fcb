#include "platform/core/Random.h"

#include "platform/core/Engine.h"

namespace cb {

int Random::rangeInt(int lo, int hi) {
  if (hi <= lo) return lo;
  // Lemire's multiply-shift with rejection: unbiased and the same on every platform.
  const std::uint64_t span = std::uint64_t(std::int64_t(hi) - std::int64_t(lo));
  for (;;) {
    const std::uint64_t x = gen_() >> 32;  // 32 random bits
    const std::uint64_t m = x * span;
    if ((m & 0xffffffffu) >= ((std::uint64_t(1) << 32) % span)) return lo + int(m >> 32);
  }
}

float Random::rangeFloat(float lo, float hi) {
  // 24 bits give every float step of [0, 1] with both ends reachable.
  const float u = float(gen_() >> 40) / float((1u << 24) - 1);
  return lo + (hi - lo) * u;
}

int Random::range(int lo, int hi) { return Engine::current().random().rangeInt(lo, hi); }
float Random::range(float lo, float hi) { return Engine::current().random().rangeFloat(lo, hi); }
float Random::value01() { return Engine::current().random().value(); }

}  // namespace cb
