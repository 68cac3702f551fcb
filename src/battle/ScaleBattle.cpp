// ScaleBattle, in the order of a run: opening, the level cleared, the field laid out (ground,
// castles, crowd room), the armies deployed, the fight; then the standing and the search probe.

#include "battle/ScaleBattle.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "battle/Castle.h"
#include "battle/Character.h"
#include "battle/CharacterManager.h"
#include "battle/Manager.h"
#include "battle/Tags.h"
#include "frontend/SceneTable.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Random.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Template.h"
#include "progression/LevelManager.h"

namespace cb {

namespace {

/// The opening (fly-over, fade, deployment view) takes about 7 s; a scene that never opens the
/// deployment is broken.
constexpr int kOpeningFrames = 60 * 60;
/// Room kept beside the armies and behind the castles, units.
constexpr float kSideMargin = 20.f;
constexpr float kCastleBehindArmy = 15.f;
constexpr float kBehindCastle = 15.f;
/// Castles stand at least this far apart across the field, units (a castle is 8 wide).
constexpr float kCastleSpread = 30.f;
/// The shipped ground, which the field never shrinks below.
constexpr float kShippedGround = 200.f;
/// Skeletons raised per wizard that the crowd keeps room for, beyond the armies.
constexpr int kSkeletonRoomPerWizard = 6;
/// Fight seconds after the first wound at which the armies count as engaged.
constexpr float kEngagedAfterFirstWound = 2.f;

enum class Line { Melee = 0, Archer = 1, Wizard = 2 };

constexpr std::array<const char*, 5> kMelee = {"knight", "spearman", "lancer", "berserker", "paladin"};
constexpr std::array<const char*, 2> kArchers = {"archer", "crossbowman"};
constexpr std::array<const char*, 1> kWizards = {"wizard"};

Template unitTemplate(const std::string& folder, const char* name) {
  const std::string path = "templates/" + folder + "/" + name + ".json";
  try {
    return Template::load(path);
  } catch (const std::exception& e) {
    throw ScaleBattleError("unit template " + path + " cannot be loaded: " + e.what());
  }
}

bool fighting(const SceneObject* o) {
  const Character* c = o->get<Character>();
  return c && !c->dead;
}

}  // namespace

// Set-up --------------------------------------------------------------------------------------

ScaleBattle::ScaleBattle(Engine& engine, const ScaleBattleOptions& options) : engine_(engine), options_(options) {
  if (options_.perSide < 0 || options_.spacing < 1.f || options_.maxColumns < 1 || !(options_.gap > 0.f) ||
      options_.castlesPerSide < 1 || options_.castlesPerSide > 4 || options_.meleeShare < 0.f ||
      options_.archerShare < 0.f || options_.meleeShare + options_.archerShare > 1.f + 1e-6f)
    throw ScaleBattleError(fmt::format(
        "scale battle options out of their limits (perSide {} >= 0, spacing {} >= 1, maxColumns {} >= 1, gap {} > 0, "
        "castlesPerSide {} in 1..4, meleeShare {} + archerShare {} <= 1)",
        options_.perSide, options_.spacing, options_.maxColumns, options_.gap, options_.castlesPerSide,
        options_.meleeShare, options_.archerShare));
  openDeployment();
  layOutField();
  deployArmies();
}

void ScaleBattle::openDeployment() {
  // 1. The battle scene with the chosen level, as the level selection loads it.
  LevelManager::LevelId = options_.level;
  if (!engine_.scenes().loadNow(kBattleScene))
    throw ScaleBattleError("the battle scene (build index 3) could not be loaded; the log says why");
  SceneObject* m = engine_.scene().find("Manager");
  manager_ = m ? m->get<Manager>() : nullptr;
  CharacterManager* deployment = m ? m->get<CharacterManager>() : nullptr;
  if (!manager_ || !deployment)
    throw ScaleBattleError("the battle scene has no object \"Manager\" with a Manager and a CharacterManager");
  if (options_.level >= int(manager_->Levels.size()) || !manager_->Levels[std::size_t(options_.level)])
    throw ScaleBattleError(fmt::format("level {} is not in the campaign ({} levels)", options_.level,
                                       manager_->Levels.size()));
  levelObject_ = manager_->Levels[std::size_t(options_.level)].get();

  // 2. The opening plays until the unit list shows with its deck buttons filled.
  for (int n = 0; !(deployment->deckReady() && deployment->characterList &&
                    deployment->characterList->activeInTree());
       ++n) {
    if (n >= kOpeningFrames) throw ScaleBattleError("the battle scene's opening never reached the deployment");
    frame();
  }
  // 3. The deployment tutorial is put away, as its close button does.
  if (manager_->_Tutorial) manager_->_Tutorial->setActive(false);
  if (manager_->_tutorialFade) manager_->_tutorialFade->setActive(false);
}

void ScaleBattle::layOutField() {
  Scene& scene = engine_.scene();
  const int n = options_.perSide;
  columns_ = std::clamp(int(std::ceil(std::sqrt(2.f * float(n)))), 1, options_.maxColumns);
  rows_ = n == 0 ? 0 : (n + columns_ - 1) / columns_;
  const float blockWidth = float(columns_ - 1) * options_.spacing;
  // A few rows more than needed: places on rocks are skipped.
  const float blockDepth = float(rows_ + 2) * options_.spacing;
  const float castleZ = options_.gap * 0.5f + blockDepth + kCastleBehindArmy;
  const float spread = std::max(blockWidth / float(options_.castlesPerSide), kCastleSpread);
  const float castleWidth = spread * float(options_.castlesPerSide - 1);

  // 1. The ground, grown to hold the armies and the castles behind them.
  SceneObject* ground = scene.findWithTag(Navigation::kGroundTag);
  BoxCollider* box = ground ? ground->get<BoxCollider>() : nullptr;
  if (!box) throw ScaleBattleError("the battle scene has no \"Battle ground\" with a BoxCollider");
  const float width = std::max({kShippedGround, blockWidth + 2.f * kSideMargin, castleWidth + 2.f * kSideMargin});
  const float depth = std::max(kShippedGround, 2.f * (castleZ + kBehindCastle));
  fieldHalfDepth_ = depth * 0.5f;
  box->size = {std::max(box->size.x, width), box->size.y, std::max(box->size.z, depth)};

  // 2. The castles of both sides, behind their armies, in place of the level's own castles and
  //    army. The new castles stand before the old ones go, so that the battle never sees a side
  //    without a castle (which would decide it).
  const std::vector<SceneObject*> levelObjects = levelObject_->children();
  const Template castles[2] = {Template::load("templates/castles/player-castle.json"),
                               Template::load("templates/castles/enemy-castle.json")};
  for (int side = 0; side < 2; ++side) {
    const float z = side == 0 ? -castleZ : castleZ;
    for (int i = 0; i < options_.castlesPerSide; ++i) {
      const glm::vec3 at((float(i) - float(options_.castlesPerSide - 1) * 0.5f) * spread, 0.f, z);
      SceneObject* c = SceneLoader::createFrom(scene, castles[side], levelObject_, &at, nullptr);
      c->name = fmt::format("{} castle {}", side == 0 ? "Player" : "Enemy", i + 1);
    }
  }
  for (SceneObject* o : levelObjects) scene.destroy(o);
  frame();  // frees them, and their obstacles leave the mesh

  // 3. Room in the crowd for both armies and the skeletons their wizards raise.
  NavSettings settings = engine_.system<Navigation>().settings();
  const int wizards = int(std::ceil(float(n) * std::max(0.f, 1.f - options_.meleeShare - options_.archerShare)));
  settings.maxAgents = std::max(settings.maxAgents, 2 * (n + wizards * kSkeletonRoomPerWizard) + 64);
  Navigation& nav = engine_.system<Navigation>();
  if (!nav.setSettings(settings)) throw ScaleBattleError("the navigation refused a crowd of the armies' size");
  if (!nav.build()) throw ScaleBattleError("no navigation mesh could be built on the generated field");
}

void ScaleBattle::deployArmies() {
  Scene& scene = engine_.scene();
  Navigation& nav = engine_.system<Navigation>();
  const int n = options_.perSide;
  SceneObject* m = scene.find("Manager");
  CharacterManager* deployment = m ? m->get<CharacterManager>() : nullptr;
  SceneObject* playerParent = deployment && deployment->characterParent ? deployment->characterParent.get() : nullptr;

  for (int side = 0; side < 2; ++side) {
    const std::string folder = side == 0 ? "units" : "enemies";
    // 1. The army drawn unit by unit, then sorted into its lines (front to back).
    std::vector<std::pair<Line, Template>> army;
    army.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
      const float roll = Random::range(0.f, 1.f);
      if (roll < options_.meleeShare)
        army.emplace_back(Line::Melee, unitTemplate(folder, kMelee[std::size_t(Random::range(0, int(kMelee.size())))]));
      else if (roll < options_.meleeShare + options_.archerShare)
        army.emplace_back(Line::Archer,
                          unitTemplate(folder, kArchers[std::size_t(Random::range(0, int(kArchers.size())))]));
      else
        army.emplace_back(Line::Wizard, unitTemplate(folder, kWizards[0]));
    }
    std::stable_sort(army.begin(), army.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    // 2. Row by row from the front, centred across the field; places the mesh does not have
    //    (rocks) are skipped.
    const float toward = side == 0 ? 1.f : -1.f;  // the player's army faces +z
    int slot = 0;
    for (const auto& entry : army) {
      const Template& tpl = entry.second;
      glm::vec3 at;
      for (;; ++slot) {
        const int row = slot / columns_, column = slot % columns_;
        at = {(float(column) - float(columns_ - 1) * 0.5f) * options_.spacing, 0.f,
              -toward * (options_.gap * 0.5f + float(row) * options_.spacing)};
        if (std::abs(at.z) >= fieldHalfDepth_ - 1.f)
          throw ScaleBattleError("the generated field has no room left for the armies");
        if (nav.isOnMesh(at, 0.1f)) break;
      }
      ++slot;
      SceneLoader::createFrom(scene, tpl, side == 0 ? playerParent : levelObject_, &at, nullptr);
    }
  }
  // 3. Their first frame: records read, agents on the mesh, everyone standing idle.
  frame();
}

// The fight -----------------------------------------------------------------------------------

void ScaleBattle::startFight() { manager_->StartFight(); }

void ScaleBattle::frame() { engine_.frame(kFrameSeconds); }

bool ScaleBattle::decided() const { return Manager::victory || Manager::gameOver; }

bool ScaleBattle::anyoneHurt() const {
  bool hurt = false;
  for (const char* tag : {tags::kPlayerUnit, tags::kEnemyUnit})
    engine_.scene().forEachWithTag(tag, [&hurt](SceneObject* o) {
      if (const Character* c = o->get<Character>(); c && c->st && c->lives < c->startLives) hurt = true;
    });
  return hurt;
}

bool ScaleBattle::runUntilEngaged(float maxSeconds) {
  const double start = manager_->t;
  while (!anyoneHurt()) {
    if (manager_->t - start >= maxSeconds || decided()) return false;
    frame();
  }
  runFor(kEngagedAfterFirstWound);
  return true;
}

void ScaleBattle::runFor(float seconds) {
  const int frames = int(std::lround(seconds / kFrameSeconds));
  for (int i = 0; i < frames && !decided(); ++i) frame();
}

// Standing and the search probe ----------------------------------------------------------------

ScaleBattle::Standing ScaleBattle::standing() const {
  Standing s;
  const Scene& scene = engine_.scene();
  scene.forEachWithTag(tags::kPlayerUnit, [&s](SceneObject* o) { s.playerUnits += fighting(o); });
  scene.forEachWithTag(tags::kEnemyUnit, [&s](SceneObject* o) { s.enemyUnits += fighting(o); });
  scene.forEachWithTag(tags::kPlayerCastle, [&s](SceneObject* o) {
    if (const Castle* c = o->get<Castle>(); c && c->lives > 0) s.playerCastleLives += c->lives;
  });
  scene.forEachWithTag(tags::kEnemyCastle, [&s](SceneObject* o) {
    if (const Castle* c = o->get<Castle>(); c && c->lives > 0) s.enemyCastleLives += c->lives;
  });
  s.enemiesKilled = Manager::enemiesKilled;
  s.playersKilled = Manager::playersKilled;
  s.fightSeconds = manager_->t;
  s.victory = Manager::victory;
  s.gameOver = Manager::gameOver;
  s.frames = engine_.clock().frameCount;
  return s;
}

std::string ScaleBattle::Standing::describe() const {
  return fmt::format(
      "{} player units, {} enemy units; {} enemies killed, {} units lost; castles {} (player) {} (enemy); "
      "{:.2f} s of fight{}{}, frame {}",
      playerUnits, enemyUnits, enemiesKilled, playersKilled, playerCastleLives, enemyCastleLives, fightSeconds,
      victory ? ", victory" : "", gameOver ? ", defeat" : "", frames);
}

std::vector<const Character*> ScaleBattle::fightingUnits(Scene& scene) {
  std::vector<const Character*> units;
  for (const char* tag : {tags::kPlayerUnit, tags::kEnemyUnit})
    for (SceneObject* o : scene.findAllWithTag(tag))
      if (const Character* c = o->get<Character>(); c && !c->dead) units.push_back(c);
  return units;
}

int ScaleBattle::searchAllTargets(Scene& scene, const std::vector<const Character*>& units) {
  int found = 0;
  const bool indexed = Character::targetSearch == Character::TargetSearch::Indexed;
  for (const Character* c : units) {
    const SceneObject* target =
        indexed ? c->searchIndexed()
                : Character::chooseTarget(scene.findAllWithTag(c->attackTag), c->transform().position(),
                                          c->currentTarget.get());
    found += target != nullptr;
  }
  return found;
}

}  // namespace cb
