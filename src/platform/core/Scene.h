#pragma once
// The live scene: every SceneObject of the loaded scene plus the objects that
// survive scene loads. Owns the objects, keeps a per-tag index, and runs the
// per-frame hooks of their components for the engine.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/SceneObject.h"
#include "platform/core/SpatialIndex.h"

namespace cb {

class Engine;
class Template;

class Scene {
 public:
  explicit Scene(Engine& engine);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const { return engine_; }

  // Creation.
  /// A new active object; its components are woken as they are added.
  SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
  /// A copy of a template at a world position and rotation.
  SceneObject* createFrom(const Template& original, const glm::vec3& position,
                          const glm::quat& rotation, SceneObject* parent = nullptr);
  SceneObject* createFrom(const Template& original, SceneObject* parent = nullptr);
  /// Builds the child named `name` that the parent's template marks "onDemand" (a piece most
  /// copies never show, such as a unit's health bar), with the serials the copy kept for it: it
  /// sorts, runs and seeds its randomness as if it had been built with the rest. Returns the
  /// child, the one built before when asked again, or nullptr when the parent has none of that
  /// name. Throws SceneError, naming the template, when the child's description is faulty.
  SceneObject* buildOnDemand(SceneObject& parent, std::string_view name);
  /// For the scene loader: a template copy's child left for buildOnDemand, `objects` objects
  /// with serials from `firstSerial` (taken with reserveSerials), described at `json` (a
  /// nlohmann::json within `source`, at `jsonPath`).
  void holdOnDemand(SceneObject& parent, const Template& source, const void* json, std::string jsonPath,
                    std::uint64_t firstSerial);
  std::uint64_t reserveSerials(std::uint64_t count) {
    const std::uint64_t first = nextSerial_;
    nextSerial_ += count;
    return first;
  }

  // Destruction: the object vanishes from searches and its references test
  // false at once; it is freed at the end of the frame. With a delay (scaled
  // seconds) all of that happens when the delay has passed.
  void destroy(SceneObject* object, float delay = 0.f);
  void destroy(Component* component);
  /// Marks a root object (and so its children) to survive scene loads.
  void keepAcrossScenes(SceneObject* object);

  // Searches. Only live objects active in the hierarchy are found.
  /// By name ("Manager") or by path from the root ("/Canvas/Game panel" or "Canvas/Game panel").
  SceneObject* find(std::string_view nameOrPath) const;
  /// Also finds inactive objects; used by the scene loader for references.
  SceneObject* findByPath(std::string_view path, bool includeInactive) const;
  /// All live active objects with the tag, in creation order.
  std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
  SceneObject* findWithTag(std::string_view tag) const;
  /// Objects with a tag near a point, kept up to date as they move.
  SpatialIndex& spatial() { return spatial_; }
  /// Visits the same objects as findAllWithTag without building a list. The
  /// visitor must not create or re-tag objects with this tag.
  template <class F>
  void forEachWithTag(std::string_view tag, F&& visit) const;
  template <class T>
  T* findComponent() const;
  template <class T>
  std::vector<T*> findComponents() const;

  const std::vector<SceneObject*>& roots() const { return roots_; }
  std::size_t objectCount() const { return objects_.size(); }
  /// How many times an object whose name is `name`, or shares a count with it, has become active
  /// in the hierarchy (a new one included). While it stands still, find(name) can find no object
  /// it did not find before, so a caller that asks every frame may keep its answer. Names share
  /// kWakeCounts counts by their hash.
  std::uint64_t wakes(std::string_view name) const { return wakes_[wakeCount(name)]; }

  // Driven by the engine, in frame order.
  void runStarts();
  void physicsStepPass();
  void framePass();
  void afterFramePass();
  void guiPass();
  void runDelayedDestroys(double now);
  void flushDestroyed();
  /// Destroys and frees every object that does not survive scene loads.
  void unloadNonPersistent();
  /// Destroys and frees every object, persistent ones too (engine shutdown).
  void destroyAll();

  // For the scene loader: objects built unwired, activated once references are set.
  SceneObject* createUnbuilt(std::string name, SceneObject* parent);
  void finishBuild(SceneObject* root);

  // Called by SceneObject.
  /// The index's own copy of a tag, which lives as long as the scene (objects point at it).
  const std::string& tagText(std::string tag);
  void tagChanged(SceneObject& object, const std::string& oldTag);
  void queueStart(Component& c);
  void parentChanged(SceneObject& object, SceneObject* oldParent);

 private:
  friend class SpatialIndex;
  friend class SceneObject;  // numbers its components
  /// The tag's list in creation order, live or not; nullptr when no object ever had the tag.
  const std::vector<SceneObject*>* tagList(const std::string& tag) const;
  void indexTag(SceneObject& object);
  void unindexTag(SceneObject& object, const std::string& tag);
  SceneObject* newObject(std::string name, SceneObject* parent, bool built);
  /// Runs `call` on each component of the pass's list that runs, and `ahead` on the one two places
  /// on (see Component::aheadOfFrame).
  template <class F, class G>
  void forEachRunnable(unsigned char skip, F&& call, G&& ahead);
  void joinHooked();
  void compactHooked();
  void dropQueuedStart(Component& c);
  static bool runsBefore(const Component* a, const Component* b);

  Engine& engine_;
  std::uint64_t nextSerial_ = 1;
  // While a child built on demand is made: the next of its kept serials, else 0.
  std::uint64_t keptSerial_ = 0;
  struct OnDemandChildren;  // by parent, what its template left unbuilt
  std::unique_ptr<OnDemandChildren> onDemand_;
  std::vector<std::unique_ptr<SceneObject>> objects_;  // creation order
  std::vector<SceneObject*> roots_;
  // Creation order. Entries are never erased: their keys are the objects' tag texts.
  std::unordered_map<std::string, std::vector<SceneObject*>> byTag_;
  std::unordered_set<std::string> staleTags_;  // tag lists holding freed objects
  // Waiting for onFirstFrame, in queueing order. Plain pointers (a Ref each would give every
  // component a life token): a component freed before its turn is taken out (dropQueuedStart),
  // and one destroyed but not yet freed is skipped.
  std::vector<Component*> pendingStart_;
  // Started components that may have per-frame hooks, by (object serial, component order): the
  // order in which the passes run them; a list for each pass (physics step, frame, after frame,
  // interface), in the order of Component's kNo... bits. Started ones join every list at the next
  // pass; a pass drops those it finds without its hook, and removed ones leave at the end of the
  // frame.
  std::array<std::vector<Component*>, 4> hooked_;
  std::vector<Component*> joining_;
  static constexpr std::size_t kFewJoiners = 64;  // fewer than a list's 1/64th find their places one by one
  std::uint64_t nextComponentSeq_ = 1;
  // Counted by SceneObject as objects become active in the hierarchy, by name.
  static constexpr std::size_t kWakeCounts = 64;
  static std::size_t wakeCount(std::string_view name) { return std::hash<std::string_view>{}(name) % kWakeCounts; }
  std::uint64_t wakes_[kWakeCounts] = {};
  std::vector<SceneObject*> doomed_;  // destroyed, freed at the end of the frame
  std::vector<Component*> doomedComponents_;
  struct DelayedDestroy {
    Ref<SceneObject> object;
    double at;
  };
  std::vector<DelayedDestroy> delayedDestroys_;
  SpatialIndex spatial_{*this};  // declared last: it refers to the lists above
};

template <class F>
void Scene::forEachWithTag(std::string_view tag, F&& visit) const {
  auto it = byTag_.find(std::string(tag));
  if (it == byTag_.end()) return;
  // A battle's tag lists hold thousands of objects, each where it was allocated: the walk asks
  // for the one a few places ahead (the line it reads, and the one with the serial a visit
  // reads first as a rule).
  constexpr std::size_t kAhead = 8;
  const std::vector<SceneObject*>& list = it->second;
  for (std::size_t i = 0, n = list.size(); i < n; ++i) {
    if (i + kAhead < n) {
      prefetch(list[i + kAhead]);
      prefetch(&list[i + kAhead]->serial_);
    }
    SceneObject* o = list[i];
    if (!o->destroyed() && o->activeInTree()) visit(o);
  }
}

template <class T>
T* Scene::findComponent() const {
  for (const auto& o : objects_)
    if (!o->destroyed() && o->activeInTree())
      if (T* t = o->get<T>(); t && t->enabled()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Scene::findComponents() const {
  std::vector<T*> out;
  for (const auto& o : objects_)
    if (!o->destroyed() && o->activeInTree())
      for (T* t : o->getAll<T>())
        if (t->enabled()) out.push_back(t);
  return out;
}

}  // namespace cb
