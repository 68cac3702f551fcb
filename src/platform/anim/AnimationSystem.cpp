#include "platform/anim/AnimationSystem.h"

#include <cstdint>

#include "platform/anim/Animator.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/core/Prefetch.h"
#include "platform/core/Workers.h"

namespace cb {

namespace {
// Each item keeps its place in the list (the member `place` of it), so that one comes and goes at
// once among thousands: the last takes the place of the one that goes. No walk depends on the
// order of these lists.
template <class T>
bool listed(const std::vector<T*>& list, const T& item, std::int32_t T::*place) {
  const std::int32_t i = item.*place;
  return i >= 0 && std::size_t(i) < list.size() && list[std::size_t(i)] == &item;
}
template <class T>
void addOnce(std::vector<T*>& list, T& item, std::int32_t T::*place) {
  if (listed(list, item, place)) return;
  item.*place = std::int32_t(list.size());
  list.push_back(&item);
}
template <class T>
void removeFrom(std::vector<T*>& list, T& item, std::int32_t T::*place) {
  if (!listed(list, item, place)) return;
  const auto i = std::size_t(item.*place);
  list[i] = list.back();
  list[i]->*place = std::int32_t(i);
  list.pop_back();
  item.*place = -1;
}
}  // namespace

void AnimationSystem::add(Animator& a) { addOnce(animators_, a, &Animator::listed_); }
void AnimationSystem::remove(Animator& a) { removeFrom(animators_, a, &Animator::listed_); }
void AnimationSystem::add(ParticleSystem& p) {
  addOnce(particleSystems_, p, &ParticleSystem::listed_);
  p.system_ = this;
  if (p.busy()) wake(p);  // played while it was disabled
}

void AnimationSystem::remove(ParticleSystem& p) {
  removeFrom(particleSystems_, p, &ParticleSystem::listed_);
  p.system_ = nullptr;
  removeFrom(stepping_, p, &ParticleSystem::stepping_);
}

void AnimationSystem::wake(ParticleSystem& p) {
  if (p.system_ != this) return;
  addOnce(stepping_, p, &ParticleSystem::stepping_);
}

void AnimationSystem::lateStep() {
  const Clock& clock = engine_.clock();
  // Neither advancing an animator nor simulating particles runs game hooks, so the lists cannot
  // change during the walks.
  // 1. Animators, on the workers: each one that touches only its own state advances side by side
  //    with the others; one that binds a new controller or moves or tints its object through
  //    curves is marked, and advances after them, on this thread, in the list's order.
  const auto secondsFor = [&clock](const Animator& a) { return a.unscaledTime ? clock.realFrameTime : clock.frameTime; };
  constexpr int kAnimatorGrain = 512;
  later_.assign(animators_.size(), 0);
  constexpr std::size_t kAnimatorAhead = 8;  // each animator lies where its unit was made
  workers::parallelFor(int(animators_.size()), kAnimatorGrain, [&](int b, int e) {
    for (auto i = std::size_t(b); i < std::size_t(e); ++i) {
      if (i + kAnimatorAhead < std::size_t(e)) prefetchForWrite(animators_[i + kAnimatorAhead], sizeof(Animator));
      Animator* a = animators_[i];
      if (a->advancesAlone())
        a->advance(secondsFor(*a));
      else
        later_[i] = 1;
    }
  });
  for (std::size_t i = 0; i < animators_.size(); ++i)
    if (later_[i]) animators_[i]->advance(secondsFor(*animators_[i]));
  // 2. Particle systems, on the workers: each system's particles and random numbers are its own,
  //    so the order in which the systems step does not matter. In a battle thousands of systems
  //    step (every walking unit's dust), each in a place of its own in memory: the walk asks for
  //    a system a few steps ahead of the one it simulates, and for that one's particles once the
  //    system itself has come in.
  //    A system whose list must grow steps afterwards on this thread. Each thread allocates from
  //    a heap of its own, and keeps what it frees there for itself: lists that grew on whichever
  //    worker came by would leave their old room spread over every worker's heap.
  constexpr std::size_t kAhead = 8;
  constexpr std::size_t kSteppedBytes = 3 * 64;  // a system's state and settings: what a step reads
  constexpr int kSystemGrain = 256;
  const bool spread = workers::threads() > 1;
  laterSystems_.assign(spread ? stepping_.size() : 0, 0);
  idleSystems_.assign(stepping_.size(), 0);
  workers::parallelFor(int(stepping_.size()), kSystemGrain, [&](int b, int e) {
    const auto end = std::size_t(e);
    for (auto i = std::size_t(b); i < end; ++i) {
      if (i + kAhead < end) prefetch(stepping_[i + kAhead], kSteppedBytes);
      if (i + kAhead / 2 < end) prefetch(stepping_[i + kAhead / 2]->particles_.data());
      ParticleSystem& p = *stepping_[i];
      const ParticleSystem::Step step = p.plan(clock.frameTime);
      if (spread && !p.fitsList(step)) {
        laterSystems_[i] = 1;
      } else {
        p.take(step, clock.frameTime);
        idleSystems_[i] = !p.busy();
      }
    }
  });
  for (std::size_t i = 0; i < laterSystems_.size(); ++i)
    if (laterSystems_[i]) {
      stepping_[i]->simulate(clock.frameTime);
      idleSystems_[i] = !stepping_[i]->busy();
    }
  // 3. Those with nothing left to show leave the list, the last one taking the place of each, as
  //    in removeFrom(). Whether each is left idle was noted as it stepped, so this walk reads the
  //    notes, and touches only the systems that go or move.
  for (std::size_t i = 0; i < stepping_.size();) {
    if (!idleSystems_[i]) {
      ++i;
      continue;
    }
    stepping_[i]->stepping_ = -1;
    stepping_[i] = stepping_.back();
    idleSystems_[i] = idleSystems_.back();
    stepping_.pop_back();
    idleSystems_.pop_back();
    if (i < stepping_.size()) stepping_[i]->stepping_ = std::int32_t(i);
  }
}

}  // namespace cb
