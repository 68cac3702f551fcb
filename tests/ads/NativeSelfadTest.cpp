// The self-rendered native advert: its rectangles, the request through the ad
// manager, the content it shows, and one advert on screen at a time.

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "AdTestSupport.h"
#include "ads/Native_Selfad.h"
#include "device/LocalHttpServer.h"
#include "device/PictureFiles.h"
#include "platform/core/Scene.h"
#include "platform/device/PictureStore.h"
#include "platform/device/WebImages.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace cb {
namespace {

using test::AdFixture;
using gnhw = ADManager::gnhw;

/// One advert element under the canvas, inactive until the test shows it.
std::string advert(const std::string& name, const std::string& extra = "") {
  // References are absolute paths, so the element has to sit directly under a root object named
  // Canvas, as canvasScene arranges. The extra text lands inside the Native_Selfad component and
  // needs its own leading comma.
  const std::string p = "@/Canvas/" + name;
  return R"({"name": ")" + name + R"(", "active": false, "components": [
      {"type": "UiRect", "offset": [100, 50], "sizeOffset": [400, 300]},
      {"type": "Native_Selfad", "adtext": ")" + p + R"(/Text", "logo": ")" + p + R"(/Logo", "bg": ")" + p +
         R"(/Picture", "clickBtn": ")" + p + R"(/Button", "posid": "7", "adIndex": 2, "btnbgname": "ads/native_button")" +
         extra + R"(}],
    "children": [
      {"name": "Picture", "components": [{"type": "UiRect", "offset": [100, 50], "sizeOffset": [200, 100]}, {"type": "Image"}]},
      {"name": "Logo", "components": [{"type": "UiRect", "sizeOffset": [40, 40]}, {"type": "Image"}]},
      {"name": "Text", "components": [{"type": "UiRect"}, {"type": "Text"}]},
      {"name": "Button", "components": [{"type": "UiRect", "offset": [0, -120], "sizeOffset": [160, 40]}, {"type": "Image"}]}]})";
}

// Several adverts are passed as one string joined by commas. canvasFields follows the component's
// type directly, so it has to begin with a comma when it is not empty.
std::string canvasScene(const std::string& children, const std::string& canvasFields = "") {
  return R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas")" + canvasFields + R"(}], "children": [)" +
         children + "]}]}";
}

class NativeAd : public AdFixture {
 protected:
  // The list is static and keeps destroyed elements, so entries from an earlier test would upset
  // the size checks.
  void SetUp() override { Native_Selfad::allAd.clear(); }

  Native_Selfad& element(const std::string& name) {
    // Adverts are created inactive, so the lookup has to reach inactive objects too.
    SceneObject* o = te.scene().findByPath("/Canvas/" + name, true);
    if (!o) throw std::runtime_error("no " + name);
    return *o->get<Native_Selfad>();
  }
  /// The SDK's answer to the last native request reaches the game.
  void answer(const std::string& content) {
    sdk.send("onRetrurnBtnStr", content);
    // The frame lets the bridge deliver the message before the test looks at the result.
    te.frames(1);
  }
};

TEST_F(NativeAd, RectanglesAreScreenPixelsFromTheTopLeft) {
  struct Case {
    int w, h;
    const char* adstr;
    const char* btnstr;
  };
  // The element's picture: 200 x 100 canvas units whose centre sits 200, 100 units from the canvas's centre.
  const Case cases[] = {
      {1280, 720, "740;210;200;100", "660;410;160;40;ads/native_button"},
      {1920, 1080, "1110;315;300;150", "990;615;240;60;ads/native_button"},
      // Wider than the reference: the canvas follows the width, so it is 1280 x 540 units.
      {2560, 1080, "1480;240;400;200", "1320;640;320;80;ads/native_button"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    // Each case gets a fresh engine, because the screen size is set before the scenes load and the
    // manager takes its advert type from the fake while loading.
    test::TestEngine engine;
    auto& fake = engine.engine.system<ChannelBridge>().install(std::make_unique<RecordingChannelSdk>());
    fake.answers["getGGtype"] = 1;
    engine.engine.setScreenSize(c.w, c.h);
    engine.load(test::adManagerScene(test::market(gnhw::CN)));
    engine.load(canvasScene(advert("Ad")));
    SceneObject* element = engine.scene().findByPath("/Canvas/Ad", true);
    element->setActive(true);
    engine.frames(2);
    const Native_Selfad& ad = *element->get<Native_Selfad>();
    EXPECT_EQ(ad.adstr, c.adstr);
    EXPECT_EQ(ad.btnstr, c.btnstr);
    ASSERT_EQ(fake.count("showNativeImage_selfId"), 1);
    const auto& call = fake.calls.back();
    // "7" and 2 are the posid and adIndex written by advert(); the two rectangles between them are
    // the strings the element computed.
    EXPECT_EQ(call.args, (std::vector<JavaArg>{std::string("7"), std::string(c.adstr), std::string(c.btnstr), 2}));
  }
}

TEST_F(NativeAd, ShowingTwiceWithinTheDelayMakesOneRequest) {
  ready(gnhw::CN, 1);
  te.load(canvasScene(advert("Ad")));
  SceneObject* ad = &element("Ad").object();
  ad->setActive(true);
  // Hidden and shown again with no frame between, so the first request is still waiting when the
  // second showing starts. The list must not gain a duplicate entry either.
  ad->setActive(false);
  ad->setActive(true);
  te.frames(3);
  EXPECT_EQ(sdk.count("showNativeImage_selfId"), 1);
  EXPECT_EQ(Native_Selfad::allAd.size(), 1u);
  // Shown again later: another request.
  ad->setActive(false);
  ad->setActive(true);
  te.frames(3);
  EXPECT_EQ(sdk.count("showNativeImage_selfId"), 2);
}

TEST_F(NativeAd, WithAdvertsOffTheElementStaysHidden) {
  ready(gnhw::CN, 0);
  te.load(canvasScene(advert("Ad")));
  element("Ad").object().setActive(true);
  te.frames(3);
  EXPECT_FALSE(element("Ad").bg->object().isActive());
  EXPECT_EQ(sdk.count("showNativeImage_selfId"), 0);
  EXPECT_TRUE(log.has("==ggtype == 0=="));
}

TEST_F(NativeAd, ContentShowsTextAndPicksThePictureWithoutItsShortEnding) {
  ready(gnhw::CN, 1);
  te.load(canvasScene(advert("Ad")));
  element("Ad").object().setActive(true);
  te.frames(2);
  Native_Selfad& ad = element("Ad");
  EXPECT_FALSE(ad.bg->object().isActive());
  // The empty logo starts no download, and icon is passed over because img has a value. The
  // address need not answer: the checks below count the lines logged when a download starts.
  answer("clickBnText,Play;logo,;img,http://127.0.0.1:1/main.jpg.short.webp;icon,http://127.0.0.1:1/icon.png");
  EXPECT_TRUE(ad.bg->object().isActive());
  EXPECT_EQ(ad.adtext->text, "Play");
  EXPECT_TRUE(log.has("img：http://127.0.0.1:1/main.jpg"));
  EXPECT_FALSE(log.contains("icon:"));
  int downloads = 0;
  // The comparison yields 0 or 1, so this counts the matching lines.
  for (const std::string& line : log.all()) downloads += line.find(" started: ") != std::string::npos;
  EXPECT_EQ(downloads, 1) << "no logo download, one main picture";
  EXPECT_TRUE(log.contains("started: http://127.0.0.1:1/main.jpg"));
  // No content, or empty content: nothing changes.
  ad.onAdClick();
  EXPECT_FALSE(ad.bg->object().isActive());
  EXPECT_EQ(sdk.count("nativeImageBtnClicked_self"), 1);
  answer("");
  EXPECT_FALSE(ad.bg->object().isActive());
}

TEST_F(NativeAd, TheLastAdvertToGetContentIsTheOnlyOneShown) {
  ready(gnhw::CN, 1);
  te.load(canvasScene(advert("First") + "," + advert("Second")));
  element("First").object().setActive(true);
  te.frames(2);
  answer("clickBnText,One");
  EXPECT_TRUE(element("First").bg->object().isActive());
  element("Second").object().setActive(true);
  te.frames(2);
  answer("clickBnText,Two");
  EXPECT_TRUE(element("Second").bg->object().isActive());
  EXPECT_FALSE(element("First").bg->object().isActive());
  // A destroyed element stays listed and is skipped.
  te.scene().destroy(&element("First").object());
  te.frames(1);
  // Asks for content again while the list still holds the destroyed first element, so hiding the
  // other adverts has to step over it.
  element("Second").flushAd();
  answer("clickBnText,Three");
  EXPECT_EQ(element("Second").adtext->text, "Three");
  // Two entries: the live element and the destroyed one, which is not removed.
  EXPECT_EQ(Native_Selfad::allAd.size(), 2u);
}

TEST_F(NativeAd, DownloadedPicturesShowAndAFailedOneLeavesThePictureAsItWas) {
  test::LocalHttpServer http;
  http.server.Get("/logo.png", [](const httplib::Request&, httplib::Response& r) { r.set_content(test::pngBytes(16, 16), "image/png"); });
  // Served without the .short.webp ending that the content below carries, so the picture loads
  // only if that ending is cut off. The differing sizes, 16 x 16 and 64 x 32, show that logo and
  // main picture are not swapped.
  http.server.Get("/main.webp", [](const httplib::Request&, httplib::Response& r) { r.set_content(test::webpBytes(64, 32), "image/webp"); });
  http.open();
  ready(gnhw::CN, 1);
  te.load(canvasScene(advert("Ad")));
  element("Ad").object().setActive(true);
  te.frames(2);
  Native_Selfad& ad = element("Ad");
  answer("clickBnText,Install;logo," + http.url("/logo.png") + ";img," + http.url("/main.webp.short.webp"));
  auto& store = te.engine.system<PictureStore>();
  // Downloads need real time as well as frames, hence the sleep. The limit of 600 rounds, at least
  // 1.2 s of sleeping, keeps a stuck download from hanging the test.
  for (int i = 0; i < 600 && te.engine.system<WebImages>().pending() > 0; ++i) {
    te.frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // One more frame after the last download, so its picture is in place before the sprites are
  // read.
  te.frames(1);
  const Picture* logo = store.find(ad.logo->sprite);
  const Picture* main = store.find(ad.bg->sprite);
  ASSERT_TRUE(logo && main);
  EXPECT_EQ(logo->width, 16);
  EXPECT_EQ(main->width, 64);
  EXPECT_EQ(main->height, 32);
  // The button's picture comes from the packaged data folder.
  const Picture* button = store.find(ad.clickBtn->get<Image>()->sprite);
  ASSERT_TRUE(button);
  EXPECT_GT(button->width, 0);

  // A fresh advert whose picture is missing: the old picture stays, one warning says why.
  const std::string before = ad.bg->sprite;
  // Cleared here so that the single warning counted at the end belongs to the missing picture.
  log.clear();
  ad.flushAd();
  // The server has no route for this path and answers 404.
  answer("clickBnText,Install;img," + http.url("/gone.webp"));
  for (int i = 0; i < 600 && te.engine.system<WebImages>().pending() > 0; ++i) {
    te.frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(ad.bg->sprite, before);
  EXPECT_EQ(log.atLeast(spdlog::level::warn).size(), 1u);
}

}  // namespace
}  // namespace cb
