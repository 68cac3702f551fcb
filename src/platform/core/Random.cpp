/*
 * Forwards the static draws to the current engine's generator, so each one advances that shared
 * sequence.
 */
#include "platform/core/Random.h"

#include "platform/core/Engine.h"

namespace cb {

int Random::range(int lo, int hi) { return Engine::current().random().rangeInt(lo, hi); }
float Random::range(float lo, float hi) { return Engine::current().random().rangeFloat(lo, hi); }
float Random::value01() { return Engine::current().random().value(); }

}  // namespace cb
