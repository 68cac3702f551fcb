#pragma once
// The fade of a scene change: each time a scene has been loaded, the picture
// comes up from black over kSeconds of real time (so a paused game fades in
// too). The interface pass draws the black veil over everything the scene
// shows, under the channel SDK's overlays.
//
// A load happens at the end of the frame that asked for it, and nothing here
// holds it back, so the game's own timing (and every headless run) is the same
// with the fade as without it.

#include "platform/core/Engine.h"

namespace cb {

class SceneFade final : public Subsystem {
 public:
  static constexpr float kSeconds = 0.35f;

  explicit SceneFade(Engine&) {}
  void sceneLoaded() override;

  /// Opacity of the black veil now: 1 just after a change, falling to 0 at kSeconds.
  float veil() const;

 private:
  double loadedAt_ = -1e9;
};

}  // namespace cb
