// The interface dump: what it lists as visible, the rectangles and texts it
// reports, missing pictures and texts too long for their box; and scripted
// clicks on the simulated adverts it names.

#include <gtest/gtest.h>

#include "platform/device/ChannelBridge.h"
#include "platform/device/ChannelSdk.h"
#include "platform/device/DesktopChannelSimulator.h"
#include "platform/input/InputScript.h"
#include "platform/render/UiDump.h"
#include "platform/scene/Registry.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

// Loads a small interface scene from JSON, runs the engine for a frame and compares the dump's
// JSON with the geometry and visibility the scene was built to have. The Play button's click event
// is wired to the counter here, so a scripted click can be seen to arrive or to be stopped by an
// advert. The advert tests raise overlays through the channel bridge and then drive them with
// input scripts run frame by frame. The tests share the scene text, but each loads it into its own
// engine, so no clicks or adverts carry over.
struct DumpTestClicks : Component {
  int clicks = 0;
  void Press() { ++clicks; }
};
// The scene refers to the method by string, so "Press" must stay the same here and in the Play
// button's onClick entry.
CB_COMPONENT(DumpTestClicks, t) { t.method("Press", &DumpTestClicks::Press); }

// With anchors and pivot all at zero, x and y place the lower-left corner relative to the parent's
// lower-left corner. The text closes only the UiRect object, so the scene can append further
// components after a comma.
std::string at(int x, int y, int w, int h) {
  return R"({"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "offset": [)" +
         std::to_string(x) + ", " + std::to_string(y) + R"(], "sizeOffset": [)" + std::to_string(w) + ", " +
         std::to_string(h) + "]}";
}

// A canvas at the reference resolution (one unit is one pixel on the 1280 × 720 headless screen).
const std::string kScene = R"({"objects": [
  {"name": "Clicks", "components": [{"type": "DumpTestClicks"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Play", "components": [)" + at(100, 600, 200, 80) + R"(, {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "@/Clicks", "method": "Press"}]}], "children": [
      {"name": "Label", "components": [)" + at(0, 0, 200, 80) + R"(, {"type": "Text", "text": "Play", "fontSize": 30}]}]},
    {"name": "Locked", "components": [)" + at(400, 600, 100, 40) + R"(, {"type": "Image"},
      {"type": "Button", "interactable": false}]},
    {"name": "Crammed", "components": [)" + at(600, 600, 60, 20) + R"(, {"type": "Text",
      "text": "A caption far too long for its little box", "fontSize": 20}]},
    {"name": "Hidden", "active": false, "components": [)" + at(0, 0, 50, 50) + R"(, {"type": "Image"}]},
    {"name": "Clear", "components": [)" + at(0, 0, 50, 50) + R"(, {"type": "Image", "color": [1, 1, 1, 0]}]},
    {"name": "Faded", "components": [)" + at(0, 0, 50, 50) + R"(, {"type": "CanvasGroup", "alpha": 0}], "children": [
      {"name": "Inside", "components": [)" + at(0, 0, 50, 50) + R"(, {"type": "Image"}]}]},
    {"name": "Window", "components": [)" + at(700, 100, 100, 100) + R"(, {"type": "ClipRect"}], "children": [
      {"name": "Scrolled away", "components": [)" + at(0, 300, 50, 50) + R"(, {"type": "Image"}]},
      {"name": "Half in", "components": [)" + at(50, 50, 100, 100) + R"(, {"type": "Image"}]}]},
    {"name": "Packaged", "components": [)" + at(900, 100, 64, 64) + R"(, {"type": "Image", "sprite": "ads/house/dragon_keep"}]},
    {"name": "Avatar", "components": [)" + at(1000, 100, 64, 64) + R"(, {"type": "Image", "sprite": "avatars/archer"}]},
    {"name": "Nowhere", "components": [)" + at(1100, 100, 64, 64) + R"(, {"type": "Image", "sprite": "ui/no-such-picture"}]}
  ]}]})";

// Returns the first match, so names looked up here need to be unique in the dump. The pointer
// refers into the dump, which must outlive it; null means the name is not listed.
const nlohmann::json* element(const nlohmann::json& dump, const std::string& name) {
  for (const auto& e : dump["elements"])
    if (e["name"] == name) return &e;
  return nullptr;
}

TEST(UiDump, ListsWhatShowsWithRectanglesTextsAndPictures) {
  test::TestEngine te;
  te.load(kScene);
  te.frames(1);
  const nlohmann::json dump = te.engine.system<UiDump>().describe();
  EXPECT_EQ(dump["screen"], nlohmann::json::array({1280, 720}));

  // Each name is absent for its own reason: inactive, zero colour alpha, a zero-alpha group and
  // the image inside it, a child at y 400 to 450 outside a clip of 100 to 200, and a clip with
  // nothing to draw.
  for (const char* gone : {"Hidden", "Clear", "Faded", "Inside", "Scrolled away", "Window"}) {
    SCOPED_TRACE(gone);
    EXPECT_EQ(element(dump, gone), nullptr) << "not visible, so not listed";
  }
  const auto* play = element(dump, "Play");
  ASSERT_NE(play, nullptr);
  // Top-left origin: 720 - 600 - 80 = 40.
  EXPECT_EQ((*play)["rect"], nlohmann::json::array({100, 40, 200, 80}));
  EXPECT_EQ((*play)["path"], "/Canvas/Play");
  EXPECT_TRUE((*play)["interactive"]);
  EXPECT_FALSE((*element(dump, "Locked"))["interactive"]) << "a control that does not respond";

  const auto* label = element(dump, "Label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ((*label)["text"], "Play");
  EXPECT_TRUE((*label)["fits"]);
  EXPECT_FALSE((*label)["interactive"]);
  EXPECT_FALSE((*play)["covered"]) << "its own label lies over it";
  EXPECT_GT((*label)["textSize"][0].get<float>(), 20.f) << "measured with the game's font";
  // Forty-one characters at font size 20 cannot fit a box 60 wide and 20 high.
  EXPECT_FALSE((*element(dump, "Crammed"))["fits"]);

  const auto* half = element(dump, "Half in");
  ASSERT_NE(half, nullptr);
  // The window spans x 700 to 800 and y 100 to 200, the child x 750 to 850 and y 150 to 250. They
  // share 750 to 800 by 150 to 200, and counted from the top that starts at 720 - 200 = 520.
  EXPECT_EQ((*half)["clip"], nlohmann::json::array({750, 520, 50, 50}));

  EXPECT_TRUE((*element(dump, "Packaged"))["picture"]);
  EXPECT_TRUE((*element(dump, "Avatar"))["picture"]) << "avatars show the unit's model";
  EXPECT_FALSE((*element(dump, "Nowhere"))["picture"]);
}

TEST(UiDump, ScriptsClickTheSimulatedAdvertsByTheirDumpedNames) {
  test::TestEngine te;
  te.load(kScene);
  auto& bridge = te.engine.system<ChannelBridge>();
  // Casting to a reference throws if the bridge holds another SDK, so the test stops here instead
  // of running without a simulator.
  auto& sim = dynamic_cast<DesktopChannelSimulator&>(bridge.sdk());
  te.frames(1);
  bridge.callStatic(kChannelBridgeClass, "showInsert", {});
  // No frame runs after the call above, so the advert has to be listed as soon as it is up.
  const nlohmann::json dump = te.engine.system<UiDump>().describe();
  const auto* advert = element(dump, "Simulated interstitial");
  ASSERT_NE(advert, nullptr);
  EXPECT_TRUE((*advert)["interactive"]);
  ASSERT_NE(element(dump, "Close"), nullptr);
  // Overlay paths have no leading slash, unlike scene paths such as /Canvas/Play; the script below
  // clicks this same path.
  EXPECT_EQ(dump["elements"].back()["path"], "Simulated interstitial/Close") << "adverts are drawn on top";
  // Crammed starts at x 600 and Nowhere at x 1100, so the pair shows that being covered depends on
  // where the advert lies, not just on one being up.
  EXPECT_TRUE((*element(dump, "Crammed"))["covered"]) << "under the advert";
  EXPECT_FALSE((*element(dump, "Nowhere"))["covered"]) << "beside it";

  // A click on the button under the advert reaches the advert, not the button; then the script
  // closes the advert by name and the button takes the next click.
  InputScript::attach(te.engine, nlohmann::json::parse(R"({"events": [
    {"frame": 0, "clickOn": "Play"},
    {"frame": 5, "clickOn": "Simulated interstitial/Close"},
    {"frame": 10, "clickOn": "Play"}]})"), "advert.json");
  // A reference to the component's own counter, so each check below reads the current count.
  const auto& clicks = te.scene().find("Clicks")->get<DumpTestClicks>()->clicks;
  // The three waits add up to 4, 8 and 14 frames, which puts each check a few frames after the
  // event it concerns, at 0, 5 and 10.
  te.frames(4);
  EXPECT_EQ(clicks, 0) << "the advert lies over the button";
  te.frames(4);
  EXPECT_EQ(sim.find(SimulatedOverlay::Kind::Interstitial), nullptr);
  te.frames(6);
  EXPECT_EQ(clicks, 1);
}

TEST(UiDump, AScriptClosesTheFullScreenAdvertsThatAreUpAndNothingElse) {
  test::TestEngine te;
  te.load(kScene);
  auto& bridge = te.engine.system<ChannelBridge>();
  auto& sim = dynamic_cast<DesktopChannelSimulator&>(bridge.sdk());
  te.frames(1);
  bridge.callStatic(kChannelBridgeClass, "showInsert", {});
  bridge.callStatic(kChannelBridgeClass, "showBanner", {});
  // The first event finds both adverts up. By the second only the banner is left, which exercises
  // the case with nothing to close. The script is kept by reference so its errors can be read
  // after the frames have run.
  InputScript& script = InputScript::attach(te.engine, nlohmann::json::parse(R"({"events": [
    {"frame": 0, "closeAdverts": true}, {"frame": 3, "closeAdverts": true}]})"), "close.json");
  te.frames(6);
  EXPECT_EQ(sim.find(SimulatedOverlay::Kind::Interstitial), nullptr);
  EXPECT_NE(sim.find(SimulatedOverlay::Kind::Banner), nullptr) << "banners stay";
  EXPECT_TRUE(script.errors().empty()) << "nothing to close is no error";
}

}  // namespace
}  // namespace cb
