// The per-frame passes run components in object creation order and, within an
// object, in the order they were added, also for components that start late or
// come and go; components without per-frame hooks drop out without a trace.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestEngine.h"

namespace cb {
namespace {

std::vector<std::string> calls;

struct Ticker : Component {
  std::string label;
  explicit Ticker(std::string l) : label(std::move(l)) {}
  void onFrame() override { calls.push_back(label); }
};

struct Quiet : Component {};

/// Every per-frame hook, each noting its pass.
struct Everything : Component {
  std::string label;
  explicit Everything(std::string l) : label(std::move(l)) {}
  void onPhysicsStep() override { calls.push_back(label + ":step"); }
  void onFrame() override { calls.push_back(label + ":frame"); }
  void afterFrame() override { calls.push_back(label + ":after"); }
  void onGuiPass() override { calls.push_back(label + ":gui"); }
};

struct AfterOnly : Component {
  std::string label;
  explicit AfterOnly(std::string l) : label(std::move(l)) {}
  void afterFrame() override { calls.push_back(label + ":after"); }
};
/// Its hook comes from the class above.
struct AfterInherited : AfterOnly {
  using AfterOnly::AfterOnly;
};

TEST(HookOrder, FollowsObjectsThenComponentsWhateverTheStartOrder) {
  test::TestEngine te;
  calls.clear();
  SceneObject* first = te.scene().createObject("first");
  SceneObject* second = te.scene().createObject("second");
  first->add<Quiet>();
  second->add<Ticker>("second.a");
  te.frames(1);
  // Added later, but to the earlier object: it runs before everything on the later one.
  first->add<Ticker>("first.a");
  auto* late = first->add<Ticker>("first.b");
  late->setEnabled(false);
  te.frames(1);
  calls.clear();
  late->setEnabled(true);
  second->add<Ticker>("second.b");
  te.frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first.a", "first.b", "second.a", "second.b"}));
  // A destroyed component leaves the pass; a deactivated object skips its components.
  te.scene().destroy(static_cast<Component*>(late));
  second->setActive(false);
  calls.clear();
  te.frames(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first.a", "first.a"}));
  second->setActive(true);
  calls.clear();
  te.frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first.a", "second.a", "second.b"}));
}

// Each pass keeps a list of its own. Hundreds join at once (a battle laid out), then a few join
// among them, one with every hook, one whose hook is inherited and one added as a plain
// Component, whose hooks are found out as they run: every pass runs exactly its own, in order.
TEST(HookOrder, EachPassRunsItsOwnHooksInOrderWhenHundredsAndThenAFewJoin) {
  test::TestEngine te;
  constexpr int kObjects = 300;
  constexpr float kStep = 0.02f;  // a frame of this length runs one physics step
  std::vector<SceneObject*> objects;
  for (int i = 0; i < kObjects; ++i) {
    objects.push_back(te.scene().createObject("o" + std::to_string(i)));
    objects.back()->add<Ticker>("o" + std::to_string(i));
    objects.back()->add<Quiet>();
  }
  te.frames(1, kStep);
  objects[5]->add<Everything>("o5.every");
  objects[7]->add<AfterInherited>("o7.after");
  objects[9]->add(std::make_unique<Everything>("o9.plain"));
  std::vector<std::string> pass;
  const auto expected = [&] {
    std::vector<std::string> e{"o5.every:step", "o9.plain:step"};
    for (int i = 0; i < kObjects; ++i) {
      e.push_back("o" + std::to_string(i));
      if (i == 5) e.push_back("o5.every:frame");
      if (i == 9) e.push_back("o9.plain:frame");
    }
    for (const char* a : {"o5.every:after", "o7.after:after", "o9.plain:after", "o5.every:gui", "o9.plain:gui"})
      e.push_back(a);
    return e;
  }();
  for (int frame = 0; frame < 2; ++frame) {
    calls.clear();
    te.frames(1, kStep);
    EXPECT_EQ(calls, expected) << "frame " << frame;
  }
}

}  // namespace
}  // namespace cb
