/*
 * Combines the settings of the enabled groups on an object and its ancestors. The three queries
 * share one upward walk and fold what it visits, alpha by product and the flags by logical and.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(CanvasGroup, t) {
  t.field("alpha", &CanvasGroup::alpha).range(0, 1);
  t.field("interactable", &CanvasGroup::interactable);
  t.field("blocksPointer", &CanvasGroup::blocksPointer);
  t.field("ignoresOuterGroups", &CanvasGroup::ignoresOuterGroups);
}

namespace {

// Visits the enabled groups from `object` upward until one ignores its parents.
template <class F>
void eachGroup(const SceneObject& object, F&& visit) {
  for (const SceneObject* o = &object; o; o = o->parent())
    for (CanvasGroup* g : o->getAll<CanvasGroup>()) {
      // Skipped before the ignore test, so a disabled group does not end the walk either.
      if (!g->enabled()) continue;
      visit(*g);
      // Tested after the visit, so the group's own setting counts: alpha 0.5 here under an outer
      // 0.4 gives 0.5, not 0.2.
      if (g->ignoresOuterGroups) return;
    }
}

}  // namespace

float CanvasGroup::alphaAt(const SceneObject& object) {
  float a = 1.f;
  eachGroup(object, [&a](const CanvasGroup& g) { a *= g.alpha; });
  return a;
}

bool CanvasGroup::interactableAt(const SceneObject& object) {
  bool ok = true;
  eachGroup(object, [&ok](const CanvasGroup& g) { ok = ok && g.interactable; });
  return ok;
}

bool CanvasGroup::blocksRaycastsAt(const SceneObject& object) {
  bool ok = true;
  eachGroup(object, [&ok](const CanvasGroup& g) { ok = ok && g.blocksPointer; });
  return ok;
}

}  // namespace cb
