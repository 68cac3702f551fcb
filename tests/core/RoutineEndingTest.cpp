// Routines ending among many others: whichever way one ends (deactivation, destruction of its
// object or of its component, stop by handle, stop all), exactly it stops, the rest keep their
// order of resumption, and the scheduler's count agrees, also once many have ended and gone.

#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/time/Scheduler.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

struct Ticker : Component {
  int id = 0;
  std::vector<int>* log = nullptr;
  RoutineHandle handle;
  Routine tick() {
    for (;;) {
      log->push_back(id);
      co_await nextFrame();
    }
  }
};

// One object per ticker, each started in id order.
struct Crowd {
  test::TestEngine te;
  std::vector<int> log;
  std::vector<Ticker*> tickers;
  std::vector<SceneObject*> objects;

  explicit Crowd(int n) {
    for (int i = 0; i < n; ++i) add();
  }
  Ticker* add() {
    SceneObject* o = te.scene().createObject("Ticker " + std::to_string(objects.size()));
    auto* t = o->add<Ticker>();
    t->id = int(tickers.size());
    t->log = &log;
    t->handle = t->startRoutine(t->tick());
    objects.push_back(o);
    tickers.push_back(t);
    return t;
  }
  /// The ids resumed over one frame.
  std::vector<int> frame() {
    log.clear();
    te.frames(1);
    return log;
  }
  std::size_t running() { return te.engine.scheduler().runningCount(); }
};

std::vector<int> idsExcept(int n, const std::function<bool(int)>& ended) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i)
    if (!ended(i)) out.push_back(i);
  return out;
}

TEST(RoutineEnding, ExactlyTheEndedOnesStopAndTheRestKeepTheirOrder) {
  struct Case {
    const char* name;
    std::function<void(Crowd&, int)> end;
  };
  const std::vector<Case> cases = {
      {"deactivate the object", [](Crowd& c, int i) { c.objects[i]->setActive(false); }},
      {"deactivate the parent",
       [](Crowd& c, int i) {
         SceneObject* p = c.te.scene().createObject("Parent");
         c.objects[i]->setParent(p);
         p->setActive(false);
       }},
      {"destroy the object", [](Crowd& c, int i) { c.te.scene().destroy(c.objects[i]); }},
      {"destroy the component", [](Crowd& c, int i) { c.te.scene().destroy(static_cast<Component*>(c.tickers[i])); }},
      {"stop by handle", [](Crowd& c, int i) { c.tickers[i]->stopRoutine(c.tickers[i]->handle); }},
      {"stop all", [](Crowd& c, int i) { c.tickers[i]->stopAllRoutines(); }},
  };
  // Enough ended routines that the scheduler drops its ended entries more than once.
  constexpr int kCount = 300;
  auto ended = [](int i) { return i % 3 != 1; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Crowd crowd(kCount);
    EXPECT_EQ(crowd.frame(), idsExcept(kCount, [](int) { return false; }));
    // Ended from the back and from the front alternately, so the list is not cut in order.
    for (int k = 0; k < kCount; ++k) {
      const int i = k % 2 ? kCount - 1 - k / 2 : k / 2;
      if (ended(i)) c.end(crowd, i);
    }
    const std::vector<int> rest = idsExcept(kCount, ended);
    EXPECT_EQ(crowd.frame(), rest);
    EXPECT_EQ(crowd.running(), rest.size());
    EXPECT_EQ(crowd.frame(), rest) << "the second frame after: nothing comes back";

    // Routines started afterwards run after the older ones, and a handle still stops its own.
    Ticker* late = crowd.add();
    std::vector<int> withLate = rest;
    withLate.push_back(late->id);
    EXPECT_EQ(crowd.frame(), withLate);
    crowd.tickers[rest[1]]->stopRoutine(crowd.tickers[rest[1]]->handle);
    withLate.erase(withLate.begin() + 1);
    EXPECT_EQ(crowd.frame(), withLate);
    EXPECT_EQ(crowd.running(), withLate.size());
  }
}

TEST(RoutineEnding, ARoutineEndedDuringAPassIsNotResumedInIt) {
  // Each routine, on its turn, ends one of the others: a later one must not run in this pass,
  // an earlier one has run already.
  struct Ender : Component {
    std::vector<int>* log = nullptr;
    int id = 0;
    std::function<void()> act;  // once
    Routine run() {
      for (;;) {
        co_await nextFrame();
        log->push_back(id);
        if (act) std::exchange(act, nullptr)();
      }
    }
  };
  test::TestEngine te;
  std::vector<int> log;
  std::vector<Ender*> enders;
  std::vector<RoutineHandle> handles;
  for (int i = 0; i < 4; ++i) {
    auto* e = te.scene().createObject("E")->add<Ender>();
    e->log = &log;
    e->id = i;
    enders.push_back(e);
  }
  for (Ender* e : enders) handles.push_back(e->startRoutine(e->run()));
  enders[0]->act = [&] { enders[2]->stopRoutine(handles[2]); };
  enders[1]->act = [&] { enders[0]->object().setActive(false); };
  enders[3]->act = [&] { te.scene().destroy(&enders[1]->object()); };
  te.frames(1);
  EXPECT_EQ(log, (std::vector<int>{0, 1, 3}));
  log.clear();
  te.frames(2);
  EXPECT_EQ(log, (std::vector<int>{3, 3}));
  EXPECT_EQ(te.engine.scheduler().runningCount(), 1u);
}

TEST(RoutineEnding, NewObjectsDoNotInheritTheRoutinesOfFreedOnes) {
  // Objects freed and made again (the allocator hands back the same memory): the old routines
  // stay gone, and deactivating a new object stops only its own.
  Crowd crowd(0);
  for (int round = 0; round < 5; ++round) {
    std::vector<Ticker*> made;
    for (int i = 0; i < 20; ++i) made.push_back(crowd.add());
    crowd.frame();
    for (Ticker* t : made) crowd.te.scene().destroy(&t->object());
    crowd.frame();
    EXPECT_TRUE(crowd.frame().empty());
    EXPECT_EQ(crowd.running(), 0u);
  }
  Ticker* a = crowd.add();
  Ticker* b = crowd.add();
  a->object().setActive(false);
  EXPECT_EQ(crowd.frame(), std::vector<int>{b->id});
  EXPECT_EQ(crowd.running(), 1u);
}

}  // namespace
}  // namespace cb
