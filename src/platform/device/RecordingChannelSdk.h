#pragma once
// A channel SDK for tests: records every static call and activity query,
// answers the queries from a table, and sends callbacks when the test says so.
//
//   auto& sdk = te.engine.system<ChannelBridge>().install(std::make_unique<RecordingChannelSdk>());
//   sdk.answers["getGGtype"] = 0;
//   ...
//   EXPECT_EQ(sdk.methods(), (std::vector<std::string>{"showInsert"}));
//   sdk.send("onVideoComplete");   // reaches "ADManager" at the start of the next frame

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/ChannelSdk.h"

namespace cb {

class RecordingChannelSdk final : public ChannelSdk {
 public:
  struct Call {
    std::string javaClass;
    std::string method;
    std::vector<JavaArg> args;
  };

  std::vector<Call> calls;                   ///< Static calls, in order.
  std::vector<std::string> activityQueries;  ///< Activity methods asked for, in order.
  /// Answers of the activity queries; a method without an answer throws ChannelSdkError.
  std::map<std::string, int> answers{{"getGGtype", 1}, {"getLanguageType", 1}};
  /// Activity queries that throw ChannelSdkError (as a Java exception would).
  std::vector<std::string> failing;

  void callStatic(const std::string& javaClass, const std::string& method, const std::vector<JavaArg>& args) override;
  int callActivityInt(const std::string& method) override;

  /// Sends a callback as the SDK would.
  void send(const std::string& method, std::optional<std::string> arg = std::nullopt);

  /// The method names of the recorded static calls, in order.
  std::vector<std::string> methods() const;
  int count(const std::string& method) const;
  /// The last recorded call of `method`; nullptr when there is none.
  const Call* last(const std::string& method) const;
  void clear() { calls.clear(); activityQueries.clear(); }
};

}  // namespace cb
