// The physics world's broadphase against Bullet's own, fed the same moves: the same trees (so ray
// tests walk the same leaves in the same order), and every pair the pair rule wants whenever the
// two boxes meet, though passive proxies never search each other.

#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/ActiveSetBroadphase.h"

#include <btBulletCollisionCommon.h>

namespace cb {
namespace {

constexpr int kPassive = ActiveSetBroadphase::kPassiveGroup;

bool isPassive(const btBroadphaseProxy* p) { return (p->m_collisionFilterGroup & kPassive) != 0; }

/// The world's rule as far as the broadphase is concerned: two passive proxies never pair.
struct NoPassivePairs final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    return !isPassive(a) || !isPassive(b);
  }
};

/// Leaves a ray test passes, in order, by the number of the body they carry.
struct Visits final : btBroadphaseRayCallback {
  Visits(const btVector3& from, const btVector3& to) {  // what Bullet's own ray callbacks set up
    const btVector3 dir = (to - from).normalized();
    for (int axis = 0; axis < 3; ++axis) {
      m_rayDirectionInverse[axis] = dir[axis] == 0.f ? BT_LARGE_FLOAT : 1.f / dir[axis];
      m_signs[axis] = m_rayDirectionInverse[axis] < 0.f;
    }
    m_lambda_max = dir.dot(to - from);
  }
  std::vector<long> bodies;
  bool process(const btBroadphaseProxy* p) override {
    bodies.push_back(reinterpret_cast<long>(p->m_clientObject));
    return true;
  }
};

/// One broadphase with its own pair cache and dispatcher, and the proxies of numbered bodies.
struct Side {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  std::unique_ptr<btDbvtBroadphase> broadphase;
  NoPassivePairs rule;
  std::vector<btBroadphaseProxy*> proxies;  // by body number, null once gone

  explicit Side(std::unique_ptr<btDbvtBroadphase> b) : broadphase(std::move(b)) {
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&rule);
    broadphase->setVelocityPrediction(1.f);  // as the world sets it
  }
  ~Side() {
    for (btBroadphaseProxy* p : proxies)
      if (p) broadphase->destroyProxy(p, &dispatcher);
  }
  void add(long body, const btVector3& lo, const btVector3& hi, bool passive) {
    if (proxies.size() <= std::size_t(body)) proxies.resize(body + 1, nullptr);
    proxies[body] = broadphase->createProxy(lo, hi, SPHERE_SHAPE_PROXYTYPE, reinterpret_cast<void*>(body),
                                            passive ? kPassive : 1, -1, &dispatcher);
  }
  void remove(long body) {
    broadphase->destroyProxy(proxies[body], &dispatcher);
    proxies[body] = nullptr;
  }
  bool paired(const btBroadphaseProxy* a, const btBroadphaseProxy* b) {
    return broadphase->getOverlappingPairCache()->findPair(const_cast<btBroadphaseProxy*>(a),
                                                           const_cast<btBroadphaseProxy*>(b)) != nullptr;
  }
};

struct Body {
  btVector3 at;
  bool passive;
  bool live = true;
};

TEST(ActiveSetBroadphase, BuildsBulletsTreesAndFindsEveryWantedPair) {
  Side bullet(std::make_unique<btDbvtBroadphase>());
  Side ours(std::make_unique<ActiveSetBroadphase>());
  std::mt19937 random(7);
  std::uniform_real_distribution<float> field(-20.f, 20.f), step(-0.3f, 0.3f), unit(0.f, 1.f);
  const btVector3 half(0.5f, 1.f, 0.5f);

  // A crowd of passive units, some actives (arrows, areas) among them.
  std::vector<Body> bodies;
  auto spawn = [&](bool passive) {
    const long n = long(bodies.size());
    bodies.push_back({btVector3(field(random), 0.f, field(random)), passive});
    for (Side* s : {&bullet, &ours}) s->add(n, bodies[n].at - half, bodies[n].at + half, passive);
  };
  for (int i = 0; i < 400; ++i) spawn(unit(random) > 0.15f);
  std::size_t visited = 0;

  for (int frame = 0; frame < 120; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    // 1. Most walk a little, some stand (and so move to Bullet's fixed tree), a few jump.
    for (std::size_t n = 0; n < bodies.size(); ++n) {
      Body& b = bodies[n];
      if (!b.live) continue;
      const float roll = unit(random);
      if (roll < 0.4f) continue;
      if (roll < 0.42f)
        b.at = btVector3(field(random), 0.f, field(random));
      else
        b.at += btVector3(step(random), 0.f, step(random));
      for (Side* s : {&bullet, &ours}) s->broadphase->setAabb(s->proxies[n], b.at - half, b.at + half, &s->dispatcher);
    }
    // 2. Some go and others come, actives and passives alike.
    if (frame % 7 == 3) {
      for (std::size_t n = frame % 5; n < bodies.size(); n += 37)
        if (bodies[n].live) {
          bodies[n].live = false;
          for (Side* s : {&bullet, &ours}) s->remove(long(n));
        }
      spawn(false);
      spawn(true);
    }
    for (Side* s : {&bullet, &ours}) s->broadphase->calculateOverlappingPairs(&s->dispatcher);

    // 3. The same leaves in both, and every pair with an active one whose leaves meet.
    int wanted = 0;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      if (!bodies[i].live) continue;
      const auto* mine = static_cast<const btDbvtProxy*>(ours.proxies[i]);
      const auto* theirs = static_cast<const btDbvtProxy*>(bullet.proxies[i]);
      ASSERT_FALSE(NotEqual(mine->leaf->volume, theirs->leaf->volume)) << "body " << i << " has another box";
      ASSERT_EQ(mine->stage, theirs->stage) << "body " << i;
      for (std::size_t j = i + 1; j < bodies.size(); ++j) {
        if (!bodies[j].live || (bodies[i].passive && bodies[j].passive)) continue;
        const auto* other = static_cast<const btDbvtProxy*>(ours.proxies[j]);
        if (!Intersect(mine->leaf->volume, other->leaf->volume)) continue;
        ++wanted;
        ASSERT_TRUE(ours.paired(mine, other)) << "bodies " << i << " and " << j << " meet but have no pair";
        ASSERT_TRUE(bullet.paired(theirs, bullet.proxies[j]));
      }
    }
    EXPECT_GT(wanted, 0) << "the crowd is too thin to test anything";

    // 4. Ray tests pass the same leaves in the same order.
    for (int r = 0; r < 3; ++r) {
      const btVector3 from(field(random), 5.f, field(random)), to(field(random), -5.f, field(random));
      Visits a(from, to), b(from, to);
      bullet.broadphase->rayTest(from, to, a);
      ours.broadphase->rayTest(from, to, b);
      ASSERT_EQ(a.bodies, b.bodies);
      visited += a.bodies.size();
    }
  }
  EXPECT_GT(visited, 100u) << "the rays missed the crowd";
}

}  // namespace
}  // namespace cb
