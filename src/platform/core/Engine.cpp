#include "platform/core/Engine.h"

#include <algorithm>
#include <stdexcept>

#include <spdlog/spdlog.h>

#include "platform/scene/SceneManager.h"
#include "platform/store/ProfileStore.h"

namespace cb {

namespace {
Engine* gCurrent = nullptr;
}  // namespace

Engine::Engine(EngineOptions options)
    : options_(std::move(options)), scheduler_(clock_), random_(options_.seed) {
  previous_ = gCurrent;
  gCurrent = this;
  scene_ = std::make_unique<Scene>(*this);
  scenes_ = std::make_unique<SceneManager>(*this);
}

Engine::~Engine() {
  // Objects go first so their onDestroy hooks still find the subsystems.
  scene_->destroyAll();
  scenes_.reset();
  scene_.reset();
  while (!systems_.empty()) systems_.pop_back();
  systemsByType_.clear();
  profile_.reset();  // closing the store commits what was written
  gCurrent = previous_;
}

Engine& Engine::current() {
  if (!gCurrent) throw std::logic_error("no engine exists; construct a cb::Engine first");
  return *gCurrent;
}

bool Engine::exists() { return gCurrent != nullptr; }

ProfileStore& Engine::profile() {
  if (!profile_) profile_ = ProfileStore::openInMemory();
  return *profile_;
}

void Engine::setProfile(std::unique_ptr<ProfileStore> store) { profile_ = std::move(store); }

void Engine::addSystem(std::type_index type, std::unique_ptr<Subsystem> system) {
  systemsByType_[type] = system.get();
  const int order = system->order();
  auto pos = std::upper_bound(systems_.begin(), systems_.end(), order,
                              [](int o, const std::unique_ptr<Subsystem>& s) { return o < s->order(); });
  systems_.insert(pos, std::move(system));
}

template <class F>
void Engine::eachSystem(F&& f) {
  // A hook may create another subsystem; walk by index.
  for (std::size_t i = 0; i < systems_.size(); ++i) f(*systems_[i]);
}

void Engine::frame(float realDelta) {
  Engine* outer = gCurrent;
  gCurrent = this;
  clock_.beginFrame(realDelta);

  // 1. Input.
  eachSystem([](Subsystem& s) { s.readInput(); });
  // 2. Start components that are new since the last frame.
  scene_->runStarts();
  // 3. The physics steps that the elapsed scaled time owes.
  while (clock_.fixedTime + clock_.physicsStep <= clock_.time + 1e-7) {
    clock_.fixedTime += clock_.physicsStep;
    clock_.inFixedStep = true;
    scene_->physicsStepPass();
    eachSystem([this](Subsystem& s) { s.physicsStep(clock_.physicsStep); });
    scheduler_.resumeAfterFixedStep();
    clock_.inFixedStep = false;
  }
  // 4-5. Start what the fixed steps enabled, then update.
  scene_->runStarts();
  scene_->framePass();
  // 6. Routines whose waits ended.
  scheduler_.resumeAfterUpdate();
  // 7. Delayed calls and delayed destructions.
  scheduler_.runDueInvokes();
  scene_->runDelayedDestroys(clock_.time);
  // 8. Late update, then cameras and the like.
  scene_->afterFramePass();
  eachSystem([](Subsystem& s) { s.lateStep(); });
  // 9. Routines waiting for the end of the frame.
  scheduler_.resumeEndOfFrame();
  // 10. Interface pass and drawing.
  scene_->guiPass();
  eachSystem([](Subsystem& s) { s.draw(); });
  // 11. Free what was destroyed.
  scene_->flushDestroyed();
  // 12. A requested scene load.
  scenes_->performPending();
  // 13. End of frame: the profile store commits the frame's saves.
  eachSystem([](Subsystem& s) { s.frameEnded(); });
  if (profile_) profile_->frameEnded();

  gCurrent = outer;
}

void Engine::runHeadless(std::uint64_t maxFrames, float frameSeconds) {
  for (std::uint64_t n = 0; !quit_ && (maxFrames == 0 || n < maxFrames); ++n) frame(frameSeconds);
}

void Engine::notifySceneLoaded() {
  eachSystem([](Subsystem& s) { s.sceneLoaded(); });
}

void Engine::notifyObjectFreed(SceneObject& object) {
  eachSystem([&object](Subsystem& s) { s.objectFreed(object); });
}

void Application::quit() { Engine::current().requestQuit(); }
bool Application::isHeadless() { return Engine::current().options().headless; }

}  // namespace cb
