#pragma once
// ArcherMultiplayer: beside CharacterMultiplayer on the ranged units of the two-player battle.
// Shows the arrow in the hand while the attack draws the bow, asks the host for a real arrow
// at the release (CmdShoot), and pushes the arrow the host assigned (RpcAssignArrow) towards
// the target or castle. It deals no damage: the contact rule of CharacterMultiplayer does.

#include "network/MessageCatalogue.h"
#include "platform/core/Ref.h"
#include "platform/scene/Template.h"

namespace cb {

class Animator;

class ArcherMultiplayer : public ArcherMultiplayerMessages {
 public:
  /// The host makes at most one arrow per archer in this many seconds; a shot routine lasts 0.5 s.
  static constexpr float kMinShotSeconds = 0.4f;

  Template arrow;                 ///< A networked object with a rigid body.
  Ref<SceneObject> arrowSpawner;  ///< Where arrows appear, and their start rotation.
  Ref<SceneObject> animationArrow;  ///< The arrow held during the draw. Optional.
  bool shooting = false;
  bool addArrowForce = false;
  float shootingForce = 0;
  Ref<Animator> animator;

  void onFirstFrame() override;
  void onFrame() override;
  void afterFrame() override;

  void CmdShoot(const glm::quat& rotation) override;

  /// The launch force in the archer's own axes for a distance and a height difference.
  static glm::vec3 localForce(float distance, float height);
  /// Arrows the host refused for coming too soon.
  int refusedShots() const { return refused_; }

 private:
  Routine shoot();
  double lastShot_ = -1e9;
  int refused_ = 0;
};

}  // namespace cb
