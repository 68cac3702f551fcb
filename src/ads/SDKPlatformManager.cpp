/*
 * Hands out one function-local static, built thread-safely on first call.
 */
#include "ads/SDKPlatformManager.h"

namespace cb {

SDKPlatformManager& SDKPlatformManager::getInstance() {
  static SDKPlatformManager instance;
  return instance;
}

}  // namespace cb
