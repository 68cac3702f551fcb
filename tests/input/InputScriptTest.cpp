// Input scripts: timed keys, clicks, clicks on named interface elements,
// gestures and typing, and the errors of a malformed script.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/ui/Button.h"
#include "ui/UiTestSupport.h"

namespace cb {
namespace {

// Keeps every argument it receives in call order, so a test can tell both which button fired and
// whether it fired exactly once.
struct ScriptTestManager : Component {
  std::vector<int> units;
  void selectUnit(int u) { units.push_back(u); }
};
// The scene's onClick entries name the method as text, so this string must match their "method"
// value.
CB_COMPONENT(ScriptTestManager, t) { t.method("selectUnit", &ScriptTestManager::selectUnit); }

/// What the game sees each frame, as an update hook reads it.
struct Probe : Component {
  // One frame's input copied by value, because the state read through Input changes on the next
  // frame.
  struct Seen {
    bool spaceDown = false, spaceHeld = false, clickDown = false, clickUp = false;
    glm::vec2 mouse{0.f};
    std::vector<Touch> touches;
    std::string typed;
  };
  // Holds one entry per onFrame call. The index equals the script's frame number only when the
  // probe is created before the first frame runs.
  std::vector<Seen> frames;
  void onFrame() override {
    Seen s;
    s.spaceDown = Input::keyPressed(Key::Space);
    s.spaceHeld = Input::keyHeld(Key::Space);
    s.clickDown = Input::mousePressed(0);
    s.clickUp = Input::mouseReleased(0);
    s.mouse = Input::mousePosition();
    for (int i = 0; i < Input::touchCount(); ++i) s.touches.push_back(Input::touchAt(i));
    s.typed = Input::inputString();
    frames.push_back(s);
  }
};

// Covers the route from script event to hit element to button to bound method, then an element
// that cannot be found, then one that is covered.
TEST(InputScript, ClicksANamedButtonThroughTheUiInputAndItsBindingGetsTheArgument) {
  test::UiScene ui;
  ui.load(R"({"objects": [
    {"name": "Manager", "components": [{"type": "ScriptTestManager"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Deck", "components": [
        {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeOffset": [0, 120]}],
       "children": [
        {"name": "Card 2", "components": [
          {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
           "offset": [300, 10], "sizeOffset": [100, 100]},
          {"type": "Image"},
          {"type": "Button", "onClick": [{"target": "@/Manager", "method": "selectUnit", "argument": 2}]}]},
        {"name": "Card 5", "components": [
          {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
           "offset": [500, 10], "sizeOffset": [100, 100]},
          {"type": "Image"},
          {"type": "Button", "onClick": [{"target": "@/Manager", "method": "selectUnit", "argument": 5}]}]}]}]}]})");
  ui.engine.setScreenSize(1920, 1080);  // the element's centre is found on the real screen
  InputScript& script = loadInputScriptString(ui.engine, R"({"events": [
    {"frame": 1, "clickOn": "Card 5"},
    {"frame": 4, "tapOn": "/Canvas/Deck/Card 2"},
    {"frame": 7, "clickOn": "Card 9"}
  ]})", "demo.json");
  auto* manager = ui.scene().find("Manager")->get<ScriptTestManager>();
  // Runs script frames 0 to 2. The click presses on frame 1 and lets go on frame 2, so three
  // frames are the fewest that show the whole click. The next batch ends on frame 5 for the same
  // reason: the tap starts on frame 4.
  ui.frames(3);
  EXPECT_EQ(manager->units, (std::vector<int>{5}));
  ui.frames(3);
  EXPECT_EQ(manager->units, (std::vector<int>{5, 2}));
  ui.frames(3);
  // An event that fails still counts as played, so the script finishes. Names are looked up when
  // the event is due, not on loading, which is why the problem is listed in errors() and not
  // thrown.
  EXPECT_TRUE(script.finished());
  ASSERT_EQ(script.errors().size(), 1u);
  EXPECT_EQ(script.errors()[0], "demo.json: /events/2/clickOn: no active object named 'Card 9' to click; the event is skipped");

  // A click on a covered element lands on whatever covers it, as a player's would.
  test::UiScene covered;
  SceneObject* b = covered.element("Fight button", {0, 0, 100, 100});
  int clicks = 0;
  b->add<Button>()->onClick.addListener([&clicks] { ++clicks; });
  // Added after the button and much larger than it, the dialog is what the pointer meets at the
  // button's centre.
  covered.element("Pause dialog", {0, 0, 1280, 720});
  // A bare array of events is accepted as well as an object with an "events" key.
  loadInputScriptString(covered.engine, R"([{"frame": 0, "clickOn": "Fight button"}])");
  covered.frames(3);
  EXPECT_EQ(clicks, 0);
}

// Each event is checked by indexing the probe's record with the frame it should show on. An event
// without "frames" lets go one frame after it starts, and a gesture with "frames": n begins on its
// own frame, moves on the next n and ends on the one after.
TEST(InputScript, PlaysKeysGesturesAndTextOnTheirFrames) {
  test::TestEngine te;
  // Must exist before the run starts, or every index below would be off.
  auto* probe = te.scene().createObject("Probe")->add<Probe>();
  loadInputScriptString(te.engine, R"({"events": [
    {"frame": 0, "key": "space", "frames": 2},
    {"frame": 1, "click": [10, 20]},
    {"time": 0.05, "type": "hi"},
    {"frame": 4, "drag": {"from": [100, 100], "to": [160, 100]}, "frames": 3, "finger": 2},
    {"frame": 10, "pinch": {"center": [500, 300], "from": 100, "to": 200}, "frames": 2},
    {"frame": 20, "quit": true}
  ]})");
  // 100 is only an upper bound. The quit event ends the run during frame 20, and frames 0 to 20
  // make 21 records.
  te.engine.runHeadless(100);
  const auto& f = probe->frames;
  ASSERT_EQ(f.size(), 21u) << "the script ended the run on frame 20";
  EXPECT_TRUE(f[0].spaceDown);
  EXPECT_TRUE(f[1].spaceHeld);
  // Pressed on frame 0 and held through frame 1, the key is already up on frame 2.
  EXPECT_FALSE(f[2].spaceHeld) << "held for two frames";
  EXPECT_TRUE(f[1].clickDown);
  EXPECT_EQ(f[1].mouse, glm::vec2(10, 20));
  EXPECT_TRUE(f[2].clickUp);
  EXPECT_EQ(f[3].typed, "hi") << "0.05 s is the start of frame 3 at 60 frames a second";

  // The drag: down, three moves of 20 pixels, up.
  ASSERT_EQ(f[4].touches.size(), 1u);
  EXPECT_EQ(f[4].touches[0].fingerId, 2);
  EXPECT_EQ(f[4].touches[0].phase, TouchPhase::Began);
  for (int i = 5; i <= 7; ++i) {
    ASSERT_EQ(f[i].touches.size(), 1u);
    EXPECT_EQ(f[i].touches[0].phase, TouchPhase::Moved);
    EXPECT_EQ(f[i].touches[0].deltaPosition, glm::vec2(20, 0));
  }
  // The drag begins on frame 4 and moves on 5, 6 and 7, so it ends on 8, still reporting the final
  // position.
  EXPECT_EQ(f[8].touches[0].phase, TouchPhase::Ended);
  EXPECT_EQ(f[8].touches[0].position, glm::vec2(160, 100));
  EXPECT_TRUE(f[9].touches.empty());

  // The pinch: two fingers spreading from 100 to 200 pixels apart.
  ASSERT_EQ(f[10].touches.size(), 2u);
  EXPECT_EQ(f[10].touches[1].position - f[10].touches[0].position, glm::vec2(100, 0));
  // The fingers sit half the distance to each side of the centre x of 500: 450 and 550 on frame
  // 10, 400 and 600 on frame 12.
  EXPECT_EQ(f[12].touches[1].position - f[12].touches[0].position, glm::vec2(200, 0));
  // The left finger goes 450, 425, 400 over the two move frames, so its last step is -25.
  EXPECT_EQ(f[12].touches[0].deltaPosition, glm::vec2(-25, 0));
  EXPECT_EQ(f[13].touches[0].phase, TouchPhase::Ended);
}

// A script and a piece of the error it must cause. The message is searched for as a substring, so
// a case may leave out the file name or the tail.
struct Malformed {
  std::string script;
  std::string message;
};

class MalformedScript : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedScript, IsRejectedWithTheFileThePathAndTheProblem) {
  test::TestEngine te;
  try {
    loadInputScriptString(te.engine, GetParam().script, "scripts/demo.json");
    // FAIL() returns from the test body, so the check after the catch block runs only for a
    // rejected script.
    FAIL() << "accepted";
  } catch (const InputScriptError& e) {
    // The text printed on failure is cut to 1000 characters, since some cases feed in a megabyte
    // of input.
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << std::string(e.what()).substr(0, 1000);
    EXPECT_LT(std::string(e.what()).size(), 400u) << "a message shows a piece of the value, not all of it";
  }
  // The engine is new for each case, so a null script shows that the rejected one was never
  // installed.
  EXPECT_EQ(te.engine.system<Input>().script(), nullptr) << "nothing runs";
}

// Paths count events from 0, so "/events/1" is the second one, and a single bad event rejects the
// whole script. The number cases sit on different limits: 18446744073709551615 is too big for a
// signed 64-bit integer, 1e400 does not fit a double and fails as a number, while 1e300 fits a
// double but not a float and fails as a coordinate.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedScript,
    ::testing::Values(
        Malformed{R"({"events": [{"frame": 1, "key": "w"}, {"frame": 2, "clik": [1, 2]}]})",
                  "scripts/demo.json: /events/1: unknown action 'clik'; did you mean 'click'?"},
        Malformed{R"({"events": [{"frame": 1, "click": [1]}]})",
                  "scripts/demo.json: /events/0/click: expected [x, y] in screen pixels, got [1]"},
        Malformed{R"({"events": [{"frame": 1, "time": 2, "key": "w"}]})", "/events/0: has both \"frame\" and \"time\""},
        Malformed{R"({"events": [{"key": "w"}]})", "/events/0: needs \"frame\""},
        Malformed{R"({"events": [{"frame": -1, "key": "w"}]})", "/events/0/frame: expected a frame number >= 0"},
        Malformed{R"({"events": [{"frame": 0, "key": "spcae"}]})", "/events/0/key: unknown key 'spcae'; did you mean 'space'?"},
        Malformed{R"({"events": [{"frame": 0, "tap": [1, 2], "button": 1}]})", "/events/0: unknown option 'button' for 'tap'"},
        Malformed{R"({"events": [{"frame": 0, "click": [1, 2], "button": 5}]})", "/events/0/button: expected a whole number from 0 to 2"},
        Malformed{R"({"events": [{"frame": 0, "click": [1, 2], "tap": [1, 2]}]})", "has two actions"},
        Malformed{R"({"events": [{"frame": 0, "drag": {"from": [1, 2]}}]})", "/events/0/drag: expected {\"from\""},
        Malformed{R"({"event": []})", "scripts/demo.json: /: unknown key 'event'"},
        Malformed{R"({"events": [{"frame": 0 "key": "w"}]})", "scripts/demo.json: not valid JSON"},
        // What a script may ask for is bounded, and so is what a message shows of it.
        Malformed{R"({"events": [{"frame": 0, "mouseDrag": {"from": [0, 0], "to": [9, 9]}, "frames": 2147483647}]})",
                  "/events/0/frames: expected a whole number from 1 to 216000, got 2147483647"},
        Malformed{R"({"events": [{"frame": 0, "key": "w", "frames": 18446744073709551615}]})",
                  "/events/0/frames: expected a whole number from 1 to 216000"},
        Malformed{R"({"events": [{"frame": 0, "click": [1e400, 2]}]})", "scripts/demo.json: a number is out of range"},
        Malformed{R"({"events": [{"frame": 0, "click": [1e300, 2]}]})", "/events/0/click: expected [x, y] in screen pixels"},
        Malformed{R"({"events": [{"frame": 0, "click": )" + std::string(60000, '[') + std::string(60000, ']') + "}]}",
                  "scripts/demo.json: nests arrays and objects more than 128 levels deep"},
        Malformed{R"({"events": [{"frame": 0, "click": ")" + std::string(1 << 20, 'x') + R"("}]})",
                  "/events/0/click: expected [x, y] in screen pixels, got \"xxx"},
        Malformed{"[" + [] {
          std::string events;
          // The loop includes 100000 itself, which makes 100001 events, one more than allowed.
          for (int i = 0; i <= 100000; ++i) events += R"({"frame": 0, "key": "w"},)";
          // Drops the comma after the last event. With it the text would be invalid JSON and fail
          // for another reason.
          events.pop_back();
          return events;
        }() + "]", "scripts/demo.json: /: has 100001 events; a script holds at most 100000"}));

TEST(InputScript, LongGesturesCostNoMemoryPerFrame) {
  // A thousand drags held for an hour each: queued frame by frame, this would be 216 million
  // queued moves.
  std::string events;
  // Every drag has its own finger number, so all thousand are in progress at the same time.
  for (int i = 0; i < 1000; ++i)
    events += R"({"frame": 0, "drag": {"from": [0, 0], "to": [100, 0]}, "finger": )" + std::to_string(i) +
              R"(, "frames": 216000},)";
  events.pop_back();
  test::TestEngine te;
  InputScript& script = loadInputScriptString(te.engine, "[" + events + "]");
  te.frames(3);
  // The drags run for 216000 frames, so after three frames the script must still be playing.
  EXPECT_FALSE(script.finished());
  EXPECT_TRUE(script.errors().empty());
}

TEST(InputScript, AScriptFileThatCannotBeReadIsNamed) {
  test::TestEngine te;
  const std::string missing = (std::filesystem::temp_directory_path() / "no-such-script.json").string();
  const std::string folder = std::filesystem::temp_directory_path().string();
  // /dev/zero opens like a file but never ends, so it has to be refused by its kind before any
  // reading to the end.
  for (const auto& [path, problem] : std::vector<std::pair<std::string, std::string>>{
           {missing, "cannot open the file"}, {"/dev/zero", "is not a regular file"}, {folder, "is a folder"}}) {
    try {
      loadInputScript(te.engine, path);
      // ADD_FAILURE records the problem without returning, so the remaining paths are still tried.
      ADD_FAILURE() << "loaded " << path;
    } catch (const InputScriptError& e) {
      EXPECT_NE(std::string(e.what()).find("input script " + path + ": " + problem), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace cb
