#pragma once
// Character: the behaviour of every unit on the single-player battlefield, of
// both sides. Finds its own target by tag and distance, walks there with its
// path agent, drains health continuously while in reach, marches on the
// nearest enemy castle when no enemy unit is near, obeys move orders, and dies
// when its health drops below 1. Wizards raise skeletons.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "battle/Tags.h"
#include "platform/core/Component.h"
#include "platform/scene/Template.h"

namespace cb {

class Animator;
class NavAgent;
class ParticleSystem;
class Scene;
class Slider;
class Stats;
class Text;

class Character : public Component {
 public:
  /// How units search for their target: through the scene's spatial index (the game's way) or
  /// by the literal walk over every object with the tag (the reference, kept for comparison).
  /// Both give the same target in every case.
  enum class TargetSearch { Indexed, Literal };
  static TargetSearch targetSearch;

  float lives = 10;               ///< Current health; from Stats.health at start.
  float damage = 1;               ///< Damage per second; from Stats.dmg at start.
  float minAttackDistance = 10;   ///< An enemy unit nearer than this is chased.
  float castleStoppingDistance = 2;  ///< The agent's stopping distance (reach at units) and base reach at castles.
  int addGold = 0;                ///< Battle gold credited when this unit dies.
  std::string attackTag = tags::kEnemyUnit;
  std::string attackCastleTag = tags::kEnemyCastle;
  Template dieParticles;
  bool selected = false;
  Ref<SceneObject> currentTarget;
  glm::vec3 castleAttackPosition{0.f};
  bool wizard = false;
  Ref<ParticleSystem> spawnEffect;
  Template skeleton;
  int skeletonAmount = 3;
  float newSkeletonsWaitTime = 10;
  Ref<NavAgent> agent;
  /// Last search result for attackTag (this frame only; filled by the literal search alone, the
  /// indexed one never lists every enemy).
  std::vector<SceneObject*> enemies;
  Ref<SceneObject> health;            ///< Child "Health", once built (the template builds it on demand).
  Ref<Slider> healthbar;             ///< Its child "Healthbar".
  Ref<SceneObject> levelObj;
  Ref<Text> LevelText1, LevelText2;
  Ref<SceneObject> selectedObject;    ///< Child "selected object", the selection ring, once built.
  bool goingToClickedPos = false;
  float startLives = 0;
  float defaultStoppingDistance = 0;
  Ref<SceneObject> castle;
  bool wizardSpawns = false;
  std::vector<Ref<Animator>> animators;
  glm::vec3 targetPosition{0.f};
  Ref<ParticleSystem> dustEffect;
  Ref<Stats> mstats;
  bool st = false;
  bool dead = false;

  void onFirstFrame() override;
  void onFrame() override;
  void aheadOfFrame() const override;

  /// The target rule over `candidates` (in search order) for a unit at `from` whose target is
  /// `current`: see the .cpp. The reference form that any faster search must agree with.
  static SceneObject* chooseTarget(const std::vector<SceneObject*>& candidates, const glm::vec3& from,
                                  SceneObject* current);
  /// The same rule over the objects of `scene` tagged `tag`, answered by the scene's spatial index;
  /// `asker`, the searching object, may be answered from what the index worked out ahead.
  static SceneObject* chooseTargetIndexed(Scene& scene, const std::string& tag, const glm::vec3& from,
                                         SceneObject* current, const SceneObject* asker = nullptr);
  /// The target the indexed rule gives this unit now, as its turn would choose it. The unit asks
  /// as one of its side: the first search of the side's turns works out every unit's nearest
  /// enemy at once, on the workers, and each takes its own while nothing since can have changed it.
  SceneObject* searchIndexed() const;
  void chooseNearestCastle();
  /// A bomb victim during deployment falls where it stands (its controllers jump to "Die") and
  /// drops its level label; its death itself, with the counters, gold and tag, waits for its
  /// first fighting frame, as for any unit whose lives ran out.
  void fallToBomb();

 private:
  bool dustKnown_ = false, dustOn_ = false;  // what the walking dust was last told
  bool fallen_ = false;                      // fallToBomb() has laid it down
  std::int8_t attackingSet_ = -1;            // what setAttacking last set: -1 nothing yet, else 0 or 1
  bool attackingHeld_ = false;               // the first controller's "Attacking" right after it
  void unitLogic();
  /// Holds the health bar `bar` (child "Health", or nullptr) and its slider.
  void takeHealthBar(SceneObject* bar);
  /// Builds the health bar, which the template leaves for the first loss.
  void showHealth();
  void findCurrentTarget();
  void die();
  void moveOrders();
  Routine skeletonRoutine();
  void raiseSkeleton();
  void setBoolOnAll(const std::string& parameter, bool value);
  /// "Attacking" on every controller, passed on only when it changes.
  void setAttacking(bool on);
  /// The first controller's "Attacking"; false without a controller.
  bool firstAttacking() const;
};

}  // namespace cb
