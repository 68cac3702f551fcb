/*
 * Simulates two advert networks and a rewarded-video service by recording requests in public
 * fields and giving delayed answers from queues. Interstitials put their answers into the network
 * that made them, and its tick runs them; the caching network's tick turns requested locations
 * into cached ones. Banner loads and video shows are recorded at once and get no answer.
 * AdServices owns the three services and ticks them as a frame ends. Banners and interstitials
 * hold a plain reference to their network, so they must be destroyed before it is destroyed or
 * replaced through install.
 */
#include "platform/device/AdServices.h"

#include <algorithm>

#include <spdlog/spdlog.h>

namespace cb {

// ---------------------------------------------------------------------------
// The first network.

class SimulatedBanner final : public BannerAd {
 public:
  // Paired with the decrement in the destructor, this keeps banners() equal to the number of
  // banner objects in existence.
  SimulatedBanner(SimulatedAdNetwork& net, std::string unitId) : net_(net), unitId_(std::move(unitId)) { ++net_.liveBanners_; }
  ~SimulatedBanner() override { --net_.liveBanners_; }
  void load() override {
    net_.bannerLoads.push_back(unitId_);
    spdlog::debug("simulated ad network: banner {} loaded", unitId_);
  }

 private:
  SimulatedAdNetwork& net_;
  std::string unitId_;
};

class SimulatedInterstitial final : public InterstitialAd {
 public:
  SimulatedInterstitial(SimulatedAdNetwork& net, std::string unitId) : net_(net), unitId_(std::move(unitId)) {}

  void load() override {
    later([this] {
      // fill is read when the answer runs, not when load is called, so changing it in between
      // still decides the outcome.
      if (!net_.fill) {
        run(events.failedToLoad, "No fill");
        return;
      }
      loaded_ = true;
      run(events.loaded);
    });
  }
  bool isLoaded() const override { return loaded_; }
  void show() override {
    if (!loaded_) return;
    // Cleared before any handler runs, so each successful load allows one show and the opened
    // handler already sees isLoaded() as false.
    loaded_ = false;
    ++net_.interstitialsShown;
    spdlog::debug("simulated ad network: interstitial {} shown", unitId_);
    // opened runs inside show itself; only closed waits for a tick.
    run(events.opened);
    later([this] { run(events.closed); });
  }

 private:
  // A handler runs as a copy: it may replace this interstitial (a closed one asks for the next).
  template <class F, class... A>
  static void run(const F& handler, A&&... args) {
    // The test is on the copy, so an event with no handler is skipped.
    if (F f = handler) f(std::forward<A>(args)...);
  }
  // An answer on the next tick, dropped if this interstitial is gone by then.
  void later(std::function<void()> f) {
    // The weak pointer expires when the interstitial's alive_ member is destroyed, which keeps f
    // from using a dangling this. Only the lifetime of the bool matters, not its value.
    net_.next_.push_back([alive = std::weak_ptr<bool>(alive_), f = std::move(f)] {
      if (alive.lock()) f();
    });
  }

  SimulatedAdNetwork& net_;
  std::string unitId_;
  bool loaded_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

void SimulatedAdNetwork::initialize(const std::string& id) {
  appId = id;
  spdlog::debug("simulated ad network: initialised for {}", id);
}

// The position is dropped, since the simulator draws nothing.
std::unique_ptr<BannerAd> SimulatedAdNetwork::createBanner(const std::string& unitId, BannerPosition) {
  return std::make_unique<SimulatedBanner>(*this, unitId);
}

std::unique_ptr<InterstitialAd> SimulatedAdNetwork::createInterstitial(const std::string& unitId) {
  return std::make_unique<SimulatedInterstitial>(*this, unitId);
}

void SimulatedAdNetwork::tick() {
  // The batch is taken out first because answers may queue more: a loaded handler that calls show
  // adds a closed answer, which would otherwise grow the vector being iterated. It runs on the
  // following tick instead.
  auto due = std::move(next_);
  next_.clear();
  for (auto& f : due) f();
}

// ---------------------------------------------------------------------------
// The second network.

bool SimulatedCachingAdNetwork::hasInterstitial(const std::string& location) const {
  return std::find(cached.begin(), cached.end(), location) != cached.end();
}

void SimulatedCachingAdNetwork::cacheInterstitial(const std::string& location) {
  // This looks only at finished entries, so a location asked for twice before a tick is queued
  // twice.
  if (!hasInterstitial(location)) caching_.push_back(location);
}

void SimulatedCachingAdNetwork::showInterstitial(const std::string& location) {
  auto it = std::find(cached.begin(), cached.end(), location);
  if (it == cached.end()) return;
  // Showing uses up the cached entry; the location must be cached again before another show there
  // does anything.
  cached.erase(it);
  shown.push_back(location);
  spdlog::debug("simulated caching network: interstitial at {} shown", location);
}

void SimulatedCachingAdNetwork::tick() {
  // Checking again here drops repeats within the batch: two queued requests for one location leave
  // a single cached entry.
  for (std::string& l : caching_)
    if (!hasInterstitial(l)) cached.push_back(std::move(l));
  caching_.clear();
}

// ---------------------------------------------------------------------------
// The rewarded-video service.

void SimulatedRewardedVideoService::initialize(const std::string& id) {
  gameId = id;
  initialized_ = true;
  spdlog::debug("simulated rewarded-video service: initialised for game {}", id);
}

void SimulatedRewardedVideoService::show(const std::string& placement) {
  shows.push_back(placement);
  spdlog::debug("simulated rewarded-video service: showing at {}", placement.empty() ? "the default placement" : placement);
}

// ---------------------------------------------------------------------------

AdServices::AdServices(Engine&)
    : first_(std::make_unique<SimulatedAdNetwork>()),
      second_(std::make_unique<SimulatedCachingAdNetwork>()),
      video_(std::make_unique<SimulatedRewardedVideoService>()) {}

AdServices::~AdServices() = default;

void AdServices::frameEnded() {
  first_->tick();
  second_->tick();
  video_->tick();
}

}  // namespace cb
