/*
 * Spins an object by multiplying a small turn, scaled by the frame time, onto its local rotation
 * every frame.
 */
#include "battle/SimpleRotation.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/time/Clock.h"

namespace cb {

CB_COMPONENT(SimpleRotation, t) { t.field("speed", &SimpleRotation::speed); }

void SimpleRotation::onFrame() {
  const float degrees = -speed * Time::frameTime();
  Transform& tr = transform();
  // Renormalized because repeated multiplication would let rounding errors build up in the
  // quaternion.
  tr.setLocalRotation(glm::normalize(tr.localRotation() * glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0))));
}

}  // namespace cb
