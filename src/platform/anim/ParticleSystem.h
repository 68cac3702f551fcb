#pragma once
// A particle effect: an emitter that releases particles over a duration
// (rateOverTime per second plus timed bursts), and the particles it keeps
// moving until their lifetime ends. The simulation is deterministic (its own
// seeded generator, see randomSeed) and runs headless too; drawing reads
// particles() and the start settings.
//
// Play and stop:
//   - play() starts emitting from the beginning of the duration; while the
//     system is emitting, play() does nothing, so it may be called every frame;
//   - stop() stops emitting at once and isPlaying() turns false; the
//     particles already out live on (stop(true) clears them too);
//   - a looping system emits until stopped; a non-looping one stops emitting
//     after `duration` and stays isPlaying() until its last particle dies,
//     that is for duration plus the particles' lifetime;
//   - playOnCreate plays each time the system is enabled; disabling it stops
//     and clears it.
// play() and stop() reach the particle systems of child objects as well, so
// an effect made of several emitters starts and stops as one.
//
// Shapes emit along the emitter's local +Z: a cone spreads up to `angle`
// from it, a box emits straight along it, a sphere (or the hemisphere
// toward +Z) emits outward from its centre.

#include <algorithm>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Random.h"
#include "platform/scene/FieldCodec.h"

namespace cb {

class AnimationSystem;

enum class ParticleShape { Cone, Sphere, Hemisphere, Box };
enum class ParticleSpace {
  Local,  ///< Particles move with the emitter's object.
  World,  ///< Particles stay where they were released.
};

struct ParticleBurst {
  float time = 0.f;  ///< Seconds into each cycle of the duration. [Limit: >= 0]
  int count = 10;    ///< [Limit: >= 0]
  static void describe(StructFields<ParticleBurst>& f);
};

/// One particle in flight. Its lifetime, size and colour are the system's (particleLifetime(),
/// startSize, startColor), the same for all of its particles, so they are not kept here: a
/// system changed while its particles fly changes them too.
struct Particle {
  glm::vec3 position{0.f};  ///< In the simulation space.
  glm::vec3 velocity{0.f};  ///< Units per second, in the simulation space.
  float age = 0.f;          ///< Seconds since release.
};

class ParticleSystem : public Component {
  // What each frame's step reads, laid out ahead of the settings it reads along with it; the
  // generator, used only when particles are released, comes last.
  std::vector<Particle> particles_;
  bool seeded_ = false;
  bool playing_ = false;
  bool emitting_ = false;
  float time_ = 0.f;
  float rateCarry_ = 0.f;  // fraction of a particle owed by the rate
  // Its places in the animation system's lists (of all systems, of systems to step), -1 when
  // not in them.
  std::int32_t listed_ = -1, stepping_ = -1;
  AnimationSystem* system_ = nullptr;  // the one it is registered with while enabled

 public:
  // Main settings.
  float duration = 5.f;  ///< Seconds of one emission cycle. [Limit: > 0]
  bool loop = true;
  bool playOnCreate = true;
  float startLifetime = 5.f;  ///< Seconds each particle lives. [Limit: > 0]
  float startSpeed = 5.f;     ///< Units per second along the shape's direction.
  float startSize = 1.f;      ///< [Limit: >= 0]
  glm::vec4 startColor{1.f};  ///< RGBA, 0..1.
  float gravityModifier = 0.f;  ///< Multiple of 9.81 units/s² downward.
  int maxParticles = 1000;      ///< Emission stops adding particles at this count. [Limit: >= 0]
  ParticleSpace simulationSpace = ParticleSpace::Local;

  // Emission.
  float rateOverTime = 10.f;  ///< Particles per second while emitting. [Limit: >= 0]
  std::vector<ParticleBurst> bursts;

  // Shape.
  ParticleShape shape = ParticleShape::Cone;
  float radius = 1.f;      ///< Cone base or sphere radius. [Limit: >= 0]
  float angle = 25.f;      ///< Cone spread from +Z, degrees. [Limit: 0..90]
  glm::vec3 boxSize{1.f};  ///< Full extents of the box shape.

  /// Seed of this system's own generator; 0 derives one from the engine's seed
  /// and the object. Effects never draw from the game's generator, so adding
  /// or removing one does not change how a battle plays out.
  unsigned randomSeed = 0;

  void play(bool withChildren = true);
  void stop(bool clear = false, bool withChildren = true);
  void clear();
  /// Releases `count` particles now, whether or not the system is playing.
  void emit(int count);

  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  /// Seconds into the current emission cycle.
  float time() const { return time_; }
  const std::vector<Particle>& particles() const { return particles_; }
  std::size_t particleCount() const { return particles_.size(); }
  /// Seconds each particle lives: startLifetime, at least a millisecond.
  float particleLifetime() const { return std::max(startLifetime, 1e-3f); }
  /// A particle's position in world space, whatever the simulation space.
  glm::vec3 worldPosition(const Particle& p) const;

  /// Moves the particles and emits new ones; the animation system calls this each frame.
  void simulate(float seconds);
  /// Whether simulate(seconds) keeps the particles within the room their list has now: a step
  /// that would grow it is taken on the main thread (see AnimationSystem::lateStep).
  bool stepFitsList(float seconds) const;

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;

 private:
  friend class AnimationSystem;
  /// Emitting or with particles out: something for the frame's step to do.
  bool busy() const { return emitting_ || !particles_.empty(); }
  void playSelf();
  void stopSelf(bool clear);
  void spawn(int count);
  void seedIfNeeded();
  /// What a step of `dt` seconds does, worked out without doing it: the particles at the head of
  /// the list whose life ends, the particles due, and where the emission is left.
  struct Step {
    std::size_t ending;
    int due;
    float time, carry;
    bool emitting;
  };
  Step plan(float dt) const;
  /// Whether `step` keeps the particles within the room their list has now.
  bool fitsList(const Step& step) const;
  /// Takes a step planned from the system as it is now.
  void take(const Step& step, float dt);

  EffectRandom random_;
};

template <>
struct FieldCodec<ParticleShape> {
  static const char* kind() { return "particle shape (\"cone\", \"sphere\", \"hemisphere\" or \"box\")"; }
  static void read(ParticleShape& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p);
};

template <>
struct FieldCodec<ParticleSpace> {
  static const char* kind() { return "simulation space (\"local\" or \"world\")"; }
  static void read(ParticleSpace& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p);
};

}  // namespace cb
