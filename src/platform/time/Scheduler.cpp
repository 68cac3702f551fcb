/*
 * Drives coroutines and delayed calls from the engine's frame phases. start() wraps a coroutine in
 * a record and runs it to its first wait; the awaiters write that wait into the promise of the
 * innermost coroutine, and the resume passes test it against the clock. Ended records are queued
 * in ending_, and their frames are destroyed by collect() or collectAll(), though not while depth_
 * is above zero. A record whose root is null stays in the lists until compact() drops it.
 */
#include "platform/time/Scheduler.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/time/Clock.h"

namespace cb {

// Routine plumbing ---------------------------------------------------------

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  // A nested routine transfers straight back to the one awaiting it. current has to move along,
  // because the passes test only the wait of current.
  if (p.parent) {
    if (p.record) p.record->current = p.parent;
    return p.parent;
  }
  // With no parent, control returns to resume(), which checks finished. The frame stays suspended
  // here, so its promise, and an error stored in it, can be read until root is destroyed.
  if (p.record) p.record->finished = true;
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle awaiting) noexcept {
  promise_type& child = handle_.promise();
  child.parent = awaiting;
  // At any depth of nesting, routines share the outermost one's record, so current can follow the
  // innermost. The returned handle starts the child at once, within the same resume.
  child.record = awaiting.promise().record;
  if (child.record) child.record->current = handle_;
  return handle_;
}

void WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
  const Clock& c = Engine::current().clock();
  auto& p = h.promise();
  p.wait = kind;
  // resumeAfterUpdate() compares this frame number, so even wait(0) set on frame 10 is resumed on
  // frame 11 at the earliest.
  p.setOnFrame = c.frameCount;
  p.condition = std::move(condition);
  switch (kind) {
    case WaitKind::Seconds: p.wakeAt = c.time + seconds; break;
    case WaitKind::Realtime: p.wakeAt = c.realTime + seconds; break;
    default: p.wakeAt = 0; break;
  }
}

WaitAwaiter wait(float seconds) { return {WaitKind::Seconds, seconds, {}}; }
WaitAwaiter waitRealtime(float seconds) { return {WaitKind::Realtime, seconds, {}}; }
WaitAwaiter nextFrame() { return {WaitKind::NextFrame, 0, {}}; }
WaitAwaiter endOfFrame() { return {WaitKind::EndOfFrame, 0, {}}; }
WaitAwaiter fixedStep() { return {WaitKind::FixedStep, 0, {}}; }
WaitAwaiter until(std::function<bool()> condition) {
  return {WaitKind::Until, 0, std::move(condition)};
}

// Scheduler ----------------------------------------------------------------

Scheduler::~Scheduler() {
  for (auto& r : routines_)
    if (r->root) r->root.destroy();
}

RoutineHandle Scheduler::start(Component& owner, Routine routine) {
  if (!routine.valid()) return {};
  auto rec = std::make_unique<RoutineRecord>();
  rec->id = nextId_++;
  rec->owner = &owner;
  rec->object = &owner.object();
  rec->ownerLife = owner.lifeToken();
  rec->root = routine.release();
  rec->current = rec->root;
  // Must be set before the first resume: nested awaits and the final awaiter reach the record
  // through the promise.
  rec->root.promise().record = rec.get();
  RoutineRecord& r = *rec;
  routines_.push_back(std::move(rec));
  byObject_[r.object].push_back(&r);
  // Copied out now, since collect() below may free the record when the routine finishes at once.
  const RoutineHandle handle{r.id};
  // A routine runs at once up to its first wait.
  ++depth_;
  resume(r);
  --depth_;
  collect();
  return handle;
}

void Scheduler::resume(RoutineRecord& r) {
  Routine::Handle h = r.current;
  // Cleared before resuming, because the coroutine may write its next wait into this same promise
  // before resume() returns.
  h.promise().wait = WaitKind::None;
  h.promise().condition = nullptr;
  h.resume();
  if (r.finished) {
    ending(r);
    if (auto err = r.root.promise().error) {
      try {
        std::rethrow_exception(err);
      } catch (const std::exception& e) {
        spdlog::error("routine of '{}' ended with an error: {}", r.owner->object().name, e.what());
      } catch (...) {
        spdlog::error("routine of '{}' ended with an unknown error", r.owner->object().name);
      }
    }
  }
}

void Scheduler::stop(RoutineHandle handle) {
  // Ids grow with every start, so the list is sorted by them.
  auto it = std::lower_bound(routines_.begin(), routines_.end(), handle.id,
                             [](const std::unique_ptr<RoutineRecord>& r, std::uint64_t id) { return r->id < id; });
  // An id of zero, or one whose record is already gone, finds no match and stops nothing.
  if (it != routines_.end() && (*it)->id == handle.id) {
    (*it)->stopped = true;
    ending(**it);
  }
  collect();
}

void Scheduler::stopAll(const Component& owner) {
  if (auto it = byObject_.find(&owner.object()); it != byObject_.end())
    for (RoutineRecord* r : it->second)
      if (r->owner == &owner) {
        r->stopped = true;
        // Only queued inside the loop; collecting here could compact, which edits the very list
        // being walked.
        ending(*r);
      }
  collect();
}

void Scheduler::stopAllOn(const SceneObject& object) {
  // The list may still hold routines of an object freed earlier at the same address; their
  // owners are dead, so they are not stopped, only collected.
  if (auto it = byObject_.find(&object); it != byObject_.end())
    for (RoutineRecord* r : it->second) {
      if (!r->stopped && r->ownerLife->alive) r->stopped = true;
      ending(*r);
    }
  collect();
}

void Scheduler::ownerDestroyed(const Component& owner) {
  if (auto it = byObject_.find(&owner.object()); it != byObject_.end())
    for (RoutineRecord* r : it->second)
      if (r->owner == &owner) ending(*r);
}

std::size_t Scheduler::runningCount() const {
  return std::size_t(std::count_if(routines_.begin(), routines_.end(),
                                    [](const auto& r) { return r->root && !r->finished && !r->stopped; }));
}

void Scheduler::collect() {
  if (depth_ > 0) return;  // a routine may be running; its frame must not be freed under it
  if (ending_.empty()) return;
  // Moved to a local list, because destroying a frame runs the destructors of its locals, and
  // whatever those queue must not change the list being walked.
  std::vector<RoutineRecord*> list = std::move(ending_);
  ending_.clear();
  std::sort(list.begin(), list.end(), [](const RoutineRecord* a, const RoutineRecord* b) { return a->id < b->id; });
  for (RoutineRecord* r : list)
    if (r->root && ended(*r)) {
      // A nested routine awaited as a temporary lives in its parent's frame, so destroying the
      // root frees it too.
      r->root.destroy();
      r->root = {};
      ++collected_;
    }
  // Dropping the collected entries is a pass over the list: wait until they are many.
  if (collected_ > 32 && collected_ * 2 > routines_.size()) compact();
}

void Scheduler::collectAll() {
  if (depth_ > 0) return;
  // The walk below covers every record, and compact() may free those queued here, so their
  // pointers must not remain.
  ending_.clear();
  for (auto& r : routines_)
    if (r->root && ended(*r)) {
      r->root.destroy();
      r->root = {};
      ++collected_;
    }
  compact();
}

void Scheduler::compact() {
  if (collected_ == 0) return;
  for (const auto& r : routines_) {
    if (r->root) continue;
    auto it = byObject_.find(r->object);
    if (it == byObject_.end()) continue;
    auto& list = it->second;
    if (auto pos = std::find(list.begin(), list.end(), r.get()); pos != list.end()) {
      *pos = list.back();
      // Swapping with the last entry loses the order of this list, which is harmless because
      // collect() sorts by id.
      list.pop_back();
    }
    if (list.empty()) byObject_.erase(it);
  }
  // Comes after the loop, which still needs the records' addresses. remove_if keeps the order of
  // the rest, on which the binary search in stop() relies.
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const auto& r) { return !r->root; }),
                  routines_.end());
  collected_ = 0;
}

template <class Pred>
void Scheduler::resumeWhere(Pred due) {
  ++depth_;
  // Routines started during this pass already ran up to their first wait.
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Indexed anew each time, as a resumed routine may start others and make the vector
    // reallocate. The record itself does not move, and nothing is compacted while depth_ is
    // raised, so n stays in range.
    RoutineRecord& r = *routines_[i];
    if (r.finished || r.stopped || !r.ownerLife->alive) continue;
    if (due(r.current.promise())) resume(r);
  }
  // Lowered first, or collectAll() would return without freeing anything.
  --depth_;
  collectAll();
}

void Scheduler::resumeAfterFixedStep() {
  // No frame check here: a pass visits a record once, so a loop over fixedStep() advances one turn
  // per pass, even with several passes in a frame.
  resumeWhere([](const Routine::promise_type& p) { return p.wait == WaitKind::FixedStep; });
}

void Scheduler::resumeAfterUpdate() {
  const Clock& c = clock_;
  resumeWhere([&c](const Routine::promise_type& p) {
    if (p.setOnFrame >= c.frameCount) return false;  // every wait lasts into the next frame
    switch (p.wait) {
      case WaitKind::Seconds: return c.time >= p.wakeAt;
      case WaitKind::Realtime: return c.realTime >= p.wakeAt;
      case WaitKind::NextFrame: return true;
      // An empty condition counts as met, so until({}) acts like nextFrame().
      case WaitKind::Until: return !p.condition || p.condition();
      default: return false;
    }
  });
}

void Scheduler::resumeEndOfFrame() {
  resumeWhere([](const Routine::promise_type& p) { return p.wait == WaitKind::EndOfFrame; });
}

// Delayed calls -------------------------------------------------------------

void Scheduler::schedule(Component& owner, const std::string& method, float delay, float rate) {
  // A negative delay counts as zero. At time 10, delay 2 and rate 0.5 make the calls due at 12,
  // 12.5, 13 and so on.
  invocations_.push_back({&owner, owner.lifeToken(), method, clock_.time + std::max(delay, 0.f), rate});
}

void Scheduler::cancelCalls(const Component& owner, const std::string* method) {
  // Only marks the entries, since a method called from runDueInvokes() may cancel while that loop
  // is indexing the list.
  for (auto& inv : invocations_)
    if (inv.owner == &owner && (!method || inv.method == *method)) inv.cancelled = true;
}

bool Scheduler::callPending(const Component& owner, const std::string& method) const {
  return std::any_of(invocations_.begin(), invocations_.end(), [&](const Invocation& inv) {
    return !inv.cancelled && inv.owner == &owner && inv.method == method && inv.ownerLife->alive;
  });
}

void Scheduler::runDueInvokes() {
  // Calls added by the invoked methods lie beyond n and wait for the next pass.
  const std::size_t n = invocations_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (invocations_[i].cancelled || !invocations_[i].ownerLife->alive) continue;
    if (clock_.time < invocations_[i].due) continue;
    Component* owner = invocations_[i].owner;
    const std::string method = invocations_[i].method;
    // The rate is added to due, not to the current time, so late frames cause no drift. An entry
    // runs at most once per pass: due at 12 with rate 0.5, at time 13.2 it runs once and moves to
    // 12.5, and later passes catch up.
    if (invocations_[i].rate > 0)
      invocations_[i].due += invocations_[i].rate;
    else
      invocations_[i].cancelled = true;
    // The call may add invocations, so nothing above is held across it.
    if (!invokeMethod(*owner, method))
      spdlog::error("delayed call: {} on '{}' has no method '{}'; register it with the component type",
                    owner->type() ? owner->type()->name : "component", owner->object().name, method);
  }
  invocations_.erase(std::remove_if(invocations_.begin(), invocations_.end(),
                                    [](const Invocation& inv) { return inv.cancelled || !inv.ownerLife->alive; }),
                     invocations_.end());
}

}  // namespace cb
