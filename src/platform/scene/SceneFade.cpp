/*
 * Keeps the time of the last load and derives the veil from it: 0.07 s later it is 0.8.
 */
#include "platform/scene/SceneFade.h"

#include <algorithm>

#include "platform/time/Clock.h"

namespace cb {

void SceneFade::sceneLoaded() { loadedAt_ = Time::realTime(); }

float SceneFade::veil() const {
  const double since = Time::realTime() - loadedAt_;
  return std::clamp(1.f - float(since) / kSeconds, 0.f, 1.f);
}

}  // namespace cb
