#pragma once
// PauseCamera: the spectator camera (`pausecam` of the Manager), shown while
// the game is paused and once one side has no units left. It cuts between its
// two virtual cameras, each time to a random unit of either side with a new
// lens, every few seconds of real time, so it keeps cutting while the game is
// paused. Showing it also asks for an interstitial advert.
//
// Its cameras outrank the battle's own (priority 20) while it runs: the camera
// it cuts to gets 25, the other 10, and both go back to 10 when it is hidden.
// The main camera's brain should blend on unscaled time to show the cuts
// while paused.

#include "platform/core/Component.h"

namespace cb {

class VirtualCamera;

class PauseCamera : public Component {
 public:
  static constexpr int kShownPriority = 25;
  static constexpr int kRestingPriority = 10;
  static constexpr float kMinCutSeconds = 3.5f;
  static constexpr float kMaxCutSeconds = 5.5f;
  static constexpr int kMinFieldOfView = 30;  ///< Degrees, inclusive.
  static constexpr int kMaxFieldOfView = 49;  ///< Degrees, inclusive.
  /// Game seconds after it is shown until the interstitial request.
  static constexpr float kAdvertDelay = 0.7f;

  Ref<VirtualCamera> vcam1, vcam2;
  bool xx = true;       ///< Flipped by each cut: a cut from true uses vcam2, from false vcam1.
  double lastTime = 0;  ///< Real time of the last frame, seconds.
  float t = 0;          ///< Real seconds since the last cut.
  float x = 0;          ///< Real seconds from the last cut to the next.

  void onEnable() override;
  void onFrame() override;
  void onDisable() override;

  /// Asks the ad manager for an interstitial (called by name, after kAdvertDelay).
  void diaoyong();
  /// Cuts to the other camera with a new lens and subject.
  void cut();
};

}  // namespace cb
