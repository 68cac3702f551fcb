// running and the per-frame passes: both follow every change of the component's
// enabled flag, its removal, and its object's activation and destruction, at the moment it
// happens.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

struct Plain : Component {};

TEST(Running, FollowsEveryChangeAtOnce) {
  test::TestEngine te;
  Scene& scene = te.scene();
  SceneObject* parent = scene.createObject("Parent");
  SceneObject* object = scene.createObject("Object", parent);
  Plain* c = object->add<Plain>();
  SceneObject* shelf = scene.createObject("Shelf");
  shelf->setActive(false);

  struct Step {
    const char* what;
    std::function<void()> act;
    bool expected;
  };
  const std::vector<Step> steps = {
      {"added to an active object", [] {}, true},
      {"disabled", [&] { c->setEnabled(false); }, false},
      {"parent deactivated while disabled", [&] { parent->setActive(false); }, false},
      {"enabled under the inactive parent", [&] { c->setEnabled(true); }, false},
      {"parent active again", [&] { parent->setActive(true); }, true},
      {"object deactivated", [&] { object->setActive(false); }, false},
      {"object active again", [&] { object->setActive(true); }, true},
      {"moved under an inactive object", [&] { object->setParent(shelf); }, false},
      {"moved back", [&] { object->setParent(parent); }, true},
      {"parent destroyed (before the end of the frame)", [&] { scene.destroy(parent); }, false},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(c->running(), s.expected) << s.what;
  }

  Plain* removed = scene.createObject("Other")->add<Plain>();
  scene.destroy(static_cast<Component*>(removed));
  EXPECT_FALSE(removed->running()) << "a component destroyed on its own";

  Plain* onShelf = shelf->add<Plain>();
  EXPECT_FALSE(onShelf->running()) << "added to an inactive object";
  auto owned = std::make_unique<Plain>();
  EXPECT_FALSE(owned->running()) << "on no object";
  owned->setEnabled(false);
  Component* late = scene.createObject("Late")->add(std::move(owned));
  EXPECT_FALSE(late->running()) << "disabled before it was added";
  shelf->setActive(true);
  EXPECT_TRUE(onShelf->running());
}

// Notes, in each hook, what it and its sibling report.
struct Witness : Component {
  std::string id;
  Component* sibling = nullptr;
  std::vector<std::string>* log = nullptr;
  void note(const char* hook) {
    log->push_back(id + "." + hook + " self=" + (running() ? "1" : "0") +
                   " sibling=" + (sibling && sibling->running() ? "1" : "0"));
  }
  void onCreate() override { note("onCreate"); }
  void onEnable() override { note("onEnable"); }
  void onDisable() override { note("onDisable"); }
};

TEST(Running, HooksSeeTheObjectsStateAsItIsThen) {
  test::TestEngine te;
  std::vector<std::string> log;
  SceneObject* o = te.scene().createObject("O");
  o->setActive(false);
  auto* a = o->add<Witness>();
  auto* b = o->add<Witness>();
  a->id = "a", b->id = "b";
  a->sibling = b, b->sibling = a;
  a->log = b->log = &log;
  // The object is active before the first hook runs, so a later sibling already counts as
  // active and enabled in an earlier one's onCreate; on the way down neither counts any more.
  o->setActive(true);
  o->setActive(false);
  EXPECT_EQ(log, (std::vector<std::string>{
                     "a.onCreate self=1 sibling=1", "a.onEnable self=1 sibling=1", "b.onCreate self=1 sibling=1",
                     "b.onEnable self=1 sibling=1", "a.onDisable self=0 sibling=0", "b.onDisable self=0 sibling=0"}));
}

struct Counted : Component {
  int updates = 0;
  std::function<void()> onUpdate;  // once
  void onFrame() override {
    ++updates;
    if (onUpdate) std::exchange(onUpdate, nullptr)();
  }
};

TEST(Running, APassSkipsWhatEndedEarlierInTheSamePass) {
  // The earlier component acts on the later one during its update: the later one's update in the
  // same pass follows what was done.
  struct Case {
    const char* what;
    std::function<void(Scene&, Counted&)> act;
    int laterUpdates;
  };
  const std::vector<Case> cases = {
      {"nothing", [](Scene&, Counted&) {}, 1},
      {"disabled", [](Scene&, Counted& c) { c.setEnabled(false); }, 0},
      {"object deactivated", [](Scene&, Counted& c) { c.object().setActive(false); }, 0},
      {"object deactivated and active again",
       [](Scene&, Counted& c) {
         c.object().setActive(false);
         c.object().setActive(true);
       },
       1},
      {"object destroyed", [](Scene& s, Counted& c) { s.destroy(&c.object()); }, 0},
      {"component destroyed", [](Scene& s, Counted& c) { s.destroy(static_cast<Component*>(&c)); }, 0},
  };
  for (const Case& k : cases) {
    test::TestEngine te;
    auto* first = te.scene().createObject("First")->add<Counted>();
    auto* later = te.scene().createObject("Later")->add<Counted>();
    te.frames(1);
    ASSERT_EQ(later->updates, 1);
    first->onUpdate = [&] { k.act(te.scene(), *later); };
    const int before = later->updates;
    const int after = [&] {
      te.engine.scene().framePass();  // the update pass alone, so a destroyed one is not freed yet
      return later->updates;
    }();
    EXPECT_EQ(after - before, k.laterUpdates) << k.what;
    te.frames(1);
  }
}

}  // namespace
}  // namespace cb
