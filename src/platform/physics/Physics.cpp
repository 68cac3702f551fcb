/*
 * Forwards each static call to the current engine's PhysicsWorld, looked up anew every time, so no
 * world is cached here.
 */
#include "platform/physics/Physics.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace cb {

namespace {
PhysicsWorld& world() { return Engine::current().system<PhysicsWorld>(); }
}  // namespace

bool Physics::raycast(const Ray& ray, float maxDistance, RayHit& hit, QueryTriggers triggers) {
  return world().raycast(ray, maxDistance, hit, triggers);
}

std::vector<RayHit> Physics::raycastAll(const Ray& ray, float maxDistance, QueryTriggers triggers) {
  return world().raycastAll(ray, maxDistance, triggers);
}

// Refreshes every collider unconditionally, whereas the ray casts do so only when the last sync is
// stale.
void Physics::syncTransforms() { world().syncTransforms(); }

glm::vec3 Physics::gravity() { return world().gravity(); }

void Physics::setGravity(const glm::vec3& g) { world().setGravity(g); }

}  // namespace cb
