/*
 * Stands in for a channel SDK by storing what it is asked and replying from fields the test fills.
 * callStatic() only appends to calls, which methods(), count() and last() then read;
 * callActivityInt() replies from answers or throws, and send() goes the other way, into the
 * callbacks.
 */
#include "platform/device/RecordingChannelSdk.h"

#include <algorithm>

namespace cb {

void RecordingChannelSdk::callStatic(const std::string& javaClass, const std::string& method,
                                     const std::vector<JavaArg>& args) {
  calls.push_back({javaClass, method, args});
}

int RecordingChannelSdk::callActivityInt(const std::string& method) {
  // Recorded before the checks, so a query that throws is listed too; failing wins over an entry
  // in answers.
  activityQueries.push_back(method);
  if (std::find(failing.begin(), failing.end(), method) != failing.end())
    throw ChannelSdkError("java.lang.RuntimeException in currentActivity." + method + "()");
  const auto it = answers.find(method);
  if (it == answers.end()) throw ChannelSdkError("no method " + method + "() on the current activity");
  return it->second;
}

void RecordingChannelSdk::send(const std::string& method, std::optional<std::string> arg) {
  if (callbacks) callbacks->send(method, std::move(arg));
}

std::vector<std::string> RecordingChannelSdk::methods() const {
  std::vector<std::string> out;
  for (const Call& c : calls) out.push_back(c.method);
  return out;
}

int RecordingChannelSdk::count(const std::string& method) const {
  return int(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.method == method; }));
}

// Searches from the newest; the pointer goes into calls, so a further callStatic() or clear() can
// invalidate it.
const RecordingChannelSdk::Call* RecordingChannelSdk::last(const std::string& method) const {
  for (auto it = calls.rbegin(); it != calls.rend(); ++it)
    if (it->method == method) return &*it;
  return nullptr;
}

}  // namespace cb
