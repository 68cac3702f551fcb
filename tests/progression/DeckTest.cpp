// The battle deck screen: the slots hold the "DeckCard" types (absent: the slot's own index) and
// hide those cards from the list, a change and a select put a card into a slot and store it, a
// select with no slot chosen does nothing, locked cards have no select button, the average
// price is rounded down, and the deck has as many slots as the battle has deck buttons.

#include <gtest/gtest.h>

#include "battle/CharacterManager.h"
#include "platform/store/ProfileStore.h"
#include "progression/CardTestSupport.h"

namespace cb {
namespace {

using test::CardScreens;

// Prices of the test roster's first types: the fresh deck (types 0..4) sums to 67, 13.4 a slot.
const std::vector<int> kPrices = {10, 11, 12, 16, 18};

TEST(Deck, FreshProfileHoldsTheFirstTypesAndHidesTheirCards) {
  CardScreens m;
  test::makeCardRoster(m.scene(), test::twelveTypes(kPrices), {5});
  m.openDeck();
  DeckManager& d = m.deck();
  ASSERT_EQ(d.Deck_cards.size(), 5u);
  for (int s = 0; s < 5; ++s) {
    EXPECT_EQ(m.slotType(s), s) << "slot " << s;
    EXPECT_TRUE(d.Deck_cards[std::size_t(s)]->object().isActive());
    EXPECT_EQ(test::textOf(d.Deck_cards[std::size_t(s)]->cardNameText), "Type " + std::to_string(s));
  }
  for (int k = 0; k < 12; ++k) EXPECT_EQ(m.cardListed(k), k >= 5) << "card " << k;
  EXPECT_EQ(test::textOf(d.AvgCostText), "13") << "67 / 5, rounded down";
  EXPECT_EQ(d.ID, -1);
  EXPECT_FALSE(m.profile().hasKey("DeckCard0")) << "showing the deck writes nothing";
}

TEST(Deck, SlotsAppearOnePerFrame) {
  CardScreens m;
  test::makeCardRoster(m.scene(), test::twelveTypes(kPrices), {5});
  m.enter(test::kMainMenuScene);
  m.frames(1);
  m.click("Deck button");  // two frames: the first two slots are in
  DeckManager& d = m.deck();
  auto shown = [&] {
    int n = 0;
    for (const auto& slot : d.Deck_cards) n += slot->object().isActive();
    return n;
  };
  const int before = shown();
  EXPECT_LT(before, 5);
  m.frames(1);
  EXPECT_EQ(shown(), before + 1);
}

TEST(Deck, ChangeThenSelectPutsTheCardInTheSlotAndStoresIt) {
  {
    CardScreens m;
    test::makeCardRoster(m.scene(), test::twelveTypes(kPrices), {5});
    m.profile().setInt("uCard9", 1);
    m.openDeck();
    m.click("Deck slot 0 change");
    DeckManager& d = m.deck();
    EXPECT_EQ(d.ID, 0);
    for (int s = 0; s < 5; ++s) {
      const std::string slot = "Deck slot " + std::to_string(s);
      EXPECT_FALSE(m.shown(std::string(CardScreens::kDeck) + "/Slots/" + slot + "/" + slot + " change"));
    }
    EXPECT_EQ(d.Deck_cards[0]->object().get<Outline>()->effectColor, glm::vec4(1, 0.92f, 0.016f, 1));
    EXPECT_EQ(d.Deck_cards[1]->object().get<Outline>()->effectColor, glm::vec4(0, 1, 1, 1));

    m.click("Deck card 9 select");
    EXPECT_EQ(m.profile().getInt("DeckCard0", -1), 9);
    EXPECT_FALSE(m.profile().hasKey("DeckCard1"));
    EXPECT_EQ(m.slotType(0), 9);
    EXPECT_EQ(test::textOf(d.Deck_cards[0]->cardNameText), "Type 9");
    EXPECT_FALSE(m.cardListed(9)) << "now in the deck";
    EXPECT_TRUE(m.cardListed(0)) << "out of the deck, back in the list";
    EXPECT_EQ(test::textOf(d.AvgCostText), std::to_string((19 + 11 + 12 + 16 + 18) / 5));
    for (int k = 0; k < 12; ++k) EXPECT_FALSE(m.selectShown(k));
    EXPECT_TRUE(m.shown(std::string(CardScreens::kDeck) + "/Slots/Deck slot 0/Deck slot 0 change"));
  }

  // A stored entry shows on the next opening.
  CardScreens again;
  test::makeCardRoster(again.scene(), test::twelveTypes(kPrices), {5});
  again.profile().setInt("uCard9", 1);
  again.profile().setInt("DeckCard0", 9);
  again.openDeck();
  EXPECT_EQ(again.slotType(0), 9);
  EXPECT_TRUE(again.cardListed(0));
}

TEST(Deck, SelectWithoutAChosenSlotChangesNothing) {
  CardScreens m;
  test::makeCardRoster(m.scene(), test::twelveTypes(kPrices), {5});
  m.openDeck();
  DeckManager& d = m.deck();
  ASSERT_EQ(d.ID, -1);
  m.click("Deck card 7");  // the card itself is bound to Select too
  d.Select(6);
  EXPECT_FALSE(m.profile().hasKey("DeckCard0"));
  for (int s = 0; s < 5; ++s) EXPECT_EQ(m.slotType(s), s);
  EXPECT_TRUE(m.cardListed(6));
  EXPECT_TRUE(m.cardListed(7));
}

TEST(Deck, LockedCardsNeverShowASelectButton) {
  CardScreens m;
  test::makeCardRoster(m.scene(), test::twelveTypes(kPrices), {5});
  m.profile().setInt("uCard10", 1);  // bought: no longer locked
  m.openDeck();
  m.click("Deck slot 2 change");
  for (int k = 5; k < 12; ++k) {
    const bool unlocked = k < 8 || k == 10;
    EXPECT_EQ(m.selectShown(k), unlocked) << "card " << k;
    EXPECT_EQ(m.deck().cards[std::size_t(k)]->xLock->isActive(), !unlocked) << "card " << k;
  }
  m.click("Deck card 8");  // a locked card does not take presses either
  EXPECT_FALSE(m.profile().hasKey("DeckCard2"));
  EXPECT_EQ(m.slotType(2), 2);
}

TEST(Deck, EntryThatNamesNoUnitTypeShowsTheSlotsOwnType) {
  CardScreens m;
  test::makeCardRoster(m.scene(), test::twelveTypes(kPrices), {5});
  m.profile().setInt("DeckCard3", 40);
  m.openDeck();
  EXPECT_EQ(m.slotType(3), 3);
  EXPECT_FALSE(m.cardListed(3));
  EXPECT_EQ(m.profile().getInt("DeckCard3", -1), 40) << "the stored entry is left until the player changes it";
}

TEST(Deck, HasAsManySlotsAsTheBattleHasDeckButtons) {
  CardScreens m;
  m.openDeck();
  const std::size_t slots = m.deck().Deck_cards.size();
  const std::size_t changes = m.deck().changeBtns.size();
  EXPECT_EQ(m.deck().cards.size(), std::size_t(GameCharacters::instance->count()));
  EXPECT_EQ(m.deck().selectBtns.size(), m.deck().cards.size());
  // The game's roster, fresh: the slots hold the first five types.
  for (int s = 0; s < int(slots); ++s) EXPECT_EQ(m.slotType(s), s);

  m.enter(test::kBattleScene);
  const CharacterManager* battle = m.scene().findComponent<CharacterManager>();
  ASSERT_NE(battle, nullptr);
  EXPECT_EQ(slots, battle->Deck_cards.size());
  EXPECT_EQ(changes, slots);
}

}  // namespace
}  // namespace cb
