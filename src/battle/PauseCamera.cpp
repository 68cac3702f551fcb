#include "battle/PauseCamera.h"

#include <vector>

#include "ads/ADManager.h"
#include "battle/Tags.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/scene/Registry.h"
#include "platform/time/Clock.h"

namespace cb {

CB_COMPONENT(PauseCamera, t) {
  t.field("vcam1", &PauseCamera::vcam1);
  t.field("vcam2", &PauseCamera::vcam2);
  t.field("xx", &PauseCamera::xx);
  t.field("x", &PauseCamera::x).atLeast(0);
  t.method("diaoyong", &PauseCamera::diaoyong);
}

void PauseCamera::onEnable() {
  t = 0;
  lastTime = Time::realTime();
  // Every showing opens with a cut of its own; otherwise a second pause would
  // keep the battle's view until the wait drawn in the first one ran out.
  x = 0;
  if (vcam1) vcam1->object().setActive(true);
  if (vcam2) vcam2->object().setActive(true);
  callLater("diaoyong", kAdvertDelay);
}

void PauseCamera::onFrame() {
  // Real time, so that the cuts go on at time scale 0.
  const double now = Time::realTime();
  t += float(now - lastTime);
  if (t > x) {
    x = Random::range(kMinCutSeconds, kMaxCutSeconds);
    t = 0;
    cut();
  }
  lastTime = now;
}

void PauseCamera::onDisable() {
  if (vcam1) vcam1->priority = kRestingPriority;
  if (vcam2) vcam2->priority = kRestingPriority;
}

void PauseCamera::diaoyong() {
  if (ADManager::_instance) ADManager::_instance->showInsert();
}

void PauseCamera::cut() {
  // 1. Take turns between the two cameras.
  const bool wasTrue = xx;
  xx = !xx;
  VirtualCamera* shown = (wasTrue ? vcam2 : vcam1).get();
  VirtualCamera* other = (wasTrue ? vcam1 : vcam2).get();

  // 2. A new lens, in front of the battle's cameras.
  if (shown) {
    shown->fieldOfView = float(Random::range(kMinFieldOfView, kMaxFieldOfView + 1));
    shown->priority = kShownPriority;

    // 3. A subject: a side with units (either, when both have some), then one of its units.
    const Scene& scene = object().scene();
    const std::vector<SceneObject*> knights = scene.findAllWithTag(tags::kPlayerUnit);
    const std::vector<SceneObject*> enemies = scene.findAllWithTag(tags::kEnemyUnit);
    const std::vector<SceneObject*>* side = nullptr;
    if (!knights.empty() && !enemies.empty())
      side = Random::range(0, 2) == 0 ? &knights : &enemies;
    else if (!knights.empty())
      side = &knights;
    else if (!enemies.empty())
      side = &enemies;
    if (side) {
      SceneObject* subject = (*side)[std::size_t(Random::range(0, int(side->size())))];
      shown->follow = subject;
      shown->lookAt = subject;
    }
  }

  // 4. The other one steps back.
  if (other) other->priority = kRestingPriority;
}

}  // namespace cb
