// The controls: bindings from scene files, slider, toggle group, dropdown and
// text field, driven through the pointer and the keyboard.

#include <gtest/gtest.h>

#include "platform/scene/FieldCodec.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "ui/UiTestSupport.h"

namespace cb {
namespace {

// Target for the bindings under test: each method leaves a trace that a test can read back. The
// values start at -1, which no test here passes, so a call that never came cannot be mistaken for
// one that passed 0 or 1.
struct UiTestManager : Component {
  int unit = -1;
  float volume = -1.f;
  int quality = -1;
  int restarts = 0;
  void selectUnit(int u) { unit = u; }
  void SetVolume(float v) { volume = v; }
  void SetQuality(int q) { quality = q; }
  void Restart() { ++restarts; }
};
// Scene files name methods as text, and these registrations tie that text to the member functions.
// The strings must match the "method" values in the scenes below, including their mixed upper and
// lower case.
CB_COMPONENT(UiTestManager, t) {
  t.method("selectUnit", &UiTestManager::selectUnit);
  t.method("SetVolume", &UiTestManager::SetVolume);
  t.method("SetQuality", &UiTestManager::SetQuality);
  t.method("Restart", &UiTestManager::Restart);
}

// A canvas holding one control at the bottom-left corner, 200 × 50 units.
std::string sceneWith(const std::string& control) {
  // The control's JSON is spliced in as the third component, after UiRect and Image, so it must be
  // one complete object. Its place fixes the path /objects/2/children/0/components/2 that the
  // error cases expect; adding an object or component before it would change that path.
  return R"({"objects": [
    {"name": "Manager", "components": [{"type": "UiTestManager"}]},
    {"name": "Panel"},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Control", "components": [
        {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeOffset": [200, 50]},
        {"type": "Image", "color": [1, 1, 1, 1]},
        )" + control + R"(]}]}]})";
}

TEST(Bindings, SceneFileBindingsCallRegisteredMethodsWithTheirArgumentOrTheControlsValue) {
  test::UiScene ui;
  // Three forms of binding on one event: a method found without naming its component, one with the
  // component named, and SetActive, which acts on the object itself. One click must run all three.
  ui.load(sceneWith(R"({"type": "Button", "onClick": [
      {"target": "@/Manager", "method": "selectUnit", "argument": 2},
      {"target": "@/Manager", "component": "UiTestManager", "method": "Restart"},
      {"target": "@/Panel", "method": "SetActive", "argument": false}]})"));
  auto* manager = ui.scene().find("Manager")->get<UiTestManager>();
  ui.click({100, 25});
  EXPECT_EQ(manager->unit, 2);
  EXPECT_EQ(manager->restarts, 1);
  // find() passes over inactive objects, so null here means that SetActive received false, not
  // that Panel was destroyed.
  EXPECT_EQ(ui.scene().find("Panel"), nullptr) << "deactivated";

  test::UiScene values;
  // Neither binding has an "argument", so the slider passes on its own value. With maxValue at 2,
  // the 1.5 set below is not clamped, and it arrives as 1.5 in the float method and as 1 in the
  // int method.
  values.load(sceneWith(R"({"type": "Slider", "maxValue": 2, "onValueChanged": [
      {"target": "@/Manager", "method": "SetVolume"},
      {"target": "@/Manager", "method": "SetQuality"}]})"));
  auto* m = values.scene().find("Manager")->get<UiTestManager>();
  values.scene().find("Control")->get<Slider>()->setValue(1.5f);
  EXPECT_FLOAT_EQ(m->volume, 1.5f) << "the slider's value";
  EXPECT_EQ(m->quality, 1) << "a float value reaches an int method cut toward zero";
}

// One faulty control and a piece of the error it must cause. The message is searched for as a
// substring, so a case can give just the part that matters to it.
struct BindingError {
  std::string control;
  std::string message;
};

// Empty fixture that only carries the parameter type for the cases below.
class BindingErrors : public ::testing::TestWithParam<BindingError> {};

// Loads a scene with one faulty control and expects a SceneError. A load that succeeds reaches
// FAIL, so a fault that is silently accepted fails the test too.
TEST_P(BindingErrors, NameTheFileThePathAndTheProblem) {
  test::UiScene ui;
  try {
    ui.load(sceneWith(GetParam().control));
    FAIL() << "loaded";
  } catch (const SceneError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
  // Manager comes first in the file and the fault sits in the third object, so finding no Manager
  // shows that a failed load leaves no partial scene behind.
  EXPECT_EQ(ui.scene().find("Manager"), nullptr) << "nothing of the file is left";
}

// Each case has one fault: a misspelt name, an argument that is absent, unwanted or of the wrong
// type, a value type the method can't take, or a target or component that isn't there. Near misses
// must bring a suggestion, and the string "2" is not converted to an int. The first case alone
// pins the file name and the full path. The last one is no binding at all: it checks a misspelt
// enum value on an Image.
INSTANTIATE_TEST_SUITE_P(
    Cases, BindingErrors,
    ::testing::Values(
        BindingError{R"({"type": "Button", "onClick": [{"target": "@/Manager", "method": "selectUnti", "argument": 1}]})",
                     "test.json: /objects/2/children/0/components/2/onClick/0/method: no component of /Manager has a "
                     "method 'selectUnti'; did you mean 'selectUnit'?"},
        BindingError{R"({"type": "Button", "onClick": [{"target": "@/Manager", "method": "selectUnit"}]})",
                     "/onClick/0: method 'selectUnit' takes an int; give the binding an \"argument\""},
        BindingError{R"({"type": "Button", "onClick": [{"target": "@/Manager", "method": "selectUnit", "argument": "2"}]})",
                     "/onClick/0/argument: method 'selectUnit' takes an int, not a string"},
        BindingError{R"({"type": "Button", "onClick": [{"target": "@/Manager", "method": "Restart", "argument": 1}]})",
                     "/onClick/0/argument: method 'Restart' takes no argument"},
        BindingError{R"({"type": "Toggle", "onValueChanged": [{"target": "@/Manager", "method": "SetVolume"}]})",
                     "method 'SetVolume' takes a float but this control passes a bool"},
        BindingError{R"({"type": "Button", "onClick": [{"target": "@/Manager", "component": "Slider", "method": "Restart"}]})",
                     "/onClick/0/component: object /Manager has no Slider component"},
        BindingError{R"({"type": "Button", "onClick": [{"target": "@/Manger", "method": "Restart"}]})",
                     "/onClick/0/target"},
        BindingError{R"({"type": "Button", "onClick": [{"target": "@/Panel", "method": "SetActive"}]})",
                     "SetActive takes a bool"},
        BindingError{R"({"type": "Button", "onClick": [{"target": "@/Manager", "methd": "Restart"}]})",
                     "unknown binding key 'methd'; did you mean 'method'?"},
        BindingError{R"({"type": "Image", "imageType": "Fiiled"})", "unknown value 'Fiiled'; did you mean 'Filled'?"}));

TEST(Slider, ClampsRoundsAndNotifiesOnlyOnChangeAndFollowsThePointer) {
  test::UiScene ui;
  SceneObject* o = ui.element("Music slider", {100, 100, 200, 20});
  auto* slider = o->add<Slider>();
  // The range comes first because setValue() clamps to it.
  slider->minValue = 0;
  slider->maxValue = 10;
  std::vector<float> seen;
  slider->onValueChanged.addListener([&seen](float v) { seen.push_back(v); });
  // 20 is clamped to 10 and reported; the 10 after it changes nothing and stays silent. 3.4 is
  // rounded to 3 and reported, and the 5 is stored without a call, which leaves 10 and 3 in the
  // list.
  slider->setValue(20);
  slider->setValue(10);
  slider->wholeNumbers = true;
  slider->setValue(3.4f);
  slider->setValueWithoutNotify(5);
  EXPECT_EQ(seen, (std::vector<float>{10, 3}));
  EXPECT_FLOAT_EQ(slider->value, 5);

  // The track runs from x 100 to 300, so 150 gives 50/200 of 10, or 2.5, and the half goes up to
  // 3. At 250 it is 7.5, which becomes 8.
  ui.press({150, 110});  // a quarter along the track
  EXPECT_FLOAT_EQ(slider->value, 3) << "2.5 rounded to a whole number";
  ui.pointAt({250, 110});  // dragging with no threshold
  EXPECT_FLOAT_EQ(slider->value, 8);
  ui.release({250, 110});
  slider->interactable = false;
  // x 110 would give 0.5 on this track, far from 8, so an unchanged value shows that the press was
  // ignored.
  ui.click({110, 110});
  EXPECT_FLOAT_EQ(slider->value, 8);
}

TEST(Toggle, AGroupKeepsExactlyOneOn) {
  test::UiScene ui;
  auto* group = ui.scene().createObject("Quality")->add<ToggleGroup>();
  std::vector<Toggle*> toggles;
  for (int i = 0; i < 3; ++i) {
    auto* t = ui.element("Toggle " + std::to_string(i), {100.f * float(i), 0, 80, 80})->add<Toggle>();
    t->setGroup(group);
    toggles.push_back(t);
  }
  // Switched on before the listener is added, so the one change counted below is the group
  // switching it off.
  toggles[1]->setIsOn(true);
  int changes = 0;
  toggles[1]->onValueChanged.addListener([&changes](bool) { ++changes; });
  ui.click({240, 40});  // the third
  EXPECT_TRUE(toggles[2]->isOn);
  EXPECT_FALSE(toggles[1]->isOn) << "switched off by the group";
  EXPECT_EQ(changes, 1);
  // A click on a toggle that is on would normally switch it off. The group refuses while
  // allowSwitchOff is false, and the same click goes through once it is true.
  ui.click({240, 40});
  EXPECT_TRUE(toggles[2]->isOn) << "the last one on stays on";
  group->allowSwitchOff = true;
  ui.click({240, 40});
  EXPECT_FALSE(toggles[2]->isOn);
  EXPECT_FALSE(group->anyTogglesOn());
}

TEST(Dropdown, AClickOpensTheListAClickOnAnOptionPicksIt) {
  test::UiScene ui;
  SceneObject* o = ui.element("Quality dropdown", {100, 400, 200, 30});
  SceneObject* caption = ui.scene().createObject("Label", o);
  auto* dropdown = o->add<Dropdown>();
  dropdown->captionText = Ref<Text>(caption->add<Text>());
  dropdown->options = {{"Low", ""}, {"Medium", ""}, {"High", ""}};
  std::vector<int> picked;
  dropdown->onValueChanged.addListener([&picked](int v) { picked.push_back(v); });
  // The caption is read only after a frame has run with the options in place; no option was
  // picked, so it shows the first one.
  ui.frames(1);
  EXPECT_EQ(dropdown->captionText->text, "Low");

  ui.click({150, 415});
  ASSERT_TRUE(dropdown->isExpanded());
  // The open list is made of scene objects named by zero-based index and option text, which is how
  // the test finds a row to click.
  SceneObject* high = ui.scene().find("Item 2: High");
  ASSERT_NE(high, nullptr);
  const Rect r = *screenRectOf(*high);
  // The dropdown's bottom edge is at 400 and its rows are 30 high, so the third row's bottom is at
  // 310.
  EXPECT_NEAR(r.y, 400 - 90, 1e-3) << "the third row of the list under the dropdown";
  ui.click(r.center());
  EXPECT_FALSE(dropdown->isExpanded());
  EXPECT_EQ(dropdown->value, 2);
  EXPECT_EQ(dropdown->captionText->text, "High");
  EXPECT_EQ(picked, (std::vector<int>{2}));

  ui.click({150, 415});
  // Closing this way must not count as a choice, so picked keeps its single entry.
  ui.click({1000, 100});  // outside the list
  EXPECT_FALSE(dropdown->isExpanded());
  EXPECT_EQ(picked.size(), 1u);
}

TEST(InputField, TypesIntoTheSelectedFieldWithinItsLimitAndEndsOnReturn) {
  test::UiScene ui;
  SceneObject* o = ui.element("Name input", {100, 100, 300, 40});
  auto* field = o->add<InputField>();
  field->characterLimit = 4;
  field->textComponent = Ref<Text>(ui.scene().createObject("Text", o)->add<Text>());
  std::vector<std::string> ended;
  field->onEndEdit.addListener([&ended](const std::string& s) { ended.push_back(s); });

  ui.input().feedText("ignored");  // nothing is selected yet
  // This frame uses up the text before the field is selected; otherwise it could still be waiting
  // when the click gives the field focus.
  ui.frames(1);
  ui.click({200, 120});
  EXPECT_TRUE(field->isFocused());
  EXPECT_EQ(UiInput::selectedElement(), o);
  // The first text fills the limit exactly with four characters, which take eight bytes in UTF-8,
  // so nothing of "cd" fits.
  ui.input().feedText("勇者ab");
  ui.input().feedText("cd");
  ui.frames(1);
  EXPECT_EQ(field->text, "勇者ab") << "four characters, not bytes";
  // Key and text arrive in one frame, and the key must act first: it removes the b and makes room
  // for the "!". The other way round, the full field would refuse the "!" and end one character
  // short.
  ui.input().feedKey(Key::Backspace, true);
  ui.input().feedKey(Key::Backspace, false);
  ui.input().feedText("!");
  ui.frames(1);
  EXPECT_EQ(field->text, "勇者a!");
  EXPECT_EQ(field->textComponent->text, "勇者a!");
  ui.input().feedKey(Key::Return, true);
  ui.frames(1);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"勇者a!"}));

  // Escape restores the text the edit began with; pressing elsewhere ends an edit too.
  field->characterLimit = 0;
  ui.click({200, 120});
  ui.input().feedText("?");
  ui.frames(1);
  ui.input().feedKey(Key::Escape, true);
  ui.frames(1);
  EXPECT_EQ(field->text, "勇者a!");
  ui.click({200, 120});
  ui.click({900, 600});
  EXPECT_EQ(UiInput::selectedElement(), nullptr);
  // One entry each for Return, Escape and the press elsewhere: an edit that is undone still
  // reports its end.
  EXPECT_EQ(ended.size(), 3u);
}

}  // namespace
}  // namespace cb
