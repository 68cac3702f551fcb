#pragma once
// AdsManager: a self-contained alternative to the ad manager that drives two
// ad networks and the engine's rewarded-video service directly (AdServices),
// without the channel SDK. Nothing else in the game calls it; a scene may
// carry it and bind its operations to buttons. One instance lives for the run
// (instance); a later copy removes itself.

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/device/AdServices.h"
#include "platform/scene/FieldCodec.h"

namespace cb {

class AdsManager : public Component {
 public:
  std::unique_ptr<InterstitialAd> interstitial;  ///< The first network's interstitial.
  std::string appId = "castlebattle-app-placeholder";                ///< First network's application id (setting).
  std::string BannerAdId = "castlebattle-banner-placeholder";        ///< (setting)
  std::string InterstitialAdId = "castlebattle-interstitial-placeholder";  ///< (setting)
  std::unique_ptr<BannerAd> bannerView;
  BannerPosition BannerAdPosition = BannerPosition::Bottom;  ///< (scene)
  bool bHasBanner = false;                                   ///< (scene)
  bool bShowBannerAtStart = false;                           ///< (scene)
  std::string OrvaneAdId;  ///< The game id at the rewarded-video service (setting).

  static Ref<AdsManager> instance;

  void onCreate() override;
  void onFirstFrame() override;

  void ShowBanner();
  void CloseBanner();
  void ShowInter();
  void ShowOrvane();
  void ShowCB();

 private:
  void RequestBanner();
  void RequestInterstitial();
  AdServices& services() const;
};

/// Banner positions in a scene file: 0 top, 1 bottom, 2 to 5 the corners (TL, TR, BL, BR), 6 centre.
template <>
struct FieldCodec<BannerPosition> {
  static const char* kind() { return "banner position (0 top, 1 bottom, 2-5 corners, 6 centre)"; }
  static void read(BannerPosition& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
    detail::expect(j.is_number_integer(), "int", j, ctx, p);
    const auto x = j.get<long long>();
    if (x < 0 || x > 6) ctx.fail(p, "banner position " + j.dump() + " is unknown; use 0 to 6");
    v = BannerPosition(int(x));
  }
};

}  // namespace cb
