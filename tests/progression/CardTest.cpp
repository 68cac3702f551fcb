// The unit card: what it shows of its unit type, the lock and its button, the cards bar that
// runs up to collected / needed, and the cards of every card screen matching the roster, which
// the menu scenes bring along when they are loaded on their own.

#include <functional>

#include <gtest/gtest.h>

#include "platform/store/ProfileStore.h"
#include "progression/CardTestSupport.h"

namespace cb {
namespace {

using test::CardScreens;

TEST(Card, ShowsItsTypeAtThePlayersLevelWithTheCardsBarRunningUp) {
  CardScreens m;
  test::makeCardRoster(m.scene(), test::twelveTypes(), {10, 20});
  m.profile().setInt("CardsFound4", 3);
  m.openUpgradePanel();
  Card& card = m.upgradeCard(4);
  EXPECT_EQ(test::textOf(card.levelText), "等级 1");
  EXPECT_EQ(test::textOf(card.priceText), "14");
  EXPECT_EQ(test::textOf(card.cardNameText), "Type 4");
  EXPECT_EQ(card.AvatarImg->sprite, "avatars/type4");
  EXPECT_EQ(test::textOf(card.RemainingCardsText), "3/10");
  EXPECT_FLOAT_EQ(test::fillOf(card.FillBar), 0.3f) << "0.01 a frame, and no further than the share";
  EXPECT_FALSE(card.Hint->isActive());

  // A new refresh starts the bar from empty again and replaces the running one.
  m.profile().setInt("CardsFound4", 25);
  m.profile().setInt("P4", 2);
  card.UpdateInfo();
  EXPECT_LE(test::fillOf(card.FillBar), 0.01f) << "at most its first step";
  EXPECT_EQ(test::textOf(card.levelText), "等级 2");
  EXPECT_EQ(test::textOf(card.RemainingCardsText), "25/20");
  EXPECT_TRUE(card.Hint->isActive());
  m.frames(20);
  EXPECT_NEAR(test::fillOf(card.FillBar), 0.2f, 0.011f);
  m.run(2.f);
  EXPECT_FLOAT_EQ(test::fillOf(card.FillBar), 1.f);
}

TEST(Card, LockedTypesShowTheLockAndTakeNoPressesWhereTheScreenSaysSo) {
  CardScreens m;
  test::makeCardRoster(m.scene(), test::twelveTypes(), {10});
  m.profile().setInt("uCard11", 1);
  m.openUpgradePanel();
  for (int k : {0, 7, 8, 10, 11}) {
    const bool locked = k == 8 || k == 10;
    Card& card = m.upgradeCard(k);
    EXPECT_EQ(card.xLock->isActive(), locked) << k;
    EXPECT_EQ(card.locked, locked) << k;
    EXPECT_EQ(card.object().get<Button>()->interactable, !locked) << k;
  }
  // The character scene's cards keep taking presses, so that a locked type can be chosen and bought.
  CardScreens c;
  test::makeCardRoster(c.scene(), test::twelveTypes(), {10});
  c.openCharacters();
  Card& locked = *c.view().cards[8];
  EXPECT_TRUE(locked.xLock->isActive());
  EXPECT_TRUE(locked.object().get<Button>()->interactable);
}

TEST(Card, ADeckSlotHasNoLock) {
  CardScreens m;
  test::makeCardRoster(m.scene(), test::twelveTypes(), {10});
  m.profile().setInt("DeckCard1", 9);  // from a profile that had type 9 unlocked
  m.openDeck();
  Card& slot = *m.deck().Deck_cards[1];
  EXPECT_EQ(slot.unitId(), 9);
  EXPECT_FALSE(slot.xLock->isActive());
  EXPECT_TRUE(m.deck().cards[9]->xLock->isActive()) << "its card in the list is locked";
}

TEST(CardScreens, EveryCardShowsTheRosterEntryOfItsPlace) {
  const struct {
    const char* screen;
    std::function<void(CardScreens&)> open;
    std::function<std::vector<Ref<Card>>(CardScreens&)> cards;
  } screens[] = {
      {"upgrade panel", [](CardScreens& m) { m.openUpgradePanel(); }, [](CardScreens& m) { return m.upgrades().cards; }},
      {"deck screen", [](CardScreens& m) { m.openDeck(); }, [](CardScreens& m) { return m.deck().cards; }},
      {"character scene", [](CardScreens& m) { m.openCharacters(); }, [](CardScreens& m) { return m.view().cards; }},
  };
  for (const auto& s : screens) {
    SCOPED_TRACE(s.screen);
    CardScreens m;
    s.open(m);  // the scene on its own brings the game's roster
    const GameCharacters* roster = GameCharacters::instance;
    ASSERT_NE(roster, nullptr);
    ASSERT_EQ(roster->count(), 12);
    const std::vector<Ref<Card>> cards = s.cards(m);
    ASSERT_EQ(int(cards.size()), roster->count());
    for (int k = 0; k < roster->count(); ++k) {
      SCOPED_TRACE("card " + std::to_string(k));
      ASSERT_TRUE(cards[std::size_t(k)]);
      const Stats& unit = *roster->templateStats(k);
      const Stats& shown = *cards[std::size_t(k)]->object().get<Stats>();
      EXPECT_EQ(shown.id, k);
      EXPECT_EQ(shown.Name, unit.Name);
      EXPECT_EQ(shown.price, unit.price);
      EXPECT_EQ(shown.avatar, unit.avatar);
      EXPECT_FLOAT_EQ(shown.b_health, unit.b_health);
      EXPECT_FLOAT_EQ(shown.b_dmg, unit.b_dmg);
    }
  }
}

}  // namespace
}  // namespace cb
