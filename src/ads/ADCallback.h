#pragma once
// Receiver of rewarded-video results for the index form of ADManager::showVideo.
// Each operation gets the index that was passed to showVideo.
//
// The manager keeps only a weak hold on the receiver: once the receiver is
// destroyed, results for it are dropped instead of reaching freed memory.

#include <memory>

#include "platform/core/Ref.h"

namespace cb {

class ADCallback {
 public:
  ADCallback() = default;
  // A copy is another receiver with its own life.
  ADCallback(const ADCallback&) : life_(std::make_shared<LifeToken>()) {}
  ADCallback& operator=(const ADCallback&) { return *this; }
  virtual ~ADCallback() { life_->alive = false; }

  virtual void onVideoComplete(int i) = 0;
  virtual void onVideoFailed(int i) = 0;
  virtual void onVideoClose(int i) = 0;
  virtual void onVideoShow(int i) = 0;

  const std::shared_ptr<LifeToken>& receiverLife() const { return life_; }

 private:
  std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
};

}  // namespace cb
