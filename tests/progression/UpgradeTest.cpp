// The card-upgrade panel of the main menu and its badge: readiness of an upgrade (the card and
// the panel from C >= N, the badge only from C > N), the cost and what an upgrade writes, too few
// coins, the next level's values, and the panel's cards matching the roster.

#include <gtest/gtest.h>

#include "battle/GameCharacters.h"
#include "platform/store/ProfileStore.h"
#include "progression/CardTestSupport.h"

namespace cb {
namespace {

using test::CardScreens;

// The first upgrade of every test type needs 5 cards and so costs 1000 coins.
const std::vector<int> kCardsPerLevel = {5, 10, 20};

TEST(UpgradeReadiness, CardAndButtonFromEnoughCardsBadgeOnlyFromOneMore) {
  const struct {
    bool stored;
    int cards;
    const char* shown;
    bool ready;  // the card's hint, the panel's hint and a usable upgrade button
    int badge;
  } cases[] = {{false, 0, "1/5", false, 0}, {true, 4, "4/5", false, 0}, {true, 5, "5/5", true, 0},
               {true, 6, "6/5", true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("cards ") + c.shown);
    CardScreens m;
    test::makeCardRoster(m.scene(), test::twelveTypes(), kCardsPerLevel);
    if (c.stored) m.profile().setInt("CardsFound0", c.cards);
    m.openUpgradePanel();

    Card& card = m.upgradeCard(0);
    EXPECT_EQ(test::textOf(card.RemainingCardsText), c.shown);
    EXPECT_EQ(card.Hint->isActive(), c.ready);
    m.click("Upgrade card 0");
    m.run(2.f);  // the bar fills by 0.01 a frame
    EXPECT_EQ(m.info("Cards/Count"), c.shown);
    EXPECT_EQ(m.shown(std::string(CardScreens::kInfo) + "/Cards/Hint"), c.ready);
    EXPECT_EQ(m.upgradeButton().interactable, c.ready);
    EXPECT_FLOAT_EQ(test::fillOf(m.upgrades().FillBar), std::min(1.f, (c.stored ? c.cards : 1) / 5.f));

    const std::string badge = "/Canvas/Buttons/Cards button/Upgrade badge";
    EXPECT_EQ(m.shown(badge), c.badge > 0);
    EXPECT_EQ(m.text(badge + "/Text"), std::to_string(c.badge));
  }
}

TEST(UpgradeReadiness, BadgeCountsEveryTypeWithCardsToSpareAtItsOwnLevel) {
  CardScreens m;
  test::makeCardRoster(m.scene(), test::twelveTypes(), kCardsPerLevel);
  ProfileStore& p = m.profile();
  p.setInt("CardsFound1", 6);   // level 1 needs 5
  p.setInt("CardsFound2", 6);   // but at level 2 it needs 10
  p.setInt("P2", 2);
  p.setInt("CardsFound11", 30);  // level 9 is past the list: its last entry (20) serves
  p.setInt("P11", 9);
  m.enter(test::kMainMenuScene);
  m.frames(10);
  auto& badge = *m.scene().findComponent<UpgradeNotification>();
  EXPECT_EQ(badge.notification, 2);
  EXPECT_EQ(m.text("/Canvas/Buttons/Cards button/Upgrade badge/Text"), "2");

  // Cards spent elsewhere show within five physics steps.
  p.setInt("CardsFound1", 5);
  p.setInt("CardsFound11", 1);
  m.frames(6);
  EXPECT_EQ(badge.notification, 0);
  EXPECT_FALSE(m.shown("/Canvas/Buttons/Cards button/Upgrade badge"));
}

TEST(Upgrade, UsesTheCardsAndCoinsAndRaisesTheLevel) {
  CardScreens m;
  test::makeCardRoster(m.scene(), test::twelveTypes(), kCardsPerLevel);
  m.profile().setInt("CardsFound0", 7);
  m.profile().setInt("Coins", 1500);
  m.openUpgradePanel();
  m.click("Upgrade card 0");
  EXPECT_EQ(m.info("Cost/Text"), "1000");
  EXPECT_EQ(m.text(std::string(CardScreens::kPanel) + "/Coins/Text"), "1500");
  m.click("Upgrade button");

  const ProfileStore& p = m.profile();
  EXPECT_EQ(p.getInt("CardsFound0", -1), 2);
  EXPECT_EQ(p.getInt("Coins", -1), 500);
  EXPECT_EQ(p.getInt("P0", -1), 2);
  EXPECT_TRUE(m.shown(std::string(CardScreens::kPanel) + "/Card upgraded"));
  EXPECT_FALSE(m.shown(std::string(CardScreens::kPanel) + "/Too few coins"));
  // The card and the panel show the new level and the next upgrade.
  EXPECT_EQ(test::textOf(m.upgradeCard(0).levelText), "等级 2");
  EXPECT_EQ(test::textOf(m.upgradeCard(0).RemainingCardsText), "2/10");
  EXPECT_EQ(m.info("Level"), "等级 2");
  EXPECT_EQ(m.info("Cards/Count"), "2/10");
  EXPECT_EQ(m.info("Cost/Text"), "2000");
  EXPECT_EQ(m.text(std::string(CardScreens::kPanel) + "/Coins/Text"), "500");
  EXPECT_FALSE(m.upgradeButton().interactable);
  // No other type changed.
  EXPECT_FALSE(p.hasKey("P1"));
  EXPECT_FALSE(p.hasKey("CardsFound1"));
}

TEST(Upgrade, TooFewCoinsShowsTheMessageAndChangesNothing) {
  CardScreens m;
  test::makeCardRoster(m.scene(), test::twelveTypes(), kCardsPerLevel);
  m.profile().setInt("CardsFound3", 5);
  m.profile().setInt("Coins", 999);
  m.openUpgradePanel();
  m.click("Upgrade card 3");
  ASSERT_TRUE(m.upgradeButton().interactable);
  ASSERT_EQ(m.upgrades().CostToUpgrade, 1000);
  m.click("Upgrade button");

  const ProfileStore& p = m.profile();
  EXPECT_TRUE(m.shown(std::string(CardScreens::kPanel) + "/Too few coins"));
  EXPECT_FALSE(m.shown(std::string(CardScreens::kPanel) + "/Card upgraded"));
  EXPECT_EQ(p.getInt("Coins", -1), 999);
  EXPECT_EQ(p.getInt("CardsFound3", -1), 5);
  EXPECT_FALSE(p.hasKey("P3"));
  m.click("Too few coins OK");
  EXPECT_FALSE(m.shown(std::string(CardScreens::kPanel) + "/Too few coins"));
}

TEST(UpgradePanel, ShowsCurrentValuesAndTheGainsOfTheNextLevel) {
  // The game's roster: the knight has 120 health, 10 damage, range 2 and speed 3.5 at level 1.
  const struct {
    int level;
    const char *dmg, *health, *range, *speed;
    const char *dmgGain, *healthGain, *rangeGain, *speedGain;
  } cases[] = {{1, "10", "120", "2", "3.5", "+2.5", "+24", "+0.2", "+0.35"},
               {3, "15", "168", "2.4", "4.2", "+2.5", "+24", "+0.2", "+0.35"}};
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    CardScreens m;
    m.profile().setInt("P0", c.level);
    m.openUpgradePanel();
    m.click("Upgrade card 0");
    EXPECT_TRUE(m.shown(CardScreens::kInfo));
    EXPECT_EQ(m.info("Name"), "Knight");
    EXPECT_EQ(m.info("Level"), "等级 " + std::to_string(c.level));
    EXPECT_EQ(m.info("Price"), "10");
    EXPECT_EQ(m.info("Damage/Value"), c.dmg);
    EXPECT_EQ(m.info("Health/Value"), c.health);
    EXPECT_EQ(m.info("Range/Value"), c.range);
    EXPECT_EQ(m.info("Speed/Value"), c.speed);
    EXPECT_EQ(m.info("Damage/Gain"), c.dmgGain);
    EXPECT_EQ(m.info("Health/Gain"), c.healthGain);
    EXPECT_EQ(m.info("Range/Gain"), c.rangeGain);
    EXPECT_EQ(m.info("Speed/Gain"), c.speedGain);
    // The bars: damage / 110, health / 2000, range / 30, speed / 3, the next level on the second.
    UpgradeManager& u = m.upgrades();
    const float L = float(c.level - 1);
    EXPECT_NEAR(test::fillOf(u.DmgFillBar), (10 + L * 2.5f) / 110.f, 1e-5);
    EXPECT_NEAR(test::fillOf(u.HealthFillBar2), (120 + (L + 1) * 24) / 2000.f, 1e-5);
    EXPECT_NEAR(test::fillOf(u.RangeFillBar2), (2 + (L + 1) * 0.2f) / 30.f, 1e-5);
    EXPECT_NEAR(test::fillOf(u.SpeedFillBar), std::min(1.f, (3.5f + L * 0.35f) / 3.f), 1e-5) << "full past 3";
    EXPECT_EQ(m.info("Cost/Text"), std::to_string(200 * GameCharacters::instance->cardsNeeded(c.level)));
  }
}

TEST(UpgradePanel, HasOneCardPerRosterEntryInRosterOrder) {
  CardScreens m;
  m.openUpgradePanel();
  const GameCharacters* roster = GameCharacters::instance;
  ASSERT_NE(roster, nullptr) << "the main menu places the roster";
  UpgradeManager& u = m.upgrades();
  ASSERT_EQ(int(u.cards.size()), roster->count());
  for (int k = 0; k < roster->count(); ++k) {
    SCOPED_TRACE("card " + std::to_string(k));
    Card& card = *u.cards[std::size_t(k)];
    const Stats& unit = *roster->templateStats(k);
    EXPECT_EQ(card.object().name, "Upgrade card " + std::to_string(k));
    EXPECT_TRUE(card.object().isActive()) << "revealed";
    EXPECT_EQ(card.unitId(), k);
    EXPECT_EQ(test::textOf(card.cardNameText), unit.Name);
    EXPECT_EQ(card.AvatarImg->sprite, unit.avatar);
    EXPECT_EQ(test::textOf(card.priceText), std::to_string(unit.price));
    EXPECT_EQ(test::textOf(card.levelText), "等级 1");
    EXPECT_EQ(card.xLock->isActive(), k >= 8) << "types from 8 on start locked";
  }
}

}  // namespace
}  // namespace cb
