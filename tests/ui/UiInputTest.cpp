// Hit testing and pointer events: overlapping elements, canvas groups, masks,
// enter/exit/down/up/click, taps, drags, and "is the pointer over the interface".

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ClipRect.h"
#include "platform/ui/ScrollView.h"
#include "ui/UiTestSupport.h"

namespace cb {
namespace {

using Log = std::vector<std::string>;

// Writes the events it hears into a log shared by several objects, as the object's name and a word
// for the event, so one comparison checks both who was told and in what order. The test must set
// log before the first event, since note() writes through it.
struct Recorder : Component, PointerListener {
  unsigned hears() const override { return kEnter | kExit | kDown | kUp | kClick; }
  Log* log = nullptr;
  void note(const char* what) { log->push_back(object().name + " " + what); }
  void onPointerEnter(PointerEvent&) override { note("enter"); }
  void onPointerExit(PointerEvent&) override { note("exit"); }
  void onPointerDown(PointerEvent&) override { note("down"); }
  void onPointerUp(PointerEvent&) override { note("up"); }
  void onPointerClick(PointerEvent&) override { note("click"); }
};

// raycast gives null where no element takes the pointer; turning that into a word lets hits and
// misses be compared as plain strings.
std::string nameAt(test::UiScene& ui, glm::vec2 p) {
  SceneObject* o = ui.events().raycast(p);
  return o ? o->name : "nothing";
}

TEST(HitTesting, TheTopmostElementInDrawingOrderTakesThePointer) {
  test::UiScene ui;
  // (160, 160) lies in all three squares: Back spans 0 to 400, Badge 150 to 200 and Front 100 to
  // 300. Drawing order and the flags changed below therefore decide who answers there, not
  // geometry.
  SceneObject* back = ui.element("Back", {0, 0, 400, 400});
  ui.element("Badge", {150, 150, 50, 50}, back);  // a child draws over its parent
  SceneObject* front = ui.element("Front", {100, 100, 200, 200});  // a later sibling draws over both

  EXPECT_EQ(nameAt(ui, {160, 160}), "Front");
  EXPECT_EQ(nameAt(ui, {50, 50}), "Back");
  EXPECT_EQ(nameAt(ui, {500, 500}), "nothing");
  // The full list runs from the top down, so the covered Badge and Back follow Front. The size
  // check is an ASSERT because the indexing after it needs three entries.
  const auto all = ui.events().raycastAll({160, 160});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1]->name, "Badge");
  EXPECT_EQ(all[2]->name, "Back");

  // What lets the pointer through to the badge beneath.
  auto* image = front->get<Image>();
  image->takesPointer = false;
  EXPECT_EQ(nameAt(ui, {160, 160}), "Badge") << "not a raycast target";
  image->takesPointer = true;
  image->color.a = 0.f;
  EXPECT_EQ(nameAt(ui, {160, 160}), "Front") << "an invisible graphic still takes the pointer";
  auto* group = front->add<CanvasGroup>();
  group->blocksPointer = false;
  EXPECT_EQ(nameAt(ui, {160, 160}), "Badge") << "a group that does not block raycasts";
  // Blocking is switched back on as well, so the next check sees a group in which interactable
  // alone is false.
  group->interactable = false;
  group->blocksPointer = true;
  EXPECT_EQ(nameAt(ui, {160, 160}), "Front") << "a group that is not interactable still covers";
  front->setActive(false);
  EXPECT_EQ(nameAt(ui, {160, 160}), "Badge") << "inactive";
  // Front has to be back in play, because the checks with the second canvas expect it to be the
  // top of the first one.
  front->setActive(true);

  // A second canvas covers the first only when it sorts above it.
  SceneObject* overlay = ui.scene().createObject("Overlay");
  auto* second = overlay->add<Canvas>();
  ui.element("Curtain", {0, 0, 1280, 720}, overlay);
  EXPECT_EQ(nameAt(ui, {160, 160}), "Curtain") << "same order: the later canvas is on top";
  second->sortingOrder = -1;
  EXPECT_EQ(nameAt(ui, {160, 160}), "Front");
  // With order 1 the second canvas would win if it were enabled, so Front can only come from the
  // disabled state.
  second->setEnabled(false);
  second->sortingOrder = 1;
  EXPECT_EQ(nameAt(ui, {160, 160}), "Front") << "a disabled canvas takes nothing";
}

TEST(HitTesting, NestedGroupsAndMasksDecideForEverythingUnderThem) {
  test::UiScene ui;
  ui.element("Ground", {0, 0, 1280, 720});
  SceneObject* panel = ui.element("Panel", {0, 0, 600, 600});
  SceneObject* inner = ui.element("Inner", {100, 100, 300, 300}, panel);
  SceneObject* leaf = ui.element("Leaf", {50, 50, 100, 100}, inner);
  // Panel, Inner and Leaf all contain (200, 200) and all sit under this group; Leaf spans 150 to
  // 250 on the canvas. Ground is a sibling of Panel, outside the group, so it is what remains to
  // be hit.
  auto* outer = panel->add<CanvasGroup>();
  outer->blocksPointer = false;
  EXPECT_EQ(nameAt(ui, {200, 200}), "Ground") << "the outer group lets everything under it through";
  leaf->add<CanvasGroup>()->ignoresOuterGroups = true;
  EXPECT_EQ(nameAt(ui, {200, 200}), "Leaf") << "unless a group ignores its parents";
  outer->blocksPointer = true;

  // A mask clips what lies under it, not itself.
  inner->add<ClipRect>();
  // The offset counts from Inner's corner at 100, so Leaf now spans 350 to 450 while Inner ends at
  // 400. (360, 360) is inside both; (450, 450) is past Inner's edge but still on Panel.
  leaf->get<UiRect>()->offset = {250, 250};  // half outside Inner
  EXPECT_EQ(nameAt(ui, {360, 360}), "Leaf");
  EXPECT_EQ(nameAt(ui, {450, 450}), "Panel") << "the part outside the mask is not there";
}

TEST(PointerEvents, EnterExitDownUpAndClickReachTheirHandlers) {
  test::UiScene ui;
  Log log;
  SceneObject* panel = ui.element("Panel", {0, 0, 400, 400});
  SceneObject* button = ui.element("Button", {100, 100, 100, 100}, panel);
  SceneObject* label = ui.element("Label", {10, 10, 80, 80}, button);  // no handler: events bubble to the button
  // The checks below show two ways of delivery: enter and exit concern both Button and Panel,
  // innermost first, while down, up and click stop at Button, the first listener above the Label
  // that was hit.
  for (SceneObject* o : {panel, button}) o->add<Recorder>()->log = &log;
  (void)label;

  ui.pointAt({150, 150});
  EXPECT_EQ(log, (Log{"Button enter", "Panel enter"}));
  log.clear();
  ui.pointAt({300, 300});
  EXPECT_EQ(log, (Log{"Button exit"})) << "still inside the panel";
  log.clear();
  ui.pointAt({600, 600});
  EXPECT_EQ(log, (Log{"Panel exit"}));
  log.clear();

  ui.click({150, 150});
  EXPECT_EQ(log, (Log{"Button enter", "Panel enter", "Button down", "Button up", "Button click"}));
  log.clear();

  // The pointer still rests on the button from the click before, so no enter is logged. release()
  // moves the mouse before it lifts the button, which puts the exit ahead of the up. The up goes
  // to Button, where the press began, although the pointer is over Panel by then.
  ui.press({150, 150});
  ui.release({300, 300});
  EXPECT_EQ(log, (Log{"Button down", "Button exit", "Button up"})) << "released elsewhere: no click";
  log.clear();

  // Both in one frame still clicks.
  ui.input().feedMouseMove({150, 150});
  // Down and up are fed before a single frame, so both changes must be kept: the final state alone
  // would look like no press. Panel logs no enter because the pointer was already inside it at
  // (300, 300).
  ui.input().feedMouseButton(0, true);
  ui.input().feedMouseButton(0, false);
  ui.frames(1);
  EXPECT_EQ(log, (Log{"Button enter", "Button down", "Button up", "Button click"}));
}

TEST(PointerEvents, ButtonsClickOnlyWhileTheyRespond) {
  test::UiScene ui;
  SceneObject* panel = ui.element("Panel", {0, 0, 400, 400});
  SceneObject* b = ui.element("Fight button", {100, 100, 100, 100}, panel);
  auto* button = b->add<Button>();
  int clicks = 0;
  button->onClick.addListener([&clicks] { ++clicks; });
  const glm::vec2 at{150, 150};

  ui.click(at);
  EXPECT_EQ(clicks, 1);
  ui.tap(at);
  EXPECT_EQ(clicks, 2) << "a tap clicks too";

  button->interactable = false;
  ui.click(at);
  ui.tap(at);
  EXPECT_EQ(clicks, 2) << "not interactable";
  button->interactable = true;

  // The group sits on Panel while the button's own flag stays true, so the refusal has to come
  // down from the parent.
  auto* group = panel->add<CanvasGroup>();
  group->interactable = false;
  ui.click(at);
  EXPECT_EQ(clicks, 2) << "under a group that is not interactable";
  group->interactable = true;

  button->setEnabled(false);
  ui.click(at);
  EXPECT_EQ(clicks, 2) << "the button control disabled";
  button->setEnabled(true);
  // Going from 2 to exactly 3 shows that the button works again and that the refused clicks were
  // not kept for later.
  ui.click(at);
  EXPECT_EQ(clicks, 3);
}

TEST(PointerEvents, ThePointerOrAFingerIsOverTheInterfaceOnlyAboveAnElementThatTakesIt) {
  test::UiScene ui;
  SceneObject* panel = ui.element("Game panel", {0, 0, 200, 200});
  ui.pointAt({100, 100});
  EXPECT_TRUE(UiInput::pointerOverInterface());
  ui.pointAt({640, 400});
  EXPECT_FALSE(UiInput::pointerOverInterface()) << "over the battlefield";
  panel->add<CanvasGroup>()->blocksPointer = false;
  ui.pointAt({100, 100});
  EXPECT_FALSE(UiInput::pointerOverInterface()) << "a group that lets the pointer through";
  panel->get<CanvasGroup>()->blocksPointer = true;

  // A finger: over the interface from the frame it lands, for that finger only.
  ui.input().feedTouch(4, TouchAction::Down, {50, 50});
  // This finger lands in the same frame as finger 4 and while the mouse rests on the panel, so its
  // false answer shows that each pointer is judged by its own position.
  ui.input().feedTouch(5, TouchAction::Down, {900, 500});
  ui.frames(1);
  EXPECT_TRUE(UiInput::pointerOverInterface(4));
  EXPECT_FALSE(UiInput::pointerOverInterface(5));
  EXPECT_FALSE(UiInput::pointerOverInterface(0)) << "no such finger";
  ui.input().feedTouch(4, TouchAction::Up, {50, 50});
  ui.input().feedTouch(5, TouchAction::Up, {900, 500});
  // Two frames pass before the check, so it asks only that a lifted finger is forgotten by then,
  // not in the frame of the lift.
  ui.frames(2);
  EXPECT_FALSE(UiInput::pointerOverInterface(4)) << "lifted";
}

TEST(PointerEvents, DraggingAScrollViewMovesItsContentAndCancelsTheButtonClickUnderIt) {
  test::UiScene ui;
  // A 300 × 200 viewport over a 300 × 600 list, scrolled to the top.
  SceneObject* view = ui.element("Scroll view", {100, 100, 300, 200});
  view->add<ClipRect>();
  // On the canvas the content spans y -300 to 300 and the viewport 100 to 300, so their tops meet,
  // which is position 1. Row then spans 200 to 300.
  SceneObject* content = ui.element("Content", {0, -400, 300, 600}, view);
  auto* scroll = view->add<ScrollView>();
  scroll->content = Ref<UiRect>(content->get<UiRect>());
  scroll->horizontal = false;
  SceneObject* row = ui.element("Row", {0, 500, 300, 100}, content);  // the top row
  int clicks = 0;
  row->add<Button>()->onClick.addListener([&clicks] { ++clicks; });
  EXPECT_EQ(ui.events().raycast({200, 50}), nullptr) << "content outside the viewport is masked away";

  // Drag the list up by 100 pixels, starting on the row.
  ui.press({200, 250});
  // From y 310 on the pointer is above the viewport, yet the content must keep following. The
  // whole 100 units since the press count: -300 becomes -200, and 1 - 100/400 gives 0.75.
  for (int y = 260; y <= 350; y += 10) ui.pointAt({200, float(y)});
  ui.release({200, 350});
  EXPECT_EQ(clicks, 0) << "the drag took the press";
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.75f, 1e-4) << "100 of 400 spare units";
  EXPECT_NEAR(content->get<UiRect>()->canvasRect().y, -200.f, 1e-3);

  // Dragging past the end stops at the edge.
  ui.press({200, 150});
  // The pointer travels 850 units but only 300 of the 400 spare ones are left, so the content
  // stops at y 100, the viewport's bottom edge.
  for (int y = 200; y <= 1000; y += 100) ui.pointAt({200, float(y)});
  ui.release({200, 1000});
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.f);
  EXPECT_NEAR(content->get<UiRect>()->canvasRect().y, 100.f, 1e-3) << "bottom edges meet";

  // The wheel scrolls back toward the top; a short press clicks again.
  ui.input().feedMouseMove({200, 200});
  ui.input().feedScroll({0, 10});
  ui.frames(1);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.25f, 1e-4) << "10 lines of 10 units";
  // The drags moved Row out of the viewport; at position 1 it spans 200 to 300 again, so the click
  // at y 250 lands on it.
  scroll->setVerticalNormalizedPosition(1.f);
  ui.click({200, 250});
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace cb
