#pragma once
// Component: the base of all game behaviour attached to a SceneObject.
//
// Lifecycle, in the order the hooks run (Lifecycle.cpp carries out every transition):
//   onCreate       once, when the object is first active in the tree (the component may still
//                  be disabled). For a scene file or template, after every object of the file
//                  exists and its references are set.
//   onEnable       each time the component becomes enabled on an active object.
//   onFirstFrame   once, before the component's first onPhysicsStep or onFrame.
//   onPhysicsStep  each physics step (Time::frameTime() is the physics step then).
//   onFrame        each frame.
//   afterFrame     each frame, after every onFrame, routine and delayed call.
//   onGuiPass      each interface pass.
//   onTriggerEnter when a trigger contact with another collider begins.
//   onDisable      when the component stops being enabled and active (also before onDestroy).
//   onDestroy      when the object (or the component) is freed at the end of the frame.
// Only enabled components on active objects get the per-frame hooks.
// A component that does not override one of onPhysicsStep, onFrame, afterFrame and onGuiPass
// runs the base version once, which marks it, and is left out of that pass from then on (so
// thousands of objects that have no per-frame work cost the frame nothing).
//
// Routines and delayed calls belong to the component: deactivating or destroying its object
// stops its routines; destroying it cancels its delayed calls. Methods called by name (delayed
// calls, button bindings, callMethod) are the ones registered for the component type
// (platform/scene/Registry.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/core/Ref.h"
#include "platform/time/Routine.h"

namespace cb {

class SceneObject;
class Transform;
class Collider;
struct ComponentType;
class Component;

namespace detail {
/// Notes what the type a component was made as tells of it: its size, what the scene's passes
/// ask memory for ahead of running it (unnoted, its first cache line only), and the per-frame
/// hooks it leaves as Component's own (unnoted, each such hook is found out the first time it
/// runs). Called where components are made: a type's registration and SceneObject::add<T>.
template <class T>
void noteMade(Component& c);
}  // namespace detail

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  SceneObject& object() const { return *object_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  /// Enabled, on an object active in the hierarchy, and not destroyed.
  bool running() const { return running_; }

  // Hooks.
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onFirstFrame() {}
  virtual void onFrame() { unhooked_ |= kNoFrame; }
  /// Asks for the memory onFrame() will read beyond the component itself (what its handles point
  /// at), two places before its turn in the frame pass. It must change nothing, and it is also
  /// asked of a component that then does not run (its object went inactive, say).
  virtual void aheadOfFrame() const {}
  virtual void afterFrame() { unhooked_ |= kNoAfterFrame; }
  virtual void onPhysicsStep() { unhooked_ |= kNoPhysicsStep; }
  virtual void onGuiPass() { unhooked_ |= kNoGuiPass; }
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

  // Timed routines.
  RoutineHandle startRoutine(Routine routine);
  void stopRoutine(RoutineHandle handle);
  void stopAllRoutines();

  // Delayed calls of a registered method, in scaled seconds.
  void callLater(const std::string& method, float delay);
  void callRepeating(const std::string& method, float delay, float rate);
  void cancelCalls(const std::string& method);
  void cancelCalls();
  bool callPending(const std::string& method) const;

  /// The registered type of this component, or nullptr for an unregistered class.
  const ComponentType* type() const;

 private:
  friend class SceneObject;
  friend class Scene;
  friend struct Lifecycle;
  template <class T>
  friend void detail::noteMade(Component& c);
  // Per-frame hooks found not overridden (see above).
  static constexpr unsigned char kNoPhysicsStep = 1, kNoFrame = 2, kNoAfterFrame = 4, kNoGuiPass = 8, kNoHooks = 15;
  // The most of a component the passes ask for ahead.
  static constexpr std::size_t kMaxFootprint = 1024;
  /// Re-reads running from its parts; called wherever one of them changes (enabled,
  /// removed, alive, the object's activeInTree), since the engine's passes ask it so often.
  void refreshRunning();
  // The flags first: they fill the room after the base's own flag.
  unsigned char unhooked_ = 0;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool live_ = false;      // onEnable ran and onDisable has not
  bool ended_ = false;     // onDestroy ran
  bool removed_ = false;   // destroyed on its own or with its object
  bool running_ = false;
  bool startQueued_ = false;
  std::uint16_t footprint_ = 0;  // bytes, at most kMaxFootprint; 0 when not noted
  SceneObject* object_ = nullptr;
  std::uint64_t seq_ = 0;  // order of adding, scene-wide: within an object it is the components' order
};

namespace detail {
template <class T>
void noteMade(Component& c) {
  c.footprint_ = std::uint16_t(sizeof(T) < Component::kMaxFootprint ? sizeof(T) : Component::kMaxFootprint);
  // A hook that no class from Component down to T declares is Component's own, which does
  // nothing but mark itself absent the first time it runs. (One that cannot be named from here
  // is left to be found out.)
  using Hook = void (Component::*)();
  if constexpr (requires { requires std::is_same_v<decltype(&T::onPhysicsStep), Hook>; })
    c.unhooked_ |= Component::kNoPhysicsStep;
  if constexpr (requires { requires std::is_same_v<decltype(&T::onFrame), Hook>; }) c.unhooked_ |= Component::kNoFrame;
  if constexpr (requires { requires std::is_same_v<decltype(&T::afterFrame), Hook>; })
    c.unhooked_ |= Component::kNoAfterFrame;
  if constexpr (requires { requires std::is_same_v<decltype(&T::onGuiPass), Hook>; }) c.unhooked_ |= Component::kNoGuiPass;
}
}  // namespace detail

}  // namespace cb
