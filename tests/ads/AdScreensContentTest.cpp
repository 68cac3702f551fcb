// The advertising screens as the game ships them: the main menu's adverts
// and the channel SDK's test panel scene, loaded from the content files.

#include <gtest/gtest.h>

#include "AdTestSupport.h"
#include "ads/CustomAdsPanel.h"
#include "ads/Native_Selfad.h"
#include "platform/core/Scene.h"
#include "platform/device/PictureStore.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace cb {
namespace {

using test::AdFixture;
using gnhw = ADManager::gnhw;

class AdScreens : public AdFixture {
 protected:
  // Both are static and outlive an engine, so what an earlier test left in them would change the
  // outcome here.
  void SetUp() override {
    CustomAdsPanel::AdShown = 0;
    Native_Selfad::allAd.clear();
  }
  SceneObject* at(const std::string& path) { return te.scene().findByPath(path, true); }
  // Asks for activeInTree, so an active object below a hidden parent does not count as shown;
  // neither does a path that leads nowhere.
  bool shown(const std::string& path) {
    SceneObject* o = at(path);
    return o && o->activeInTree();
  }
};

TEST_F(AdScreens, TheMainMenuCarriesTheAdvertsAndHidesTheChannelButtonsOutsideDomesticMode) {
  for (gnhw m : {gnhw::EN, gnhw::CN}) {
    SCOPED_TRACE(int(m));
    // SetUp runs once per test, not once per market, so the counter is reset again for the second
    // round.
    CustomAdsPanel::AdShown = 0;
    test::TestEngine engine;
    auto& fake = engine.engine.system<ChannelBridge>().install(std::make_unique<RecordingChannelSdk>());
    fake.answers["getGGtype"] = 1;
    engine.load(test::adManagerScene(test::market(m)));
    // The manager is loaded first and lives on through this load, so the menu finds its market and
    // type already settled.
    ASSERT_TRUE(engine.engine.scenes().loadNow(1));
    engine.frames(3);
    auto shownIn = [&](const std::string& path) {
      SceneObject* o = engine.scene().findByPath("Canvas/Adverts/" + path, true);
      return o && o->activeInTree();
    };
    EXPECT_FALSE(shownIn("Channel more games")) << "hasMore is off";
    EXPECT_EQ(shownIn("Privacy policy"), m != gnhw::EN);
    EXPECT_TRUE(shownIn("House advert"));
    EXPECT_TRUE(shownIn("Video offer/Offer button"));
    EXPECT_TRUE(shownIn("Game centre/Prompt"));
    EXPECT_EQ(fake.count("showNativeImage_selfId"), 1);
    // The house advert shows a packaged picture.
    const std::string sprite = engine.scene().findByPath("Canvas/Adverts/House advert/Picture", true)->get<Image>()->sprite;
    EXPECT_NE(engine.engine.system<PictureStore>().find(sprite), nullptr) << sprite;
  }
}

TEST_F(AdScreens, TheTestPanelSceneBindsEveryButton) {
  ready(gnhw::CN, 1);
  te.engine.scenes().loadJsonNow(Assets::readJson("scenes/addemo.json"), "scenes/addemo.json");
  te.frames(1);
  ADManager& ad = *ADManager::_instance;
  SceneObject* menu = at("Canvas/Demo/Menu");
  ASSERT_NE(menu, nullptr);
  // The exact count also keeps the loop below from passing on an empty menu.
  EXPECT_EQ(menu->children().size(), 18u);
  for (SceneObject* b : menu->children()) {
    SCOPED_TRACE(b->name);
    sdk.clear();
    ad.insertTimeCount = 0;
    // Fires the click itself, so the binding written in the content file is tested along with the
    // method behind it.
    b->get<Button>()->onClick.fire();
    te.frames(1);
    if (b->name == "Self-rendered native") {
      EXPECT_TRUE(shown("Canvas/Demo/Native advert"));
    } else {
      // At least one, because leaving the game makes two calls: an interstitial and then the exit.
      EXPECT_GE(sdk.calls.size(), 1u);
    }
  }
}

}  // namespace
}  // namespace cb
