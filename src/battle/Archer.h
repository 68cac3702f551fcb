#pragma once
// Archers and arrows. An archer is an ordinary unit (Character) that also
// releases a visible arrow each time its attack animation completes a cycle;
// arrows are physical projectiles that carry no damage.

#include "platform/core/Component.h"
#include "platform/scene/Template.h"

namespace cb {

class Animator;
class Character;
class Collider;

class archer : public Component {
 public:
  Template arrow;               ///< A physics body with a trigger shape and an Arrow.
  Ref<SceneObject> arrowSpawner; ///< Where arrows appear (position and rotation).
  bool shooting = false;        ///< A shot is in progress (blocks the next one for 0.5 s).
  bool addArrowForce = false;   ///< The new arrow still has to be thrown.
  Ref<SceneObject> newArrow;
  float shootingForce = 0;
  Ref<Animator> animator;       ///< Unset: the first controller of the model.

  void onFirstFrame() override;
  void onFrame() override;
  void afterFrame() override;  ///< The throw, after the frame step.

 private:
  Ref<Character> unit_;  // the archer's own unit behaviour, gone with its death
  Routine shot();
};

class Arrow : public Component {
 public:
  Ref<SceneObject> arrowOwner;

  void onCreate() override;
  void onFirstFrame() override;
  void onTriggerEnter(Collider& other) override;
};

}  // namespace cb
