#pragma once
// A channel SDK for desktop and headless runs that behaves like a store's SDK:
// it answers the activity queries from its settings, keeps the adverts it is
// asked for as overlays that the interface draws and the player closes, plays
// rewarded videos with a progress bar, shows toasts, and calls the game back by
// name the way the store's SDK does.
//
// Overlays are plain state: the renderer draws overlays() on top of the game
// (rectangle, label, text, close button, progress bar); input goes to tap(),
// or to close()/click() by id. Coordinates are screen pixels, origin at the
// bottom left (Screen.h).
//
// Callbacks it sends:
//   showVideo     onVideoShow, then onVideoComplete when watched to the end or
//                 onVideoClose when closed early; onVideoFailed when there is no
//                 fill. With instantVideos (the default headless) onVideoShow and
//                 onVideoComplete are sent at once, so scripted runs reach the
//                 double-reward paths.
//   showBanner    onBannerClose when the player closes the banner. The banner takes the room the
//                 screen leaves for it (bannerSlot), else the bottom centre.
//   showInsert... an interstitial, unless one showed less than interstitialCapSeconds ago
//                 (no fill then, as a network's frequency cap answers).
//   showNativeImage_self, showNativeImage_selfId   onRetrurnBtnStr(nativeContent), or null when it is empty.
//                 "{pictures}" in the content stands for the simulator's own picture server
//                 (LoopbackFileServer on 127.0.0.1, started on first use), which serves
//                 /native_logo.png and /native_main.webp from assets/ads/simulated/. The
//                 advert rectangle of showNativeImage_selfId gets a NativeFrame overlay
//                 until the advert is tapped, another is asked for, or the scene changes.
//   enterQuarnGameCenter   enterQuarnGameCenterSucccess when the player clicks the game-centre page.
//   exitGame      orvaneExitGame, then the application quits (as the Java side ends it).
//   GetAD         once, after it has answered the first "getGGtype" query: this is the
//                 start-up signal that opens the ad manager's date gate on today's date.
//
// A call on another class than settings().javaClass, an unknown method or
// arguments of the wrong count or kind throw ChannelSdkError, as the Java bridge would.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Geometry.h"
#include "platform/device/ChannelSdk.h"
#include "platform/device/LoopbackFileServer.h"

namespace cb {

struct SimulatedOverlay {
  enum class Kind {
    Banner, Interstitial, FullScreenVideo, RewardedVideo, NativeAd, GameCentre, ChannelPage, Toast,
    NativeFrame,  ///< Marks where the game draws a self-rendered native advert: a frame and a label, no fill, no taps.
  };

  int id = 0;
  Kind kind = Kind::Banner;
  Rect rect;                          ///< Screen pixels, origin bottom left.
  std::string label;                  ///< Marks it as a simulated advert, e.g. "SIMULATED AD: interstitial".
  std::string text;                   ///< Body text (the toast's message, the notice's content).
  std::optional<Rect> closeButton;    ///< None for toasts.
  std::optional<Rect> progressBar;    ///< Rewarded videos only.
  float progress = 0;                 ///< Rewarded videos: 0 to 1 of the video watched.
  float secondsLeft = 0;              ///< Toasts: real seconds until it disappears.
};

class DesktopChannelSimulator final : public ChannelSdk {
 public:
  /// The simulated native advert: a logo and a WebP main picture from the simulator's own server.
  static constexpr const char* kDefaultNativeContent =
      "clickBnText,Install;logo,{pictures}/native_logo.png;img,{pictures}/native_main.webp.short.webp;icon,";

  struct Settings {
    std::string javaClass = kChannelBridgeClass;
    int ggtype = 1;           ///< Answer to "getGGtype" (the advertising type, 0 = no adverts).
    int languageType = 1;     ///< Answer to "getLanguageType".
    bool videoFill = true;    ///< Whether a rewarded video is available; false reports onVideoFailed.
    float videoSeconds = 5;   ///< Length of a rewarded video in real seconds. [Limit: > 0]
    bool instantVideos = false;  ///< Complete rewarded videos at once (the bridge sets it for headless runs).
    float toastSeconds = 2.5f;   ///< [Limit: > 0]
    /// The native advert's content sent back for native-image requests; empty sends null (no advert).
    std::string nativeContent = kDefaultNativeContent;
    bool sendGetAD = true;    ///< Send GetAD after the first "getGGtype" answer.
    bool quitOnExit = true;   ///< exitGame ends the application.
    /// Real seconds after an interstitial shows during which the next request gets no fill, as an
    /// ad network caps interstitials (the game's own gates come on top). [Limit: >= 0]
    float interstitialCapSeconds = 30;
  };

  /// Where the current screen leaves room for a banner (screen pixels), if it says; without one
  /// the banner sits at the bottom centre. Asked whenever a banner shows and each tick.
  std::function<std::optional<Rect>()> bannerSlot;

  DesktopChannelSimulator();
  explicit DesktopChannelSimulator(Settings settings);

  Settings& settings() { return settings_; }
  /// How many activity queries were answered (a settings change after one comes too late for it).
  int activityQueries() const { return activityQueries_; }

  // ChannelSdk.
  void callStatic(const std::string& javaClass, const std::string& method, const std::vector<JavaArg>& args) override;
  int callActivityInt(const std::string& method) override;
  void tick(float realSeconds) override;
  void sceneChanged() override;

  // What the interface draws, bottom first.
  const std::vector<SimulatedOverlay>& overlays() const { return overlays_; }
  const SimulatedOverlay* find(SimulatedOverlay::Kind kind) const;

  /// The player closes an overlay (its close button); false when there is no such overlay or it cannot be closed.
  bool close(int id);
  /// The player closes every interstitial and full-screen video that is up.
  void closeFullScreen();
  /// The player clicks an overlay's body; false when there is no such overlay.
  bool click(int id);
  /// A tap at a screen point: the topmost overlay under it takes it (close button, else body). False when none.
  bool tap(glm::vec2 screenPoint);

  /// The name an overlay goes by in interface dumps and input scripts: "Simulated banner",
  /// "Simulated interstitial", ...; its close button is that name + "/Close".
  static std::string elementName(const SimulatedOverlay& overlay);
  /// The screen rectangle of an overlay (the topmost of that name) or of its close button, by name.
  std::optional<Rect> elementRect(const std::string& name) const;

 private:
  SimulatedOverlay& open(SimulatedOverlay::Kind kind, Rect rect, std::string label, std::string text = {},
                         bool closable = true);
  void remove(int id);
  SimulatedOverlay* findMutable(SimulatedOverlay::Kind kind);
  void send(const std::string& method, std::optional<std::string> arg = std::nullopt);
  void showInterstitial(const std::string& what);
  void showPage(const std::string& label, std::string text = {});
  std::string nativeContent();
  void frameNativeAdvert(const JavaArg& adstr);

  Settings settings_;
  std::unique_ptr<LoopbackFileServer> pictures_;
  std::vector<SimulatedOverlay> overlays_;
  int nextId_ = 1;
  int activityQueries_ = 0;
  bool sentGetAD_ = false;
  int exitTicks_ = -1;  // ticks left before quitting; -1: no exit asked
  double realClock_ = 0;                 // real seconds of ticks
  double lastInterstitial_ = -1e9;       // realClock_ when the last interstitial showed
  Rect bannerRect() const;
};

}  // namespace cb
