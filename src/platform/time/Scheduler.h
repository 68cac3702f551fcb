#pragma once
// Runs timed routines and delayed calls for the engine's frame loop.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/time/Routine.h"

namespace cb {

class Component;
class GameObject;
struct Clock;

struct RoutineRecord {
  std::uint64_t id = 0;
  Component* owner = nullptr;
  std::shared_ptr<LifeToken> ownerLife;
  Routine::Handle root;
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
  void stopAllOn(const GameObject& object);
  std::size_t runningCount() const;

  void invoke(Component& owner, const std::string& method, float delay, float rate);
  void cancelInvoke(const Component& owner, const std::string* method);  // null: all of owner's
  bool isInvoking(const Component& owner, const std::string& method) const;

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
  void collect();

  const Clock& clock_;
  std::uint64_t nextId_ = 1;
  std::vector<std::unique_ptr<RoutineRecord>> routines_;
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
