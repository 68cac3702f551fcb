// What the player sees of a campaign battle, on the real battle scene: the deployment view frames
// both armies large enough to read, the fight view keeps the player's army in the picture, the
// minimap shows both armies where they stand, and the battle's sounds follow its events once each
// without changing how it goes.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/BattleSounds.h"
#include "battle/Castle.h"
#include "battle/Character.h"
#include "battle/GameCharacters.h"
#include "battle/Manager.h"
#include "battle/MinimapView.h"
#include "battle/Tags.h"
#include "battle/TouchControls.h"
#include "platform/audio/AudioClip.h"
#include "platform/camera/Camera.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Template.h"
#include "platform/ui/Control.h"
#include "platform/ui/GUI.h"
#include "platform/ui/GuiDrawList.h"
#include "platform/ui/UiRect.h"
#include "progression/LevelManager.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

// The parts of a 1280 x 720 screen the interface leaves to the field: above the card bar and below
// the bars, clock and level number at the top (screen pixels, origin bottom left).
constexpr float kFieldBottom = 150.f, kFieldTop = 720.f - 96.f;
constexpr float kUnitHeight = 1.9f;     // a unit model's height
constexpr float kSmallestUnit = 14.f;   // pixels a unit stands on screen at the least

struct Battle {
  explicit Battle(int level, unsigned seed = 1) : te(seed) {
    LevelManager::LevelId = level;
    EXPECT_TRUE(te.engine.scenes().loadNow(3));
  }
  ~Battle() { LevelManager::LevelId = 0; }
  Scene& scene() { return te.scene(); }
  Manager& manager() { return *scene().find("Manager")->get<Manager>(); }
  /// Units of the player's first card placed on the ground in a row across the deployment zone.
  std::vector<SceneObject*> deploy(int count, float z) {
    std::vector<SceneObject*> out;
    for (int i = 0; i < count; ++i) {
      const float x = -20.f + 40.f * float(i) / float(std::max(count - 1, 1));
      out.push_back(scene().createFrom(GameCharacters::instance->PlayerCharacters[0], {x, 0.f, z}, glm::quat(1, 0, 0, 0)));
    }
    return out;
  }
  test::TestEngine te;
};

struct OnScreen {
  glm::vec2 foot, head;
  float depth;
};
OnScreen project(glm::vec3 p) {
  const Camera* cam = Camera::main();
  const glm::vec3 a = cam->worldToScreen(p), b = cam->worldToScreen(p + glm::vec3(0.f, kUnitHeight, 0.f));
  return {glm::vec2(a), glm::vec2(b), a.z};
}

void expectInField(const OnScreen& s, const std::string& what) {
  EXPECT_GT(s.depth, 0.f) << what;
  EXPECT_GE(s.foot.x, 0.f) << what;
  EXPECT_LE(s.foot.x, float(Screen::width())) << what;
  EXPECT_GE(s.foot.y, kFieldBottom) << what << " is under the card bar";
  EXPECT_LE(s.head.y, kFieldTop) << what << " is under the bars at the top";
}

// ---- Camera framing ----------------------------------------------------------------------------

class DeploymentView : public ::testing::TestWithParam<int> {};

TEST_P(DeploymentView, FramesTheEnemyArmyAndTheDeploymentZoneLargeEnoughToRead) {
  Battle b(GetParam());
  b.te.run(9.f);  // the opening and its blend into the deployment view
  ASSERT_NE(Camera::main(), nullptr);
  const std::vector<SceneObject*> enemies = b.scene().findAllWithTag(tags::kEnemyUnit);
  ASSERT_FALSE(enemies.empty());
  float smallest = 1e9f;
  for (SceneObject* e : enemies) {
    const OnScreen s = project(e->transform.position());
    expectInField(s, e->name);
    smallest = std::min(smallest, s.head.y - s.foot.y);
  }
  EXPECT_GE(smallest, kSmallestUnit) << "the farthest enemy stands " << smallest << " pixels tall";

  // The zone the player deploys in: its four corners, and a unit at its far edge reads too.
  SceneObject* zone = b.manager().SpawnArea.get();
  ASSERT_NE(zone, nullptr);
  const glm::vec3 c = zone->transform.position(), half = zone->transform.localScale() * 0.5f;
  for (glm::vec2 k : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1)}) {
    const OnScreen s = project({c.x + k.x * half.x, 0.f, c.z + k.y * half.z});
    expectInField(s, "deployment zone corner");
    EXPECT_GE(s.head.y - s.foot.y, kSmallestUnit);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, DeploymentView, ::testing::Values(0, 5, 14, 29));

TEST(FightView, KeepsThePlayersArmyInThePictureAfterTheFightStarts) {
  Battle b(5);
  b.te.run(9.f);
  const std::vector<SceneObject*> army = b.deploy(6, b.manager().SpawnArea->transform.position().z);
  b.manager().StartFight();
  for (int second = 0; second < 4; ++second) {
    b.te.run(1.f);
    for (SceneObject* u : army)
      if (u->hasTag(tags::kPlayerUnit)) expectInField(project(u->transform.position()), u->name + " at " + std::to_string(second + 1) + " s");
  }
}

// ---- Touch panel -------------------------------------------------------------------------------

TEST(TouchPanelLayout, ItsButtonsLeaveTheBattleScreensOwnElementsClear) {
  const bool requested = TouchControls::requested;
  TouchControls::requested = true;
  {
    Battle b(5);
    b.te.engine.system<TouchControls>();
    b.te.run(9.f);
    b.manager().showHideMinimap();
    b.te.frames(2);
    SceneObject* buttons = b.scene().findByPath("/Mobile/Buttons", true);
    ASSERT_NE(buttons, nullptr) << "no touch panel in the battle";
    std::vector<SceneObject*> own;
    const std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
      if (o.get<Control>()) own.push_back(&o);
      for (SceneObject* c : o.children()) collect(*c);
    };
    collect(*buttons);
    ASSERT_GE(own.size(), 6u);
    for (const char* other : {"/Canvas/Game panel/Mission", "/Canvas/CamJoystick", "/Canvas/Minimap",
                              "/Canvas/Game panel/Fight button", "/Canvas/Character panel",
                              "/Canvas/Game panel/Pause button", "/Canvas/Game panel/Units button"}) {
      SceneObject* o = b.scene().findByPath(other, true);
      ASSERT_NE(o, nullptr) << other;
      const Rect r = *screenRectOf(*o);
      for (SceneObject* mine : own) {
        const Rect m = *screenRectOf(*mine);
        const bool apart = m.x + m.width <= r.x || r.x + r.width <= m.x || m.y + m.height <= r.y || r.y + r.height <= m.y;
        EXPECT_TRUE(apart) << mine->name << " covers " << other;
      }
    }
  }
  TouchControls::requested = requested;
}

// ---- Minimap -----------------------------------------------------------------------------------

TEST(Minimap, DrawsBothArmiesWhereTheyStandInsideItsFrame) {
  Battle b(5);
  b.te.run(9.f);
  b.deploy(3, -30.f);
  b.manager().showHideMinimap();
  b.te.frames(2);
  SceneObject* map = b.manager().Minimap.get();
  ASSERT_TRUE(map && map->activeInTree());
  const MinimapView* view = map->get<MinimapView>();
  ASSERT_NE(view, nullptr);
  const Rect frame = GUI::toScreen(*screenRectOf(*map));
  const auto& commands = b.te.engine.system<GuiDrawList>().commands();

  // The frame is drawn round the map itself, not somewhere else.
  const auto framed = std::find_if(commands.begin(), commands.end(), [&](const GuiCommand& c) {
    return c.style.borderWidth > 0.f && std::abs(c.rect.x - frame.x) < 1.f && std::abs(c.rect.y - frame.y) < 1.f &&
           std::abs(c.rect.width - frame.width) < 1.f && std::abs(c.rect.height - frame.height) < 1.f;
  });
  EXPECT_NE(framed, commands.end()) << "no frame round the minimap";

  // One marker per unit, at its place: the player's army below the enemy's.
  const auto markerAt = [&](glm::vec2 p, const glm::vec4& color) {
    return std::any_of(commands.begin(), commands.end(), [&](const GuiCommand& c) {
      const glm::vec2 centre{c.rect.x + c.rect.width * 0.5f, c.rect.y + c.rect.height * 0.5f};
      return glm::distance(centre, p) < 0.5f && c.style.background == color;
    });
  };
  for (const char* tag : {tags::kPlayerUnit, tags::kEnemyUnit}) {
    const glm::vec4 color = std::string(tag) == tags::kPlayerUnit ? view->playerColor : view->enemyColor;
    const std::vector<SceneObject*> units = b.scene().findAllWithTag(tag);
    ASSERT_FALSE(units.empty()) << tag;
    for (SceneObject* u : units) {
      const glm::vec2 p = view->mapPoint(frame, u->transform.position());
      EXPECT_GE(p.x, frame.x);
      EXPECT_LE(p.x, frame.x + frame.width);
      EXPECT_TRUE(markerAt(p, color)) << tag << " " << u->name;
      // Enemies stand at positive z, on the top half; the player's units on the bottom half.
      if (std::string(tag) == tags::kEnemyUnit) {
        EXPECT_LT(p.y, frame.y + frame.height * 0.5f) << u->name;
      } else {
        EXPECT_GT(p.y, frame.y + frame.height * 0.5f) << u->name;
      }
    }
  }
  // The map spans the battle ground: its corners are the map's corners.
  EXPECT_NEAR(view->mapPoint(frame, {view->worldMin.x, 0.f, view->worldMin.y}).y, frame.y + frame.height, 0.01f);
  EXPECT_NEAR(view->mapPoint(frame, {view->worldMax.x, 0.f, view->worldMax.y}).x, frame.x + frame.width, 0.01f);
}

// ---- Battle sounds -----------------------------------------------------------------------------

BattleSounds& sounds(Battle& b) { return *b.scene().find("Battle sounds")->get<BattleSounds>(); }

TEST(BattleSoundsTest, EachDeathArrowAndBlowIsHeardOnceAndPlaysThroughTheEffectsGroup) {
  Battle b(5);
  b.te.run(9.f);
  b.deploy(8, -20.f);
  b.manager().StartFight();
  // Count the arrows as they leave the bow (each one a new object with an Arrow).
  std::vector<std::uint64_t> arrows;
  for (int i = 0; i < 60 * 40 && !Manager::victory && !Manager::gameOver; ++i) {
    b.te.frames(1);
    for (SceneObject* o : b.scene().roots())
      if (o->name.rfind("Arrow", 0) == 0 && std::find(arrows.begin(), arrows.end(), o->serial()) == arrows.end())
        arrows.push_back(o->serial());
  }
  const BattleSounds& s = sounds(b);
  using E = BattleSounds::Event;
  EXPECT_GT(Manager::enemiesKilled + Manager::playersKilled, 0);
  EXPECT_EQ(s.heard(E::Death), Manager::enemiesKilled + Manager::playersKilled);
  EXPECT_EQ(s.heard(E::Bow), int(arrows.size()));
  EXPECT_GT(s.heard(E::Sword), 0);
  for (E e : {E::Sword, E::Bow, E::Death}) {
    EXPECT_GT(s.played(e), 0);
    EXPECT_LE(s.played(e), s.heard(e));
  }
  EXPECT_EQ(s.heard(E::Bomb), 0);
}

TEST(BattleSoundsTest, AFallingCastleAndTheBombAreHeardOnceEach) {
  Battle b(0);
  b.te.run(9.f);
  BattleSounds& s = sounds(b);
  using E = BattleSounds::Event;
  SceneObject* castle = b.scene().findWithTag(tags::kEnemyCastle);
  ASSERT_NE(castle, nullptr);
  castle->get<Castle>()->lives = 0.f;
  Template bomb = Template::load("templates/effects/bomb-explosion.json");
  b.scene().createFrom(bomb, {0.f, 0.f, 20.f}, glm::quat(1, 0, 0, 0));
  b.te.run(2.f);
  EXPECT_EQ(s.heard(E::Castle), 1);
  EXPECT_EQ(s.played(E::Castle), 1);
  EXPECT_EQ(s.heard(E::Bomb), 1);
  EXPECT_EQ(s.played(E::Bomb), 1);
  EXPECT_EQ(s.heard(E::Death), 0);
}

TEST(BattleSoundsTest, AreSynthesisedAndSitUnderTheMusic) {
  Battle b(0);
  const BattleSounds& s = sounds(b);
  const auto loudness = [](const AudioClipPtr& clip) {  // root mean square over the clip
    double sum = 0;
    for (float v : clip->samples()) sum += double(v) * double(v);
    return std::sqrt(sum / double(std::max<std::size_t>(clip->samples().size(), 1)));
  };
  const AudioClipPtr music = AudioClips::find("music");
  ASSERT_TRUE(music);
  for (const AudioClipPtr& clip : {s.sword, s.bow, s.death, s.castleFall, s.bomb}) {
    ASSERT_TRUE(clip) << "a battle sound is missing from the clip library";
    EXPECT_GT(clip->samples().size(), 1000u) << clip->name();
    EXPECT_LT(loudness(clip) * double(s.volume), loudness(music)) << clip->name() << " is louder than the music";
  }
}

TEST(BattleSoundsTest, ABattlePlaysTheSameWithoutItsSounds) {
  const auto fight = [](bool withSounds) {
    Battle b(5, 7);
    if (!withSounds) b.scene().destroy(b.scene().find("Battle sounds"));
    b.te.run(9.f);
    b.deploy(8, -20.f);
    b.manager().StartFight();
    b.te.run(15.f);
    std::vector<float> out{float(Manager::enemiesKilled), float(Manager::playersKilled)};
    for (const char* tag : {tags::kPlayerUnit, tags::kEnemyUnit})
      for (SceneObject* u : b.scene().findAllWithTag(tag)) {
        out.push_back(u->transform.position().x);
        out.push_back(u->transform.position().z);
        out.push_back(u->get<Character>()->lives);
      }
    return out;
  };
  const std::vector<float> with = fight(true), without = fight(false);
  EXPECT_GT(with.size(), 2u);
  EXPECT_EQ(with, without);
}

}  // namespace
}  // namespace cb
