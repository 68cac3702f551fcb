#include "platform/anim/AnimationSystem.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/anim/ParticleSystem.h"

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
void AnimationSystem::add(ParticleSystem& p) { addOnce(particleSystems_, p); }
void AnimationSystem::remove(ParticleSystem& p) { removeFrom(particleSystems_, p); }

void AnimationSystem::lateStep() {
  const Clock& clock = engine_.clock();
  // Neither advancing an animator nor simulating particles runs game hooks,
  // so the lists cannot change during the walk.
  for (Animator* a : animators_) a->advance(a->unscaledTime ? clock.unscaledDeltaTime : clock.deltaTime);
  for (ParticleSystem* p : particleSystems_) p->simulate(clock.deltaTime);
}

}  // namespace cb
