// Deployment: placing and refunding for battle gold, the gold warning, the bomb, box
// selection, the deck buttons, and the touch panel's modes.

#include <gtest/gtest.h>

#include "battle/CamController.h"
#include "battle/Character.h"
#include "battle/CharacterManager.h"
#include "battle/Mobile.h"
#include "battle/Stats.h"
#include "platform/core/Screen.h"
#include "platform/render/Light.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/GuiDrawList.h"
#include "platform/ui/Image.h"
#include "platform/ui/Outline.h"
#include "platform/ui/Text.h"
#include "progression/CharacterBtn.h"
#include "battle/DeploymentTestSupport.h"
#include "battle/UnitTestSupport.h"
#include "platform/anim/Animator.h"

namespace cb {
namespace {

using test::json;

// A type's index here is its id in the deck and in the records; the number is its price. Several
// tests count on 10, 7 and 4 being different, to tell which type was charged or refunded.
const std::vector<test::UnitType> kRoster = {{"Knight", 10}, {"Spearman", 7}, {"Wizard", 4}};

// A bare enemy whose Character is disabled: it neither moves nor fights nor dies, so its health
// changes just when the bomb writes to it.
json enemyAt(const std::string& name, glm::vec3 p) {
  return {{"name", name},
          {"tag", "Enemy"},
          {"transform", {{"position", {p.x, p.y, p.z}}}},
          {"components", {{{"type", "Character"}, {"enabled", false}, {"lives", 100}}}}};
}

// Gold, canStart and the selection modes are static and outlive a scene, so the state is reset on
// both sides of each test: before, against what other tests left, and after, for those that
// follow.
class DeploymentTest : public ::testing::Test {
 protected:
  void SetUp() override { test::resetDeploymentState(); }
  void TearDown() override { test::resetDeploymentState(); }

  /// The field with two deck buttons, deployment open and `unit` chosen (-1: none).
  void open(const json& deployment, const std::vector<json>& objects = {}, int unit = 0) {
    f.build(kRoster, 2, deployment, objects);
    f.openDeployment();
    // The number is a deck slot and not a unit type. With no saved deck, slot 0 offers type 0, the
    // Knight at 10, which is what a tap places in most tests here.
    if (unit >= 0) cm().selectUnit(unit);
  }
  CharacterManager& cm() { return f.deployment(); }
  SceneObject* obj(const std::string& name) { return f.scene().find(name); }
  float lives(const std::string& name) {
    return f.scene().findByPath(name, true)->get<Character>()->lives;
  }
  // A warning object that is missing counts as not shown, so the tests can ask at any time.
  bool warningShown() { return cm().goldWarning && cm().goldWarning->isActive(); }

  test::DeploymentField f;
};

// ---- Placing and refunding -------------------------------------------------------------------

TEST_F(DeploymentTest, PlacingChargesThePriceAndATapWithoutEnoughGoldOnlyWarns) {
  // The gold covers exactly one Knight, so the first tap succeeds and brings it to 0, and the next
  // one has to fail.
  open({{"startGold", 10}});
  ASSERT_EQ(CharacterManager::gold, 10);

  // The ground point is taken before the tap. Afterwards the same ray could meet the new unit
  // instead of the ground.
  const RayHit ground = test::DeploymentField::rayAt(test::DeploymentField::screenOf({0, 0, -5}));
  f.tapWorld({0, 0, -5});
  auto units = f.placed();
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(CharacterManager::gold, 0);
  EXPECT_EQ(units[0]->name, "Knight");
  EXPECT_LT(glm::distance(units[0]->transform.position(), ground.point), 1e-4f);
  EXPECT_NEAR(units[0]->transform.eulerAngles().y, 90.f, 1e-3f) << "the template keeps its own rotation";
  EXPECT_TRUE(obj("Start button")) << "the start button shows after the first placement";
  SceneObject* effect = obj("Spawn effect");
  ASSERT_TRUE(effect);
  // The field is flat, so its normal points straight up, and the effect's forward axis must have
  // been turned to it.
  EXPECT_LT(glm::distance(effect->transform.forward(), glm::vec3(0, 1, 0)), 1e-4f) << "turned to the surface normal";
  EXPECT_FALSE(warningShown());
  EXPECT_EQ(f.scene().find("gold text")->get<Text>()->text, "0");

  // Out of gold: the warning shows for 2 s and nothing is placed.
  f.tapWorld({4, 0, -5});
  EXPECT_EQ(f.placed().size(), 1u);
  EXPECT_EQ(CharacterManager::gold, 0);
  EXPECT_TRUE(warningShown());
  f.run(1.f);
  f.tapWorld({4, 0, -5});  // while it shows, no second warning starts
  // By now about 2 s have passed since the first warning but just 1 s since the second tap. A tap
  // that restarted the time would still have the warning on screen.
  f.run(0.95f);
  EXPECT_FALSE(warningShown()) << "hidden 2 s after the first warning, not after the second tap";
}

TEST_F(DeploymentTest, TappingAnOwnUnitRefundsItsTypesFullPriceEvenWithGoldShort) {
  // A unit the level placed, of unit type 1 (price 7 in the roster; its own record says 99).
  json knight = test::unitTemplate(1, {"Spearman", 99});
  // The record's price of 99 differs from the roster's 7 on purpose: 3 + 7 = 10 shows that the
  // refund goes by the type's price in the roster.
  knight["name"] = "Level knight";
  knight["transform"] = {{"position", {3, 0, -8}}};
  open({{"startGold", 3}}, {knight});

  // Aimed 1 above the ground to hit the unit's body. The refund raises the gold to 10, enough for
  // a Knight, yet the same tap must not place one, as the empty list below confirms.
  f.tapWorld({3, 1, -8});
  EXPECT_EQ(CharacterManager::gold, 10);
  EXPECT_FALSE(obj("Level knight"));
  EXPECT_TRUE(warningShown()) << "the chosen type (10) was not affordable with 3 gold";
  EXPECT_TRUE(f.placed().empty());

  // A unit the player placed comes back the same way.
  f.tapWorld({0, 0, -5});
  ASSERT_EQ(f.placed().size(), 1u);
  EXPECT_EQ(CharacterManager::gold, 0);
  // The gold goes from 10 to 0 with the placement and back to 10 with this tap, so placing and
  // refunding cancel out.
  f.tapWorld({0, 1, -5});
  EXPECT_EQ(CharacterManager::gold, 10);
  EXPECT_TRUE(f.placed().empty());
}

TEST_F(DeploymentTest, TapsOnTheInterfaceNeitherPlaceNorWarn) {
  open({{"startGold", 50}});
  const glm::vec2 onPanel{250, 150};
  // Checks that a ray through this pixel does reach the battle ground. Without that, the tap would
  // place nothing for lack of ground and the test would prove nothing about the panel.
  ASSERT_TRUE(test::DeploymentField::rayAt(onPanel).object->hasTag("Battle ground"))
      << "the panel must lie over the field";
  f.tap(onPanel);
  EXPECT_TRUE(f.placed().empty());
  EXPECT_EQ(CharacterManager::gold, 50);

  // With enough gold the missing warning would mean little. At 0 a tap on the field would warn, so
  // here the panel alone holds it back.
  CharacterManager::gold = 0;
  f.tap(onPanel);
  EXPECT_FALSE(warningShown()) << "no warning for a tap on the interface";
}

TEST_F(DeploymentTest, PlacingWithTouchTestsTheFirstFinger) {
  open({{"startGold", 50}, {"bOrvaneEditor", false}});
  auto tapFinger = [&](glm::vec2 p) {
    // Down and up are fed with a frame between them, so the game sees a complete tap. No mouse
    // input is fed, which means a placement can come just from the finger.
    f.input().feedTouch(0, TouchAction::Down, p);
    f.frames(1);
    f.input().feedTouch(0, TouchAction::Up, p);
    f.frames(1);
  };
  // The first tap lands on the panel and the second on the field, so the 10 gold missing at the
  // end stand for exactly one placement.
  tapFinger({250, 150});  // on the panel
  EXPECT_TRUE(f.placed().empty());
  tapFinger(test::DeploymentField::screenOf({0, 0, -5}));
  EXPECT_EQ(f.placed().size(), 1u);
  EXPECT_EQ(CharacterManager::gold, 40);
}

TEST_F(DeploymentTest, WithNoDeckButtonChosenOnlyTheGoldTextChanges) {
  open({{"startGold", 50}}, {enemyAt("Enemy", {0, 0, -5})}, -1);
  // Gold is written directly, without going through a purchase. The text still follows in the next
  // frame, which shows that it is refreshed from the value and not by the act of buying.
  CharacterManager::gold = 42;
  f.frames(1);
  EXPECT_EQ(f.scene().find("gold text")->get<Text>()->text, "42");

  // Tries placing, the bomb on an enemy and the selection key in turn. With no card chosen each
  // one has to be ignored, although the gold would pay for a Knight.
  f.tapWorld({0, 0, -5});
  cm().placeBomb();
  f.tapWorld({0, 0, -5});
  f.input().feedKey(Key::Space, true);
  f.frames(1);
  EXPECT_TRUE(f.placed().empty());
  EXPECT_EQ(CharacterManager::gold, 42);
  EXPECT_EQ(lives("Enemy"), 100.f);
  EXPECT_FALSE(CharacterManager::selectionMode);
}

TEST_F(DeploymentTest, AfterTheFightStartsTapsNeitherPlaceRefundBombNorSelect) {
  json knight = test::unitTemplate(0, {"Knight", 10});
  knight["name"] = "Level knight";
  knight["transform"] = {{"position", {3, 0, -8}}};
  open({{"startGold", 50}}, {knight, enemyAt("Enemy", {-4, 0, -5})});
  // Set after open(), since the deployment has to be running before the fight can end it. The taps
  // below then try empty ground, an own unit and, with the bomb, an enemy.
  Manager::canStart = true;

  f.tapWorld({0, 0, -5});
  f.tapWorld({3, 1, -8});
  cm().placeBomb();
  f.tapWorld({-4, 0, -5});
  EXPECT_TRUE(f.placed().empty());
  EXPECT_TRUE(obj("Level knight"));
  EXPECT_EQ(CharacterManager::gold, 50);
  EXPECT_EQ(lives("Enemy"), 100.f);

  // Cleared by hand so that a pending bomb cannot be what holds the selection back. isDown tells
  // of a running drag and visible of the box on screen; after the start of the fight a press may
  // set neither.
  cm().isPlacingBomb = false;
  cm().selectCharacters();
  f.press(test::DeploymentField::screenOf({0, 0, -5}));
  EXPECT_FALSE(cm().isDown);
  EXPECT_FALSE(cm().visible);
}

// ---- The bomb --------------------------------------------------------------------------------

TEST_F(DeploymentTest, TheBombKillsEnemiesWithinHalfItsRangeAndNeverOwnUnits) {
  // The camera looks straight down, so the tap lands where the test expects.
  const glm::vec2 centre{float(Screen::width()) / 2, float(Screen::height()) / 2};
  // A range of 10 is a diameter: enemies up to 5 from the impact die, 5 included.
  open({{"startGold", 0}, {"BombRange", 10}}, {});
  SceneObject* cam = f.scene().find("Main Camera");
  cam->transform.setLocalPosition({0, 50, -5});
  cam->transform.setLocalRotation(Transform::fromEuler({90, 0, 0}));
  // The impact point is computed with the same kind of ray as the tap, and the victims are placed
  // relative to it, so the distances do not depend on where exactly the ray lands.
  const glm::vec3 at = test::DeploymentField::rayAt(centre).point;

  struct Victim {
    const char* name;
    glm::vec3 offset;
    const char* tag;
    float lives;
  };
  const Victim victims[] = {
      {"At the edge", {5, 0, 0}, "Enemy", 0},
      {"Inside", {0, 0, -2}, "Enemy", 0},
      {"Just outside", {0, 0, 5.01f}, "Enemy", 100},
      {"Far", {-20, 0, 0}, "Enemy", 100},
      {"Own unit", {1, 0, 0}, "Knight", 100},
  };
  for (const Victim& v : victims) {
    SceneObject* o = f.scene().createObject(v.name);
    // The object stays inactive until its Character is disabled and has its health; otherwise the
    // component could start up before the test has set it.
    o->setActive(false);
    o->transform.setLocalPosition(at + v.offset);
    o->setTag(v.tag);
    auto* c = o->add<Character>();
    c->setEnabled(false);  // asleep: the bomb only sets its health
    c->lives = 100;
    o->setActive(true);
  }
  // The edge case stands or falls with this distance being exactly 5. The check stops the test if
  // adding the offset has rounded it.
  ASSERT_EQ(glm::distance(f.scene().find("At the edge")->transform.position(), at), 5.f);

  // Aiming: the marker hangs over the pointer, its light as wide as the bomb.
  cm().placeBomb();
  f.pointAt(centre);
  SceneObject* marker = obj("Bomb marker");
  ASSERT_TRUE(marker);
  EXPECT_NEAR(marker->transform.position().x, at.x, 1e-4f);
  EXPECT_EQ(marker->transform.position().y, 75.f);
  EXPECT_NEAR(marker->transform.position().z, at.z, 1e-4f);
  // The light's angle takes the full BombRange of 10, not the radius of 5 that decides who is hit.
  EXPECT_EQ(marker->get<Light>()->spotAngle, 10.f);

  f.tap(centre);
  for (const Victim& v : victims) EXPECT_EQ(lives(v.name), v.lives) << v.name;
  EXPECT_TRUE(obj("Explosion"));
  EXPECT_FALSE(obj("Bomb marker"));
  EXPECT_FALSE(cm().isPlacingBomb);
  EXPECT_TRUE(f.placed().empty()) << "a bomb tap places nothing";

  // No reload: the next bomb can go at once.
  cm().placeBomb();
  EXPECT_TRUE(cm().isPlacingBomb);
}

TEST_F(DeploymentTest, ATapOnTheInterfaceCallsTheBombOff) {
  // A range of 60 reaches 30 out, and the enemy stands 15 from the point aimed at, so a bomb
  // dropped there would have killed it.
  open({{"startGold", 0}, {"BombRange", 60}}, {enemyAt("Enemy", {0, 0, -20})});
  cm().placeBomb();
  f.pointAt(test::DeploymentField::screenOf({0, 0, -5}));
  // Confirms that the aiming was under way, so the missing marker further down means it was called
  // off and not that it never began.
  ASSERT_TRUE(obj("Bomb marker"));
  f.tap({250, 150});  // the panel, over the battle ground
  EXPECT_FALSE(cm().isPlacingBomb);
  EXPECT_FALSE(obj("Bomb marker"));
  EXPECT_EQ(lives("Enemy"), 100.f);
  EXPECT_FALSE(obj("Explosion"));
}

TEST_F(DeploymentTest, TheBombsVictimsFallOnTheSpotAndAreCountedWhenTheFightStarts) {
  // Awake units this time, with their controllers: the bomb's effect shows at once, while the
  // deaths and the kill count wait for the fight as before.
  const auto enemy = [](const std::string& name, glm::vec3 at) {
    test::TestUnit u{name, "Enemy", at};
    u.character = {{"levelObj", nullptr}, {"LevelText1", nullptr}, {"LevelText2", nullptr}};
    return test::unit(u);
  };
  // The radius is 4. Hit 1 stands on the impact point, Hit 2 about 2.8 away and Spared 12 away,
  // which makes two hits for the notice to report.
  open({{"startGold", 0}, {"BombRange", 8}},
       {enemy("Hit 1", {0, 0, -5}), enemy("Hit 2", {2, 0, -7}), enemy("Spared", {12, 0, -5})});
  // Reads the state the animator is in, so the tests see the fall as it is shown and not just the
  // health that caused it.
  const auto state = [this](const std::string& name) {
    return f.scene().find(name)->get<Animator>()->currentStateName();
  };
  cm().placeBomb();
  EXPECT_FALSE(cm().bombNotice->isActive()) << "a card is chosen and the fight has not begun: nothing to say";
  f.tapWorld({0, 0, -5});
  // The extra frame lets the animators move on to the fall that the bomb has set off.
  f.frames(1);

  EXPECT_TRUE(obj("Explosion"));
  EXPECT_EQ(state("Hit 1"), "Die");
  EXPECT_EQ(state("Hit 2"), "Die");
  EXPECT_NE(state("Spared"), "Die");
  ASSERT_TRUE(cm().bombNotice->isActive());
  EXPECT_EQ(cm().bombNotice->get<Text>()->text, "Bomb! 2 enemies down.");
  // Still units until the fight: no kill, no gold, tags kept.
  EXPECT_EQ(Manager::enemiesKilled, 0);
  EXPECT_TRUE(obj("Hit 1")->hasTag("Enemy"));
  EXPECT_EQ(lives("Hit 1"), 0.f);

  f.run(3.f);
  EXPECT_FALSE(cm().bombNotice->isActive()) << "the notice goes after a while";
  EXPECT_EQ(state("Hit 1"), "Die") << "they lie where they fell";

  // The bomb left both at 0 lives, and units check their health just while the fight runs. The
  // first frame therefore settles both deaths at once.
  Manager::canStart = true;
  f.frames(1);
  EXPECT_EQ(Manager::enemiesKilled, 2);
  EXPECT_TRUE(obj("Hit 1")->hasTag("Untagged"));
  EXPECT_EQ(state("Hit 1"), "Die") << "the death does not play the fall twice";
  EXPECT_TRUE(obj("Spared")->hasTag("Enemy"));
}

// One reason for refusing the bomb. Each case breaks a single condition, either the chosen card or
// the time, so the text of the notice can be matched to its cause.
struct BombRefusal {
  const char* what;
  int unit;         // deck button chosen, -1 none
  bool fightBegun;
  const char* notice;
};

class BombRefused : public DeploymentTest, public testing::WithParamInterface<BombRefusal> {};

TEST_P(BombRefused, SaysWhyAtOnceAndOnATapAndDropsNothing) {
  const BombRefusal& c = GetParam();
  // The enemy stands right where the tap will land, so its untouched health proves that nothing
  // was dropped.
  open({{"startGold", 0}, {"BombRange", 20}}, {enemyAt("Enemy", {0, 0, -5})}, c.unit);
  // Set after open(), as the deployment must come up normally before the fight is said to have
  // begun.
  Manager::canStart = c.fightBegun;
  cm().placeBomb();
  ASSERT_TRUE(cm().bombNotice->isActive()) << c.what;
  EXPECT_EQ(cm().bombNotice->get<Text>()->text, c.notice);

  // Gone again; a tap on the field says it once more.
  f.run(3.f);
  // The first notice has to be gone here, or the check after the tap could not tell a new notice
  // from the old one.
  ASSERT_FALSE(cm().bombNotice->isActive());
  f.tapWorld({0, 0, -5});
  EXPECT_TRUE(cm().bombNotice->isActive()) << c.what;
  EXPECT_EQ(lives("Enemy"), 100.f);
  EXPECT_FALSE(obj("Explosion"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BombRefused,
    testing::Values(BombRefusal{"no card chosen", -1, false, "Pick a unit card first, then drop the bomb."},
                    BombRefusal{"the fight has begun", 0, true, "The bomb can only be dropped before the fight."}));

TEST_F(DeploymentTest, ABombThatHitsNoEnemySaysSo) {
  // The radius is 2 and the enemy stands 10 away. The bomb is used up all the same: it explodes,
  // and the notice reports the miss.
  open({{"startGold", 0}, {"BombRange", 4}}, {enemyAt("Enemy", {10, 0, -5})});
  cm().placeBomb();
  f.tapWorld({0, 0, -5});
  EXPECT_TRUE(obj("Explosion"));
  ASSERT_TRUE(cm().bombNotice->isActive());
  EXPECT_EQ(cm().bombNotice->get<Text>()->text, "The bomb hit no enemy.");
  EXPECT_EQ(lives("Enemy"), 100.f);
}

// ---- Box selection ---------------------------------------------------------------------------

TEST_F(DeploymentTest, BoxSelectionSelectsUnitsInsideAndHoldingXClearsEvenDuringADrag) {
  // Full unit templates, renamed and moved so that the test can find each by name. They stand 12
  // apart, far enough for a box around one to leave the other out.
  auto knightAt = [](const std::string& name, glm::vec3 p) {
    json k = test::unitTemplate(0, {"Knight", 10});
    k["name"] = name;
    k["transform"] = {{"position", {p.x, p.y, p.z}}};
    return k;
  };
  open({{"startGold", 0}}, {knightAt("A", {-6, 0, -5}), knightAt("B", {6, 0, -5})});
  auto selected = [&](const char* n) { return f.scene().find(n)->get<Character>()->selected; };
  cm().selectCharacters();
  ASSERT_TRUE(CharacterManager::selectionMode);
  EXPECT_EQ(cm().cursor(), "select-cursor.png");
  EXPECT_EQ(f.scene().find("Select button")->get<Image>()->color, glm::vec4(1, 0, 0, 1));

  // Drag a rectangle around A, from below left to above right.
  const glm::vec2 a = test::DeploymentField::screenOf({-6, 0, -5});
  // 40 pixels to each side of A's foot point give the 80 by 80 box checked below.
  const glm::vec2 from = a - glm::vec2(40, 40), to = a + glm::vec2(40, 40);
  f.press(from);
  f.pointAt(to);
  EXPECT_TRUE(cm().visible);
  // The flag is set while the button is still down, so units are selected during the drag and not
  // at its end.
  EXPECT_TRUE(selected("A"));
  EXPECT_FALSE(selected("B"));
  const auto& boxes = f.engine.system<GuiDrawList>().commands();
  ASSERT_EQ(boxes.size(), 1u);
  const float h = float(Screen::height());
  EXPECT_FLOAT_EQ(boxes[0].rect.x, from.x);
  // Pointer positions count from the bottom, so the box's top edge is the upper corner, to.y,
  // taken from the screen height.
  EXPECT_FLOAT_EQ(boxes[0].rect.y, h - to.y) << "GUI rectangles count from the top";
  EXPECT_FLOAT_EQ(boxes[0].rect.width, 80.f);
  EXPECT_FLOAT_EQ(boxes[0].rect.height, 80.f);
  f.release(to);
  EXPECT_FALSE(cm().visible);
  EXPECT_TRUE(selected("A")) << "the selection outlasts the drag";

  // A second drag, around B, with "x" held: A loses its flag although a drag is running; B,
  // inside the rectangle, is selected again by the drag after the clearing.
  const glm::vec2 b = test::DeploymentField::screenOf({6, 0, -5});
  f.press(b - glm::vec2(40, 40));
  // Fed before the pointer moves, so the clearing and the drag's selection happen while the key is
  // held. B ends up selected just because the drag sets it after the clearing.
  f.input().feedKey(Key::X, true);
  f.pointAt(b + glm::vec2(40, 40));
  EXPECT_TRUE(cm().isDown);
  EXPECT_FALSE(selected("A"));
  EXPECT_TRUE(selected("B"));
  f.input().feedKey(Key::X, false);
  f.release(b + glm::vec2(40, 40));

  // Leaving selection mode deselects everyone.
  cm().selectCharacters();
  EXPECT_FALSE(selected("B"));
  EXPECT_EQ(cm().cursor(), "cursor.png");
  EXPECT_EQ(f.scene().find("Select button")->get<Image>()->color, glm::vec4(1));
}

TEST_F(DeploymentTest, SpaceTogglesSelectionModeAndNothingIsPlacedInIt) {
  open({{"startGold", 50}});
  // The mode changes on the press, and one frame is enough for it. The 50 gold would pay for a
  // Knight, so the tap below places nothing because of the mode alone.
  f.input().feedKey(Key::Space, true);
  f.frames(1);
  f.input().feedKey(Key::Space, false);
  ASSERT_TRUE(CharacterManager::selectionMode);
  f.tapWorld({0, 0, -5});
  EXPECT_TRUE(f.placed().empty());
  EXPECT_EQ(CharacterManager::gold, 50);
}

// ---- Deck buttons ----------------------------------------------------------------------------

TEST_F(DeploymentTest, TheDeckTakesItsTypesFromDeckCardAndLevelsFromP) {
  // "DeckCard" plus a slot number names the unit type in that slot, and "P" plus a type its level.
  // The entries go in before the deck is filled, since it reads them at that moment.
  ProfileStore& store = f.engine.profile();
  store.setInt("DeckCard0", 2);  // slot 1 has no entry: it offers type 1
  store.setInt("DeckCard2", 99);  // names no unit type: the slot's own default (2) stands in
  store.setInt("P2", 3);
  // Goes around open() and starts the filling itself, so that the test can look at the deck both
  // before and after the frame in which it is done.
  f.build(kRoster, 3, {}, {});
  CharacterManager& d = cm();
  d.characterList->setActive(true);
  d.startRoutine(d.UpdateCardsDelay());
  EXPECT_FALSE(d.deckReady()) << "the buttons are filled at the end of the frame";
  f.frames(1);
  ASSERT_TRUE(d.deckReady());
  EXPECT_EQ(d.DeckID, (std::vector<int>{2, 1, 2}));

  CharacterBtn& b0 = *d.Deck_cards[0];
  // The price comes from the roster, 4 for the Wizard, while the button's own record keeps 99.
  // Mixing up the two would charge the wrong amount.
  EXPECT_EQ(b0.price, 4);
  EXPECT_EQ(b0.sp, "Wizard.png");
  EXPECT_EQ(b0.level, 3);
  ASSERT_TRUE(b0._mstat);
  EXPECT_EQ(b0._mstat->Name, "Wizard");
  EXPECT_EQ(b0._mstat->id, 2);
  EXPECT_TRUE(b0._mstat->isPlayer);
  EXPECT_EQ(b0._mstat->level, 3);
  // Level 3 adds 40 % to health and 50 % to damage, as for a unit on the field, so the card
  // promises what the placed unit will have.
  EXPECT_FLOAT_EQ(b0._mstat->health, 140);
  EXPECT_EQ(b0._mstat->price, 99) << "the button's record keeps its own price";
  EXPECT_EQ(b0.LevelText->text, "3");
  EXPECT_EQ(b0.PriceText->text, "4");
  EXPECT_EQ(b0.PriceText2->text, "4");
  EXPECT_EQ(b0.avatar->sprite, "Wizard.png");
  EXPECT_EQ(b0.NameText->text, "Wizard");
  EXPECT_EQ(b0.HealthText->text, "140");
  EXPECT_EQ(b0.DmgText->text, "15");
  EXPECT_EQ(b0.RangeText->text, "6");
  EXPECT_EQ(b0.SpeedText->text, "2.4");
  EXPECT_EQ(d.Deck_cards[1]->price, 7);
  EXPECT_EQ(d.Deck_cards[1]->level, 1);

  // Choosing a button highlights every button of that type and shows only their stats panels.
  auto outline = [&](int i) { return d.Deck_cards[std::size_t(i)]->object().get<Outline>()->effectColor; };
  auto statsShown = [&](int i) { return d.Deck_cards[std::size_t(i)]->StatsOBJ->isActive(); };
  // The argument is a slot, but selectedUnit stores the type found there. For slot 1 the two
  // happen to be equal.
  d.selectUnit(1);
  EXPECT_EQ(d.selectedUnit, 1);
  EXPECT_EQ(outline(1), d.highlightColor);
  EXPECT_EQ(outline(0), d.baseColor);
  EXPECT_FALSE(statsShown(0));
  EXPECT_TRUE(statsShown(1));
  // Slot 0 holds type 2, and so does slot 2, so both buttons light up and open their panels, and
  // the button chosen before goes back to its base look.
  d.selectUnit(0);
  EXPECT_EQ(d.selectedUnit, 2);
  EXPECT_EQ(outline(0), d.highlightColor);
  EXPECT_EQ(outline(2), d.highlightColor);
  EXPECT_EQ(outline(1), d.baseColor);
  EXPECT_TRUE(statsShown(0) && statsShown(2));
  EXPECT_FALSE(statsShown(1));
}

// ---- The touch panel -------------------------------------------------------------------------

TEST_F(DeploymentTest, DeployModeAndSelectionModeExcludeEachOther) {
  open({{"startGold", 0}},
       {{{"name", "Mobile"}, {"components", {{{"type", "Mobile"}}}}},
        {{"name", "Canvas2"},
         {"components", {{{"type", "Canvas"}}}},
         {"children", {test::uiElement("Deploy units button", 1180, 300, 80, 80)}}}});
  // The modes are changed from two sides, the panel and the CharacterManager, so each has to
  // switch off the other's. The camera is free just when neither mode is on.
  Mobile& mobile = *obj("Mobile")->get<Mobile>();
  Image& deployImage = *obj("Deploy units button")->get<Image>();

  cm().selectCharacters();
  EXPECT_TRUE(CharacterManager::selectionMode);
  EXPECT_FALSE(Mobile::camEnabled);

  mobile.toggleDeployMode();  // deploying ends selecting
  EXPECT_TRUE(Mobile::deployMode);
  EXPECT_FALSE(CharacterManager::selectionMode);
  EXPECT_FALSE(Mobile::camEnabled);
  EXPECT_EQ(deployImage.color, glm::vec4(1, 0, 0, 1));

  cm().selectCharacters();  // and selecting ends deploying
  EXPECT_TRUE(CharacterManager::selectionMode);
  EXPECT_FALSE(Mobile::deployMode);
  EXPECT_FALSE(Mobile::camEnabled);
  EXPECT_EQ(deployImage.color, glm::vec4(1));

  cm().selectCharacters();
  // Switching selection off, with deploying already ended, leaves no mode active and gives the
  // camera back.
  EXPECT_TRUE(Mobile::camEnabled);
}

TEST_F(DeploymentTest, TheMoveButtonsSlideTheCameraOnlyWhileTheCameraIsFree) {
  open({{"startGold", 0}}, {{{"name", "Mobile"}, {"components", {{{"type", "Mobile"}}}}}});
  Mobile& mobile = *obj("Mobile")->get<Mobile>();
  Transform& cam = f.scene().find("Main Camera")->transform;
  const glm::vec3 start = cam.position();
  // An unknown direction must be ignored. If it moved the camera or blocked the next button, the
  // distances below would be off.
  mobile.moveCameraButtonDown("sideways");  // not a direction
  mobile.moveCameraButtonDown("right");
  f.frames(60);
  // 60 frames are about one second, so the camera covers movespeed units along x, with 5 % allowed
  // for the first and last frame. No movement along z may creep in.
  EXPECT_NEAR(cam.position().x - start.x, CamController::movespeed, 0.05f * CamController::movespeed);
  EXPECT_NEAR(cam.position().z, start.z, 1e-3f);

  // The button is still held here, so the camera stops because of the flag and not because of a
  // release.
  Mobile::camEnabled = false;
  const glm::vec3 held = cam.position();
  f.frames(30);
  EXPECT_EQ(cam.position(), held);
  // Released while the camera is locked. The release must count all the same, or the camera would
  // slide off again as soon as it is freed.
  mobile.moveCameraButtonUp("right");
  Mobile::camEnabled = true;
  f.frames(30);
  EXPECT_EQ(cam.position(), held);
}

TEST_F(DeploymentTest, InMoveModeAPressInSelectionModeStartsNoBox) {
  open({{"startGold", 0}}, {{{"name", "Mobile"}, {"components", {{{"type", "Mobile"}}}}}});
  cm().selectCharacters();
  // In move mode the primary press is what sends selected units to a point, so the same press must
  // not also open a selection box.
  obj("Mobile")->get<Mobile>()->switchSelectionMode();
  ASSERT_TRUE(Mobile::selectionModeMove);
  f.press(test::DeploymentField::screenOf({0, 0, -5}));
  EXPECT_FALSE(cm().isDown);
}

}  // namespace
}  // namespace cb
