#pragma once
// Game time. Scaled time stops at time scale 0 (and with it scaled waits,
// delayed calls and physics); real time and unscaled deltas go on.

#include <cstdint>

namespace cb {

struct Clock {
  double time = 0;            ///< Scaled seconds since start.
  double unscaledTime = 0;    ///< Unscaled seconds since start (clamped frames).
  double realTime = 0;        ///< Real seconds since start, never clamped or scaled.
  double fixedTime = 0;       ///< Scaled time of the last physics step.
  float frameTime = 0;        ///< Scaled seconds of this frame (the fixed step inside onPhysicsStep).
  float realFrameTime = 0;
  float timeScale = 1;        ///< [Limit: >= 0]
  float physicsStep = 0.02f;
  float longestFrame = 1.f / 3.f;  ///< A longer frame counts as this long in game time.
  std::uint64_t frameCount = 0;
  bool inFixedStep = false;

  void beginFrame(float realDelta);
};

/// Facade over the current engine's clock.
struct Time {
  static float frameTime();
  static float realFrameTime();
  static float physicsStep();
  static double time();
  static double unscaledTime();
  static double realTime();
  static float timeScale();
  static void setTimeScale(float scale);
  static std::uint64_t frameCount();
};

}  // namespace cb
