/*
 * Carries the game's calls to a channel SDK and brings the SDK's callbacks back to a scene object.
 * Calls go straight through, while callbacks are queued under a mutex by send() and delivered
 * later by readInput(), in the order they came. The SDK is created on the first call that needs it
 * unless one was installed before.
 */
#include "platform/device/ChannelBridge.h"

#include <spdlog/spdlog.h>

#include "platform/core/SceneObject.h"
#include "platform/core/Scene.h"
#include "platform/device/DesktopChannelSimulator.h"
#include "platform/input/Input.h"
#include "platform/ui/UiRect.h"

namespace cb {

std::string describeJavaArg(const JavaArg& arg) {
  if (const int* i = std::get_if<int>(&arg)) return std::to_string(*i);
  if (const std::string* s = std::get_if<std::string>(&arg)) return '"' + *s + '"';
  return "null";
}

std::string describeJavaArgs(const std::vector<JavaArg>& args) {
  std::string out;
  // An int 3, a string a and an empty argument come out as 3, "a", null.
  for (std::size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + describeJavaArg(args[i]);
  return out;
}

ChannelBridge::ChannelBridge(Engine& engine) : engine_(engine) {}

ChannelBridge::~ChannelBridge() = default;

void ChannelBridge::installSdk(std::unique_ptr<ChannelSdk> sdk) {
  sdk_ = std::move(sdk);
  if (sdk_) sdk_->connect(*this);
  // The simulator's adverts lie over the game: scripted presses reach them first.
  Input& input = engine_.system<Input>();
  // These hooks hold a bare pointer to the simulator, so each install must replace or clear them;
  // otherwise they would outlive the SDK they point to.
  if (auto* sim = dynamic_cast<DesktopChannelSimulator*>(sdk_.get())) {
    input.overlayTap = [sim](glm::vec2 p) { return sim->tap(p); };
    input.overlayElement = [sim](const std::string& name) { return sim->elementRect(name); };
    input.closeAdverts = [sim] { sim->closeFullScreen(); };
    sim->bannerSlot = [this]() -> std::optional<Rect> {
      const SceneObject* slot = engine_.scene().find(kBannerSlot);
      return slot ? screenRectOf(*slot) : std::nullopt;
    };
  } else {
    input.overlayTap = nullptr;
    input.overlayElement = nullptr;
    input.closeAdverts = nullptr;
  }
}

ChannelSdk& ChannelBridge::sdk() {
  if (!sdk_) {
    DesktopChannelSimulator::Settings s;
    s.instantVideos = engine_.options().headless;
    installSdk(std::make_unique<DesktopChannelSimulator>(s));
  }
  return *sdk_;
}

void ChannelBridge::callStatic(const std::string& javaClass, const std::string& method,
                               const std::vector<JavaArg>& args) {
  spdlog::trace("channel SDK: {}.{}({})", javaClass, method, describeJavaArgs(args));
  try {
    sdk().callStatic(javaClass, method, args);
  } catch (const std::exception& e) {
    spdlog::error("channel SDK: {}.{}({}) failed: {}", javaClass, method, describeJavaArgs(args), e.what());
  }
}

int ChannelBridge::callActivityInt(const std::string& method) {
  spdlog::trace("channel SDK: currentActivity.{}()", method);
  // Unlike in callStatic, an exception from the SDK reaches the caller.
  return sdk().callActivityInt(method);
}

void ChannelBridge::send(std::string method, std::optional<std::string> arg) {
  std::lock_guard lock(queueMutex_);
  queue_.push_back({std::move(method), std::move(arg)});
}

std::size_t ChannelBridge::pendingCallbacks() const {
  std::lock_guard lock(queueMutex_);
  return queue_.size();
}

void ChannelBridge::readInput() {
  std::vector<Callback> due;
  {
    std::lock_guard lock(queueMutex_);
    // Taking the whole queue at once lets callbacks run with the mutex free, so one that leads to
    // send() does not deadlock; what it queues waits for the next readInput().
    due.swap(queue_);
  }
  for (const Callback& c : due) deliver(c);
}

void ChannelBridge::deliver(const Callback& c) {
  // Looked up per callback: a callback may destroy or rename the receiver.
  SceneObject* receiver = engine_.scene().find(kReceiver);
  if (!receiver) {
    spdlog::warn("channel SDK callback {}: no active object named \"{}\"; the callback is dropped", c.method,
                 kReceiver);
    return;
  }
  // An absent argument and an empty string differ: only the absent one selects the call without a
  // parameter.
  const bool handled = c.arg ? receiver->callMethod(c.method, *c.arg) : receiver->callMethod(c.method);
  if (!handled)
    spdlog::warn("channel SDK callback {}: no component on {} registers a method of that name; the callback is "
                 "dropped",
                 c.method, receiver->path());
}

void ChannelBridge::sceneLoaded() {
  // Tests the pointer instead of calling sdk(), so a scene load does not create the simulator by
  // itself.
  if (sdk_) sdk_->sceneChanged();
}

void ChannelBridge::frameEnded() {
  if (sdk_) sdk_->tick(engine_.clock().realFrameTime);
}

}  // namespace cb
