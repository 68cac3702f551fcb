#include "platform/anim/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/constants.hpp>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/Registry.h"

namespace cb {

void ParticleBurst::describe(StructFields<ParticleBurst>& f) {
  f.field("time", &ParticleBurst::time);
  f.field("count", &ParticleBurst::count);
}

CB_COMPONENT(ParticleSystem, t) {
  t.field("duration", &ParticleSystem::duration).atLeast(0.001);
  t.field("loop", &ParticleSystem::loop);
  t.field("playOnCreate", &ParticleSystem::playOnCreate);
  t.field("startLifetime", &ParticleSystem::startLifetime).atLeast(0.001);
  t.field("startSpeed", &ParticleSystem::startSpeed);
  t.field("startSize", &ParticleSystem::startSize).atLeast(0);
  t.field("startColor", &ParticleSystem::startColor);
  t.field("gravityModifier", &ParticleSystem::gravityModifier);
  t.field("maxParticles", &ParticleSystem::maxParticles).atLeast(0);
  t.field("simulationSpace", &ParticleSystem::simulationSpace);
  t.field("rateOverTime", &ParticleSystem::rateOverTime).atLeast(0);
  t.field("bursts", &ParticleSystem::bursts);
  t.field("shape", &ParticleSystem::shape);
  t.field("radius", &ParticleSystem::radius).atLeast(0);
  t.field("angle", &ParticleSystem::angle).range(0, 90);
  t.field("boxSize", &ParticleSystem::boxSize);
  t.field("randomSeed", &ParticleSystem::randomSeed);
}

namespace {
// Looks a JSON string up in a table of names and writes v only on a match. The list for the error
// message grows as entries are passed over, so by the time the lookup fails it names every choice.
template <class E>
void readNamed(E& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p,
               const std::vector<std::pair<std::string, E>>& names, const char* what) {
  detail::expect(j.is_string(), "string", j, ctx, p);
  const auto s = j.get<std::string>();
  std::string all;
  for (const auto& [n, value] : names) {
    if (n == s) {
      v = value;
      return;
    }
    all += (all.empty() ? "\"" : ", \"") + n + "\"";
  }
  ctx.fail(p, std::string("unknown ") + what + " '" + s + "'; use one of " + all);
}
}  // namespace

void FieldCodec<ParticleShape>::read(ParticleShape& v, const nlohmann::json& j, LoadContext& ctx,
                                     const std::string& p) {
  readNamed<ParticleShape>(v, j, ctx, p,
                           {{"cone", ParticleShape::Cone},
                            {"sphere", ParticleShape::Sphere},
                            {"hemisphere", ParticleShape::Hemisphere},
                            {"box", ParticleShape::Box}},
                           "particle shape");
}

void FieldCodec<ParticleSpace>::read(ParticleSpace& v, const nlohmann::json& j, LoadContext& ctx,
                                     const std::string& p) {
  readNamed<ParticleSpace>(v, j, ctx, p, {{"local", ParticleSpace::Local}, {"world", ParticleSpace::World}},
                           "simulation space");
}

// --- Creation ---------------------------------------------------------------

void ParticleSystem::onCreate() { seedIfNeeded(); }

// Runs once per component, either at creation or from the first spawn, whichever comes first.
// Later calls leave the random sequence where it is, so changing randomSeed after that has no
// effect.
void ParticleSystem::seedIfNeeded() {
  if (seeded_) return;
  seeded_ = true;
  // Mixed from the run's seed and the object's creation serial: the same run
  // gives every effect the same particles.
  std::uint64_t s = randomSeed;
  // A randomSeed of 0 means "derive one". Any other value is used as it is, so two systems with
  // the same non-zero seed draw the same sequence.
  if (s == 0) {
    s = std::uint64_t(object().scene().engine().options().seed) * 0x9E3779B97F4A7C15ull;
    // The creation serial sets apart the systems of one run, which would otherwise all start from
    // the same engine seed.
    s ^= object().serial() + 0x632BE59BD9B4E019ull + (s << 6) + (s >> 2);
  }
  random_.seed(s);
}

void ParticleSystem::onEnable() {
  object().scene().engine().system<AnimationSystem>().add(*this);
  // This happens on every enable, not just the first, so an effect that is switched off and on
  // again plays from the start.
  if (playOnCreate) playSelf();
}

void ParticleSystem::onDisable() {
  // Clearing here means that no old particles reappear when the component is enabled again.
  stopSelf(true);
  object().scene().engine().system<AnimationSystem>().remove(*this);
}

// --- Play and stop ----------------------------------------------------------

void ParticleSystem::play(bool withChildren) {
  if (!withChildren) return playSelf();
  for (ParticleSystem* p : object().getAllInChildren<ParticleSystem>()) p->playSelf();
}

void ParticleSystem::stop(bool clearParticles, bool withChildren) {
  if (!withChildren) return stopSelf(clearParticles);
  for (ParticleSystem* p : object().getAllInChildren<ParticleSystem>(true)) p->stopSelf(clearParticles);
}

void ParticleSystem::playSelf() {
  // Playing a system that is still emitting does not restart it. One that has finished emitting
  // starts a new cycle, and its remaining particles live on beside the new ones.
  if (emitting_) return;
  emitting_ = true;
  playing_ = true;
  time_ = 0.f;
  rateCarry_ = 0.f;
  if (system_) system_->wake(*this);
}

void ParticleSystem::stopSelf(bool clearParticles) {
  emitting_ = false;
  // After a stop playing_ drops at once, even if particles are left; simulate goes on moving those
  // until they expire. A cycle that ends by itself keeps playing_ set until the last one is gone.
  playing_ = false;
  if (clearParticles) clear();
}

void ParticleSystem::clear() { particles_.clear(); }

// Works without play: it neither starts a cycle nor touches time_, and is limited only by
// maxParticles.
void ParticleSystem::emit(int count) { spawn(count); }

glm::vec3 ParticleSystem::worldPosition(const Particle& p) const {
  // Local particles are stored relative to the emitter and follow it when it moves; world
  // particles stay where they were released.
  return simulationSpace == ParticleSpace::Local ? transform().transformPoint(p.position) : p.position;
}

// --- Each frame -------------------------------------------------------------

ParticleSystem::Step ParticleSystem::plan(float dt) const {
  Step step{0, 0, time_, rateCarry_, emitting_};
  // 1. Particles are released at the end of the list and all age alike, so the oldest lead it
  //    and those whose life ends are the first few.
  const float lifetime = particleLifetime();
  while (step.ending < particles_.size() && particles_[step.ending].age + dt >= lifetime) ++step.ending;
  // 2. Emission, one cycle at a time (a looping system fires its bursts again in every cycle).
  const float cycle = std::max(duration, 1e-3f);
  float remaining = dt;
  std::int64_t due = 0;
  for (int guard = 0; step.emitting && remaining > 0.f && guard < 10000; ++guard) {
    const float span = std::min(remaining, cycle - step.time);
    int count = 0;
    for (const ParticleBurst& b : bursts)
      if (b.time >= step.time && b.time < step.time + span) count += std::max(b.count, 0);
    step.carry += std::max(rateOverTime, 0.f) * span;
    const int fromRate = int(step.carry);
    step.carry -= float(fromRate);
    due = std::min<std::int64_t>(due + count + fromRate, std::numeric_limits<int>::max());
    step.time += span;
    remaining -= span;
    if (step.time >= cycle) {
      if (loop) {
        step.time = 0.f;
      } else {
        step.emitting = false;
        step.time = cycle;
      }
    }
  }
  step.due = int(due);
  return step;
}

bool ParticleSystem::fitsList(const Step& step) const {
  if (!emitting_) return true;  // a list only shrinks without emission
  const std::size_t left = particles_.size() - step.ending;
  const auto room = std::size_t(std::max(maxParticles - int(left), 0));
  return left + std::min(std::size_t(step.due), room) <= particles_.capacity();
}

bool ParticleSystem::stepFitsList(float seconds) const { return fitsList(plan(seconds)); }

void ParticleSystem::simulate(float dt) { take(plan(dt), dt); }

void ParticleSystem::take(const Step& step, float dt) {
  if (!emitting_ && particles_.empty()) {
    playing_ = false;
    return;
  }

  // 1. Those whose life is over go; the others age, are pulled down and move out. Without
  //    gravity (most effects) the emitter's world rotation is not needed, and reading it walks
  //    the parent chain.
  particles_.erase(particles_.begin(), particles_.begin() + std::ptrdiff_t(step.ending));
  if (gravityModifier != 0.f) {
    glm::vec3 gravity(0.f, -9.81f * gravityModifier, 0.f);
    if (simulationSpace == ParticleSpace::Local) gravity = glm::inverse(transform().rotation()) * gravity;
    const glm::vec3 pull = gravity * dt;
    for (Particle& p : particles_) {
      p.age += dt;
      p.velocity += pull;
      p.position += p.velocity * dt;
    }
  } else {
    for (Particle& p : particles_) {
      p.age += dt;
      p.position += p.velocity * dt;
    }
  }

  // 2. Emit over this step: the particles of all its cycles come out together, as they would
  //    one cycle after another (they are released in the same order, and none ages this step).
  const bool emitted = emitting_;
  time_ = step.time;
  rateCarry_ = step.carry;
  emitting_ = step.emitting;
  if (emitted) spawn(step.due);

  // 3. A system that has stopped emitting plays until its last particle is gone.
  if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::spawn(int count) {
  seedIfNeeded();
  count = std::min(count, std::max(maxParticles - int(particles_.size()), 0));
  if (count <= 0) return;
  // Only world-space particles need the emitter's place in the world.
  const bool world = simulationSpace == ParticleSpace::World;
  const glm::quat rot = world ? transform().rotation() : glm::quat(1.f, 0.f, 0.f, 0.f);
  for (int i = 0; i < count; ++i) {
    glm::vec3 pos(0.f), dir(0.f, 0.f, 1.f);
    switch (shape) {
      case ParticleShape::Cone: {
        const float theta = random_.rangeFloat(0.f, glm::two_pi<float>());
        const float rho = radius * std::sqrt(random_.value());
        // Particles from the rim spread the most, as if from the apex of a cone.
        const float tilt = glm::radians(angle) * (radius > 0.f ? rho / radius : random_.value());
        pos = {rho * std::cos(theta), rho * std::sin(theta), 0.f};
        dir = {std::sin(tilt) * std::cos(theta), std::sin(tilt) * std::sin(theta), std::cos(tilt)};
        break;
      }
      case ParticleShape::Sphere:
      case ParticleShape::Hemisphere: {
        const float z = random_.rangeFloat(-1.f, 1.f);
        const float phi = random_.rangeFloat(0.f, glm::two_pi<float>());
        const float r = std::sqrt(std::max(0.f, 1.f - z * z));
        dir = {r * std::cos(phi), r * std::sin(phi), shape == ParticleShape::Hemisphere ? std::abs(z) : z};
        pos = dir * (radius * std::cbrt(random_.value()));
        break;
      }
      case ParticleShape::Box:
        pos = {(random_.value() - 0.5f) * boxSize.x, (random_.value() - 0.5f) * boxSize.y,
               (random_.value() - 0.5f) * boxSize.z};
        break;
    }
    Particle p;
    if (world) {
      p.position = transform().transformPoint(pos);
      p.velocity = rot * dir * startSpeed;
    } else {
      p.position = pos;
      p.velocity = dir * startSpeed;
    }
    particles_.push_back(p);
  }
  if (system_) system_->wake(*this);
}

}  // namespace cb
