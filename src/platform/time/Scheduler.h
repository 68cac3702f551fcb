#pragma once
// Runs timed routines and delayed calls for the engine's frame loop.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/time/Routine.h"

namespace cb {

class Component;
class SceneObject;
struct Clock;

struct RoutineRecord {
  std::uint64_t id = 0;
  Component* owner = nullptr;
  const SceneObject* object = nullptr;  // the owner's object, kept to find the routines by object
  std::shared_ptr<LifeToken> ownerLife;
  Routine::Handle root;     // null once collected
  Routine::Handle current;  // innermost routine, the one whose wait counts
  bool finished = false;
  bool stopped = false;
};

class Scheduler {
 public:
  explicit Scheduler(const Clock& clock) : clock_(clock) {}
  ~Scheduler();

  RoutineHandle start(Component& owner, Routine routine);
  void stop(RoutineHandle handle);
  void stopAll(const Component& owner);
  void stopAllOn(const SceneObject& object);
  /// From the scene, when a component is destroyed on its own: its routines end with it, and go
  /// at the next collection.
  void ownerDestroyed(const Component& owner);
  std::size_t runningCount() const;

  void schedule(Component& owner, const std::string& method, float delay, float rate);
  void cancelCalls(const Component& owner, const std::string* method);  // null: all of owner's
  bool callPending(const Component& owner, const std::string& method) const;

  // Frame phases.
  void resumeAfterFixedStep();
  void resumeAfterUpdate();
  void resumeEndOfFrame();
  void runDueInvokes();

  const Clock& clock() const { return clock_; }

 private:
  template <class Pred>
  void resumeWhere(Pred due);
  void resume(RoutineRecord& r);
  /// Frees the routines that ended since the last collection (in the order they were started).
  void collect();
  /// Frees every routine that has ended, and drops the freed ones from the lists.
  void collectAll();
  void compact();
  void ending(RoutineRecord& r) { ending_.push_back(&r); }
  static bool ended(const RoutineRecord& r) { return r.finished || r.stopped || !r.ownerLife->alive; }

  const Clock& clock_;
  std::uint64_t nextId_ = 1;
  // In the order started, which is the order of ids and of resumption. Collected entries (null
  // root) stay until the next compaction.
  std::vector<std::unique_ptr<RoutineRecord>> routines_;
  std::size_t collected_ = 0;  // collected entries still in routines_
  // Every routine that may have ended since the last collection: finished, stopped, or its owner
  // destroyed. A collection then frees only these, so that starting or stopping a routine, or
  // deactivating an object, costs nothing like a walk over every routine.
  std::vector<RoutineRecord*> ending_;
  std::unordered_map<const SceneObject*, std::vector<RoutineRecord*>> byObject_;
  int depth_ = 0;  // >0 while a phase iterates; collection waits until then

  struct Invocation {
    Component* owner;
    std::shared_ptr<LifeToken> ownerLife;
    std::string method;
    double due;
    float rate;  // > 0 repeats
    bool cancelled = false;
  };
  std::vector<Invocation> invocations_;
};

}  // namespace cb
