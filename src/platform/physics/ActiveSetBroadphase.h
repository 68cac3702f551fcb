#pragma once
// Bullet's dynamic-tree broadphase, taught that most of a battle's bodies can never pair among
// themselves. Internal to platform/physics.
//
// A proxy whose filter group carries kPassiveGroup (a collider that is neither a trigger nor on a
// simulated body: the ground, the castles, every unit) can only ever pair with one that does not
// (a trigger or a simulated body: arrows, areas). So when a passive proxy leaves its box it looks
// for new pairs among the active proxies alone, kept in a second tree of their own, instead of
// searching both of Bullet's trees for thousands of units that the pair rule would turn down one
// by one. Active proxies search everything, as before.
//
// Everything else is Bullet's: the same trees, built by the same calls in the same order (so ray
// tests walk them as before), the same boxes and the same pair cache. A pair between two passive
// proxies must never be wanted: the world's pair rule refuses them all.

#include <cstddef>
#include <unordered_map>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace cb {

class ActiveSetBroadphase final : public btDbvtBroadphase {
 public:
  /// A filter group bit of our own (Bullet's named groups end at 32).
  static constexpr int kPassiveGroup = 1 << 6;

  ActiveSetBroadphase() = default;
  ActiveSetBroadphase(const ActiveSetBroadphase&) = delete;
  ActiveSetBroadphase& operator=(const ActiveSetBroadphase&) = delete;

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;

 private:
  struct Active {
    btDbvtProxy* proxy;
    btDbvtNode* node;  ///< Its leaf in activeTree_, holding a copy of the proxy's leaf volume.
  };

  static bool passive(const btBroadphaseProxy& p) { return (p.m_collisionFilterGroup & kPassiveGroup) != 0; }
  void pairWithActives(btDbvtProxy& proxy);
  void follow(Active& a);

  btDbvt activeTree_;            ///< The active proxies' leaf volumes.
  std::vector<Active> actives_;  ///< In the order they came, so that the tree is built the same every run.
  std::unordered_map<const btBroadphaseProxy*, std::size_t> slot_;  ///< Place in actives_.
};

}  // namespace cb
