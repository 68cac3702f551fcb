#pragma once
// Brings the touch panel into the battle. The battle plays with touch
// behaviour exactly when an object named "Mobile" is in the scene (Mobile.h);
// once the game is in touch mode, this puts the panel template into every
// battle scene that has none of its own.
//
// Touch mode is on when the game was started for touch (`requested`, the
// --touch option), or from the first frame a finger is on the screen, for the
// rest of the run. The application creates this subsystem at start-up, so that
// a touch in the menus counts; every battle camera rig makes sure it exists.

#include <cstdint>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"

namespace cb {

class Scene;

/// What a caller that looks an object up by name every frame keeps between frames.
struct NamedLookup {
  Ref<SceneObject> found;       ///< The answer of the last search; tests false once it is destroyed.
  bool foundOne = false;        ///< Whether that search found an object.
  std::uint64_t wakes = ~0ull;  ///< Scene::wakes(name) at that search; the start value never matches.
};

/// The touch-mode test: the scene's touch panel, an active object named "Mobile", or nullptr.
/// A caller that asks every frame passes `last` (see findNamedAgain).
SceneObject* findTouchPanel(const Scene& scene, NamedLookup* last = nullptr);

/// Scene::find(name) for a caller that asks every frame. Until an object of that name wakes
/// (Scene::wakes(name)) no object can join those the last search passed over, so its answer
/// stands: none, or the one it found while that is still live, active and so named. Otherwise it
/// searches again. Names are taken as set before an object wakes (scene files, templates and
/// createObject all do so); a live object renamed into `name` is seen at its next wake.
SceneObject* findNamedAgain(const Scene& scene, const char* name, NamedLookup& last);

class TouchControls final : public Subsystem {
 public:
  /// Set before the run to start in touch mode (the --touch option).
  static bool requested;
  /// The panel, an object named "Mobile" with its own canvas, under assets/.
  static constexpr const char* kPanelTemplate = "templates/ui/mobile.json";

  explicit TouchControls(Engine& engine);

  /// After Input has read the frame's touches and the event system has used them.
  int order() const override { return -80; }
  void readInput() override;

  bool touchMode() const { return requested || touchSeen_; }
  /// The panel this put into the current scene, or nullptr.
  SceneObject* panel() const { return panel_.get(); }

 private:
  Engine& engine_;
  bool touchSeen_ = false;
  bool templateBroken_ = false;  // reported once; the battle goes on with desktop controls
  Ref<SceneObject> panel_;
};

}  // namespace cb
