// The character scene: browsing the unit types with the cards and arrows, one turning model per
// type with only the chosen one shown, buying a locked type for 400 coins per battle-gold of its
// price, and the way back to the main menu.

#include <gtest/gtest.h>

#include "battle/SimpleRotation.h"
#include "platform/camera/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/ModelLook.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Scrollbar.h"
#include "progression/CardTestSupport.h"

namespace cb {
namespace {

using test::CardScreens;

// Plays the character scene through its buttons and through direct ShowInfo and UnLock calls, then
// reads back the labels, models, locks and stored profile. Most tests first make a roster with
// known prices and fill the profile, and only then open the scene, because the screen has to find
// both when it loads. The two model tests use the game's own roster, since they compare the
// scene's models with it. This helper supplies the price list for the tests about locking and
// buying.
std::vector<test::CardUnit> typesWithPrice12At9() {
  std::vector<int> prices(12);
  for (int i = 0; i < 12; ++i) prices[std::size_t(i)] = 10 + i;
  // Type 9 costs 12 in place of 19, so it sells for 400 * 12 = 4800 coins and a price taken from
  // the wrong card would show.
  prices[9] = 12;
  return test::twelveTypes(prices);
}

TEST(CharacterView, OpensOnTheFirstCardWithTheCoins) {
  CardScreens m;
  test::makeCardRoster(m.scene(), test::twelveTypes(), {5});
  m.profile().setInt("Coins", 2500);
  m.profile().setInt("P0", 3);
  m.openCharacters();
  CharacterView& v = m.view();
  EXPECT_EQ(v.Id, 0);
  EXPECT_EQ(test::textOf(v.coinText), "2500");
  EXPECT_EQ(test::textOf(v.CardNameText), "Type 0");
  // P0 is the stored level of type 0, and the view shows it without the word that the cards put
  // before it.
  EXPECT_EQ(test::textOf(v.LevelText), "3") << "the bare number";
  // Base 100 health, 10 damage, range 5, speed 2 at level 3.
  EXPECT_EQ(test::textOf(v.HealthText), "140");
  // At level 3 the damage is half as much again as its base, while range and speed are up by a
  // fifth: 5 to 6 and 2 to 2.4.
  EXPECT_EQ(test::textOf(v.DamageText), "15");
  EXPECT_EQ(test::textOf(v.RangeText), "6");
  EXPECT_EQ(test::textOf(v.SpeedText), "2.4");
  EXPECT_EQ(test::textOf(v.CostText), "10");
  // The chosen card is outlined in yellow, the others in cyan.
  EXPECT_EQ(v.cards[0]->object().get<Outline>()->effectColor, glm::vec4(1, 0.92f, 0.016f, 1));
  EXPECT_EQ(v.cards[1]->object().get<Outline>()->effectColor, glm::vec4(0, 1, 1, 1));
}

TEST(CharacterView, ArrowsStepThroughTheCardsAndStopAtBothEnds) {
  CardScreens m;
  test::makeCardRoster(m.scene(), test::twelveTypes(), {5});
  m.openCharacters();
  CharacterView& v = m.view();
  m.click("Previous button");
  EXPECT_EQ(v.Id, 0);
  m.click("Next button");
  EXPECT_EQ(v.Id, 1);
  EXPECT_EQ(test::textOf(v.CardNameText), "Type 1");
  // The scrollbar follows Id / count, so the last of twelve cards puts it at 11/12 and not at 1.
  EXPECT_FLOAT_EQ(v.sc->value, 1.f / 12.f);
  // From card 1, ten presses reach card 11 and the eleventh has to be ignored.
  for (int i = 0; i < 11; ++i) m.click("Next button");
  EXPECT_EQ(v.Id, 11) << "the last card stays";
  EXPECT_EQ(test::textOf(v.CardNameText), "Type 11");
  EXPECT_FLOAT_EQ(v.sc->value, 11.f / 12.f);
  // One step back gives 10 at once, which shows that the ignored press was not counted somewhere.
  m.click("Previous button");
  EXPECT_EQ(v.Id, 10);
}

TEST(CharacterView, ShowsOnlyTheChosenTypesModel) {
  CardScreens m;
  m.openCharacters();
  CharacterView& v = m.view();
  ASSERT_EQ(int(v.Characters.size()), GameCharacters::instance->count());
  // Both ends and one from the middle; each pass must also hide the model shown by the pass
  // before.
  for (int id : {0, 5, 11}) {
    v.ShowInfo(id);
    for (int k = 0; k < int(v.Characters.size()); ++k)
      EXPECT_EQ(v.Characters[std::size_t(k)]->isActive(), k == id) << "showing " << id << ", model " << k;
  }
}

TEST(CharacterView, EachModelIsTheUnitTypesOwnAndTurns) {
  CardScreens m;
  m.openCharacters();
  CharacterView& v = m.view();
  const GameCharacters& roster = *GameCharacters::instance;
  for (int k = 0; k < roster.count(); ++k) {
    SCOPED_TRACE("unit type " + std::to_string(k));
    SceneObject& model = *v.Characters[std::size_t(k)];
    const ModelLook* look = model.get<ModelLook>();
    ASSERT_NE(look, nullptr);
    // The battle draws a unit by its name; the scene's model must be the same one.
    EXPECT_EQ(look->model.model, LookModel::Unit);
    EXPECT_EQ(look->model.unit, modelKindForUnitName(roster.templateStats(k)->Name));
    EXPECT_NE(model.get<SimpleRotation>(), nullptr);
    EXPECT_GT(model.get<SimpleRotation>()->speed, 0.f);
  }
  // What the renderer needs to show them.
  ASSERT_NE(Camera::main(), nullptr);
  EXPECT_NE(m.scene().findComponent<Light>(), nullptr);

  // Only the chosen model is active, so type 2 has to be shown before its turning can be watched.
  v.ShowInfo(2);
  SceneObject& shown = *v.Characters[2];
  const glm::quat before = shown.transform.rotation();
  m.run(0.5f);
  // The dot product of two equal unit quaternions is 1; a difference of 1e-4 corresponds to a turn
  // of about 1.6 degrees.
  EXPECT_GT(std::abs(glm::dot(before, shown.transform.rotation()) - 1.f), 1e-4f) << "it turns";
}

TEST(CharacterView, LockedTypesShowTheLockAndBuyButtonFromEightOnly) {
  CardScreens m;
  test::makeCardRoster(m.scene(), typesWithPrice12At9(), {5});
  m.openCharacters();
  CharacterView& v = m.view();
  for (int id = 0; id < 12; ++id) {
    v.ShowInfo(id);
    const bool locked = id >= 8;
    EXPECT_EQ(v.cards[std::size_t(id)]->xLock->isActive(), locked) << id;
    EXPECT_EQ(v.BuyBtn->isActive(), locked) << id;
    // Type 8 shows 400 * 18 = 7200 and type 9 shows 4800, while an unlocked type shows "0"
    // whatever its roster price.
    EXPECT_EQ(test::textOf(v.priceText), locked ? std::to_string(400 * (id == 9 ? 12 : 10 + id)) : "0") << id;
  }
}

TEST(CharacterView, BuyingALockedTypeUnlocksItForItsPrice) {
  const struct {
    int coins;
    // More than enough, exactly enough and one coin short of 4800: the price itself must suffice,
    // leaving 0 coins.
    bool bought;
  } cases[] = {{5000, true}, {4800, true}, {4799, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("coins " + std::to_string(c.coins));
    // Made anew for each case, because the second purchase needs type 9 to be locked again.
    CardScreens m;
    test::makeCardRoster(m.scene(), typesWithPrice12At9(), {5});
    m.profile().setInt("Coins", c.coins);
    m.openCharacters();
    CharacterView& v = m.view();
    for (int i = 0; i < 9; ++i) m.click("Next button");
    ASSERT_EQ(v.Id, 9);
    ASSERT_EQ(test::textOf(v.priceText), "4800");
    m.click("Buy button");

    const ProfileStore& p = m.profile();
    // The default of -1 tells a missing Coins key from a balance that was spent down to 0.
    EXPECT_EQ(p.getInt("Coins", -1), c.bought ? c.coins - 4800 : c.coins);
    EXPECT_EQ(p.getInt("uCard9", 0), c.bought ? 1 : 0);
    // A refused purchase must not write the key at all; getInt alone would not tell a stored 0
    // from no entry.
    EXPECT_EQ(p.hasKey("uCard9"), c.bought);
    EXPECT_EQ(v.BuyBtn->isActive(), !c.bought);
    EXPECT_EQ(v.cards[9]->xLock->isActive(), !c.bought);
    EXPECT_EQ(v.cards[9]->locked, !c.bought);
    EXPECT_EQ(test::textOf(v.coinText), std::to_string(c.bought ? c.coins - 4800 : c.coins));
    EXPECT_EQ(m.shown("/Canvas/Unit unlocked"), c.bought);
    EXPECT_EQ(m.shown("/Canvas/Too few coins"), !c.bought);
  }
}

TEST(CharacterView, BuyingWhatIsAlreadyUnlockedTakesNoCoins) {
  CardScreens m;
  test::makeCardRoster(m.scene(), typesWithPrice12At9(), {5});
  m.profile().setInt("Coins", 5000);
  m.profile().setInt("uCard9", 1);
  m.openCharacters();
  CharacterView& v = m.view();
  // Type 7 is below the locked range and type 9 is unlocked by its profile key, so both ways of
  // being unlocked are covered.
  for (int id : {7, 9}) {
    v.ShowInfo(id);
    EXPECT_FALSE(v.BuyBtn->isActive());
    // Called directly because the buy button is hidden. The 5000 coins would cover the 4800 for
    // type 9, so there the balance is not kept by a lack of money.
    v.UnLock();
    EXPECT_EQ(m.profile().getInt("Coins", -1), 5000) << id;
  }
}

TEST(CharacterView, HintOnlyForAnUnlockedTypeWithEnoughCards) {
  CardScreens m;
  test::makeCardRoster(m.scene(), test::twelveTypes(), {5});
  m.profile().setInt("CardsFound3", 5);
  m.profile().setInt("CardsFound8", 9);  // locked
  m.openCharacters();
  CharacterView& v = m.view();
  const struct {
    int id;
    const char* shown;
    bool hint;
  } cases[] = {{2, "1/5", false}, {3, "5/5", true}, {8, "9/5", false}};
  for (const auto& c : cases) {
    v.ShowInfo(c.id);
    EXPECT_EQ(test::textOf(v.RemainingCardsText), c.shown) << c.id;
    EXPECT_EQ(v.Hint->isActive(), c.hint) << c.id;
  }
}

TEST(CharacterView, BackLeadsToTheMainMenuBehindTheLoadingPanel) {
  CardScreens m;
  m.openCharacters();
  // The overlay from entering the scene must be gone first, so that it does not cover the Back
  // button.
  ASSERT_FALSE(m.shown("/Canvas/Loading"));
  m.click("Back button");
  EXPECT_TRUE(m.runUntilScene(test::kMainMenuScene, 0.5f));
}

}  // namespace
}  // namespace cb
