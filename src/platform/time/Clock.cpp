#include "platform/time/Clock.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace cb {

void Clock::beginFrame(float realDelta) {
  realDelta = std::max(realDelta, 0.f);
  realtime += realDelta;
  unscaledDeltaTime = std::min(realDelta, maximumDeltaTime);
  unscaledTime += unscaledDeltaTime;
  deltaTime = unscaledDeltaTime * timeScale;
  time += deltaTime;
  ++frameCount;
}

float Time::deltaTime() {
  const Clock& c = Engine::current().clock();
  return c.inFixedStep ? c.fixedDeltaTime : c.deltaTime;
}
float Time::unscaledDeltaTime() { return Engine::current().clock().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return Engine::current().clock().fixedDeltaTime; }
double Time::time() {
  const Clock& c = Engine::current().clock();
  return c.inFixedStep ? c.fixedTime : c.time;
}
double Time::unscaledTime() { return Engine::current().clock().unscaledTime; }
double Time::realtimeSinceStartup() { return Engine::current().clock().realtime; }
float Time::timeScale() { return Engine::current().clock().timeScale; }
void Time::setTimeScale(float s) { Engine::current().clock().timeScale = std::max(s, 0.f); }
std::uint64_t Time::frameCount() { return Engine::current().clock().frameCount; }

}  // namespace cb
