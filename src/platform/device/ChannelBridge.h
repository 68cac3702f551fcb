#pragma once
// The engine's end of the Java bridge to the channel SDK: forwards the game's
// static calls and activity queries to the installed SDK backend, and queues
// the SDK's callbacks until the next frame, where they are delivered by method
// name to the object named "ADManager" (SceneObject::callMethod).
//
//   auto& bridge = engine.system<ChannelBridge>();
//   auto& fake = bridge.install(std::make_unique<RecordingChannelSdk>());  // tests, before the ad manager wakes
//
// Without an explicit install the bridge creates a DesktopChannelSimulator on
// first use. Callbacks are delivered at the start of the frame (the input
// phase), so the ad manager sees them before any update; a callback sent while
// callbacks are being delivered waits for the next frame. A callback that finds
// no active "ADManager" object, or no component there with that method, is
// dropped with a warning, as a device's message bridge drops it.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/device/ChannelSdk.h"

namespace cb {

class ChannelBridge final : public Subsystem, public ChannelCallbacks {
 public:
  /// The object that receives the SDK's callbacks.
  static constexpr const char* kReceiver = "ADManager";
  /// The interface element (an empty rectangle) where a screen leaves room for the banner advert.
  static constexpr const char* kBannerSlot = "Banner slot";

  explicit ChannelBridge(Engine& engine);
  ~ChannelBridge() override;

  /// Replaces the SDK backend and connects it; returns it for set-up.
  template <class T>
  T& install(std::unique_ptr<T> sdk) {
    T& ref = *sdk;
    installSdk(std::move(sdk));
    return ref;
  }
  /// The installed backend (the desktop simulator unless another was installed).
  ChannelSdk& sdk();

  /// `javaClass.method(args...)`. A Java-side failure is logged as an error naming
  /// the call and dropped, so one broken advert call cannot take the game down.
  void callStatic(const std::string& javaClass, const std::string& method, const std::vector<JavaArg>& args = {});
  /// `currentActivity.method()`; a Java-side failure is passed on as ChannelSdkError.
  int callActivityInt(const std::string& method);

  // ChannelCallbacks: thread-safe, so a device SDK may call it from its own thread.
  void send(std::string method, std::optional<std::string> arg = std::nullopt) override;
  std::size_t pendingCallbacks() const;

  // Subsystem hooks.
  int order() const override { return -50; }
  void readInput() override;   // delivers the queued callbacks
  void frameEnded() override;  // ticks the SDK on real time
  void sceneLoaded() override;

 private:
  struct Callback {
    std::string method;
    std::optional<std::string> arg;
  };
  void installSdk(std::unique_ptr<ChannelSdk> sdk);
  void deliver(const Callback& c);

  Engine& engine_;
  std::unique_ptr<ChannelSdk> sdk_;
  mutable std::mutex queueMutex_;
  std::vector<Callback> queue_;
};

}  // namespace cb
