#include "platform/anim/AnimationSystem.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/core/Prefetch.h"
#include "platform/core/Workers.h"

namespace cb {

namespace {
template <class T>
void addOnce(std::vector<T*>& list, T& item) {
  if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}
template <class T>
void removeFrom(std::vector<T*>& list, T& item) {
  // Searched from the back: what goes first is usually what came last (effects, dead units).
  auto it = std::find(list.rbegin(), list.rend(), &item);
  if (it != list.rend()) list.erase(std::next(it).base());
}
}  // namespace

void AnimationSystem::add(Animator& a) { addOnce(animators_, a); }
void AnimationSystem::remove(Animator& a) { removeFrom(animators_, a); }
void AnimationSystem::add(ParticleSystem& p) {
  addOnce(particleSystems_, p);
  p.system_ = this;
  if (p.busy()) wake(p);  // played while it was disabled
}

void AnimationSystem::remove(ParticleSystem& p) {
  removeFrom(particleSystems_, p);
  p.system_ = nullptr;
  if (p.stepping_) {
    removeFrom(stepping_, p);
    p.stepping_ = false;
  }
}

void AnimationSystem::wake(ParticleSystem& p) {
  if (p.stepping_ || p.system_ != this) return;
  p.stepping_ = true;
  stepping_.push_back(&p);
}

void AnimationSystem::lateStep() {
  const Clock& clock = engine_.clock();
  // Neither advancing an animator nor simulating particles runs game hooks, so the lists cannot
  // change during the walks.
  // 1. Animators, on the workers: each one that touches only its own state advances side by side
  //    with the others; one that binds a new controller or moves or tints its object through
  //    curves advances after them, on this thread, in the list's order.
  const auto secondsFor = [&clock](const Animator& a) { return a.unscaledTime ? clock.realFrameTime : clock.frameTime; };
  constexpr int kAnimatorGrain = 512;
  workers::parallelFor(int(animators_.size()), kAnimatorGrain, [&](int b, int e) {
    for (int i = b; i < e; ++i)
      if (Animator* a = animators_[std::size_t(i)]; a->advancesAlone()) a->advance(secondsFor(*a));
  });
  for (Animator* a : animators_)
    if (!a->advancesAlone()) a->advance(secondsFor(*a));
  // 2. Particle systems, on the workers: each system's particles and random numbers are its own,
  //    so the order in which the systems step does not matter. In a battle thousands of systems
  //    step (every walking unit's dust), each in a place of its own in memory: the walk asks for
  //    a system a few steps ahead of the one it simulates, and for that one's particles once the
  //    system itself has come in.
  constexpr std::size_t kAhead = 8;
  constexpr std::size_t kSteppedBytes = 3 * 64;  // a system's state and settings: what a step reads
  constexpr int kSystemGrain = 256;
  workers::parallelFor(int(stepping_.size()), kSystemGrain, [&](int b, int e) {
    const auto end = std::size_t(e);
    for (auto i = std::size_t(b); i < end; ++i) {
      if (i + kAhead < end) prefetch(stepping_[i + kAhead], kSteppedBytes);
      if (i + kAhead / 2 < end) prefetch(stepping_[i + kAhead / 2]->particles_.data());
      stepping_[i]->simulate(clock.frameTime);
    }
  });
  // 3. Those with nothing left to show leave the list.
  std::size_t kept = 0;
  for (ParticleSystem* p : stepping_) {
    if (p->busy())
      stepping_[kept++] = p;
    else
      p->stepping_ = false;
  }
  stepping_.resize(kept);
}

}  // namespace cb
