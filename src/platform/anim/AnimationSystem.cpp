#include "platform/anim/AnimationSystem.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/core/Prefetch.h"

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
  // Neither advancing an animator nor simulating particles runs game hooks,
  // so the lists cannot change during the walk. Each system's particles are its own, so the
  // order in which the systems step does not matter.
  for (Animator* a : animators_) a->advance(a->unscaledTime ? clock.realFrameTime : clock.frameTime);
  // In a battle thousands of systems step (every walking unit's dust), each in a place of its
  // own in memory: the walk asks for a system a few steps ahead of the one it simulates, and for
  // that one's particles once the system itself has come in.
  constexpr std::size_t kAhead = 8;
  constexpr std::size_t kSteppedBytes = 3 * 64;  // a system's state and settings: what a step reads
  std::size_t kept = 0;
  const std::size_t count = stepping_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) prefetch(stepping_[i + kAhead], kSteppedBytes);
    if (i + kAhead / 2 < count) prefetch(stepping_[i + kAhead / 2]->particles_.data());
    ParticleSystem* p = stepping_[i];
    p->simulate(clock.frameTime);
    if (p->busy())
      stepping_[kept++] = p;
    else
      p->stepping_ = false;
  }
  stepping_.resize(kept);
}

}  // namespace cb
