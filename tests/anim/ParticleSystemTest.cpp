// Particle systems: play, stop and isPlaying, emission, motion, determinism.

#include <gtest/gtest.h>

#include "platform/anim/ParticleSystem.h"
#include "platform/core/Scene.h"
#include "platform/core/Workers.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

// The settings are made before the first frame, so they hold from the first particle on. At 20 per
// second and 0.5 s of life, a running system levels out at 20 * 0.5 = 10 particles.
ParticleSystem* makeEffect(test::TestEngine& te, const std::string& name = "Effect") {
  auto* p = te.scene().createObject(name)->add<ParticleSystem>();
  p->startLifetime = 0.5f;
  p->rateOverTime = 20.f;
  return p;
}

TEST(ParticleSystem, LoopingSystemPlaysUntilStoppedAndItsParticlesLiveOut) {
  test::TestEngine te;
  ParticleSystem* dust = makeEffect(te);
  EXPECT_TRUE(dust->isPlaying()) << "plays on creation";
  te.run(1.f);
  EXPECT_NEAR(float(dust->particleCount()), 10.f, 1.f) << "20 per second, each living 0.5 s";

  dust->stop();
  EXPECT_FALSE(dust->isPlaying());
  // The count may fall in the next frame, as old particles die, but it may not rise.
  const std::size_t out = dust->particleCount();
  te.frames(1);
  EXPECT_GT(dust->particleCount(), 0u);
  EXPECT_LE(dust->particleCount(), out) << "no new particles after stop";
  te.run(0.6f);
  EXPECT_EQ(dust->particleCount(), 0u);

  // Calling play every frame, as a walking unit does, keeps one emission running.
  for (int i = 0; i < 30; ++i) {
    dust->play();
    te.frames(1);
  }
  EXPECT_TRUE(dust->isPlaying());
  EXPECT_NEAR(dust->time(), 0.5f, 0.02f) << "play while emitting does not restart it";
  dust->stop(true);
  EXPECT_EQ(dust->particleCount(), 0u) << "stop(true) clears";
}

TEST(ParticleSystem, NonLoopingSystemPlaysForItsDurationPlusTheParticleLifetime) {
  test::TestEngine te;
  ParticleSystem* blast = makeEffect(te);
  blast->loop = false;
  blast->duration = 1.f;
  te.run(0.9f);
  EXPECT_TRUE(blast->isEmitting());
  te.run(0.2f);
  EXPECT_FALSE(blast->isEmitting());
  EXPECT_TRUE(blast->isPlaying()) << "its last particles are still out";
  te.run(0.35f);  // 1.45 s
  EXPECT_TRUE(blast->isPlaying());
  te.run(0.1f);  // 1.55 s
  EXPECT_FALSE(blast->isPlaying());
  EXPECT_EQ(blast->particleCount(), 0u);

  blast->play();
  EXPECT_TRUE(blast->isPlaying()) << "played again from the start";
}

TEST(ParticleSystem, OnlyEnabledSystemsMoveAndAnIdleOneWakesWhenPlayedOrEmitting) {
  test::TestEngine te;
  ParticleSystem* p = makeEffect(te);
  // Systems play on creation, so this one is stopped and emptied first to make it idle.
  p->stop(true);
  te.run(0.5f);  // idle for a while
  EXPECT_FALSE(p->isPlaying());

  // Particles released by hand move and die although the system is not playing.
  p->startLifetime = 0.3f;
  p->emit(3);
  EXPECT_TRUE(p->particleCount() == 3u && !p->isEmitting());
  te.run(0.1f);
  ASSERT_EQ(p->particleCount(), 3u);
  EXPECT_NEAR(p->particles()[0].age, 0.1f, 1e-3f);
  // This brings the age to 0.4 s, past the 0.3 s lifetime.
  te.run(0.3f);
  EXPECT_EQ(p->particleCount(), 0u);

  // Played while disabled: nothing comes out until it is enabled again, then it emits.
  p->setEnabled(false);
  // The call is remembered while the system is disabled, and emission begins once it is enabled
  // again.
  p->play();
  te.run(0.5f);
  EXPECT_EQ(p->particleCount(), 0u);
  p->setEnabled(true);
  te.run(0.5f);
  EXPECT_GT(p->particleCount(), 0u);
  EXPECT_TRUE(p->isPlaying());

  // Stopped once more, it lets its particles live out and then rests.
  p->stop();
  te.run(0.4f);
  EXPECT_EQ(p->particleCount(), 0u);
  EXPECT_FALSE(p->isPlaying());
}

// Particles live 10 s and the rate is 0, so none die and only bursts add to the count. Each 1 s
// cycle adds 5 + 3 = 8: 8 after the first, 16 after the second.
TEST(ParticleSystem, BurstsFireInEveryCycleAndTheCapHolds) {
  test::TestEngine te;
  ParticleSystem* p = makeEffect(te);
  p->rateOverTime = 0.f;
  p->startLifetime = 10.f;
  p->duration = 1.f;
  p->bursts = {{0.f, 5}, {0.5f, 3}};
  te.frames(1);
  EXPECT_EQ(p->particleCount(), 5u);
  te.run(0.5f);
  EXPECT_EQ(p->particleCount(), 8u);
  te.run(1.f);
  EXPECT_EQ(p->particleCount(), 16u) << "the second cycle bursts again";
  // The third cycle would lead to 24. Its first burst finds room for only 2 of its 5 particles,
  // and those 2 are still released.
  p->maxParticles = 18;
  te.run(1.f);
  EXPECT_EQ(p->particleCount(), 18u);
}

TEST(ParticleSystem, ParticlesFlyAlongTheEmitterAndFallWithGravity) {
  test::TestEngine te;
  ParticleSystem* p = makeEffect(te);
  p->transform().setPosition({0, 10, 0});
  p->transform().setEulerAngles({-90, 0, 0});  // +Z of the emitter points up
  // Removes everything released so far, so that particles()[0] is the one emitted by hand below.
  p->stop(true);
  p->simulationSpace = ParticleSpace::World;
  p->shape = ParticleShape::Box;
  // A box without size releases from a single point, so the expected position has no random part.
  p->boxSize = glm::vec3(0.f);
  p->startSpeed = 10.f;
  p->startLifetime = 5.f;
  p->gravityModifier = 1.f;
  p->emit(1);
  te.run(1.f);
  ASSERT_EQ(p->particleCount(), 1u);
  const Particle& q = p->particles()[0];
  EXPECT_NEAR(q.velocity.y, 10.f - 9.81f, 1e-3f);
  // Start height 10, plus 10 * 1 s, minus 0.5 * 9.81, is 15.095. The wide tolerance allows for the
  // error of moving in whole frames.
  EXPECT_NEAR(q.position.y, 10.f + 10.f - 0.5f * 9.81f, 0.15f);
  EXPECT_NEAR(q.position.x, 0.f, 1e-4f);

  // Local simulation: particles move with the emitter.
  p->clear();
  p->simulationSpace = ParticleSpace::Local;
  p->gravityModifier = 0.f;
  p->emit(1);
  te.run(0.5f);
  // The emitter moves after the run and no frame follows, so worldPosition must apply the
  // emitter's present transform to the stored local position.
  p->transform().setPosition({100, 10, 0});
  EXPECT_NEAR(p->worldPosition(p->particles()[0]).x, 100.f, 1e-3f);
}

TEST(ParticleSystem, LocalParticlesFallDownwardInTheWorldUnderATurnedParent) {
  // The emitter's local axes are turned by its parent: gravity still pulls toward world -Y.
  test::TestEngine te;
  SceneObject* parent = te.scene().createObject("Rig");
  parent->transform.setEulerAngles({0, 0, 90});
  ParticleSystem* p = makeEffect(te);
  p->object().setParent(parent, false);
  p->transform().setLocalEulerAngles({-90, 0, 0});
  p->stop(true);
  p->shape = ParticleShape::Box;
  p->boxSize = glm::vec3(0.f);
  // Without a start speed, gravity alone moves the particle. A pull along the emitter's turned
  // axes would show as sideways drift in the x and z checks.
  p->startSpeed = 0.f;
  p->startLifetime = 5.f;
  p->gravityModifier = 1.f;
  p->emit(1);
  const glm::vec3 from = p->worldPosition(p->particles()[0]);
  te.run(1.f);
  const glm::vec3 to = p->worldPosition(p->particles()[0]);
  EXPECT_NEAR(to.y - from.y, -0.5f * 9.81f, 0.15f);
  EXPECT_NEAR(to.x, from.x, 1e-3f);
  EXPECT_NEAR(to.z, from.z, 1e-3f);
}

// Particle randomness depends on the engine's seed and on the object. Filler objects created first
// change which object the emitter is, and that alone must change the particles.
TEST(ParticleSystem, TheSameRunReleasesTheSameParticles) {
  auto positions = [](unsigned seed, int extraObjectsFirst) {
    test::TestEngine te(seed);
    for (int i = 0; i < extraObjectsFirst; ++i) te.scene().createObject("Filler");
    ParticleSystem* p = makeEffect(te);
    p->shape = ParticleShape::Sphere;
    te.run(0.5f);
    std::vector<glm::vec3> out;
    for (const Particle& q : p->particles()) out.push_back(q.position);
    return out;
  };
  EXPECT_EQ(positions(7, 0), positions(7, 0));
  EXPECT_NE(positions(7, 0), positions(8, 0)) << "another seed, other particles";
  EXPECT_NE(positions(7, 0), positions(7, 1)) << "another object, other particles";

  // Effects do not draw from the game's generator.
  test::TestEngine a(3), b(3);
  makeEffect(a);
  a.run(0.5f);
  EXPECT_EQ(a.engine.random().rangeInt(0, 1 << 30), b.engine.random().rangeInt(0, 1 << 30));
}

// A battle's worth of effects steps on the workers: the same particles with 4 threads as with 1,
// and a system that has played out leaves the stepping all the same.
TEST(ParticleSystem, ManySystemsStepTheSameOnAnyNumberOfThreads) {
  const auto field = [](int threads) {
    workers::setThreads(threads);
    test::TestEngine te(5);
    std::vector<ParticleSystem*> all;
    for (int i = 0; i < 900; ++i) {
      ParticleSystem* p = makeEffect(te);
      p->shape = i % 2 ? ParticleShape::Sphere : ParticleShape::Cone;
      p->gravityModifier = i % 3 == 0 ? 1.f : 0.f;
      p->loop = i % 4 != 0;  // a quarter play out after their duration
      p->duration = 0.4f;
      p->transform().setPosition({float(i % 30), 0.f, float(i / 30)});
      all.push_back(p);
    }
    te.run(1.5f);
    std::vector<std::vector<glm::vec3>> out;
    for (const ParticleSystem* p : all) {
      out.emplace_back();
      for (const Particle& q : p->particles()) out.back().push_back(q.position);
      EXPECT_EQ(p->isPlaying(), p->loop);
    }
    workers::setThreads(0);
    return out;
  };
  const auto one = field(1);
  EXPECT_EQ(one, field(4));
}

// Systems that play out leave the list of those stepped, here and there among the others, and
// the ones that take their places must still be found there: one switched off and on again
// steps once a frame from then on (not twice), and one played again steps again.
TEST(ParticleSystem, SystemsThatPlayOutLeaveTheStepsAndTheOthersStillAnswer) {
  test::TestEngine te;
  std::vector<ParticleSystem*> all;
  for (int i = 0; i < 300; ++i) {
    ParticleSystem* p = makeEffect(te);
    p->loop = i % 3 != 0;
    p->duration = 0.1f + 0.01f * float(i % 7);
    all.push_back(p);
  }
  te.run(1.f);  // the third that does not loop has played out by now
  for (std::size_t i = 0; i < all.size(); ++i) {
    ParticleSystem* p = all[i];
    ASSERT_EQ(p->isPlaying(), p->loop) << i;
    if (!p->loop) {
      ASSERT_EQ(p->particleCount(), 0u) << i;
      p->play();
    } else if (i % 5 == 1) {
      p->setEnabled(false);
      p->setEnabled(true);  // plays from the start
    }
  }
  constexpr float kSince = 0.1f;
  te.run(kSince);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const ParticleSystem* p = all[i];
    if (p->loop && i % 5 != 1) continue;
    EXPECT_GT(p->particleCount(), 0u) << i << ": it steps again";
    for (const Particle& q : p->particles()) EXPECT_LE(q.age, kSince + 1e-3f) << i << ": one step a frame";
  }
}

// The workers leave a step that would grow a system's list to the main thread, so the forecast
// must be right both ways: rates, bursts in cycles shorter than a frame, the cap, the end of a
// duration, and particles ending their lives.
TEST(ParticleSystem, AStepThatGrowsItsListIsKnownBeforeItIsTaken) {
  test::TestEngine te(3);
  struct Case {
    float rate, lifetime, duration;
    bool loop;
    std::vector<ParticleBurst> bursts;
    int cap;
  };
  const std::vector<Case> cases = {
      {20.f, 0.5f, 5.f, true, {}, 1000},                    // a steady stream that levels off
      {300.f, 0.3f, 5.f, true, {}, 1000},                   // several particles a frame
      {0.f, 0.2f, 0.01f, true, {{0.f, 2}, {0.005f, 1}}, 1000},  // bursts, two cycles a frame
      {500.f, 2.f, 5.f, true, {}, 32},                      // held at the cap, its whole room
      {60.f, 0.4f, 0.5f, false, {{0.f, 12}}, 1000},         // plays out
  };
  std::vector<ParticleSystem*> systems;
  for (const Case& c : cases) {
    ParticleSystem* p = makeEffect(te);
    p->rateOverTime = c.rate;
    p->startLifetime = c.lifetime;
    p->duration = c.duration;
    p->loop = c.loop;
    p->bursts = c.bursts;
    p->maxParticles = c.cap;
    systems.push_back(p);
  }
  te.frames(1);
  int grew = 0, kept = 0;
  for (int frame = 0; frame < 90; ++frame) {
    std::vector<std::pair<bool, std::size_t>> before;
    for (const ParticleSystem* p : systems) before.emplace_back(p->stepFitsList(test::kFrame), p->particles().capacity());
    te.frames(1);
    for (std::size_t i = 0; i < systems.size(); ++i) {
      const bool same = systems[i]->particles().capacity() == before[i].second;
      EXPECT_EQ(before[i].first, same) << "case " << i << ", frame " << frame;
      (same ? kept : grew)++;
    }
  }
  EXPECT_GT(grew, 5);
  EXPECT_GT(kept, 300);
}

TEST(ParticleSystem, PlayAndStopReachChildEmitters) {
  test::TestEngine te;
  ParticleSystem* root = makeEffect(te, "Explosion");
  root->playOnCreate = false;
  root->stop();
  SceneObject* sparks = te.scene().createObject("Sparks", &root->object());
  auto* child = sparks->add<ParticleSystem>();
  // A new system plays by itself, so without this the next check would pass even if play never
  // reached the child.
  child->stop();
  root->play();
  EXPECT_TRUE(child->isPlaying());
  root->stop();
  EXPECT_FALSE(child->isPlaying());
  // The flag of play decides whether children join in, unlike the flag of stop, which clears
  // particles.
  root->play(false);
  EXPECT_FALSE(child->isPlaying());
}

TEST(ParticleSystem, SceneFileReadsShapesAndRejectsUnknownOnes) {
  test::TestEngine te;
  te.load(R"({"objects": [{"name": "Smoke", "components": [{"type": "ParticleSystem", "shape": "hemisphere",
    "simulationSpace": "world", "loop": false, "duration": 2, "bursts": [{"time": 0, "count": 12}],
    "startColor": [0.5, 0.5, 0.5, 0.8]}]}]})");
  auto* p = te.scene().find("Smoke")->get<ParticleSystem>();
  EXPECT_EQ(p->shape, ParticleShape::Hemisphere);
  te.frames(1);
  EXPECT_EQ(p->particleCount(), 12u);
  EXPECT_FLOAT_EQ(p->startColor.a, 0.8f) << "every particle wears it";
  EXPECT_THROW(te.load(R"({"objects": [{"name": "X", "components": [{"type": "ParticleSystem", "shape": "donut"}]}]})"),
               SceneError);
}

}  // namespace
}  // namespace cb
