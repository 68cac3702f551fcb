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

}  // namespace
}  // namespace cb
