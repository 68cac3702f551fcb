#pragma once
// Timed routines: C++20 coroutines that the engine resumes inside its frame.
//
//   Routine Manager::openingSequence() {
//     co_await wait(1.75f);          // seconds of scaled game time
//     co_await nextFrame();
//     co_await until([this] { return box->Rewarded; });
//     co_await otherRoutine();       // runs a nested routine to its end
//   }
//
// A routine starts with Component::startRoutine and runs at once up to its
// first co_await. Every wait lasts at least until the next frame, except
// endOfFrame() (later in this frame) and fixedStep() (the next physics step).
// A routine belongs to its component and is destroyed when the component's
// object is deactivated or destroyed, or when stopped by handle.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace cb {

class Scheduler;
struct RoutineRecord;

enum class WaitKind : std::uint8_t { None, Seconds, Realtime, NextFrame, EndOfFrame, FixedStep, Until };

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double wakeAt = 0;             // scaled or real seconds, by kind
    std::uint64_t setOnFrame = 0;  // frame on which the wait began
    std::function<bool()> condition;
    std::coroutine_handle<promise_type> parent;  // the routine awaiting this one
    RoutineRecord* record = nullptr;             // the scheduler's entry for the outermost routine
    std::exception_ptr error;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  Handle release() { return std::exchange(handle_, {}); }
  bool valid() const { return bool(handle_); }

  // Awaiting a routine runs it as a nested routine of the awaiting one.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle awaiting) noexcept;
  void await_resume() const {}

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

/// Identifies a started routine, to stop it. Zero means none.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

// Awaitables. Each records the wait on the innermost running routine.
struct WaitAwaiter {
  WaitKind kind;
  double seconds = 0;
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

WaitAwaiter wait(float seconds);          ///< Seconds of scaled game time; stops while the time scale is 0.
WaitAwaiter waitRealtime(float seconds);  ///< Seconds of real time, also while paused.
WaitAwaiter nextFrame();
WaitAwaiter endOfFrame();                 ///< After this frame's late update, before drawing.
WaitAwaiter fixedStep();                  ///< After the next physics step.
WaitAwaiter until(std::function<bool()> condition);  ///< Checked once a frame.

}  // namespace cb
