#pragma once
// A group setting over an element and everything under it: its transparency,
// whether its controls respond, and whether it takes the pointer at all.
// Groups nest: a setting applies when every enclosing group allows it, up to
// a group that ignores its parents. A disabled group has no effect.

#include "platform/core/Component.h"

namespace cb {

class SceneObject;

class CanvasGroup : public Component {
 public:
  float alpha = 1.f;              ///< Multiplies the drawn alpha. [Limit: 0..1]
  bool interactable = true;       ///< false: controls under it ignore the pointer.
  bool blocksPointer = true;     ///< false: the pointer passes through to what lies beneath.
  bool ignoresOuterGroups = false;

  /// The alpha the groups over `object` give it (1 with none).
  static float alphaAt(const SceneObject& object);
  /// Whether the groups over `object` let its controls respond.
  static bool interactableAt(const SceneObject& object);
  /// Whether the groups over `object` let it take the pointer.
  static bool blocksRaycastsAt(const SceneObject& object);
};

}  // namespace cb
