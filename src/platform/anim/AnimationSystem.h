#pragma once
// Advances the enabled animators and particle systems once per frame, in the
// late step (after update and afterFrame, before the cameras), so that what
// the frame's behaviour set (bools, triggers, play and stop) shows in the
// same frame.

#include <vector>

#include "platform/core/Engine.h"

namespace cb {

class Animator;
class ParticleSystem;

class AnimationSystem : public Subsystem {
 public:
  explicit AnimationSystem(Engine& engine) : engine_(engine) {}
  int order() const override { return 500; }
  void lateStep() override;

  // Registration, from the components' onEnable and onDisable.
  void add(Animator& a);
  void remove(Animator& a);
  void add(ParticleSystem& p);
  void remove(ParticleSystem& p);

  /// From a registered particle system that starts emitting or releases particles: it is
  /// stepped from now until it has neither.
  void wake(ParticleSystem& p);

  std::size_t animatorCount() const { return animators_.size(); }
  std::size_t particleSystemCount() const { return particleSystems_.size(); }

 private:
  Engine& engine_;
  std::vector<Animator*> animators_;
  std::vector<unsigned char> later_;  // per animator, during a step: it advances on the main thread
  std::vector<ParticleSystem*> particleSystems_;
  // The registered systems that emit or have particles out. An idle one has nothing to step,
  // and in a battle most of them are (a unit's dust while it stands or fights).
  std::vector<ParticleSystem*> stepping_;
  std::vector<unsigned char> laterSystems_;  // per system in stepping_, during a step: it steps on the main thread
  std::vector<unsigned char> idleSystems_;   // per system in stepping_, during a step: it has nothing left to show
};

}  // namespace cb
