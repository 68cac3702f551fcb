#pragma once
// Shared by the advertising tests: an engine with the recording channel SDK,
// the ad manager's object with its placeholders, and a capture of log lines.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "ads/ADManager.h"
#include "platform/core/SceneObject.h"
#include "platform/device/ChannelBridge.h"
#include "platform/device/RecordingChannelSdk.h"
#include "support/TestEngine.h"

namespace cb::test {

/// Collects every log message (all levels) for the lifetime of the object.
class LogLines {
 public:
  LogLines() : previous_(spdlog::default_logger()) {
    sink_ = std::make_shared<Sink>();
    auto logger = std::make_shared<spdlog::logger>("", sink_);
    logger->set_level(spdlog::level::debug);  // the bridge traces every call below that
    spdlog::set_default_logger(logger);
  }
  ~LogLines() { spdlog::set_default_logger(previous_); }

  std::vector<std::string> all() const {
    std::lock_guard lock(sink_->m);
    return sink_->messages;
  }
  /// Messages at `level` or above.
  std::vector<std::string> atLeast(spdlog::level::level_enum level) const {
    std::lock_guard lock(sink_->m);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < sink_->messages.size(); ++i)
      if (sink_->levels[i] >= level) out.push_back(sink_->messages[i]);
    return out;
  }
  bool has(const std::string& message) const {
    const auto a = all();
    return std::find(a.begin(), a.end(), message) != a.end();
  }
  bool contains(const std::string& part) const {
    for (const std::string& m : all())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }
  void clear() {
    std::lock_guard lock(sink_->m);
    sink_->messages.clear();
    sink_->levels.clear();
  }

 private:
  struct Sink : spdlog::sinks::base_sink<std::mutex> {
    std::mutex m;
    std::vector<std::string> messages;
    std::vector<spdlog::level::level_enum> levels;
    void sink_it_(const spdlog::details::log_msg& msg) override {
      std::lock_guard lock(m);
      messages.emplace_back(msg.payload.data(), msg.payload.size());
      levels.push_back(msg.level);
    }
    void flush_() override {}
  };
  std::shared_ptr<Sink> sink_;
  std::shared_ptr<spdlog::logger> previous_;
};

/// A scene with the ad manager's object (named `name`) and every placeholder it looks up.
inline std::string adManagerScene(const std::string& managerFields, const std::string& name = "ADManager",
                                  const std::string& extraComponents = "") {
  return R"({"objects": [{"name": ")" + name + R"(", "components": [)" + extraComponents +
         R"({"type": "ADManager")" + (managerFields.empty() ? "" : ", " + managerFields) + R"(}],
    "children": [{"name": "Canvas_AD", "components": [{"type": "Canvas"}], "children": [
      {"name": "Image"},
      {"name": "ADTest", "children": [
        {"name": "native"}, {"name": "nativeImg"}, {"name": "InsertTest"},
        {"name": "bannerTest", "components": [{"type": "UiRect", "offset": [100, 200],
                                               "sizeOffset": [640, 100]}]},
        {"name": "videoTest"}, {"name": "InsertVideo"}, {"name": "gameCenterDialog"}]}]}]}]})";
}

/// Market as a scene-file value.
inline std::string market(ADManager::gnhw m) { return R"("Locale_area": )" + std::to_string(int(m)); }

/// An engine whose channel SDK is the recording fake.
class AdFixture : public ::testing::Test {
 protected:
  LogLines log;
  TestEngine te;
  RecordingChannelSdk& sdk = te.engine.system<ChannelBridge>().install(std::make_unique<RecordingChannelSdk>());

  /// Loads the ad manager with the SDK answering `answer` to "getGGtype".
  ADManager& make(ADManager::gnhw m, int answer, const std::string& moreFields = "") {
    sdk.answers["getGGtype"] = answer;
    te.load(adManagerScene(market(m) + (moreFields.empty() ? "" : ", " + moreFields)));
    ADManager* ad = ADManager::_instance.get();
    if (!ad) throw std::runtime_error("no ad manager woke");
    return *ad;
  }
  /// As make(), then the first frame and an open date gate.
  ADManager& ready(ADManager::gnhw m, int answer, const std::string& moreFields = "") {
    ADManager& ad = make(m, answer, moreFields);
    te.frames(1);
    ad.GetDay = 10;
    sdk.clear();
    log.clear();
    return ad;
  }
};

}  // namespace cb::test
