#pragma once
// CharacterMultiplayer: every unit of the two-player battle. The host alone decides (target,
// castle, destination mode, the end of a walk to a point, death) and announces it through the
// client RPCs and synchronised variables of the catalogue; every machine, the host included,
// moves and animates its own copy from that shared data and drains its own copies of targets
// and castles. No position or lives ever travel.
//
// Destination modes (`destination`): 0 none yet, 1 fight the current target, 2 walk to the
// castle, 3 walk to the clicked point, 4 attack the castle.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "battle/Tags.h"
#include "network/MessageCatalogue.h"
#include "platform/core/Ref.h"
#include "platform/scene/Template.h"

namespace cb {

class Animator;
class NavAgent;
class Slider;

class CharacterMultiplayer : public CharacterMultiplayerMessages {
 public:
  enum Destination { kNone = 0, kFight = 1, kToCastle = 2, kToPoint = 3, kAtCastle = 4 };

  float lives = 100;                  ///< Remaining lives; the start value is the health bar's maximum.
  float damage = 10;                  ///< Lives taken per second of contact. [Limit: >= 0]
  float minAttackDistance = 12;       ///< An enemy unit nearer than this is fought. [Limit: >= 0]
  float castleStoppingDistance = 2;   ///< Reach at a castle, added to the castle's size. [Limit: >= 0]
  Template dieParticles;              ///< Server-spawned where the unit dies. Optional.
  std::string unitType;               ///< Display name, for the kill label.
  Ref<SceneObject> healthBarFill;     ///< The health bar's fill image; RpcAddTags colours it.
  std::string attackTag = tags::kUntagged;
  std::string attackCastleTag = tags::kUntagged;
  bool selected = false;
  Ref<SceneObject> currentTarget;
  glm::vec3 castleAttackPosition{0.f};
  Ref<NavAgent> agent;
  std::vector<SceneObject*> enemies;  ///< The host's last scan (this frame only).
  Ref<SceneObject> health;            ///< Child "Health".
  Ref<Slider> healthbar;              ///< Its child "Healthbar".
  Ref<SceneObject> selectedObject;    ///< Child "selected object".
  float defaultStoppingDistance = 0;
  Ref<SceneObject> castle;
  Ref<Animator> animator;
  int destination = kNone;

  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;

  // Message bodies.
  void goToClickedPosition(const glm::vec3& position) override;
  void RpcSetClosestCastle(const glm::vec3& attackPosition, int castleId) override;
  void RpcSetCurrentTarget(NetId netID) override;
  void RpcChangeDestination(int newDestination) override;
  void RpcSetAnimation(const std::string& animation, bool state) override;
  void RpcResumeAgent() override;

  void checkForClickedPosition();
  /// The unit's own "Attacking" (false without a controller).
  bool attacking() const;

 private:
  void move(float dt);
  void hostDecisions();
  void setAttacking(bool on);
  void die();
  float stoppingDistance() const;
};

}  // namespace cb
