#pragma once
// SDKPlatformManager: a singleton made on first use, whose SDKInit has nothing
// to do (the channel SDK starts on its own).

namespace cb {

class SDKPlatformManager {
 public:
  static SDKPlatformManager& getInstance();
  void SDKInit() {}

 private:
  SDKPlatformManager() = default;
};

}  // namespace cb
