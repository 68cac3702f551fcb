#include "platform/physics/PhysicsWorld.h"

// Sections: pair rule and query filters; construction; registration; Bullet
// objects; the physics step; trigger contacts; queries.

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <unordered_map>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <spdlog/spdlog.h>

#include "platform/core/Prefetch.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Workers.h"
#include "platform/physics/ActiveSetBroadphase.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsProxy.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Registry.h"

namespace cb {

using Kind = PhysicsProxy::Kind;

namespace {

constexpr float kEarthGravity = -9.81f;
// Below this a box side or a radius is treated as this (Bullet needs some volume).
constexpr float kMinExtent = 1e-4f;
// Bullet's usual collision margin; smaller boxes get a smaller one so that the
// margin never eats the whole box.
constexpr float kBoxMargin = 0.04f;

PhysicsProxy* proxyOf(const btCollisionObject* o) { return static_cast<PhysicsProxy*>(o->getUserPointer()); }

Kind kindOf(const Rigidbody* body) {
  if (!body) return Kind::Static;
  return body->isKinematic ? Kind::Kinematic : Kind::Dynamic;
}

float massOf(const Rigidbody& body) { return std::max(body.mass, 1e-7f); }

/// A changed trigger or kinematic flag: the collider needs a new Bullet object.
bool needsRebuild(const PhysicsProxy& p) {
  const bool trigger = p.collider && p.collider->isTrigger;
  return trigger != p.trigger || kindOf(p.body) != p.kind;
}

/// Neither the transform (its world matrix `m`) nor the collider's size fields changed since the
/// collider was last placed.
bool unchanged(const PhysicsProxy& p, const glm::mat4& m) {
  return m == p.matrix && (!p.collider || (p.collider->center == p.center && p.collider->dimensions() == p.dims));
}

/// Bullet damping scales the velocity by (1 - d)^dt each step; this d divides it by (1 + drag·dt).
float dampingFor(float drag, float dt) {
  if (!(drag > 0.f) || !(dt > 0.f)) return 0.f;
  return std::clamp(1.f - std::pow(1.f + drag * dt, -1.f / dt), 0.f, 1.f);
}

/// The pair rule of the header, also used by Bullet's broadphase so that pairs
/// that never matter (static against static) are never even tracked. Two colliders
/// that are neither triggers nor on simulated bodies never meet: the broadphase
/// (ActiveSetBroadphase) does not even look for such pairs.
bool meets(const PhysicsProxy& a, const PhysicsProxy& b) {
  if (!a.collider || !b.collider || a.object == b.object) return false;
  if (a.kind == Kind::Static && b.kind == Kind::Static) return false;
  // A rigid body's child colliders ride with it.
  if (a.kind != Kind::Static && b.kind == Kind::Static && b.object->isChildOf(*a.object)) return false;
  if (b.kind != Kind::Static && a.kind == Kind::Static && a.object->isChildOf(*b.object)) return false;
  if (a.kind == Kind::Dynamic || b.kind == Kind::Dynamic) return true;
  // Kinematic against static or kinematic: nothing is pushed, only triggers report.
  return a.trigger || b.trigger;
}

struct PairRule final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return meets(*proxyOf(static_cast<btCollisionObject*>(p0->m_clientObject)),
                 *proxyOf(static_cast<btCollisionObject*>(p1->m_clientObject)));
  }
};

bool queryable(const btCollisionObject* o, bool triggers) {
  const PhysicsProxy* p = proxyOf(o);
  return p && p->collider && p->collider->alive() && (triggers || !p->trigger);
}

// Bullet's ray tests against convex shapes already ignore a shape the ray starts in.
struct ClosestHit final : btCollisionWorld::ClosestRayResultCallback {
  ClosestHit(const btVector3& from, const btVector3& to, bool triggers)
      : ClosestRayResultCallback(from, to), triggers(triggers) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return queryable(static_cast<const btCollisionObject*>(proxy->m_clientObject), triggers);
  }
  bool triggers;
};

struct AllHits final : btCollisionWorld::AllHitsRayResultCallback {
  AllHits(const btVector3& from, const btVector3& to, bool triggers)
      : AllHitsRayResultCallback(from, to), triggers(triggers) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return queryable(static_cast<const btCollisionObject*>(proxy->m_clientObject), triggers);
  }
  bool triggers;
};

std::unique_ptr<btCollisionShape> makeShape(const Collider* c, const glm::vec3& d) {
  if (!c) return std::make_unique<btEmptyShape>();
  switch (c->shape()) {
    case Collider::Shape::Box: {
      const glm::vec3 h = glm::max(d, glm::vec3(kMinExtent));
      auto box = std::make_unique<btBoxShape>(toBt(h));
      box->setMargin(std::min(kBoxMargin, 0.5f * std::min({h.x, h.y, h.z})));
      return box;
    }
    case Collider::Shape::Sphere:
      return std::make_unique<btSphereShape>(std::max(d.x, kMinExtent));
    case Collider::Shape::Capsule:
      return std::make_unique<btCapsuleShape>(std::max(d.x, kMinExtent), 2.f * d.y);
  }
  return std::make_unique<btEmptyShape>();
}

btVector3 inertiaOf(const btCollisionShape& shape, const Collider* c, float mass) {
  btVector3 inertia(0, 0, 0);
  if (c)
    shape.calculateLocalInertia(mass, inertia);
  else
    inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);  // a point mass still needs some
  return inertia;
}

bool negative(const glm::vec3& d) { return d.x < 0 || d.y < 0 || d.z < 0; }

void warnNegative(const Collider& c) {
  const glm::vec3 d = c.dimensions();
  const ComponentType* t = c.type();
  spdlog::warn("{} on '{}': a negative size ({}, {}, {}) is read as its absolute value; make it positive",
               t ? t->name : "collider", c.object().path(), d.x, d.y, d.z);
}

}  // namespace

// Construction ----------------------------------------------------------------

struct PhysicsWorld::Contact {
  std::uint64_t a = 0, b = 0;  // a < b
  Ref<Collider> first, second;
  bool operator<(const Contact& o) const { return a != o.a ? a < o.a : b < o.b; }
  bool sameAs(const Contact& o) const { return a == o.a && b == o.b; }
};

/// Bullet's world, less the bounds of what the game places: static colliders and kinematic bodies
/// move only when their transforms do, and refresh() updates their bounds right then. Bullet
/// would update the bounds of every awake body again inside each step, and kinematic bodies are
/// always awake (see build()): with thousands of units that is a second bounds update of every
/// unit per step, and a first one of every unit standing still.
///
/// Nor does it work out the velocity of every kinematic body from its last two places at each
/// step while nothing could use it: only the solver reads that velocity, in the contacts of a
/// simulated body that responds to contacts (not a trigger), and the game's battles have none
/// (arrows are triggers). Each kinematic body still remembers where it was at the step, so that
/// the velocity comes out right from the first step a responding body is in the world.
/// Rigidbody::velocity() works it out from the two places on demand, as Bullet would have.
/// The world keeps no motion states, so there is nothing to synchronise after a step.
struct SteppedWorld final : btDiscreteDynamicsWorld {
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  std::size_t responders = 0;  // simulated bodies with a shape that respond to contacts
  std::uint64_t steps = 0;     // steps taken
  btScalar lastStep = 0;       // the length of the last one

  // The simulated bodies in the world's order of objects. Every one is a rigid body on the list of
  // moving bodies (a kinematic body is kept out of it, see below), so the list is short even
  // when the world holds thousands of units; Bullet's passes over every object for them find
  // the same bodies in the same order.
  void listSimulated() {
    simulated_.clear();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
      if (btRigidBody* b = m_nonStaticRigidBodies[i]; !b->isStaticOrKinematicObject()) simulated_.push_back(b);
    std::sort(simulated_.begin(), simulated_.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
      return a->getWorldArrayIndex() < b->getWorldArrayIndex();
    });
  }
  std::vector<btCollisionObject*> simulated_;

  void updateAabbs() override {
    listSimulated();
    for (btCollisionObject* o : simulated_)
      if (getForceUpdateAllAabbs() || o->isActive()) updateSingleAabb(o);
  }

  // Islands, in a world where no simulated body responds to contacts and nothing is jointed (a
  // battle, whose arrows only trigger): no pair then joins two bodies, so each simulated body is
  // an island of its own, which the solver still steps (it applies the forces). Bullet's two
  // passes over every object to find that out come down to the simulated bodies. Every static
  // and kinematic object keeps the marks those passes would give it again: no island, no solver
  // body and a whole step (the last only ever changes for a simulated body), set as it comes.
  bool everResponded = false;  // since then a kinematic body may be a rigid body the solver marked
  void addCollisionObject(btCollisionObject* o, int group, int mask) override {
    btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
    if (o->isStaticOrKinematicObject()) {
      o->setIslandTag(-1);
      o->setCompanionId(-2);
    }
  }
  void calculateSimulationIslands() override {
    everResponded = everResponded || responders > 0;
    if (everResponded || m_constraints.size() > 0 || m_predictiveManifolds.size() > 0) {
      btDiscreteDynamicsWorld::calculateSimulationIslands();
      return;
    }
    listSimulated();
    btUnionFind& islands = getSimulationIslandManager()->getUnionFind();
    islands.reset(int(simulated_.size()));
    for (std::size_t k = 0; k < simulated_.size(); ++k) {
      btCollisionObject* o = simulated_[k];
      o->setIslandTag(int(k));
      o->setCompanionId(-1);
      o->setHitFraction(1);
      islands.getElement(int(k)).m_sz = o->getWorldArrayIndex();
    }
  }
  void saveKinematicState(btScalar timeStep) override {
    ++steps;
    lastStep = timeStep;
    if (responders > 0 || timeStep == 0) {
      btDiscreteDynamicsWorld::saveKinematicState(timeStep);
      return;
    }
    // Each body on its own: on the workers.
    workers::parallelFor(m_collisionObjects.size(), kSaveGrain, [this](int b, int e) {
      for (int i = b; i < e; ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (!o->isKinematicObject()) continue;
        PhysicsProxy* p = proxyOf(o);
        p->stepFrom = o->getInterpolationWorldTransform();
        p->stepFromAt = steps;
        o->setInterpolationWorldTransform(o->getWorldTransform());
      }
    });
  }
  static constexpr int kSaveGrain = 512;
  void synchronizeMotionStates() override {}

  // Bodies leave as Bullet's own removal has them leave (the last of the list of moving bodies
  // takes the place of the one that goes), but without a search of that list for it: each
  // body keeps its place there in its third user index. A battle's units die by the hundred
  // among thousands.
  //
  // A kinematic body stays out of that list (its third user index says so). Bullet walks the list
  // at every step to pull bodies down, move them, put them to sleep and clear their forces, and a
  // kinematic body takes part in none of it: it is moved by hand, has no gravity nor force, and
  // never sleeps (it is kept from deactivating). A battle's thousands of units are such bodies.
  static constexpr int kKeptOut = -2;
  void addRigidBody(btRigidBody* body) override {
    btDiscreteDynamicsWorld::addRigidBody(body);
    notePlace(body);
  }
  void addRigidBody(btRigidBody* body, int group, int mask) override {
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    notePlace(body);
  }
  void removeRigidBody(btRigidBody* body) override {
    const int i = body->getUserIndex3();
    if (i == kKeptOut) {
      body->setUserIndex3(-1);
      btCollisionWorld::removeCollisionObject(body);
      return;
    }
    const int last = m_nonStaticRigidBodies.size() - 1;
    if (i < 0 || i > last || m_nonStaticRigidBodies[i] != body) {
      btDiscreteDynamicsWorld::removeRigidBody(body);  // a place not known: Bullet's own search
      return;
    }
    m_nonStaticRigidBodies.swap(i, last);
    m_nonStaticRigidBodies.pop_back();
    if (i != last) m_nonStaticRigidBodies[i]->setUserIndex3(i);
    body->setUserIndex3(-1);
    btCollisionWorld::removeCollisionObject(body);
  }
  void notePlace(btRigidBody* body) {
    const int last = m_nonStaticRigidBodies.size() - 1;
    const bool listed = last >= 0 && m_nonStaticRigidBodies[last] == body;
    if (listed && body->isKinematicObject()) {
      m_nonStaticRigidBodies.pop_back();
      body->setUserIndex3(kKeptOut);
      return;
    }
    body->setUserIndex3(listed ? last : -1);
  }
};

/// A collider's new bounds, worked out on a worker for the broadphase.
struct PhysicsWorld::Bounds {
  btVector3 lo, hi;
  btBroadphaseProxy* handle;
};

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  ActiveSetBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  SteppedWorld world{&dispatcher, &broadphase, &solver, &config};
  PairRule pairRule;

  // One shape for each kind and size, shared by every body of that size (thousands of units have
  // the same capsule). A shape is never changed once made, and goes when its last body lets go
  // (a body that grows step by step would otherwise leave one behind at every size). The sizes
  // are keyed by their bits, so that any float, even NaN, finds its own shape. Each shape's user
  // pointer leads back to its entry.
  using ShapeKey = std::tuple<int, std::uint32_t, std::uint32_t, std::uint32_t>;
  struct SharedShape {
    std::unique_ptr<btCollisionShape> shape;
    std::size_t users = 0;
  };
  using Shapes = std::map<ShapeKey, SharedShape>;
  Shapes shapes;
  btCollisionShape* takeShape(const Collider* c, const glm::vec3& d) {
    const ShapeKey key(c ? int(c->shape()) : -1, std::bit_cast<std::uint32_t>(d.x), std::bit_cast<std::uint32_t>(d.y),
                       std::bit_cast<std::uint32_t>(d.z));
    const auto [it, made] = shapes.try_emplace(key);
    if (made) {
      it->second.shape = makeShape(c, d);
      it->second.shape->setUserPointer(&*it);
    }
    ++it->second.users;
    return it->second.shape.get();
  }
  /// After the body has been given another shape or left the world (nullptr: it had none).
  void releaseShape(const btCollisionShape* shape) {
    if (!shape) return;
    auto& entry = *static_cast<Shapes::value_type*>(shape->getUserPointer());
    if (--entry.second.users > 0) return;
    const ShapeKey key = entry.first;  // the entry goes with the erase
    shapes.erase(key);
  }

  std::vector<std::unique_ptr<PhysicsProxy>> proxies;
  std::unordered_map<const SceneObject*, std::vector<PhysicsProxy*>> byObject;
  std::vector<Contact> touching;  // sorted; the trigger pairs overlapping after the last step
  std::uint64_t nextContactId = 1;
  std::size_t colliders = 0;

  // Kinematic bodies are built as rigid bodies from the first step with a responding body on
  // (see build()), and stay so.
  bool rigidKinematics = false;

  bool synced = false;  // colliders match transforms as of the last sync
  std::uint64_t syncedFrame = 0;

  // A sync spread over the workers: what each proxy's part left for the main thread.
  std::vector<Placed> placed;
  std::vector<Bounds> bounds;
};

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
  impl_->world.setGravity(btVector3(0, kEarthGravity, 0));
  // Static colliders are updated by hand when they move; Bullet would otherwise
  // refresh the bounds of every one of them every step.
  impl_->world.setForceUpdateAllAabbs(false);
  impl_->broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&impl_->pairRule);
  // The broadphase keeps each moving body in a box stretched by two and a half times its size
  // along its motion. Bullet's default stretches it by nothing, so a walking unit leaves its box
  // at almost every step and is re-inserted and searched against both trees each time;
  // stretched, the box lasts a dozen steps or more. Only candidate pairs change (contacts and
  // triggers come from the exact shapes). The price is a looser tree for ray casts: a few
  // microseconds a ray, and a frame casts a handful at most.
  impl_->broadphase.setVelocityPrediction(5.f);
}

PhysicsWorld::~PhysicsWorld() {
  // The engine frees every object before its subsystems, so nothing should be
  // left; what is left must still leave Bullet's world before it goes.
  for (auto& p : impl_->proxies) unbuild(*p);
}

glm::vec3 PhysicsWorld::gravity() const { return toGlm(impl_->world.getGravity()); }

void PhysicsWorld::setGravity(const glm::vec3& g) {
  impl_->world.setGravity(toBt(g));  // skips the bodies that do not use gravity
}

std::size_t PhysicsWorld::colliderCount() const { return impl_->colliders; }
std::size_t PhysicsWorld::shapeCount() const { return impl_->shapes.size(); }

bool PhysicsWorld::kinematicVelocity(const PhysicsProxy& p, glm::vec3& linear, glm::vec3& angular) const {
  const SteppedWorld& w = impl_->world;
  if (p.kind != Kind::Kinematic || p.stepFromAt == 0 || p.stepFromAt != w.steps) return false;
  btVector3 v, omega;
  btTransformUtil::calculateVelocity(p.stepFrom, p.bullet->getInterpolationWorldTransform(), w.lastStep, v, omega);
  linear = toGlm(v);
  angular = toGlm(omega);
  return true;
}

// Registration ------------------------------------------------------------------

PhysicsProxy* PhysicsWorld::newProxy(Collider* collider, Rigidbody* body, SceneObject& object) {
  auto owned = std::make_unique<PhysicsProxy>();
  PhysicsProxy* p = owned.get();
  p->collider = collider;
  p->body = body;
  p->object = &object;
  p->index = impl_->proxies.size();
  if (collider) {
    if (collider->contactId_ == 0) collider->contactId_ = impl_->nextContactId++;
    p->id = collider->contactId_;
    collider->proxy_ = p;
    ++impl_->colliders;
  }
  if (body) body->proxy_ = p;
  impl_->proxies.push_back(std::move(owned));
  impl_->byObject[&object].push_back(p);
  return p;
}

void PhysicsWorld::destroyProxy(PhysicsProxy* p) {
  unbuild(*p);
  if (p->collider) {
    p->collider->proxy_ = nullptr;
    dropContacts(p->id);
    --impl_->colliders;
  }
  if (p->body) p->body->proxy_ = nullptr;
  if (auto it = impl_->byObject.find(p->object); it != impl_->byObject.end()) {
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), p), list.end());
    if (list.empty()) impl_->byObject.erase(it);
  }
  // Swap-remove keeps the list dense; the order stays deterministic.
  auto& all = impl_->proxies;
  const std::size_t i = p->index;
  if (i + 1 != all.size()) {
    std::swap(all[i], all.back());
    all[i]->index = i;
  }
  all.pop_back();
}

void PhysicsWorld::add(Collider& c) {
  if (c.proxy_) return;
  SceneObject& object = c.object();
  // A rigid body of this object that had no shape yet takes this one.
  Rigidbody* body = nullptr;
  if (auto it = impl_->byObject.find(&object); it != impl_->byObject.end())
    for (PhysicsProxy* other : it->second)
      if (other->body && !other->collider) {
        body = other->body;
        saveMotion(*other);
        destroyProxy(other);
        break;
      }
  build(*newProxy(&c, body, object));
}

void PhysicsWorld::remove(Collider& c) {
  PhysicsProxy* p = c.proxy_;
  if (!p) return;
  Rigidbody* body = p->body;
  saveMotion(*p);
  destroyProxy(p);
  if (body) attach(*body);
}

void PhysicsWorld::add(Rigidbody& body) {
  if (!body.proxy_) attach(body);
}

void PhysicsWorld::remove(Rigidbody& body) {
  PhysicsProxy* p = body.proxy_;
  if (!p) return;
  saveMotion(*p);
  if (p->collider) {
    body.proxy_ = nullptr;
    unbuild(*p);
    p->body = nullptr;
    build(*p);
  } else {
    destroyProxy(p);
  }
}

void PhysicsWorld::attach(Rigidbody& body) {
  SceneObject& object = body.object();
  if (auto it = impl_->byObject.find(&object); it != impl_->byObject.end())
    for (PhysicsProxy* p : it->second)
      if (p->collider && !p->body) {
        unbuild(*p);
        p->body = &body;
        body.proxy_ = p;
        build(*p);
        return;
      }
  build(*newProxy(nullptr, &body, object));
}

void PhysicsWorld::objectFreed(SceneObject& object) {
  // Colliders leave in onDisable; this catches anything still held for a freed object.
  auto it = impl_->byObject.find(&object);
  if (it == impl_->byObject.end()) return;
  const std::vector<PhysicsProxy*> left = it->second;
  for (PhysicsProxy* p : left) destroyProxy(p);
}

// Bullet objects --------------------------------------------------------------

void PhysicsWorld::checkSize(Collider& c, const glm::vec3& dims) {
  if (c.warnedNegative_ || !negative(dims)) return;
  c.warnedNegative_ = true;
  warnNegative(c);
}

void PhysicsWorld::build(PhysicsProxy& p) {
  p.kind = kindOf(p.body);
  p.trigger = p.collider && p.collider->isTrigger;
  p.responds = p.kind == Kind::Dynamic && p.collider && !p.trigger;
  if (p.responds) ++impl_->world.responders;
  // The shape first: a body's inertia comes from it.
  const Transform& t = p.object->transform;
  const glm::vec3 scale = t.worldScale();
  if (p.collider) {
    p.center = p.collider->center;
    p.dims = p.collider->dimensions();
    checkSize(*p.collider, p.dims);
    p.shapeDims = p.collider->worldDimensions(glm::abs(scale));
    p.offset = scale * p.center;
  }
  impl_->releaseShape(p.shape);
  p.shape = impl_->takeShape(p.collider, p.shapeDims);

  // A kinematic body is a rigid body to Bullet only for its push: the solver takes a kinematic
  // body's velocity into the contacts of a responding body from a btRigidBody alone. Until the
  // world has such a body (and a battle never does), it is a plain collision object, which is
  // half the size and collides, triggers and is hit by rays alike.
  btCollisionObject* object = nullptr;
  const bool plain = p.kind == Kind::Static || (p.kind == Kind::Kinematic && !impl_->rigidKinematics);
  if (plain) {
    p.bullet = std::make_unique<btCollisionObject>();
    p.bullet->setCollisionShape(p.shape);
    p.bullet->setCollisionFlags(p.kind == Kind::Static ? btCollisionObject::CF_STATIC_OBJECT
                                                       : btCollisionObject::CF_KINEMATIC_OBJECT);
    object = p.bullet.get();
  } else {
    p.mass = p.kind == Kind::Dynamic ? massOf(*p.body) : 0.f;
    btRigidBody::btRigidBodyConstructionInfo info(p.mass, nullptr, p.shape,
                                                  inertiaOf(*p.shape, p.collider, p.mass));
    auto body = std::make_unique<btRigidBody>(info);
    if (p.kind == Kind::Kinematic)
      body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                              btCollisionObject::CF_KINEMATIC_OBJECT);
    object = body.get();
    p.bullet = std::move(body);
  }
  if (p.trigger) object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  object->setUserPointer(&p);
  place(p, t.localToWorld(), true, false);
  // A kinematic body starts still where it is put, not moving there from the origin in one step.
  object->setInterpolationWorldTransform(object->getWorldTransform());
  p.stepFromAt = 0;

  // Bullet's own filter groups (the pair rule stands in for their test), plus ours for a collider
  // that can only ever pair with a trigger or a simulated body.
  const int passive = !p.trigger && p.kind != Kind::Dynamic ? ActiveSetBroadphase::kPassiveGroup : 0;
  constexpr int kKinematicGroup = btBroadphaseProxy::StaticFilter;
  constexpr int kKinematicMask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
  if (p.kind == Kind::Static) {
    impl_->world.addCollisionObject(object, btBroadphaseProxy::DefaultFilter | passive,
                                    btBroadphaseProxy::AllFilter);
    object->setActivationState(ISLAND_SLEEPING);  // as Bullet does for its static bodies
  } else if (plain) {
    impl_->world.addCollisionObject(object, kKinematicGroup | passive, kKinematicMask);
  } else {
    btRigidBody* body = p.rigid();
    if (p.kind == Kind::Dynamic) {
      p.useGravity = !p.body->useGravity;  // forces the gravity setting below
      applyBodySettings(p);
      body->setLinearVelocity(toBt(p.body->velocity_));
      body->setAngularVelocity(toBt(p.body->angularVelocity_));
    }
    if (p.kind == Kind::Kinematic)
      impl_->world.addRigidBody(body, kKinematicGroup | passive, kKinematicMask);
    else
      impl_->world.addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  }
  // Bodies never sleep: a resting trigger must still notice a unit walking in.
  if (p.kind != Kind::Static) object->forceActivationState(DISABLE_DEACTIVATION);
  impl_->world.updateSingleAabb(object);
}

void PhysicsWorld::unbuild(PhysicsProxy& p) {
  if (!p.bullet) return;
  if (p.responds) --impl_->world.responders;
  p.responds = false;
  if (btRigidBody* b = p.rigid())
    impl_->world.removeRigidBody(b);
  else
    impl_->world.removeCollisionObject(p.bullet.get());
  p.bullet.reset();
  impl_->releaseShape(p.shape);
  p.shape = nullptr;
}

void PhysicsWorld::rebuild(PhysicsProxy& p) {
  saveMotion(p);
  unbuild(p);
  build(p);
}

void PhysicsWorld::saveMotion(PhysicsProxy& p) {
  if (p.body && p.kind == Kind::Dynamic && p.rigid()) {
    p.body->velocity_ = toGlm(p.rigid()->getLinearVelocity());
    p.body->angularVelocity_ = toGlm(p.rigid()->getAngularVelocity());
  }
}

void PhysicsWorld::applyBodySettings(PhysicsProxy& p) {
  btRigidBody* b = p.rigid();
  const Rigidbody& rb = *p.body;
  if (const float mass = massOf(rb); mass != p.mass) {
    p.mass = mass;
    b->setMassProps(mass, inertiaOf(*p.shape, p.collider, mass));  // keeps the gravity acceleration
    b->updateInertiaTensor();
  }
  if (rb.useGravity != p.useGravity) {
    p.useGravity = rb.useGravity;
    if (rb.useGravity) {
      b->setFlags(b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      b->setGravity(impl_->world.getGravity());
    } else {
      b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      b->setGravity(btVector3(0, 0, 0));
    }
  }
}

void PhysicsWorld::refresh(PhysicsProxy& p) {
  // 1. A changed trigger or kinematic flag needs a new Bullet object.
  if (needsRebuild(p)) {
    rebuild(p);
    return;
  }
  // 2. Mass and gravity of a simulated body.
  if (p.kind == Kind::Dynamic) applyBodySettings(p);
  // 3. Shape and placement, only when the transform or the size fields changed.
  const glm::mat4 m = p.object->transform.localToWorld();
  if (unchanged(p, m)) return;
  place(p, m, m != p.matrix, false);
  impl_->world.updateSingleAabb(p.bullet.get());
}

bool PhysicsWorld::place(PhysicsProxy& p, const glm::mat4& m, bool moved, bool alone) {
  const Transform& t = p.object->transform;
  const glm::vec3 scale = t.worldScale();
  glm::vec3 dims{0.f}, shapeDims{0.f};
  if (p.collider) {
    dims = p.collider->dimensions();
    shapeDims = p.collider->worldDimensions(glm::abs(scale));
    // A new size may warn, and a new shape changes the world's shapes and pairs.
    if (alone && (dims != p.dims || shapeDims != p.shapeDims)) return false;
  }
  const glm::quat rotation = glm::normalize(t.rotation());
  p.matrix = m;
  if (p.collider) {
    p.center = p.collider->center;
    if (dims != p.dims) {
      p.dims = dims;
      checkSize(*p.collider, dims);
    }
    p.offset = scale * p.center;
    if (shapeDims != p.shapeDims) {
      p.shapeDims = shapeDims;
      // Pairs cache an algorithm made for the old shape.
      if (btBroadphaseProxy* bp = p.bullet->getBroadphaseHandle())
        impl_->broadphase.getOverlappingPairCache()->cleanProxyFromPairs(bp, &impl_->dispatcher);
      btCollisionShape* old = p.shape;
      p.shape = impl_->takeShape(p.collider, shapeDims);
      p.bullet->setCollisionShape(p.shape);
      impl_->releaseShape(old);
      if (p.kind == Kind::Dynamic) {
        p.mass = -1.f;  // new inertia for the new shape
        applyBodySettings(p);
      }
    }
  }
  const btTransform tr(toBt(rotation), toBt(glm::vec3(m[3]) + rotation * p.offset));
  if (p.kind != Kind::Dynamic) {
    // A kinematic body's velocity is derived by Bullet from where it was at the last step.
    p.bullet->setWorldTransform(tr);
  } else if (moved) {  // the game placed a simulated body: a teleport, velocity kept
    p.bullet->setWorldTransform(tr);
    p.bullet->setInterpolationWorldTransform(tr);
    p.bullet->activate(true);
  }
  return true;
}

// The physics step --------------------------------------------------------------

namespace {
// Below this many colliders a sync stays on the main thread: handing out the work costs more.
constexpr std::size_t kSpreadSyncFrom = 512;

/// Asks for the proxy some places ahead of i, and for what that one reads when it is nearer
/// (always inlined: see Prefetch.h).
[[gnu::always_inline]] inline void prefetchForRefresh(const std::vector<std::unique_ptr<PhysicsProxy>>& all,
                                                      std::size_t i, std::size_t end) {
  constexpr std::size_t kAhead = 8;
  if (i + 2 * kAhead < end) prefetch(all[i + 2 * kAhead].get(), sizeof(PhysicsProxy));
  if (i + kAhead < end) {
    const PhysicsProxy& q = *all[i + kAhead];
    if (q.collider) {  // its kind and flags, and its size fields a little past them
      prefetch(q.collider);
      prefetch(&q.collider->isTrigger, 2 * 64);
    }
    if (q.body) prefetch(&q.body->isKinematic);
    prefetch(&q.object->transform);
    if (q.bullet) {  // a unit that moved gets a new pose, and new bounds from its shape
      prefetchForWrite(q.bullet.get(), sizeof(btCollisionObject));
      prefetch(q.shape, 2 * 64);
    }
  }
}
constexpr int kSyncGrain = 256;
}  // namespace

void PhysicsWorld::syncTransforms() {
  if (workers::threads() > 1 && impl_->proxies.size() >= kSpreadSyncFrom)
    syncSpread();
  else
    syncInTurn();
  impl_->synced = true;
  impl_->syncedFrame = engine_.clock().frameCount;
}

void PhysicsWorld::syncInTurn() {
  // refresh() may rebuild, never add or remove; indices stay valid.
  // The proxies, and the colliders, bodies, objects and Bullet objects they read, lie all over the
  // heap; with thousands of units the loop would wait on memory at each one.
  const auto& all = impl_->proxies;
  const std::size_t n = all.size();
  for (std::size_t i = 0; i < n; ++i) {
    prefetchForRefresh(all, i, n);
    // Then the broadphase's record of the body, and its tree leaf, once the body is near.
    if (i + 4 < n)
      if (const btCollisionObject* o = all[i + 4]->bullet.get())
        if (const btBroadphaseProxy* bp = o->getBroadphaseHandle()) prefetchForWrite(bp, 2 * 64);
    if (i + 2 < n)
      if (const btCollisionObject* o = all[i + 2]->bullet.get())
        if (const auto* bp = static_cast<const btDbvtProxy*>(o->getBroadphaseHandle())) prefetch(bp->leaf);
    refresh(*all[i]);
  }
}

void PhysicsWorld::syncSpread() {
  // 1. On the workers, every collider of a static or kinematic body whose size and shape stay
  //    takes its new pose and works out its new bounds, as Bullet's own update of one body's
  //    bounds does. That touches only the proxy and its Bullet object. The rest (a new shape, a
  //    new kind, a simulated body) is left for the main thread.
  Impl& in = *impl_;
  const auto& all = in.proxies;
  const std::size_t n = all.size();
  in.placed.resize(n);
  in.bounds.resize(n);
  workers::parallelFor(int(n), kSyncGrain, [&](int b, int e) {
    for (int k = b; k < e; ++k) {
      const auto i = std::size_t(k);
      prefetchForRefresh(all, i, std::size_t(e));
      in.placed[i] = placeAlone(*all[i], in.bounds[i]);
    }
  });
  // 2. The broadphase hears of the moves in the order of the list, as in a sync on one thread,
  //    so that its trees and lists come out the same; the proxies left over are refreshed in
  //    their turn. The workers wrote the proxies and Bullet objects, so this loop reads only
  //    the list of bounds, and asks early for the broadphase's record and tree leaf of each.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + 2 * kAhead < n && in.placed[i + 2 * kAhead] == Placed::Bounds)
      prefetchForWrite(in.bounds[i + 2 * kAhead].handle, 2 * 64);
    if (i + kAhead < n && in.placed[i + kAhead] == Placed::Bounds)
      prefetch(static_cast<const btDbvtProxy*>(in.bounds[i + kAhead].handle)->leaf, sizeof(btDbvtNode));
    switch (in.placed[i]) {
      case Placed::Unchanged:
        break;
      case Placed::Bounds: {
        const Bounds& box = in.bounds[i];
        in.broadphase.setAabb(box.handle, box.lo, box.hi, &in.dispatcher);
        break;
      }
      case Placed::TooLarge:
        all[i]->bullet->setActivationState(DISABLE_SIMULATION);
        break;
      case Placed::OnMainThread:
        refresh(*all[i]);
        break;
    }
  }
}

void PhysicsWorld::makeKinematicsRigid() {
  impl_->rigidKinematics = true;
  for (auto& owned : impl_->proxies) {
    PhysicsProxy& p = *owned;
    if (p.kind != Kind::Kinematic || !p.bullet || p.rigid()) continue;
    // The new body carries on from the old one's place at the last step, so that its velocity in
    // this step is the one the old body had worked out.
    const btTransform lastStep = p.bullet->getInterpolationWorldTransform();
    const btTransform stepFrom = p.stepFrom;
    const std::uint64_t stepFromAt = p.stepFromAt;
    rebuild(p);
    p.bullet->setInterpolationWorldTransform(lastStep);
    p.stepFrom = stepFrom;
    p.stepFromAt = stepFromAt;
  }
}

PhysicsWorld::Placed PhysicsWorld::placeAlone(PhysicsProxy& p, Bounds& bounds) {
  // As refresh(), for the proxies that need nothing but a pose and bounds.
  if (needsRebuild(p) || p.kind == Kind::Dynamic) return Placed::OnMainThread;
  const glm::mat4 m = p.object->transform.localToWorld();
  if (unchanged(p, m)) return Placed::Unchanged;
  if (!place(p, m, m != p.matrix, true)) return Placed::OnMainThread;
  // Bullet's bounds of one body (btCollisionWorld::updateSingleAabb), less the part for simulated
  // bodies, which never come here.
  const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  p.bullet->getCollisionShape()->getAabb(p.bullet->getWorldTransform(), bounds.lo, bounds.hi);
  bounds.lo -= margin;
  bounds.hi += margin;
  bounds.handle = p.bullet->getBroadphaseHandle();
  // Bullet's own rule: a moving body with enormous bounds is switched off, not placed.
  return p.bullet->isStaticObject() || (bounds.hi - bounds.lo).length2() < btScalar(1e12) ? Placed::Bounds
                                                                                       : Placed::TooLarge;
}

void PhysicsWorld::physicsStep(float dt) {
  if (!(dt > 0.f)) return;
  // 1. Colliders follow their transforms and fields; a body that responds to contacts makes the
  //    kinematic bodies able to push it.
  syncTransforms();
  if (impl_->world.responders > 0 && !impl_->rigidKinematics) makeKinematicsRigid();

  // 2. Forces due in this step, and drag for this step's length.
  for (auto& owned : impl_->proxies) {
    PhysicsProxy& p = *owned;
    if (!p.body) continue;
    if (p.kind != Kind::Dynamic) {
      p.body->force_ = glm::vec3(0.f);
      continue;
    }
    btRigidBody* b = p.rigid();
    b->setDamping(dampingFor(p.body->drag, dt), dampingFor(p.body->angularDrag, dt));
    if (p.body->force_ != glm::vec3(0.f)) {
      b->applyCentralForce(toBt(p.body->force_));
      p.body->force_ = glm::vec3(0.f);
    }
  }

  // 3. One step of exactly dt (Bullet clears the forces afterwards).
  impl_->world.stepSimulation(dt, 0, dt);

  // 4. Bodies move their objects.
  for (auto& owned : impl_->proxies) {
    PhysicsProxy& p = *owned;
    if (p.kind != Kind::Dynamic) continue;
    const btTransform& tr = p.bullet->getWorldTransform();
    const glm::quat rotation = toGlm(tr.getRotation());
    Transform& t = p.object->transform;
    t.setRotation(rotation);
    t.setPosition(toGlm(tr.getOrigin()) - rotation * p.offset);
    p.matrix = t.localToWorld();
    saveMotion(p);
  }

  // 5. Trigger contacts that began in this step.
  deliverContacts();
  impl_->synced = false;
}

// Trigger contacts ----------------------------------------------------------------

void PhysicsWorld::dropContacts(std::uint64_t id) {
  auto& t = impl_->touching;
  t.erase(std::remove_if(t.begin(), t.end(), [id](const Contact& c) { return c.a == id || c.b == id; }), t.end());
}

void PhysicsWorld::deliverContacts() {
  // 1. The trigger pairs that overlap now.
  std::vector<Contact> now;
  const int manifolds = impl_->dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = impl_->dispatcher.getManifoldByIndexInternal(i);
    PhysicsProxy* a = proxyOf(m->getBody0());
    PhysicsProxy* b = proxyOf(m->getBody1());
    if (!a->trigger && !b->trigger) continue;
    if (!a->collider || !b->collider || !a->collider->alive() || !b->collider->alive()) continue;
    bool overlap = false;
    for (int k = 0; k < m->getNumContacts() && !overlap; ++k) overlap = m->getContactPoint(k).getDistance() <= 0.f;
    if (!overlap) continue;
    if (a->id > b->id) std::swap(a, b);
    now.push_back({a->id, b->id, Ref<Collider>(a->collider), Ref<Collider>(b->collider)});
  }
  std::sort(now.begin(), now.end());
  now.erase(std::unique(now.begin(), now.end(), [](const Contact& x, const Contact& y) { return x.sameAs(y); }),
            now.end());

  // 2. Those that did not overlap after the last step begin now.
  std::vector<Contact> begun;
  std::set_difference(now.begin(), now.end(), impl_->touching.begin(), impl_->touching.end(),
                      std::back_inserter(begun));
  impl_->touching = std::move(now);

  // 3. Tell every component of both objects. A handler may disable or destroy
  //    anything; a contact whose collider is gone by its turn is skipped.
  auto tell = [](Collider& self, Collider& other) {
    SceneObject& object = self.object();
    for (std::size_t i = 0; i < object.components().size(); ++i) {
      Component* c = object.components()[i].get();
      if (c->alive()) c->onTriggerEnter(other);
    }
  };
  for (const Contact& c : begun) {
    Collider* a = c.first.get();
    Collider* b = c.second.get();
    if (!a || !b || !a->running() || !b->running()) continue;
    tell(*a, *b);
    tell(*b, *a);
  }
}

// Queries ---------------------------------------------------------------------

void PhysicsWorld::prepareQuery() {
  if (!impl_->synced || impl_->syncedFrame != engine_.clock().frameCount) syncTransforms();
}

bool PhysicsWorld::clipRay(const Ray& ray, float maxDistance, glm::vec3& dir, float& length) const {
  const float len2 = glm::dot(ray.direction, ray.direction);
  if (!(len2 > 1e-12f) || !std::isfinite(len2) || !std::isfinite(ray.origin.x + ray.origin.y + ray.origin.z)) {
    static bool warned = false;
    if (!warned) {
      warned = true;
      spdlog::warn("physics: ray cast with origin ({}, {}, {}) and direction ({}, {}, {}) skipped; the direction "
                   "must be a finite, non-zero vector",
                   ray.origin.x, ray.origin.y, ray.origin.z, ray.direction.x, ray.direction.y, ray.direction.z);
    }
    return false;
  }
  if (!(maxDistance > 0.f) || impl_->proxies.empty()) return false;
  dir = ray.direction / std::sqrt(len2);
  // An endless ray ends where the world does: a short segment keeps Bullet's
  // ray tests precise.
  btVector3 lo, hi;
  impl_->broadphase.getBroadphaseAabb(lo, hi);
  const glm::vec3 bmin = toGlm(lo) - glm::vec3(1.f), bmax = toGlm(hi) + glm::vec3(1.f);
  float enter = 0.f, exit = std::numeric_limits<float>::max();
  for (int axis = 0; axis < 3; ++axis) {
    if (std::abs(dir[axis]) < 1e-12f) {
      if (ray.origin[axis] < bmin[axis] || ray.origin[axis] > bmax[axis]) return false;
      continue;
    }
    float t0 = (bmin[axis] - ray.origin[axis]) / dir[axis];
    float t1 = (bmax[axis] - ray.origin[axis]) / dir[axis];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    exit = std::min(exit, t1);
  }
  if (enter > exit || enter > maxDistance) return false;
  length = std::min(maxDistance, exit);
  return length > 0.f;
}

bool PhysicsWorld::raycast(const Ray& ray, float maxDistance, RayHit& hit, QueryTriggers triggers) {
  prepareQuery();
  glm::vec3 dir;
  float length = 0.f;
  if (!clipRay(ray, maxDistance, dir, length)) return false;
  const btVector3 from = toBt(ray.origin), to = toBt(ray.origin + dir * length);
  ClosestHit result(from, to, triggers == QueryTriggers::Collide);
  impl_->world.rayTest(from, to, result);
  if (!result.hasHit()) return false;
  const PhysicsProxy* p = proxyOf(result.m_collisionObject);
  hit.collider = Ref<Collider>(p->collider);
  hit.object = Ref<SceneObject>(p->object);
  hit.distance = result.m_closestHitFraction * length;
  hit.point = ray.origin + dir * hit.distance;
  hit.normal = glm::normalize(toGlm(result.m_hitNormalWorld));
  return true;
}

std::vector<RayHit> PhysicsWorld::raycastAll(const Ray& ray, float maxDistance, QueryTriggers triggers) {
  std::vector<RayHit> hits;
  prepareQuery();
  glm::vec3 dir;
  float length = 0.f;
  if (!clipRay(ray, maxDistance, dir, length)) return hits;
  const btVector3 from = toBt(ray.origin), to = toBt(ray.origin + dir * length);
  AllHits result(from, to, triggers == QueryTriggers::Collide);
  impl_->world.rayTest(from, to, result);
  for (int i = 0; i < result.m_collisionObjects.size(); ++i) {
    const PhysicsProxy* p = proxyOf(result.m_collisionObjects[i]);
    RayHit& h = hits.emplace_back();
    h.collider = Ref<Collider>(p->collider);
    h.object = Ref<SceneObject>(p->object);
    h.distance = result.m_hitFractions[i] * length;
    h.point = ray.origin + dir * h.distance;
    h.normal = glm::normalize(toGlm(result.m_hitNormalWorld[i]));
  }
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RayHit& x, const RayHit& y) { return x.distance < y.distance; });
  return hits;
}

}  // namespace cb
