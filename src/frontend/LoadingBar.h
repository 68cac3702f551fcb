#pragma once
// The loading bar of a screen that leaves for another scene: the start-up splash, the main menu
// and the level selection each run theirs through loadWithBar.
//
// A paced bar counts in whole percent on its own clock. With a creep range it first creeps in
// slow steps to a random point of that range and only then asks for the scene; the rest of the
// way it runs in fast steps whatever the load's progress, and then waits for the load to end.
// A bar that follows the load asks for the scene at once and, after a short delay, shows the
// load's own progress once a frame until the load ends.
// Either way the new scene replaces the screen as soon as it is loaded; a routine still running
// afterwards found the load slow or failed, which the caller reads from the load it was given.

#include <functional>
#include <memory>

#include "platform/core/Ref.h"
#include "platform/time/Routine.h"

namespace cb {

class Image;
class SceneLoad;
class SceneObject;

struct LoadingBar {
  Ref<SceneObject> panel;  ///< The loading panel, shown when the bar begins; may be unset.
  Ref<Image> bar;          ///< The bar (fill 0..1); may be unset.
  /// Begin on a physics step rather than at once.
  bool onPhysicsStep = true;

  // A paced bar.
  float creepMin = 0.f, creepMax = 0.f;  ///< The range of the creep point; an empty range: no creep.
  float slowStepSeconds = 0.f;           ///< Per percent while creeping.
  float fastStepSeconds = 0.f;           ///< Per percent once the scene is asked for.
  /// Before each paced step, with the percent shown so far (a percentage label, hints); may be empty.
  std::function<void(int percent)> onStep;

  // A bar that follows the load.
  bool followLoad = false;
  float followDelaySeconds = 0.f;  ///< After asking for the scene, before the bar moves.
};

/// Runs `bar` for a load of the scene at `buildIndex`. `load` holds the request from the moment
/// it is made; `creepPoint`, when given, the point drawn for the creep (untouched without one).
Routine loadWithBar(LoadingBar bar, int buildIndex, std::shared_ptr<SceneLoad>& load, float* creepPoint = nullptr);

}  // namespace cb
