#include "platform/physics/ActiveSetBroadphase.h"

#include <utility>

namespace cb {

namespace {

/// Pairs one passive proxy with every active leaf its box meets, as Bullet's own tree collider
/// pairs two leaves (lower unique id first).
struct PairWith final : btDbvt::ICollide {
  PairWith(btDbvtBroadphase& broadphase, btDbvtProxy& proxy) : broadphase(broadphase), proxy(proxy) {}
  void Process(const btDbvtNode* leaf) override {
    btDbvtProxy* a = &proxy;
    btDbvtProxy* b = static_cast<btDbvtProxy*>(leaf->data);
    if (a->m_uniqueId > b->m_uniqueId) std::swap(a, b);
    broadphase.m_paircache->addOverlappingPair(a, b);
    ++broadphase.m_newpairs;
  }
  btDbvtBroadphase& broadphase;
  btDbvtProxy& proxy;
};

/// Runs a call of Bullet's broadphase with its own pair search after a move held back.
template <class Call>
void withoutPairSearch(btDbvtBroadphase& broadphase, Call call) {
  const bool deferred = broadphase.m_deferedcollide;
  broadphase.m_deferedcollide = true;
  call();
  broadphase.m_deferedcollide = deferred;
}

}  // namespace

btBroadphaseProxy* ActiveSetBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                    void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                                    btDispatcher* dispatcher) {
  if (!(collisionFilterGroup & kPassiveGroup)) {
    auto* p = static_cast<btDbvtProxy*>(btDbvtBroadphase::createProxy(
        aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup, collisionFilterMask, dispatcher));
    slot_[p] = actives_.size();
    actives_.push_back({p, activeTree_.insert(p->leaf->volume, p)});
    return p;
  }
  btDbvtProxy* p = nullptr;
  withoutPairSearch(*this, [&] {
    p = static_cast<btDbvtProxy*>(btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr,
                                                                collisionFilterGroup, collisionFilterMask, dispatcher));
  });
  if (!m_deferedcollide) pairWithActives(*p);
  return p;
}

void ActiveSetBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  if (!passive(*proxy)) {
    // The last active takes the slot of the one that goes: the order depends only on what came
    // and went, never on addresses.
    const auto it = slot_.find(proxy);
    const std::size_t i = it->second;
    activeTree_.remove(actives_[i].node);
    slot_.erase(it);
    if (i + 1 != actives_.size()) {
      actives_[i] = actives_.back();
      slot_[actives_[i].proxy] = i;
    }
    actives_.pop_back();
  }
  btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void ActiveSetBroadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                  btDispatcher* dispatcher) {
  auto* p = static_cast<btDbvtProxy*>(absproxy);
  if (!passive(*p)) {
    btDbvtBroadphase::setAabb(p, aabbMin, aabbMax, dispatcher);
    follow(actives_[slot_.at(p)]);
    return;
  }
  // Bullet searches for new pairs when the proxy comes out of the fixed tree, or when its leaf
  // had to grow (a move out of its box, or a jump); the same moments here.
  const bool wasFixed = p->stage == STAGECOUNT;
  const unsigned updates = m_updates_done;
  withoutPairSearch(*this, [&] { btDbvtBroadphase::setAabb(p, aabbMin, aabbMax, dispatcher); });
  if (!m_deferedcollide && (wasFixed || m_updates_done != updates)) pairWithActives(*p);
}

void ActiveSetBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
  // Proxies that stood still for a while moved to the fixed tree with their exact boxes.
  for (Active& a : actives_) follow(a);
}

void ActiveSetBroadphase::pairWithActives(btDbvtProxy& proxy) {
  PairWith collider(*this, proxy);
  activeTree_.collideTV(activeTree_.m_root, proxy.leaf->volume, collider);
}

void ActiveSetBroadphase::follow(Active& a) {
  if (!NotEqual(a.node->volume, a.proxy->leaf->volume)) return;
  btDbvtVolume volume = a.proxy->leaf->volume;
  activeTree_.update(a.node, volume);
}

}  // namespace cb
