// Time, time scale, routines and delayed calls.

#include <gtest/gtest.h>

#include "platform/scene/Registry.h"
#include "platform/time/Clock.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

// Drives a component's routines and named calls through simulated frames and checks when they run,
// pause and end. The routines and methods leave their traces in plain counters and time stamps,
// which the tests read between calls to te.run or te.frames. The fixture makes a new engine,
// object and component for each of its tests; the random and rotation tests at the end need no
// engine.
struct Timers : Component {
  // -1 means not finished yet, which lets a test tell a wait that never ended from one that ended
  // at time 0.
  double scaledDone = -1, realDone = -1;
  int ticks = 0, onces = 0, untilDone = 0, nestedSteps = 0;
  bool flag = false;
  RoutineHandle counter;

  // Waits in scaled time but records real time, so the stamp shows how long the wait took with
  // pauses included.
  Routine scaled() {
    co_await wait(1.0f);
    scaledDone = Time::realTime();
  }
  Routine real() {
    co_await waitRealtime(1.0f);
    realDone = Time::realTime();
  }
  // Ticks before its first suspension and never ends by itself, so it runs until something stops
  // it.
  Routine count() {
    for (;;) {
      ++ticks;
      co_await nextFrame();
    }
  }
  Routine inner() {
    ++nestedSteps;
    co_await wait(0.1f);
    ++nestedSteps;
  }
  // Goes on to the flag only after inner has finished, so untilDone needs both the nested wait and
  // the flag.
  Routine outer() {
    co_await inner();
    co_await until([this] { return flag; });
    ++untilDone;
  }
  void Once() { ++onces; }
  void Tick() { ++ticks; }
};
CB_COMPONENT(Timers, t) {
  // These strings are the names that callLater, callRepeating, callPending and cancelCalls are
  // given below.
  t.method("Once", &Timers::Once);
  t.method("Tick", &Timers::Tick);
}

struct TimeTest : ::testing::Test {
  test::TestEngine te;
  Timers* timers = nullptr;
  SceneObject* object = nullptr;
  void SetUp() override {
    object = te.scene().createObject("T");
    timers = object->add<Timers>();
  }
};

TEST_F(TimeTest, TimeScaleZeroStopsScaledWaitsButNotRealTimeWaits) {
  timers->startRoutine(timers->scaled());
  timers->startRoutine(timers->real());
  Time::setTimeScale(0.f);
  te.run(2.f);
  EXPECT_LT(timers->scaledDone, 0) << "a scaled wait must not end while the time scale is 0";
  // A wait can end only on a frame, so the stamp may be off by about a frame.
  EXPECT_NEAR(timers->realDone, 1.0, 1.5 * test::kFrame);
  EXPECT_NEAR(Time::time(), 0.0, 1e-9);
  Time::setTimeScale(1.f);
  te.run(1.05f);
  // 2 s frozen plus 1 s of running time gives 3 s on the real clock.
  EXPECT_NEAR(timers->scaledDone, 3.0, 2 * test::kFrame);
}

TEST_F(TimeTest, TimeScaleZeroStopsPhysicsStepsAndDelayedCalls) {
  struct Stepper : Component {
    int steps = 0;
    void onPhysicsStep() override { ++steps; }
  };
  auto* s = object->add<Stepper>();
  timers->callLater("Once", 0.5f);
  te.run(1.f);
  EXPECT_EQ(s->steps, 50);  // 1 s of 0.02 s steps
  EXPECT_EQ(timers->onces, 1);
  Time::setTimeScale(0.f);
  // Queued while time stands still, so its 0.1 s never elapse and onces stays at 1.
  timers->callLater("Once", 0.1f);
  te.run(1.f);
  EXPECT_EQ(s->steps, 50);
  EXPECT_EQ(timers->onces, 1);
}

TEST_F(TimeTest, HalfTimeScaleHalvesDeltaAndSteps) {
  Time::setTimeScale(0.5f);
  te.frames(1);
  EXPECT_NEAR(Time::frameTime(), test::kFrame / 2, 1e-6);
  EXPECT_NEAR(Time::realFrameTime(), test::kFrame, 1e-6);
}

// Each case starts a fresh counter on the same engine, stops it in one way and expects no further
// tick. Since the engine is shared, the running count of 0 at the end covers all the cases
// together.
TEST_F(TimeTest, RoutineStopsWhenItsObjectIsDeactivatedOrDestroyedOrStopped) {
  struct Case {
    const char* name;
    std::function<void(TimeTest&)> stop;
  };
  const std::vector<Case> cases = {
      {"deactivate", [](TimeTest& t) { t.object->setActive(false); }},
      {"deactivate parent",
       [](TimeTest& t) {
         SceneObject* p = t.te.scene().createObject("P");
         t.object->setParent(p);
         p->setActive(false);
       }},
      {"destroy", [](TimeTest& t) { t.te.scene().destroy(t.object); }},
      {"stop by handle", [](TimeTest& t) { t.timers->stopRoutine(t.timers->counter); }},
      {"stop all", [](TimeTest& t) { t.timers->stopAllRoutines(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    object = te.scene().createObject("T");
    timers = object->add<Timers>();
    timers->counter = timers->startRoutine(timers->count());
    te.frames(3);
    EXPECT_EQ(timers->ticks, 4);  // once at start, then once per frame after the first
    const int before = timers->ticks;
    // The destroy case frees the component during the next frames, so timers must not be read
    // unless this Ref still holds.
    Ref<Timers> keep(timers);
    c.stop(*this);
    te.frames(3);
    if (keep) {
      EXPECT_EQ(timers->ticks, before);
    }
    // Compares as std::string because c.name is a char pointer, and == on two pointers would
    // compare addresses.
    if (keep && c.name == std::string("deactivate")) {
      object->setActive(true);
      te.frames(2);
      EXPECT_EQ(timers->ticks, before) << "reactivating does not resume a stopped routine";
    }
  }
  EXPECT_EQ(te.engine.scheduler().runningCount(), 0u);
}

TEST_F(TimeTest, NestedRoutinesAndUntil) {
  timers->startRoutine(timers->outer());
  // Already 1 before any frame: startRoutine runs outer, and inner within it, up to the first
  // wait.
  EXPECT_EQ(timers->nestedSteps, 1);
  te.run(0.2f);
  EXPECT_EQ(timers->nestedSteps, 2);
  EXPECT_EQ(timers->untilDone, 0);
  timers->flag = true;
  te.frames(1);
  EXPECT_EQ(timers->untilDone, 1);
}

TEST_F(TimeTest, DelayedAndRepeatingCallsByName) {
  timers->callLater("Once", 0.5f);
  // The first tick comes after 0.1 s and the following ones every 0.25 s.
  timers->callRepeating("Tick", 0.1f, 0.25f);
  EXPECT_TRUE(timers->callPending("Once"));
  te.run(0.45f);
  EXPECT_EQ(timers->onces, 0);
  // 0.45 s have passed with the call still waiting; this brings the total to 0.55 s, past its 0.5
  // s.
  te.run(0.1f);
  EXPECT_EQ(timers->onces, 1);
  EXPECT_FALSE(timers->callPending("Once"));
  // Ticks at 0.1, 0.35, 0.6, 0.85.
  te.run(0.35f);
  // The total is now 0.45 + 0.1 + 0.35 = 0.9 s, after the tick at 0.85 and before the one due at
  // 1.1.
  EXPECT_EQ(timers->ticks, 4);
  timers->cancelCalls("Tick");
  te.run(1.f);
  EXPECT_EQ(timers->ticks, 4);
}

TEST_F(TimeTest, DelayedCallsDieWithTheirComponent) {
  timers->callLater("Once", 0.1f);
  te.scene().destroy(object);
  // Runs well past the due time of 0.1 s, when the call would have reached a destroyed component.
  te.run(0.5f);
  EXPECT_EQ(te.engine.scheduler().runningCount(), 0u);
}

TEST(RandomTest, RangesFollowTheEngineConventions) {
  Random r(7);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 10000; ++i) {
    const int v = r.rangeInt(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3) << "the int range excludes its upper bound";
    const float f = r.rangeFloat(0.19f, 0.31f);
    ASSERT_GE(f, 0.19f);
    ASSERT_LE(f, 0.31f);
    sawLow |= v == 0;
    sawHigh |= v == 2;
  }
  EXPECT_TRUE(sawLow && sawHigh);
  // An empty range gives its lower bound.
  EXPECT_EQ(r.rangeInt(5, 5), 5);
  // Equal seeds must give equal sequences.
  Random a(42), b(42);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.rangeInt(0, 1000), b.rangeInt(0, 1000));
}

TEST(TransformTest, EulerAnglesRoundTrip) {
  const std::vector<glm::vec3> cases = {{0, 0, 0}, {30, 0, 0}, {0, 90, 0}, {10, 200, 30}, {350, 45, 5}};
  for (const glm::vec3& e : cases) {
    const glm::vec3 back = Transform::toEuler(Transform::fromEuler(e));
    const glm::quat q1 = Transform::fromEuler(e), q2 = Transform::fromEuler(back);
    // Compares rotations and not angles, since different angle triples can describe the same
    // rotation. The absolute value is needed because q and -q are the same rotation too.
    EXPECT_NEAR(std::abs(glm::dot(q1, q2)), 1.f, 1e-4f) << e.x << "," << e.y << "," << e.z;
  }
  // Positive yaw turns forward toward +X.
  const glm::vec3 f = Transform::fromEuler({0, 90, 0}) * glm::vec3(0, 0, 1);
  EXPECT_NEAR(f.x, 1.f, 1e-5f);
  // Positive pitch looks down.
  EXPECT_LT((Transform::fromEuler({30, 0, 0}) * glm::vec3(0, 0, 1)).y, 0.f);
}

}  // namespace
}  // namespace cb
