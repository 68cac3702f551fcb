// The frame loop: hook order, start before the first update, activation and destruction.

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Lifecycle.h"
#include "platform/scene/Registry.h"
#include "platform/time/Clock.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

// Checks when the engine calls component hooks, routines and delayed calls, and how activation,
// destruction, searches and parenting behave. Recorder and Waiter report through note() into the
// vector that gLog points at, which the fixture sets to its own log for the length of a test. The
// tests build objects, step frames with TestEngine and compare the entries. Adding a component to
// an active object already logs entries, so many tests clear the log before the part they check.
std::vector<std::string>* gLog = nullptr;
// Without a log this does nothing, so a Recorder also works in the death test at the end, which
// does not use the fixture.
void note(const std::string& s) {
  if (gLog) gLog->push_back(s);
}

struct Recorder : Component {
  // Tests set the id after add() returns, so hooks that run inside add() are logged under this
  // default, as in "r.onCreate".
  std::string id = "r";
  void onCreate() override { note(id + ".onCreate"); }
  void onEnable() override { note(id + ".onEnable"); }
  void onFirstFrame() override { note(id + ".onFirstFrame"); }
  void onPhysicsStep() override { note(id + ".onPhysicsStep"); }
  void onFrame() override { note(id + ".onFrame"); }
  void afterFrame() override { note(id + ".afterFrame"); }
  void onGuiPass() override { note(id + ".onGuiPass"); }
  void onDisable() override { note(id + ".onDisable"); }
  void onDestroy() override { note(id + ".onDestroy"); }
  void Ping() { note(id + ".Ping"); }
};
// Registering Ping under its name is what lets callMethod("Ping") find it.
CB_COMPONENT(Recorder, t) {
  t.field("id", &Recorder::id);
  t.method("Ping", &Recorder::Ping);
}

// Waits of every kind, noting when each ends.
struct Waiter : Component {
  // The routine runs at once up to its first wait, so "routine.begin" is logged inside this hook.
  // The delayed call does not, even with a delay of zero: it comes after onFrame in the same
  // frame.
  void onFirstFrame() override {
    startRoutine(routine());
    callLater("Delayed", 0.f);
  }
  // Each entry is logged on resuming from the wait above it, so its place among the Recorder's
  // entries shows the phase in which that wait ended.
  Routine routine() {
    note("routine.begin");
    co_await endOfFrame();
    note("routine.endOfFrame");
    co_await fixedStep();
    note("routine.fixedStep");
    co_await nextFrame();
    note("routine.nextFrame");
  }
  void Delayed() { note("callLater"); }
};
CB_COMPONENT(Waiter, t) { t.method("Delayed", &Waiter::Delayed); }

class ComponentLifecycle : public ::testing::Test {
 protected:
  // The engine member is already built when the log is attached, and TearDown detaches it before
  // the engine is destroyed, so neither its construction nor its teardown adds entries.
  void SetUp() override { gLog = &log; }
  void TearDown() override { gLog = nullptr; }
  std::vector<std::string> log;
  test::TestEngine te;
};

TEST_F(ComponentLifecycle, HooksRunInFrameOrder) {
  SceneObject* o = te.scene().createObject("A");
  o->add<Recorder>()->id = "a";
  // The component woke as it was added.
  EXPECT_EQ(log, (std::vector<std::string>{"r.onCreate", "r.onEnable"}));
  log.clear();
  // 0.02 s frames: exactly one physics step each.
  te.frames(1, 0.02f);
  // The id was set before the frame ran, so the entries now read "a." where the first two read
  // "r.".
  EXPECT_EQ(log, (std::vector<std::string>{"a.onFirstFrame", "a.onPhysicsStep", "a.onFrame", "a.afterFrame", "a.onGuiPass"}));
}

TEST_F(ComponentLifecycle, RoutinesAndDelayedCallsResumeAtTheirPhase) {
  SceneObject* w = te.scene().createObject("W");
  w->add<Recorder>()->id = "w";
  // Added after the Recorder, so "w.onFirstFrame" comes before "routine.begin" in the expected
  // log.
  w->add<Waiter>();
  log.clear();
  // Three frames are needed: the end-of-frame wait ends in frame 1 and the fixed-step wait in
  // frame 2. The next-frame wait begins during frame 2's physics phase, yet does not end in that
  // frame's update but in frame 3's.
  te.frames(3, 0.02f);
  const std::vector<std::string> expected = {
      // frame 1
      "w.onFirstFrame", "routine.begin", "w.onPhysicsStep", "w.onFrame", "callLater", "w.afterFrame", "routine.endOfFrame",
      "w.onGuiPass",
      // frame 2: the physics step comes before update
      "w.onPhysicsStep", "routine.fixedStep", "w.onFrame", "w.afterFrame", "w.onGuiPass",
      // frame 3
      "w.onPhysicsStep", "w.onFrame", "routine.nextFrame", "w.afterFrame", "w.onGuiPass"};
  EXPECT_EQ(log, expected);
}

TEST_F(ComponentLifecycle, StartRunsBeforeFirstUpdateOfObjectsCreatedDuringAFrame) {
  struct Spawner : Component {
    bool done = false;
    void onFrame() override {
      if (done) return;
      done = true;
      // The hooks that run inside add() log as "r." because the id is set only on the next line;
      // the child's later hooks log as "c.".
      auto* r = object().scene().createObject("child")->add<Recorder>();
      r->id = "c";
    }
  };
  te.scene().createObject("S")->add<Spawner>();
  te.frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"r.onCreate", "r.onEnable"}));  // no update in its creation frame
  log.clear();
  te.frames(1);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], "c.onFirstFrame");
  EXPECT_NE(std::find(log.begin(), log.end(), "c.onFrame"), log.end());
}

TEST_F(ComponentLifecycle, InactiveObjectsSleepUntilActivated) {
  SceneObject* parent = te.scene().createObject("P");
  SceneObject* child = te.scene().createObject("C", parent);
  parent->setActive(false);
  // The parent is inactive, so the child is too, and add() runs no hooks. By the time they run the
  // id is set, which is why they log as "c." and not "r.".
  child->add<Recorder>()->id = "c";
  te.frames(2);
  EXPECT_TRUE(log.empty()) << "a component on an inactive object must not wake";
  parent->setActive(true);
  // Both hooks run inside setActive(), without waiting for a frame.
  EXPECT_EQ(log, (std::vector<std::string>{"c.onCreate", "c.onEnable"}));
  log.clear();
  child->get<Recorder>()->setEnabled(false);
  EXPECT_EQ(log, (std::vector<std::string>{"c.onDisable"}));
  te.frames(1);
  // The single entry is the onDisable from before the frame.
  EXPECT_EQ(log.size(), 1u) << "a disabled component gets no start or update";
}

TEST_F(ComponentLifecycle, DestroyIsDeferredButSearchesAndRefsForgetAtOnce) {
  SceneObject* o = te.scene().createObject("Knight");
  o->setTag("Knight");
  o->add<Recorder>()->id = "k";
  // Both refs are taken while the object is alive, so they must turn false later, through the
  // destroy call.
  Ref<SceneObject> ref(o);
  Ref<Recorder> comp(o->get<Recorder>());
  te.frames(1);
  log.clear();

  te.scene().destroy(o);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(comp);
  EXPECT_TRUE(te.scene().findAllWithTag("Knight").empty());
  EXPECT_EQ(te.scene().find("Knight"), nullptr);
  EXPECT_TRUE(log.empty()) << "hooks run when the object is freed, at the end of the frame";
  te.frames(1);
  // Destroying the object also disables its component first, so onDisable comes before onDestroy.
  EXPECT_EQ(log, (std::vector<std::string>{"k.onDisable", "k.onDestroy"}));
  EXPECT_EQ(te.scene().objectCount(), 0u);
}

TEST_F(ComponentLifecycle, ARefFirstTakenAfterDestroyTestsFalse) {
  // Nothing pointed at these before they were destroyed, so their first Refs come after.
  SceneObject* o = te.scene().createObject("Knight");
  Recorder* r = o->add<Recorder>();
  SceneObject* p = te.scene().createObject("Archer");
  Recorder* alone = p->add<Recorder>();
  te.scene().destroy(o);
  te.scene().destroy(alone);
  EXPECT_FALSE(Ref<SceneObject>(o));
  EXPECT_FALSE(Ref<Recorder>(r));
  // Here only the component was destroyed; its object p stays valid, also after the next frame has
  // freed the component.
  EXPECT_FALSE(Ref<Recorder>(alone));
  EXPECT_TRUE(Ref<SceneObject>(p)) << "only the component went";
  te.frames(1);
  EXPECT_TRUE(Ref<SceneObject>(p));
}

TEST_F(ComponentLifecycle, AComponentDestroyedBeforeItsFirstFrameNeverStarts) {
  // Made and destroyed in one frame (freed before the next frame's starts), or between frames
  // (destroyed but not yet freed when they run); on its own or with its object. A survivor
  // queued alongside still starts.
  struct Spawner : Component {
    bool wholeObject = false, done = false;
    std::string suffix;
    void onFrame() override {
      if (done) return;
      done = true;
      spawn(object().scene(), wholeObject, suffix);
    }
    // Static, so the test can make the same pair of objects directly between frames, without a
    // Spawner's onFrame.
    static void spawn(Scene& scene, bool wholeObject, const std::string& suffix) {
      SceneObject* o = scene.createObject("Doomed" + suffix);
      o->add<Recorder>()->id = "gone" + suffix;
      scene.createObject("Survivor" + suffix)->add<Recorder>()->id = "kept" + suffix;
      if (wholeObject)
        scene.destroy(o);
      else
        scene.destroy(o->get<Recorder>());
    }
  };
  struct Case {
    const char* what;
    bool inAFrame, wholeObject;
  };
  const Case cases[] = {{"the component, in its creation frame", true, false},
                        {"its object, in its creation frame", true, true},
                        {"the component, between frames", false, false},
                        {"its object, between frames", false, true}};
  // All cases share one scene, so a number in each name keeps their objects and log entries apart.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string suffix = std::to_string(++n);
    if (c.inAFrame) {
      auto* s = te.scene().createObject("Spawner" + suffix)->add<Spawner>();
      s->wholeObject = c.wholeObject;
      s->suffix = suffix;
    } else {
      Spawner::spawn(te.scene(), c.wholeObject, suffix);
    }
    log.clear();
    // When a Spawner makes the objects, frame 1 creates them and the survivor starts in frame 2.
    // The third frame gives a wrongly kept component one more chance to show up.
    te.frames(3);
    const auto has = [&](const std::string& entry) { return std::find(log.begin(), log.end(), entry) != log.end(); };
    EXPECT_FALSE(has("gone" + suffix + ".onFirstFrame"));
    EXPECT_FALSE(has("gone" + suffix + ".onFrame"));
    EXPECT_TRUE(has("kept" + suffix + ".onFirstFrame"));
    EXPECT_TRUE(has("kept" + suffix + ".onFrame"));
    SceneObject* doomed = te.scene().find("Doomed" + suffix);
    // Destroying the whole object removes it from searches, while destroying only the component
    // leaves the object findable with an empty component list.
    if (c.wholeObject)
      EXPECT_EQ(doomed, nullptr);
    else
      EXPECT_TRUE(doomed && doomed->components().empty());
  }
}

TEST_F(ComponentLifecycle, DelayedDestroyWaitsScaledTime) {
  SceneObject* o = te.scene().createObject("Corpse");
  Ref<SceneObject> ref(o);
  te.scene().destroy(o, 0.5f);
  // At 0.45 s the 0.5 s delay has not passed; the further 0.1 s brings the total to 0.55 s, just
  // beyond it.
  te.run(0.45f);
  EXPECT_TRUE(ref);
  te.run(0.1f);
  EXPECT_FALSE(ref);
}

TEST_F(ComponentLifecycle, TagSearchKeepsCreationOrderAcrossRetagging) {
  std::vector<SceneObject*> objs;
  for (int i = 0; i < 5; ++i) objs.push_back(te.scene().createObject("u" + std::to_string(i)));
  for (SceneObject* o : objs) o->setTag("Enemy");
  // Re-tag the first one away and back: it must return to the front, not the back.
  objs[0]->setTag("Untagged");
  objs[3]->setActive(false);
  objs[0]->setTag("Enemy");
  std::vector<std::string> names;
  for (SceneObject* o : te.scene().findAllWithTag("Enemy")) names.push_back(o->name);
  // u0 is first again although it was tagged last, and u3 is missing because it is inactive.
  EXPECT_EQ(names, (std::vector<std::string>{"u0", "u1", "u2", "u4"}));
  EXPECT_EQ(te.scene().findWithTag("Enemy"), objs[0]);
}

TEST_F(ComponentLifecycle, FindByNameAndPath) {
  SceneObject* canvas = te.scene().createObject("Canvas");
  SceneObject* panel = te.scene().createObject("Game panel", canvas);
  SceneObject* hidden = te.scene().createObject("Hidden", canvas);
  hidden->setActive(false);
  EXPECT_EQ(te.scene().find("Game panel"), panel);
  EXPECT_EQ(te.scene().find("/Canvas/Game panel"), panel);
  EXPECT_EQ(te.scene().find("Canvas/Game panel"), panel);
  // find() passes over inactive objects; findByPath() with true as its second argument and
  // findChild() still return them.
  EXPECT_EQ(te.scene().find("Hidden"), nullptr);
  EXPECT_EQ(te.scene().findByPath("/Canvas/Hidden", true), hidden);
  EXPECT_EQ(canvas->findChild("Hidden"), hidden);
  EXPECT_EQ(panel->path(), "/Canvas/Game panel");
}

TEST_F(ComponentLifecycle, ComponentSearchesInChildrenAndParents) {
  SceneObject* root = te.scene().createObject("Root");
  SceneObject* mid = te.scene().createObject("Mid", root);
  SceneObject* leaf = te.scene().createObject("Leaf", mid);
  auto* r = leaf->add<Recorder>();
  EXPECT_EQ(root->getInChildren<Recorder>(), r);
  // The search upwards begins at the object itself, so the leaf finds its own component, while the
  // root, with nothing above it, finds none.
  EXPECT_EQ(leaf->getInParent<Recorder>(), r);
  EXPECT_EQ(root->getInParent<Recorder>(), nullptr);
  // Deactivating the middle object makes the leaf below it inactive too, so the search reaches the
  // Recorder only when asked to include inactive objects.
  mid->setActive(false);
  EXPECT_EQ(root->getInChildren<Recorder>(), nullptr);
  EXPECT_EQ(root->getInChildren<Recorder>(true), r);
}

TEST_F(ComponentLifecycle, ReparentingKeepsWorldPosition) {
  SceneObject* a = te.scene().createObject("A");
  a->transform.setLocalPosition({10, 0, 0});
  a->transform.setLocalEulerAngles({0, 90, 0});
  SceneObject* b = te.scene().createObject("B");
  b->transform.setLocalPosition({1, 2, 3});
  // The new parent is both moved and turned, so keeping the world position takes a new local one;
  // leaving the local values as they were would put b somewhere else.
  b->setParent(a);
  const glm::vec3 p = b->transform.position();
  EXPECT_NEAR(p.x, 1, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  EXPECT_NEAR(p.z, 3, 1e-4);
  // Once parented, b no longer counts as a root, which leaves only a.
  EXPECT_EQ(te.scene().roots().size(), 1u);
}

TEST_F(ComponentLifecycle, CallMethodCallsRegisteredMethodsByName) {
  SceneObject* o = te.scene().createObject("ADManager");
  o->add<Recorder>()->id = "ad";
  log.clear();
  EXPECT_TRUE(o->callMethod("Ping"));
  // An unknown name is reported by the return value and adds nothing to the log.
  EXPECT_FALSE(o->callMethod("NoSuchMethod"));
  EXPECT_EQ(log, (std::vector<std::string>{"ad.Ping"}));
}

#ifndef NDEBUG
// A transition out of order stops a debug build at once, naming the component and its object,
// instead of letting a hook run twice or out of turn somewhere later.
TEST(ComponentLifecycleChecks, AnOutOfOrderTransitionStopsWithWhatWentWrong) {
  // This style runs the dying statement in a freshly started test process instead of straight
  // after a fork, which is more dependable when other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test::TestEngine te;
  Component* c = te.scene().createObject("Box")->add<Recorder>();
  // The free happens only in the child process, so here the component is still intact when the
  // engine is torn down.
  EXPECT_DEATH(cb::Lifecycle::freeComponent(*c), "Recorder on '/Box': freed without being destroyed first");
}
#endif

}  // namespace
}  // namespace cb
