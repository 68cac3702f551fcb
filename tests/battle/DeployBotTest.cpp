// The deployment bot: spends the battle gold on the deck through real clicks, front line
// ahead of the back line, on the player's half only, then starts the fight.

#include <algorithm>

#include <gtest/gtest.h>

#include "battle/DeployBot.h"
#include "battle/Stats.h"
#include "platform/scene/Registry.h"
#include "battle/DeploymentTestSupport.h"

namespace cb {

/// Stands in for the battle controller's fight button.
class FightProbe : public Component {
 public:
  int calls = 0;
  void StartFight() { ++calls; }
};
CB_COMPONENT(FightProbe, t) { t.method("StartFight", &FightProbe::StartFight); }

namespace {

using test::json;

const std::vector<test::UnitType> kRoster = {
    {"Swordsman", 5}, {"Archer", 8, {{{"type", "archer"}, {"enabled", false}}}}, {"Giant", 12}};
constexpr int kArcher = 1;

// The player's castle stands inside the player's half.
const json kCastle = {{"name", "Player castle"},
                      {"tag", "Player Castle"},
                      {"transform", {{"position", {0, 2.5, -24}}}},
                      {"components", {{{"type", "BoxCollider"}, {"size", {10, 5, 4}}}}}};

struct Placed {
  int id;
  glm::vec3 position;
  bool operator==(const Placed&) const = default;
};

struct BotRun {
  std::vector<Placed> units;
  int gold = 0;
  int fightCalls = 0;
  int botPlaced = 0, misses = 0;
  bool done = false;
  bool idleBeforeDeployment = false;
};

BotRun runBot(unsigned seed, int startGold, bool startFight = true) {
  test::resetDeploymentState();
  test::DeploymentField f(seed);
  f.build(kRoster, 3, {{"startGold", startGold}}, {kCastle});
  auto* probe = f.scene().find("Manager")->add<FightProbe>();
  auto* bot = f.scene().createObject("Deploy bot")->add<DeployBot>();
  bot->startFight = startFight;

  BotRun run;
  // The opening is still on: the bot waits for the unit list.
  f.frames(60);
  run.idleBeforeDeployment = !bot->done() && f.placed().empty();
  f.openDeployment();
  for (int i = 0; i < 60 * 30 && !bot->done(); ++i) f.frames(1);
  f.frames(2);

  run.done = bot->done();
  run.gold = CharacterManager::gold;
  run.fightCalls = probe->calls;
  run.botPlaced = bot->placed();
  run.misses = bot->misses();
  for (SceneObject* u : f.placed()) run.units.push_back({u->get<Stats>()->id, u->transform.position()});
  test::resetDeploymentState();
  return run;
}

TEST(DeployBot, SpendsTheGoldOnTheDeckInTwoLinesOnThePlayersHalfThenStartsTheFight) {
  const BotRun run = runBot(3, 100);
  ASSERT_TRUE(run.done);
  EXPECT_TRUE(run.idleBeforeDeployment);
  EXPECT_EQ(run.fightCalls, 1);

  // Everything affordable was bought, and paid for by the deployment itself.
  EXPECT_GE(run.gold, 0);
  EXPECT_LT(run.gold, 5) << "the cheapest type costs 5";
  int spent = 0;
  for (const Placed& p : run.units) spent += kRoster[std::size_t(p.id)].price;
  EXPECT_EQ(spent, 100 - run.gold);
  EXPECT_EQ(run.botPlaced, int(run.units.size()));
  EXPECT_EQ(run.misses, 0) << "places behind the castle or under the interface are never clicked";

  // A mix of the deck's types, front line ahead of the archers.
  float frontmostArcher = -1e9f, rearmostFront = 1e9f;
  int count[3] = {0, 0, 0};
  for (const Placed& p : run.units) {
    ++count[p.id];
    // On the player's half (negative z), inside the ground's margins, never inside the castle.
    EXPECT_LE(p.position.z, -4.f + 1e-3f);
    EXPECT_GE(p.position.z, -28.f - 1e-3f);
    EXPECT_LE(std::abs(p.position.x), 28.f + 1e-3f);
    EXPECT_FALSE(std::abs(p.position.x) < 5.4f && p.position.z > -26.4f && p.position.z < -21.6f)
        << "placed inside the castle at " << p.position.x << ", " << p.position.z;
    if (p.id == kArcher)
      frontmostArcher = std::max(frontmostArcher, p.position.z);
    else
      rearmostFront = std::min(rearmostFront, p.position.z);
  }
  EXPECT_GT(count[0], 0);
  EXPECT_GT(count[1], 0);
  EXPECT_GT(count[2], 0);
  EXPECT_LT(frontmostArcher, rearmostFront) << "archers stand behind the front line";
}

TEST(DeployBot, TheSameSeedFieldsTheSameArmy) {
  const BotRun a = runBot(11, 150), b = runBot(11, 150);
  ASSERT_FALSE(a.units.empty());
  EXPECT_EQ(a.units, b.units);
  EXPECT_EQ(a.gold, b.gold);
}

TEST(DeployBot, WithNothingAffordableItClicksNothingAndCanLeaveTheFightButtonAlone) {
  const BotRun run = runBot(1, 4, false);
  EXPECT_TRUE(run.done);
  EXPECT_TRUE(run.units.empty());
  EXPECT_EQ(run.gold, 4);
  EXPECT_EQ(run.fightCalls, 0);
}

TEST(DeployBot, TellsFrontLineFromBackLineByTheTemplate) {
  auto line = [](json components) {
    return DeployBot::lineOf(Template::fromJson("unit.json", {{"name", "u"}, {"components", components}}));
  };
  EXPECT_EQ(line(json::array({{{"type", "Character"}}})), DeployBot::Line::Front);
  EXPECT_EQ(line(json::array({{{"type", "Character"}}, {{"type", "archer"}}})), DeployBot::Line::Back);
  EXPECT_EQ(line(json::array({{{"type", "Character"}, {"wizard", true}}})), DeployBot::Line::Back);
  EXPECT_EQ(line(json::array({{{"type", "Character"}, {"wizard", false}}})), DeployBot::Line::Front);
}

}  // namespace
}  // namespace cb
