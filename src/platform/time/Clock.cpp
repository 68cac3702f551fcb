/*
 * Turns each frame's real delta into the clock's real, unscaled and scaled times, which the static
 * accessors read from the current engine's clock.
 */
#include "platform/time/Clock.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace cb {

void Clock::beginFrame(float realDelta) {
  realDelta = std::max(realDelta, 0.f);
  realTime += realDelta;
  // realTime has already taken the full delta: at the default cap of 1/3, a 2 s stall adds 2 to
  // realTime but only 1/3 to unscaledTime, and to time at scale 1.
  realFrameTime = std::min(realDelta, longestFrame);
  unscaledTime += realFrameTime;
  frameTime = realFrameTime * timeScale;
  time += frameTime;
  ++frameCount;
}

float Time::frameTime() {
  const Clock& c = Engine::current().clock();
  return c.inFixedStep ? c.physicsStep : c.frameTime;
}
float Time::realFrameTime() { return Engine::current().clock().realFrameTime; }
float Time::physicsStep() { return Engine::current().clock().physicsStep; }
double Time::time() {
  const Clock& c = Engine::current().clock();
  return c.inFixedStep ? c.fixedTime : c.time;
}
double Time::unscaledTime() { return Engine::current().clock().unscaledTime; }
double Time::realTime() { return Engine::current().clock().realTime; }
float Time::timeScale() { return Engine::current().clock().timeScale; }
void Time::setTimeScale(float s) { Engine::current().clock().timeScale = std::max(s, 0.f); }
std::uint64_t Time::frameCount() { return Engine::current().clock().frameCount; }

}  // namespace cb
