#pragma once
// The engine: one frame loop that drives the scene, the clock, routines,
// delayed calls, scene loading and the subsystems (physics, navigation, input,
// audio, drawing, ...). One engine is current at a time; the static facades
// (Time, Random, SceneManager, Application) reach it.
//
// Frame order:
//   1. read input (subsystems)
//   2. start for components not started yet
//   3. the fixed steps the elapsed scaled time owes, each: onPhysicsStep,
//      subsystem physics step (contacts), routines waiting for a physics step
//   4. start for components enabled during the fixed steps
//   5. update
//   6. routines whose waits ended
//   7. due delayed calls and delayed destructions
//   8. afterFrame, then the subsystems' late step (cameras)
//   9. routines waiting for the end of the frame
//  10. onGuiPass, then drawing (subsystems)
//  11. free destroyed objects
//  12. a requested scene load
//  13. end of frame (subsystems: the profile store commits here)

#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/time/Clock.h"
#include "platform/time/Scheduler.h"

namespace cb {

class SceneManager;
class ProfileStore;
class Engine;

/// A facility driven by the frame loop. Each hook is optional.
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  /// Lower runs first within each phase.
  virtual int order() const { return 0; }
  virtual void readInput() {}
  virtual void physicsStep(float /*dt*/) {}
  virtual void lateStep() {}
  virtual void draw() {}
  virtual void frameEnded() {}
  virtual void sceneLoaded() {}
  /// Before the object is freed (its components' onDestroy has run).
  virtual void objectFreed(SceneObject& /*object*/) {}
};

struct EngineOptions {
  bool headless = true;
  unsigned seed = 1;
  std::string assetDir;  ///< Empty: the built-in asset folder, or $CASTLEBATTLE_ASSETS.
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The current engine (the most recently constructed live one).
  static Engine& current();
  static bool exists();

  const EngineOptions& options() const { return options_; }
  Clock& clock() { return clock_; }
  Scheduler& scheduler() { return scheduler_; }
  Scene& scene() { return *scene_; }
  SceneManager& scenes() { return *scenes_; }
  Random& random() { return random_; }
  ProfileStore& profile();
  void setProfile(std::unique_ptr<ProfileStore> store);

  /// The subsystem of type T, created on first use as T(Engine&).
  template <class T>
  T& system();
  template <class T>
  T* findSystem() const;

  /// Runs one frame of `realDelta` real seconds.
  void frame(float realDelta);
  /// Runs frames on the fixed headless clock until quit or `maxFrames` (0: no limit).
  void runHeadless(std::uint64_t maxFrames, float frameSeconds = 1.f / 60.f);

  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  void setScreenSize(int w, int h) {
    screenWidth_ = w;
    screenHeight_ = h;
  }

  void requestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

  // For the scene manager and the scene.
  void notifySceneLoaded();
  void notifyObjectFreed(SceneObject& object);

 private:
  void addSystem(std::type_index type, std::unique_ptr<Subsystem> system);
  template <class F>
  void eachSystem(F&& f);

  EngineOptions options_;
  Clock clock_;
  Scheduler scheduler_;
  Random random_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<ProfileStore> profile_;
  std::unordered_map<std::type_index, Subsystem*> systemsByType_;
  std::vector<std::unique_ptr<Subsystem>> systems_;  // by order()
  bool quit_ = false;
  int screenWidth_ = 1280;
  int screenHeight_ = 720;
  Engine* previous_ = nullptr;
};

template <class T>
T& Engine::system() {
  if (auto it = systemsByType_.find(typeid(T)); it != systemsByType_.end())
    return static_cast<T&>(*it->second);
  auto owned = std::make_unique<T>(*this);
  T& ref = *owned;
  addSystem(typeid(T), std::move(owned));
  return ref;
}

template <class T>
T* Engine::findSystem() const {
  auto it = systemsByType_.find(typeid(T));
  return it == systemsByType_.end() ? nullptr : static_cast<T*>(it->second);
}

/// Application-level calls.
struct Application {
  static void quit();
  static bool isHeadless();
};

}  // namespace cb
