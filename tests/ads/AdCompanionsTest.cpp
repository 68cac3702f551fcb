// The ad manager's two small readers: ADGGType hides its object when adverts
// are off; InertEnable asks for an interstitial once the run has counted enough showings.

#include <gtest/gtest.h>

#include "ads/ADGGType.h"
#include "ads/ADManager.h"
#include "ads/InertEnable.h"
#include "AdTestSupport.h"

namespace cb {
namespace {

using test::AdFixture;
using gnhw = ADManager::gnhw;

class AdCompanions : public AdFixture {
 protected:
  void SetUp() override { InertEnable::intime = 0; }
};

TEST_F(AdCompanions, ADGGTypeHidesItsObjectJustAfterShowingWhenAdvertsAreOff) {
  for (int type : {0, 2}) {
    SCOPED_TRACE(type);
    test::TestEngine engine;
    auto& fake = engine.engine.system<ChannelBridge>().install(std::make_unique<RecordingChannelSdk>());
    fake.answers["getGGtype"] = type;
    engine.load(test::adManagerScene(test::market(gnhw::CN)));
    SceneObject* button = engine.scene().createObject("Double reward");
    button->add<ADGGType>();
    EXPECT_TRUE(button->isActive()) << "not in the same instant";
    engine.frames(1);
    EXPECT_EQ(button->isActive(), type != 0);
    // Shown again later: hidden again.
    button->setActive(true);
    engine.frames(1);
    EXPECT_EQ(button->isActive(), type != 0);
  }
}

TEST_F(AdCompanions, InertEnableAsksFromTheStartAdtimeShowingOnAndCountsEvenWithAdvertsOff) {
  ADManager& ad = ready(gnhw::CN, 3, R"("startAdtime": 2)");
  SceneObject* panel = te.scene().createObject("Shop panel");
  panel->add<InertEnable>();  // showing 1
  EXPECT_EQ(InertEnable::intime, 1);
  EXPECT_EQ(sdk.count("showInsert"), 0);
  EXPECT_TRUE(log.has("Shop panel==onenable1"));
  panel->setActive(false);
  te.run(2.f);  // past the 1 s gap of type 3
  panel->setActive(true);  // showing 2
  EXPECT_EQ(sdk.count("showInsert"), 1);
  EXPECT_TRUE(log.has("Shop panel==onenable2"));
  // A delayed one asks 0.01 s later; the manager's gap refuses it now.
  SceneObject* other = te.scene().createObject("Chest panel", nullptr);
  other->setActive(false);
  other->add<InertEnable>()->isdelay = true;
  other->setActive(true);  // showing 3
  EXPECT_FALSE(log.has("Chest panel==onenable3"));
  te.frames(1);
  EXPECT_TRUE(log.has("Chest panel==onenable3"));
  EXPECT_EQ(sdk.count("showInsert"), 1);
  EXPECT_TRUE(log.contains("==插屏间隔未到=="));

  // Adverts off: still counted.
  ad.ggtype = 0;
  panel->setActive(false);
  panel->setActive(true);
  EXPECT_EQ(InertEnable::intime, 4);
  EXPECT_EQ(sdk.count("showInsert"), 1);
}

}  // namespace
}  // namespace cb
