#pragma once
// The channel SDK: the app store's advertising and game-centre library that
// the game reaches through the Java bridge of the device.
//
// The game talks to it in two ways only:
//   - static calls on one Java class (the class name is a setting of the ad
//     manager), with Integer and String arguments and no result read;
//   - int queries on the current activity ("getGGtype", "getLanguageType").
// The SDK answers by calling methods of the object named "ADManager" by name,
// with no argument or one string; ChannelBridge delivers those on the main loop.
//
// Backends: DesktopChannelSimulator (desktop and headless runs) and
// RecordingChannelSdk (tests). An Android build would add a JNI backend.

#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace cb {

/// The Java bridge class of our channel SDK: the default of ADManager::calssl.
inline constexpr const char* kChannelBridgeClass = "com.castlebattle.channel.ChannelBridge";

/// One argument of a static call: Java null, an Integer or a String.
using JavaArg = std::variant<std::monostate, int, std::string>;

/// The argument as it would print in Java source: null, 42, "text".
std::string describeJavaArg(const JavaArg& arg);
std::string describeJavaArgs(const std::vector<JavaArg>& args);

/// A failure on the Java side: unknown class or method, wrong arguments, an exception thrown by the SDK.
struct ChannelSdkError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Where an SDK sends its callbacks. May be called from any thread; delivery
/// happens later, on the game's main loop.
class ChannelCallbacks {
 public:
  virtual ~ChannelCallbacks() = default;
  /// Calls `method` on the object named "ADManager"; `arg` is the string argument (nullopt: Java null or none).
  virtual void send(std::string method, std::optional<std::string> arg = std::nullopt) = 0;
};

class ChannelSdk {
 public:
  virtual ~ChannelSdk() = default;

  /// The bridge hands over its callback queue once, when the SDK is installed.
  virtual void connect(ChannelCallbacks& callbacks) { this->callbacks = &callbacks; }
  /// A static call `javaClass.method(args...)`; throws ChannelSdkError for a Java-side failure.
  virtual void callStatic(const std::string& javaClass, const std::string& method,
                          const std::vector<JavaArg>& args) = 0;
  /// `currentActivity.method()` returning int; throws ChannelSdkError for a Java-side failure.
  virtual int callActivityInt(const std::string& method) = 0;
  /// Once per frame on the main loop, after the frame's work, with the frame's real seconds.
  virtual void tick(float realSeconds) {}
  /// After a scene load.
  virtual void sceneChanged() {}

 protected:
  ChannelCallbacks* callbacks = nullptr;
};

}  // namespace cb
