#pragma once
// Advert services a game can drive directly, without the channel SDK: two ad
// networks and the engine's rewarded-video service. Each is an interface of
// ours; a phone build puts the networks' own SDKs behind them, desktop and
// headless runs (and tests) get the simulators below.
//
//   auto& ads = engine.system<AdServices>();
//   auto banner = ads.firstNetwork().createBanner(unitId, BannerPosition::Bottom);
//
// The simulators answer on the main loop, in the frame after a request
// (AdServices ticks them at the end of each frame): an interstitial that
// loads reports "loaded" then, one that is shown reports "opened" and, a frame
// later, "closed".

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace cb {

enum class BannerPosition : int { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

/// The first network's banner.
class BannerAd {
 public:
  virtual ~BannerAd() = default;
  /// Loads an advert into the banner with a fresh request.
  virtual void load() = 0;
};

/// The first network's interstitial. Events run on the main loop.
class InterstitialAd {
 public:
  struct Events {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> opened;
    std::function<void()> closed;
    std::function<void()> leavingApplication;
  };
  Events events;

  virtual ~InterstitialAd() = default;
  /// Loads an advert with a fresh request.
  virtual void load() = 0;
  virtual bool isLoaded() const = 0;
  virtual void show() = 0;
};

/// The first ad network: banners and interstitials by advert unit id.
class AdNetwork {
 public:
  virtual ~AdNetwork() = default;
  virtual void initialize(const std::string& appId) = 0;
  /// A banner of the network's standard size.
  virtual std::unique_ptr<BannerAd> createBanner(const std::string& unitId, BannerPosition position) = 0;
  virtual std::unique_ptr<InterstitialAd> createInterstitial(const std::string& unitId) = 0;
  virtual void tick() {}
};

/// The second ad network: interstitials cached by location.
class CachingAdNetwork {
 public:
  static constexpr const char* kDefaultLocation = "Default";
  virtual ~CachingAdNetwork() = default;
  virtual bool hasInterstitial(const std::string& location) const = 0;
  virtual void cacheInterstitial(const std::string& location) = 0;
  virtual void showInterstitial(const std::string& location) = 0;
  virtual void tick() {}
};

/// The engine's rewarded-video service.
class RewardedVideoService {
 public:
  virtual ~RewardedVideoService() = default;
  virtual bool isInitialized() const = 0;
  virtual void initialize(const std::string& gameId) = 0;
  /// Shows a rewarded video at `placement` (empty: the default placement).
  virtual void show(const std::string& placement = {}) = 0;
  virtual void tick() {}
};

// ---------------------------------------------------------------------------
// Simulators.

class SimulatedAdNetwork final : public AdNetwork {
 public:
  bool fill = true;  ///< false: every interstitial fails to load with "No fill".
  std::string appId;  ///< What initialize was given; empty until then.
  std::vector<std::string> bannerLoads;  ///< Unit ids of banner loads, in order.
  int interstitialsShown = 0;

  void initialize(const std::string& id) override;
  std::unique_ptr<BannerAd> createBanner(const std::string& unitId, BannerPosition position) override;
  std::unique_ptr<InterstitialAd> createInterstitial(const std::string& unitId) override;
  void tick() override;

  /// Live banners.
  int banners() const { return liveBanners_; }

 private:
  friend class SimulatedInterstitial;
  friend class SimulatedBanner;
  std::vector<std::function<void()>> next_;  // answers for the next tick
  int liveBanners_ = 0;
};

class SimulatedCachingAdNetwork final : public CachingAdNetwork {
 public:
  std::vector<std::string> cached;  ///< Locations with an interstitial ready.
  std::vector<std::string> shown;   ///< Locations shown, in order.

  bool hasInterstitial(const std::string& location) const override;
  void cacheInterstitial(const std::string& location) override;
  void showInterstitial(const std::string& location) override;
  void tick() override;

 private:
  std::vector<std::string> caching_;
};

class SimulatedRewardedVideoService final : public RewardedVideoService {
 public:
  std::string gameId;  ///< Empty until initialised.
  std::vector<std::string> shows;  ///< Placements shown, in order ("" for the default).

  bool isInitialized() const override { return initialized_; }
  void initialize(const std::string& id) override;
  void show(const std::string& placement) override;

 private:
  bool initialized_ = false;
};

// ---------------------------------------------------------------------------

class AdServices final : public Subsystem {
 public:
  explicit AdServices(Engine& engine);
  ~AdServices() override;

  AdNetwork& firstNetwork() { return *first_; }
  CachingAdNetwork& secondNetwork() { return *second_; }
  RewardedVideoService& rewardedVideo() { return *video_; }

  /// Replace a service (a device SDK, or a test's own); returns it for set-up.
  template <class T>
  T& install(std::unique_ptr<T> s) {
    T& ref = *s;
    if constexpr (std::is_base_of_v<AdNetwork, T>) first_ = std::move(s);
    else if constexpr (std::is_base_of_v<CachingAdNetwork, T>) second_ = std::move(s);
    else video_ = std::move(s);
    return ref;
  }

  void frameEnded() override;

 private:
  std::unique_ptr<AdNetwork> first_;
  std::unique_ptr<CachingAdNetwork> second_;
  std::unique_ptr<RewardedVideoService> video_;
};

}  // namespace cb
