#pragma once
// ADManager: the one component through which the game reaches the channel SDK
// (adverts, game centre, channel pages, toasts, analytics), and the judge of
// whether adverts run at all: the advertising type the SDK reports (ggtype), a
// date gate, a minimum gap between interstitials, the market (Locale_area), and
// timers that ask for banners and interstitials on their own. It also keeps
// the ad timer list, a small delayed-action service on real time.
//
// It sits on the object named "ADManager" in the start-up scene, survives
// scene loads, and is reached as ADManager::_instance (first instance wins; a
// later copy destroys its object). The SDK's results come back as the channel
// callbacks below, called by name on the object named "ADManager" through
// ChannelBridge.
//
// GetAD (which opens the date gate) is sent by the channel SDK once it has
// started: the desktop simulator sends it right after answering the manager's
// first "getGGtype" query, so it arrives at the start of the start-up scene's
// first frame. Until then banners and showInsert stay silent.
//
// All timers run on real time (Time::realFrameTime), so they go on while
// the game is paused.
//
// Actions given to the manager may run much later (a video's result, a timer):
// an action that uses a component should be made with whileAlive(component, ...)
// so that it is skipped once the component is gone.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/ADCallback.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/device/ChannelSdk.h"
#include "platform/scene/FieldCodec.h"

namespace cb {

class ChannelBridge;
class SceneObject;

class ADManager : public Component {
 public:
  /// Market of the build.
  enum class gnhw : int { EN = 0, CN = 1, APP = 2 };

  using Action = std::function<void()>;
  /// Receives a string, or nullopt for Java null (no advert).
  using StringAction = std::function<void(const std::optional<std::string>&)>;

  /// The live instance; tests false until one wakes and once it is destroyed.
  static Ref<ADManager> _instance;

  std::string calssl = kChannelBridgeClass;  ///< Java class of every static call (scene).
  bool hasMore = false;                      ///< The more-games button may show (scene).
  bool isApplication = false;                ///< Leave the logo alone, hide more-games (scene).
  bool hasInsert_Seconds = true;             ///< Timed interstitial outside domestic mode (scene).
  int ggtype = 0;                            ///< Advertising type; 0 = no adverts. Set on creation.
  int startAdtime = 0;                       ///< Showings InertEnable must count before it asks (scene). [Limit: >= 0]
  gnhw Locale_area = gnhw::EN;               ///< The market (scene).
  bool isGuoNei = false;                     ///< Domestic mode: Locale_area is not EN.
  Action action;                             ///< Pending rewarded-video reward.
  Action falsecb;                            ///< Pending rewarded-video failure action.
  float insertTimeCount = 0;                 ///< Seconds left of the interstitial gap.
  int insertTimeLimit = 0;                   ///< Interstitial gap for this ggtype, seconds.
  Ref<SceneObject> logoimg;                   ///< The start-up logo (Canvas_AD/Image).
  float bannertimejg = 15;                   ///< Seconds between timed banner requests.
  float bjgcount = 0;                        ///< Seconds since the last timed banner request.
  float inserttime = 60;                     ///< Seconds between timed interstitials.
  float insertcount = 0;                     ///< Seconds since the last timed interstitial.
  Ref<SceneObject> banerobj;                  ///< The banner placeholder (Canvas_AD/ADTest/bannerTest).
  double GetDay = 0;                         ///< Days from 27 March 2024 to today; 0 until GetAD.
  Action evgcsuccb;                          ///< Pending game-centre success action.
  StringAction snircb;                       ///< Pending native-image result action.
  Action baneradcallback;                    ///< Banner-closed action.
  ADCallback* adcallback = nullptr;          ///< Receiver of the index form of showVideo (weakly held).
  int ADIndex = 0;                           ///< Index of the index form of showVideo.
  Action exitcb;                             ///< Registered by reigstExitCb.

  // Hooks.
  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;

  // Adverts.
  void showBanner();
  void showBanner(Action adc);
  void hideBanner();
  void showInsert();
  void showInsertIdIndex(int id);
  void showInsertId(const std::string& id);
  void showInsertCloseSize(int size);
  void showFullScreenVideo();
  void showVideo(Action action1, Action falsecb);
  void showVideo(ADCallback& adc, int index);
  void showNativeImage(StringAction rcb);
  void showNativeImageId(StringAction rcb, const std::optional<std::string>& id,
                         const std::optional<std::string>& adstr, const std::optional<std::string>& btnstr,
                         int index);
  void nativeImageBtnClicked();
  void showNative(int x, int y, int size);
  void hideNative();

  // Game centre, channel pages, analytics, exit, toasts.
  void enterQuarnGameCenter(Action succcb);
  void onEvent(const std::string& str);
  void yizc();
  void more();
  void showslts(int age, const std::optional<std::string>& content);
  void exitGame();
  void androidToast(const std::string& str);
  void haoping();

  // Channel callbacks (called by name by the SDK).
  void onVideoComplete();
  void onVideoFailed();
  void onVideoClose();
  void onVideoShow();
  void onBannerClose();
  void onRetrurnBtnStr(const std::string& str);
  void enterQuarnGameCenterSucccess();
  void orvaneExitGame();
  void GetAD();

  // Other operations.
  /// Asks the SDK for the advertising type and decides ggtype; a Java-side failure is passed on.
  int getGGType();
  /// Runs the registered method `method` of `owner` after `time` real seconds. One entry per
  /// owner and method: while one is pending, another request for it is dropped.
  void setTimeOut(Component& owner, const std::string& method, float time);
  /// The same for an action; `owner` and `key` tell one callback from another.
  void setTimeOut(const Object& owner, const std::string& key, Action acb, float time);
  void reigstExitCb(Action ecb);
  /// Hides the start-up logo (the delayed call "logo").
  void logo();

  /// Whole days from 27 March 2024 to `day` (negative before it).
  static double daysSinceReference(std::chrono::year_month_day day);
  /// Today's local date.
  static std::chrono::year_month_day today();
  /// `f`, skipped once `owner` is destroyed.
  static Action whileAlive(const Object& owner, Action f);

  /// Pending entries of the ad timer list.
  std::size_t pendingTimers() const { return times.size(); }

 private:
  struct AdTimer {
    const Object* owner;
    std::shared_ptr<LifeToken> ownerLife;
    std::string key;
    Action run;
    float remaining;  // real seconds
  };

  ChannelBridge& bridge() const;
  void call(const std::string& method, const std::vector<JavaArg>& args = {});
  bool insertGapOpen();  // adverts on and the interstitial gap over (then a new gap starts); logs why not
  ADCallback* videoReceiver() const;
  void toast(const char* domestic, const char* otherwise);
  void findPlaceholders();
  void placeBannerPlaceholder();
  void serveTimers(float dt);

  std::shared_ptr<LifeToken> adcallbackLife;
  std::vector<AdTimer> times;  // the ad timer list, in the order entries were added
};

/// The market in a scene file: 0 EN, 1 CN or 2 APP; anything else is rejected with the file and path.
template <>
struct FieldCodec<ADManager::gnhw> {
  static const char* kind() { return "market (0 EN, 1 CN, 2 APP)"; }
  static void read(ADManager::gnhw& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
    detail::expect(j.is_number_integer(), "int", j, ctx, p);
    const auto x = j.get<long long>();
    if (x < 0 || x > 2) ctx.fail(p, "market " + j.dump() + " is unknown; use 0 (EN), 1 (CN) or 2 (APP)");
    v = ADManager::gnhw(int(x));
  }
};

}  // namespace cb
