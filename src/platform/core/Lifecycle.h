#pragma once
// Every transition of a component's lifecycle (Component.h lists the hooks and when they run)
// is made here and nowhere else: the scene, its objects and the components ask for a transition,
// this carries it out, calls the hook and keeps the component's state flags true to it.
//
// In debug builds each transition checks that it is allowed from the component's state and stops
// the program with a message naming the component, its object and what went wrong; a broken
// order (a hook run twice, onEnable before onCreate, a hook on a destroyed component) would
// otherwise show only as a game rule misbehaving somewhere later.

namespace cb {

class Component;
class SceneObject;

struct Lifecycle {
  /// A component was added to `object`'s list: onCreate and onEnable when the object is active.
  static void added(Component& c);
  /// `object` became active in the tree: onCreate where it has not run, then onEnable for each
  /// enabled component. Hooks may add components or deactivate the object again.
  static void activated(SceneObject& object);
  /// `object` stopped being active in the tree: onDisable for each enabled component, and its
  /// routines stop.
  static void deactivated(SceneObject& object);
  /// The component's own enabled flag changed.
  static void enabledChanged(Component& c);
  /// Before the component's first per-frame hook: onFirstFrame. False when it no longer runs.
  static bool firstFrame(Component& c);
  /// The component is being freed on its own (its object stays): onDisable, onDestroy.
  static void freeComponent(Component& c);
  /// The object is being freed: onDisable of every enabled component, then onDestroy of every
  /// created one.
  static void freeObject(SceneObject& object);

 private:
  static void create(Component& c);
  static void enable(Component& c);
  static void disable(Component& c);
  static void destroy(Component& c);
};

}  // namespace cb
