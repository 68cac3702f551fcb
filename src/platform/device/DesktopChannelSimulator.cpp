/*
 * Simulates a store's SDK by turning named Java-style calls into entries of one overlay list,
 * which time and player input then change. callStatic() checks a call against the signature table,
 * then acts through open() and remove(). tick() advances videos, toasts, the exit countdown and
 * the clock behind the interstitial cap, while tap() routes a point to close() or click(). Results
 * leave through send(), which needs connect() to have run first. Overlays live in a vector, so a
 * pointer, reference or iterator to one must not be used after a later open() or remove().
 */
#include "platform/device/DesktopChannelSimulator.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <map>

#include <spdlog/spdlog.h>
#include <webp/encode.h>

#include "platform/core/Engine.h"
#include "platform/core/Screen.h"
#include "platform/device/Picture.h"
#include "platform/scene/Assets.h"

namespace cb {

namespace {

// Parameter kinds of the SDK's static methods: I Integer, S String (null allowed).
const std::map<std::string, std::string, std::less<>>& signatures() {
  // One letter per argument, in order: "SSSI" takes three strings and then an integer, "" takes
  // nothing. callStatic() accepts any name listed here, so a new entry without a branch there
  // would be accepted and do nothing.
  static const std::map<std::string, std::string, std::less<>> table = {
      {"showBanner", ""},          {"hideBanner", ""},
      {"showInsert", ""},          {"showInsertIdIndex", "I"},
      {"showInsertId", "S"},       {"showInsertSzie", "I"},
      {"FullScreenVideo", ""},     {"showVideo", ""},
      {"showNativeImage_self", ""}, {"showNativeImage_selfId", "SSSI"},
      {"nativeImageBtnClicked_self", ""}, {"showNative", "III"},
      {"hideNative", ""},          {"enterQuarnGameCenter", ""},
      {"onEvent", "S"},            {"yszc", ""},
      {"more", ""},                {"slts", "IS"},
      {"exitGame", ""},            {"androidToast", "S"},
      {"haoping", ""},
  };
  return table;
}

const char* kindName(char k) { return k == 'I' ? "Integer" : "String"; }

// Compares the counts first, so the loop can index both sequences by i. A String slot refuses only
// an int, which lets null through: for slts ("IS"), (12, null) passes and ("12", null) throws. The
// std::get<int> calls in callStatic() rely on this check.
void checkArgs(const std::string& method, const std::string& kinds, const std::vector<JavaArg>& args) {
  bool ok = args.size() == kinds.size();
  for (std::size_t i = 0; ok && i < args.size(); ++i)
    ok = kinds[i] == 'I' ? std::holds_alternative<int>(args[i]) : !std::holds_alternative<int>(args[i]);
  if (ok) return;
  std::string want;
  for (std::size_t i = 0; i < kinds.size(); ++i) want += std::string(i ? ", " : "") + kindName(kinds[i]);
  throw ChannelSdkError("no static method " + method + "(" + describeJavaArgs(args) + "); it takes (" + want + ")");
}

// Java null becomes an empty string, so callers need no null case.
std::string stringArg(const JavaArg& a) {
  const std::string* s = std::get_if<std::string>(&a);
  return s ? *s : std::string();
}

// With no engine running there is no screen to ask, so a fixed size keeps the layout working.
glm::vec2 screenSize() {
  if (!Engine::exists()) return {1280.f, 720.f};
  return {float(Screen::width()), float(Screen::height())};
}

// A square close button in the top-right corner of a rectangle.
Rect closeButtonOf(const Rect& r) {
  // A quarter of the shorter side, kept between 24 and 64 pixels: a 640 x 100 banner gets 25, a
  // 1280 x 720 video gets 64 instead of 180. The origin is at the bottom left, so the top edge is
  // y + height.
  const float side = std::clamp(std::min(r.width, r.height) * 0.25f, 24.f, 64.f);
  return {r.x + r.width - side, r.y + r.height - side, side, side};
}

Rect centred(float width, float height) {
  const glm::vec2 s = screenSize();
  return {(s.x - width) / 2, (s.y - height) / 2, width, height};
}

}  // namespace

DesktopChannelSimulator::DesktopChannelSimulator() = default;

DesktopChannelSimulator::DesktopChannelSimulator(Settings settings) : settings_(std::move(settings)) {}

void DesktopChannelSimulator::callStatic(const std::string& javaClass, const std::string& method,
                                         const std::vector<JavaArg>& args) {
  if (javaClass != settings_.javaClass)
    throw ChannelSdkError("class " + javaClass + " not found (the simulated channel SDK is " + settings_.javaClass +
                          "; set the ad manager's calssl to it)");
  // Everything that can reject the call comes before the first overlay change or callback, so a
  // refused call leaves the simulator as it was.
  const auto sig = signatures().find(method);
  if (sig == signatures().end()) throw ChannelSdkError("no static method " + method + " on " + javaClass);
  checkArgs(method, sig->second, args);

  const glm::vec2 s = screenSize();
  using Kind = SimulatedOverlay::Kind;
  if (method == "showBanner") {
    if (findMutable(Kind::Banner)) return;  // one banner at a time; it is already up
    open(Kind::Banner, bannerRect(), "SIMULATED AD: banner");
  } else if (method == "hideBanner") {
    // Uses remove() and not close(): onBannerClose reports the player closing the banner, not the
    // game hiding it.
    if (SimulatedOverlay* b = findMutable(Kind::Banner)) remove(b->id);
  } else if (method == "showInsert") {
    // The four showInsert variants differ only in the label. They share one overlay at a time and
    // one frequency cap.
    showInterstitial("interstitial");
  } else if (method == "showInsertIdIndex") {
    showInterstitial("interstitial, index " + std::to_string(std::get<int>(args[0])));
  } else if (method == "showInsertId") {
    showInterstitial("interstitial, id " + describeJavaArg(args[0]));
  } else if (method == "showInsertSzie") {
    showInterstitial("interstitial, close size " + std::to_string(std::get<int>(args[0])));
  } else if (method == "FullScreenVideo") {
    if (!findMutable(Kind::FullScreenVideo)) open(Kind::FullScreenVideo, {0, 0, s.x, s.y}, "SIMULATED AD: full-screen video");
  } else if (method == "showVideo") {
    // The ignored request gets no callback of its own; the video already playing still reports its
    // end.
    if (findMutable(Kind::RewardedVideo)) {
      spdlog::debug("channel simulator: a rewarded video is already playing; request ignored");
      return;
    }
    if (!settings_.videoFill) {
      send("onVideoFailed");
      return;
    }
    send("onVideoShow");
    // No overlay is opened on this path, so there is nothing for tick() to advance or for the
    // player to close.
    if (settings_.instantVideos) {
      send("onVideoComplete");
      return;
    }
    SimulatedOverlay& v = open(Kind::RewardedVideo, {0, 0, s.x, s.y}, "SIMULATED AD: rewarded video",
                               "Watch to the end for the reward");
    // On a 1280 x 720 screen the bar is 1024 x 14.4 pixels at (128, 57.6). The 8 pixel minimum
    // takes over on screens less than 400 pixels high.
    v.progressBar = Rect{s.x * 0.1f, s.y * 0.08f, s.x * 0.8f, std::max(8.f, s.y * 0.02f)};
  } else if (method == "showNativeImage_self" || method == "showNativeImage_selfId") {
    // Runs for both request forms, so a new request without a rectangle also clears the frame of
    // the previous advert.
    if (SimulatedOverlay* f = findMutable(Kind::NativeFrame)) remove(f->id);
    if (method == "showNativeImage_selfId") frameNativeAdvert(args[1]);
    if (settings_.nativeContent.empty())
      send("onRetrurnBtnStr");
    else
      send("onRetrurnBtnStr", nativeContent());
  } else if (method == "nativeImageBtnClicked_self") {
    // The game draws this advert itself and reports the tap through this call; tap() skips
    // NativeFrame overlays.
    if (SimulatedOverlay* f = findMutable(Kind::NativeFrame)) remove(f->id);
    spdlog::info("channel simulator: native advert tapped");
  } else if (method == "showNative") {
    // x, y from the top-left corner in pixels; size in percent of the screen width.
    const int x = std::get<int>(args[0]), y = std::get<int>(args[1]), size = std::get<int>(args[2]);
    // Size 25 on a 1280 x 720 screen gives 320 x 192 pixels. With y = 100 from the top, the bottom
    // edge becomes 720 - 100 - 192 = 428. A zero or negative size still yields a width of one
    // pixel.
    const float w = std::max(1.f, s.x * float(size) / 100.f), h = w * 0.6f;
    if (SimulatedOverlay* n = findMutable(Kind::NativeAd)) remove(n->id);
    open(Kind::NativeAd, {float(x), s.y - float(y) - h, w, h}, "SIMULATED AD: native");
  } else if (method == "hideNative") {
    if (SimulatedOverlay* n = findMutable(Kind::NativeAd)) remove(n->id);
  } else if (method == "enterQuarnGameCenter") {
    // Opening the page sends nothing; the success callback comes from click() on it.
    if (!findMutable(Kind::GameCentre))
      open(Kind::GameCentre, centred(s.x * 0.6f, s.y * 0.6f), "SIMULATED CHANNEL: game centre", "Click to enter");
  } else if (method == "onEvent") {
    spdlog::info("channel simulator: analytics event {}", describeJavaArg(args[0]));
  } else if (method == "yszc") {
    showPage("SIMULATED CHANNEL: privacy policy");
  } else if (method == "more") {
    showPage("SIMULATED CHANNEL: more games");
  } else if (method == "slts") {
    showPage("SIMULATED CHANNEL: age rating " + std::to_string(std::get<int>(args[0])) + "+", stringArg(args[1]));
  } else if (method == "haoping") {
    showPage("SIMULATED CHANNEL: rate the game");
  } else if (method == "exitGame") {
    send("orvaneExitGame");
    // Two ticks: the callback is delivered at the start of the next frame, then the application ends.
    if (settings_.quitOnExit) exitTicks_ = 2;
  } else if (method == "androidToast") {
    for (const SimulatedOverlay& o : overlays_)
      if (o.kind == Kind::Toast) {
        remove(o.id);  // a new toast replaces the one on screen
        // remove() erases from the vector this loop walks, so the loop has to end here. One match
        // is enough, as each toast replaces the one before.
        break;
      }
    const float w = std::min(600.f, s.x * 0.8f), h = 56.f;
    SimulatedOverlay& t = open(Kind::Toast, {(s.x - w) / 2, s.y * 0.2f, w, h}, "toast", stringArg(args[0]), false);
    // Must be set right after opening: secondsLeft starts at 0, and the next tick() would remove
    // the toast at once.
    t.secondsLeft = settings_.toastSeconds;
  }
}

// An unknown method throws before the query is counted. GetAD goes out once, on the first
// getGGtype asked while sendGetAD is on; with it off the flag stays clear, so a later query can
// still trigger it. The callback is delivered later on the main loop, so the caller has its answer
// first.
int DesktopChannelSimulator::callActivityInt(const std::string& method) {
  int answer = 0;
  if (method == "getGGtype")
    answer = settings_.ggtype;
  else if (method == "getLanguageType")
    answer = settings_.languageType;
  else
    throw ChannelSdkError("no method " + method + "() on the current activity");
  ++activityQueries_;
  if (method == "getGGtype" && settings_.sendGetAD && !sentGetAD_) {
    sentGetAD_ = true;
    send("GetAD");
  }
  return answer;
}

// Only the native frame goes, since it marks a spot in the old scene's drawing. Other overlays
// stay up, and tick() moves a banner to the new screen's slot.
void DesktopChannelSimulator::sceneChanged() {
  if (SimulatedOverlay* f = findMutable(SimulatedOverlay::Kind::NativeFrame)) remove(f->id);
}

// Starts the picture server only when the content holds the token, and keeps it for later
// requests, with tick() polling it. A picture that cannot be loaded costs a warning, but the
// content still names its address.
std::string DesktopChannelSimulator::nativeContent() {
  static const std::string kToken = "{pictures}";
  std::string content = settings_.nativeContent;
  if (content.find(kToken) == std::string::npos) return content;
  if (!pictures_) {
    pictures_ = std::make_unique<LoopbackFileServer>();
    // The logo as it is packaged; the main picture re-encoded as WebP, as advert servers hand them out.
    std::string error;
    const auto logoFile = Assets::root() / "ads/simulated/native_logo.png";
    std::ifstream in(logoFile, std::ios::binary);
    if (in)
      pictures_->add("/native_logo.png", {"image/png", std::string(std::istreambuf_iterator<char>(in), {})});
    else
      spdlog::warn("channel simulator: cannot read {}; the simulated advert has no logo", logoFile.string());
    if (auto main = Picture::load(Assets::root() / "ads/simulated/native_main.png", error)) {
      std::uint8_t* webp = nullptr;
      // The row stride is width * 4 bytes for RGBA, and 85 is the quality. The encoder returns 0
      // on failure; otherwise it allocates the buffer, which is copied into the string before
      // WebPFree() releases it.
      const std::size_t n = WebPEncodeRGBA(main->rgba.data(), main->width, main->height, main->width * 4, 85.f, &webp);
      if (n) pictures_->add("/native_main.webp", {"image/webp", std::string(reinterpret_cast<char*>(webp), n)});
      WebPFree(webp);
    } else {
      spdlog::warn("channel simulator: {}; the simulated advert has no main picture", error);
    }
    pictures_->open();
  }
  const std::string base = pictures_->baseUrl();
  // The search resumes behind the inserted address, so replaced text is not scanned again. The
  // default content has two tokens, one for the logo and one for the main picture.
  for (std::size_t at = content.find(kToken); at != std::string::npos; at = content.find(kToken, at + base.size()))
    content.replace(at, kToken.size(), base);
  return content;
}

// Opens a frame only for four clean numbers with a positive size. On a 720 pixel high screen
// "10;20;300;100" becomes x 10, y 720 - 20 - 100 = 600, 300 x 100. Null or too few separators
// return without a log line.
void DesktopChannelSimulator::frameNativeAdvert(const JavaArg& adstr) {
  // "x;y;width;height", screen pixels from the top-left corner.
  const std::string text = stringArg(adstr);
  float v[4] = {};
  std::size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    // The last field runs to the end of the text, so a fifth value stays in it and fails the parse
    // below.
    const std::size_t end = i < 3 ? text.find(';', start) : text.size();
    if (end == std::string::npos || start > text.size()) return;
    const char* first = text.data() + start;
    const auto r = std::from_chars(first, text.data() + end, v[i]);
    // The number must fill its whole field: "10px" leaves characters over, and from_chars does not
    // skip leading spaces, so "10; 20" is refused too.
    if (r.ec != std::errc() || r.ptr != text.data() + end) {
      spdlog::debug("channel simulator: native advert rectangle '{}' is not x;y;width;height", text);
      return;
    }
    start = end + 1;
  }
  if (v[2] <= 0 || v[3] <= 0) return;
  const glm::vec2 s = screenSize();
  open(SimulatedOverlay::Kind::NativeFrame, {v[0], s.y - v[1] - v[3], v[2], v[3]}, "SIMULATED AD: native, drawn by the game",
       {}, false);
}

// A slot that is unset, empty or without area falls back to the bottom centre. At 1280 x 720 that
// is 640 x 100 at x = 320; at 640 x 360 the height drops to 54.
Rect DesktopChannelSimulator::bannerRect() const {
  if (bannerSlot)
    if (const std::optional<Rect> slot = bannerSlot(); slot && slot->width > 0 && slot->height > 0) return *slot;
  const glm::vec2 s = screenSize();
  const float w = std::min(640.f, s.x), h = std::min(100.f, s.y * 0.15f);
  return {(s.x - w) / 2, 0, w, h};
}

void DesktopChannelSimulator::tick(float realSeconds) {
  using Kind = SimulatedOverlay::Kind;
  // The interstitial cap measures against this sum, so only ticked time counts towards it.
  realClock_ += realSeconds;
  if (pictures_) pictures_->poll();
  // A banner follows the room the screen leaves for it (a new scene, a resized window).
  if (SimulatedOverlay* b = findMutable(Kind::Banner)) {
    b->rect = bannerRect();
    // Moves with the rectangle, otherwise tap() would look for the button at the old place.
    b->closeButton = closeButtonOf(b->rect);
  }
  // Walk a copy of the ids: finishing a video or a toast removes its overlay.
  std::vector<int> ids;
  for (const SimulatedOverlay& o : overlays_) ids.push_back(o.id);
  for (int id : ids) {
    // Looks the overlay up afresh for each id, because a removal shifts the entries behind it.
    auto it = std::find_if(overlays_.begin(), overlays_.end(), [id](const SimulatedOverlay& o) { return o.id == id; });
    if (it == overlays_.end()) continue;
    if (it->kind == Kind::RewardedVideo) {
      // With videoSeconds at 5, a tick of 0.1 s adds 0.02, so about 50 ticks finish the video. The
      // lower bound avoids dividing by zero.
      it->progress = std::min(1.f, it->progress + realSeconds / std::max(settings_.videoSeconds, 1e-3f));
      if (it->progress >= 1.f) {
        // remove() and not close(), so a video watched to the end does not also report
        // onVideoClose.
        remove(id);
        send("onVideoComplete");
      }
    } else if (it->kind == Kind::Toast) {
      it->secondsLeft -= realSeconds;
      if (it->secondsLeft <= 0) remove(id);
    }
  }
  // After exitGame sets 2, the tick ending that frame leaves 1; the next frame delivers
  // orvaneExitGame, and its tick reaches 0 and quits. At -1 or 0 nothing counts.
  if (exitTicks_ > 0 && --exitTicks_ == 0 && Engine::exists()) Application::quit();
}

// Returns the oldest overlay of that kind, as open() appends at the end.
const SimulatedOverlay* DesktopChannelSimulator::find(SimulatedOverlay::Kind kind) const {
  for (const SimulatedOverlay& o : overlays_)
    if (o.kind == kind) return &o;
  return nullptr;
}

SimulatedOverlay* DesktopChannelSimulator::findMutable(SimulatedOverlay::Kind kind) {
  // The cast only undoes the const that find() adds; this method is non-const, so the list itself
  // is mutable.
  return const_cast<SimulatedOverlay*>(find(kind));
}

bool DesktopChannelSimulator::close(int id) {
  auto it = std::find_if(overlays_.begin(), overlays_.end(), [id](const SimulatedOverlay& o) { return o.id == id; });
  if (it == overlays_.end() || !it->closeButton) return false;
  // Copied before remove(), which invalidates the iterator. Overlays without a close button were
  // already refused above.
  const SimulatedOverlay::Kind kind = it->kind;
  remove(id);
  if (kind == SimulatedOverlay::Kind::RewardedVideo) send("onVideoClose");
  if (kind == SimulatedOverlay::Kind::Banner) send("onBannerClose");
  return true;
}

// Gathers the ids first because close() erases from the list. Rewarded videos are left out, so
// they end by being watched or closed by id.
void DesktopChannelSimulator::closeFullScreen() {
  std::vector<int> ids;
  for (const SimulatedOverlay& o : overlays_)
    if (o.kind == SimulatedOverlay::Kind::Interstitial || o.kind == SimulatedOverlay::Kind::FullScreenVideo)
      ids.push_back(o.id);
  for (int id : ids) close(id);
}

// True means the overlay took the click, even if nothing changes: a rewarded video or channel page
// simply absorbs it. Only the game centre closes and calls back.
bool DesktopChannelSimulator::click(int id) {
  auto it = std::find_if(overlays_.begin(), overlays_.end(), [id](const SimulatedOverlay& o) { return o.id == id; });
  if (it == overlays_.end()) return false;
  switch (it->kind) {
    case SimulatedOverlay::Kind::GameCentre:
      remove(id);
      send("enterQuarnGameCenterSucccess");
      break;
    case SimulatedOverlay::Kind::Banner:
    case SimulatedOverlay::Kind::Interstitial:
    case SimulatedOverlay::Kind::FullScreenVideo:
    case SimulatedOverlay::Kind::NativeAd:
      spdlog::info("channel simulator: {} clicked (a store would open the advertiser's page)", it->label);
      break;
    default:
      break;
  }
  return true;
}

bool DesktopChannelSimulator::tap(glm::vec2 p) {
  // The newest overlay is drawn last, so the walk goes backwards to find the topmost. The close
  // button lies within the body and must be tested first. Both calls may erase the overlay, which
  // is why the loop returns at once.
  for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it) {
    if (it->kind == SimulatedOverlay::Kind::Toast || it->kind == SimulatedOverlay::Kind::NativeFrame)
      continue;  // toasts and frames do not take taps
    if (it->closeButton && it->closeButton->contains(p)) return close(it->id);
    if (it->rect.contains(p)) return click(it->id);
  }
  return false;
}

// elementRect() compares against these strings exactly, so changing one also changes what scripts
// must ask for.
std::string DesktopChannelSimulator::elementName(const SimulatedOverlay& overlay) {
  using Kind = SimulatedOverlay::Kind;
  switch (overlay.kind) {
    case Kind::Banner: return "Simulated banner";
    case Kind::Interstitial: return "Simulated interstitial";
    case Kind::FullScreenVideo: return "Simulated full-screen video";
    case Kind::RewardedVideo: return "Simulated rewarded video";
    case Kind::NativeAd: return "Simulated native advert";
    case Kind::GameCentre: return "Simulated game centre";
    case Kind::ChannelPage: return "Simulated channel page";
    case Kind::Toast: return "Simulated toast";
    case Kind::NativeFrame: return "Simulated native frame";
  }
  return "Simulated overlay";
}

std::optional<Rect> DesktopChannelSimulator::elementRect(const std::string& name) const {
  for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it) {
    const std::string own = elementName(*it);
    if (name == own) return it->rect;
    // A lower overlay of the same name can still answer if the upper one has no button.
    if (it->closeButton && name == own + "/Close") return it->closeButton;
  }
  return std::nullopt;
}

// Does not check for an overlay of the same kind; callers that allow one at a time test first. Ids
// only count up and are not reused, so an old id finds nothing instead of another overlay.
SimulatedOverlay& DesktopChannelSimulator::open(SimulatedOverlay::Kind kind, Rect rect, std::string label,
                                                std::string text, bool closable) {
  SimulatedOverlay& o = overlays_.emplace_back();
  o.id = nextId_++;
  o.kind = kind;
  o.rect = rect;
  o.label = std::move(label);
  o.text = std::move(text);
  if (closable) o.closeButton = closeButtonOf(rect);
  spdlog::debug("channel simulator: showing {}", o.label);
  return o;
}

// Sends no callback, and an unknown id changes nothing. The id comes by value because callers pass
// a field of the very overlay being erased.
void DesktopChannelSimulator::remove(int id) {
  overlays_.erase(std::remove_if(overlays_.begin(), overlays_.end(), [id](const SimulatedOverlay& o) { return o.id == id; }),
                  overlays_.end());
}

void DesktopChannelSimulator::send(const std::string& method, std::optional<std::string> arg) {
  // Before connect() there is no receiver, and the callback is dropped.
  if (callbacks) callbacks->send(method, std::move(arg));
}

// The cap runs from the moment an interstitial shows, not from its closing. With a cap of 30, one
// shown at clock 100 blocks a request at 120 and allows one at 130. A refused request does not
// restart the wait and sends no callback. The far negative start value lets the first request
// through.
void DesktopChannelSimulator::showInterstitial(const std::string& what) {
  if (findMutable(SimulatedOverlay::Kind::Interstitial)) {
    spdlog::debug("channel simulator: an interstitial is already up; {} ignored", what);
    return;
  }
  if (realClock_ - lastInterstitial_ < double(settings_.interstitialCapSeconds)) {
    spdlog::info("channel simulator: {} not filled: the last interstitial showed {:.0f} s ago (the network's cap is "
                 "one per {:.0f} s)",
                 what, realClock_ - lastInterstitial_, settings_.interstitialCapSeconds);
    return;
  }
  lastInterstitial_ = realClock_;
  const glm::vec2 s = screenSize();
  open(SimulatedOverlay::Kind::Interstitial, centred(s.x * 0.8f, s.y * 0.8f), "SIMULATED AD: " + what);
}

// Pages stack: a second request opens another page above the first.
void DesktopChannelSimulator::showPage(const std::string& label, std::string text) {
  const glm::vec2 s = screenSize();
  open(SimulatedOverlay::Kind::ChannelPage, centred(s.x * 0.6f, s.y * 0.6f), label, std::move(text));
}

}  // namespace cb
