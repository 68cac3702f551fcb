// ADManager, in hook order: creation, first frame, each frame; then the
// advert operations, the rewarded video, the other SDK calls, the channel
// callbacks and the ad timer list.

#include "ads/ADManager.h"

#include <ctime>

#include <spdlog/spdlog.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Scene.h"
#include "platform/device/ChannelBridge.h"
#include "platform/scene/Registry.h"
#include "platform/time/Clock.h"
#include "platform/ui/UiRect.h"

namespace cb {

CB_COMPONENT(ADManager, t) {
  t.field("calssl", &ADManager::calssl);
  t.field("hasMore", &ADManager::hasMore);
  t.field("isApplication", &ADManager::isApplication);
  t.field("hasInsert_Seconds", &ADManager::hasInsert_Seconds);
  t.field("startAdtime", &ADManager::startAdtime).atLeast(0);
  t.field("Locale_area", &ADManager::Locale_area);
  t.method("onVideoComplete", &ADManager::onVideoComplete);
  t.method("onVideoFailed", &ADManager::onVideoFailed);
  t.method("onVideoClose", &ADManager::onVideoClose);
  t.method("onVideoShow", &ADManager::onVideoShow);
  t.method("onBannerClose", &ADManager::onBannerClose);
  t.method("onRetrurnBtnStr", &ADManager::onRetrurnBtnStr);
  t.method("enterQuarnGameCenterSucccess", &ADManager::enterQuarnGameCenterSucccess);
  t.method("orvaneExitGame", &ADManager::orvaneExitGame);
  t.method("GetAD", &ADManager::GetAD);
  t.method("logo", &ADManager::logo);
}

Ref<ADManager> ADManager::_instance;

namespace {

// The date gate: banners and showInsert stay silent for the first three days from the reference date.
constexpr double kGateDays = 3;

// Advert placeholders under the manager's object, looked up on the first frame.
constexpr const char* kPlaceholders[] = {
    "Canvas_AD",
    "Canvas_AD/Image",
    "Canvas_AD/ADTest",
    "Canvas_AD/ADTest/native",
    "Canvas_AD/ADTest/nativeImg",
    "Canvas_AD/ADTest/InsertTest",
    "Canvas_AD/ADTest/bannerTest",
    "Canvas_AD/ADTest/videoTest",
    "Canvas_AD/ADTest/InsertVideo",
    "Canvas_AD/ADTest/gameCenterDialog",
};

// Actions run as copies: one may start the next request, which replaces the stored one while it runs.
void runCopy(ADManager::Action f) {
  if (f) f();
}
void runCopy(ADManager::StringAction f, const std::optional<std::string>& s) {
  if (f) f(s);
}

JavaArg javaString(const std::optional<std::string>& s) {
  if (s) return *s;
  return std::monostate{};
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation, first frame, each frame.

void ADManager::onCreate() {
  spdlog::debug("===awake==");
  // 1. First instance wins; a later copy removes its object and stays out of the way.
  if (_instance && _instance.get() != this) {
    object().scene().destroy(&object());
    return;
  }
  _instance = this;
  // 2. Live for the whole run.
  object().scene().keepAcrossScenes(&object());
  // 3. Domestic mode and the advertising type.
  isGuoNei = Locale_area != gnhw::EN;
  try {
    getGGType();
  } catch (const std::exception& e) {
    ggtype = 0;
    spdlog::error("ADManager on {}: the channel SDK could not report the advertising type ({}); adverts stay off",
                  object().path(), e.what());
  }
}

int ADManager::getGGType() {
  // The Java side's exception, if any, reaches the caller.
  ggtype = bridge().callActivityInt("getGGtype");
  if (!isGuoNei) ggtype = 3;
  spdlog::debug("==ggtype=={}", ggtype);
  return ggtype;
}

void ADManager::onFirstFrame() {
  spdlog::debug("===Start==");
  // 1. The interstitial gap of this advertising type.
  switch (ggtype) {
    case 1: insertTimeLimit = 60; break;
    case 2: insertTimeLimit = 20; break;
    case 3: insertTimeLimit = 1; break;
    default: break;
  }
  // 2. The placeholders; the banner placeholder moves down to the bottom edge, once.
  findPlaceholders();
  placeBannerPlaceholder();
  // 3. The start-up logo: shown for 2.5 s in domestic mode, hidden otherwise.
  if (!isApplication && logoimg) {
    if (isGuoNei) {
      logoimg->setActive(true);
      callLater("logo", 2.5f);
    } else {
      logoimg->setActive(false);
    }
  }
  showBanner();
}

void ADManager::findPlaceholders() {
  std::string missing;
  for (const char* path : kPlaceholders)
    if (!object().findChild(path)) missing += std::string(missing.empty() ? "" : ", ") + path;
  if (!missing.empty())
    spdlog::error("ADManager on {}: missing advert placeholders {}; the object needs a child Canvas_AD with an "
                  "Image and an ADTest holding native, nativeImg, InsertTest, bannerTest, videoTest, InsertVideo "
                  "and gameCenterDialog",
                  object().path(), missing);
  logoimg = object().findChild("Canvas_AD/Image");
  banerobj = object().findChild("Canvas_AD/ADTest/bannerTest");
}

void ADManager::placeBannerPlaceholder() {
  if (!banerobj) return;
  auto* rt = banerobj->get<UiRect>();
  if (!rt) {
    spdlog::error("ADManager on {}: the banner placeholder {} has no UiRect; it stays where it is",
                  object().path(), banerobj->path());
    return;
  }
  // World space of an interface element is screen pixels: keep x and z, lift its centre by half its height.
  const glm::vec3 p = rt->position();
  rt->setPosition({p.x, rt->rect().height / 2, p.z});
}

void ADManager::onFrame() {
  const float dt = Time::realFrameTime();
  // 1. The interstitial gap runs out.
  if (insertTimeCount > 0) insertTimeCount -= dt;
  // 2. The timed banner.
  bjgcount += dt;
  if (bjgcount >= bannertimejg) {
    bjgcount = 0;
    showBanner();
  }
  // 3. The timed interstitial, outside domestic mode only.
  if (!isGuoNei && hasInsert_Seconds) {
    insertcount += dt;
    if (insertcount >= inserttime) {
      insertcount = 0;
      showInsert();
    }
  }
  // 4. The ad timer list, after the advert timers.
  serveTimers(dt);
}

// ---------------------------------------------------------------------------
// Adverts.

void ADManager::showBanner() {
  if (GetDay < kGateDays) return;
  spdlog::debug("==bnner广告=");
  if (ggtype == 0) {
    spdlog::debug("==ggtype=0=");
    return;
  }
  spdlog::debug("==showBanner==");
  call("showBanner");
}

void ADManager::showBanner(Action adc) {
  if (ggtype == 0) {
    spdlog::debug("==ggtype=0=");
    return;
  }
  baneradcallback = std::move(adc);
  spdlog::debug("==showBanner==");
  call("showBanner");
}

void ADManager::hideBanner() {
  spdlog::debug("==hideBanner==");
  call("hideBanner");
}

bool ADManager::insertGapOpen() {
  if (ggtype == 0) {
    spdlog::debug("==ggtype == 0==");
    return false;
  }
  if (insertTimeCount > 0) {
    spdlog::debug("==插屏间隔未到=={}", insertTimeCount);
    return false;
  }
  insertTimeCount = float(insertTimeLimit);
  return true;
}

void ADManager::showInsert() {
  if (GetDay < kGateDays) return;
  spdlog::debug("安卓插屏广告");
  if (!insertGapOpen()) return;
  spdlog::debug("==showInsert==");
  call("showInsert");
}

void ADManager::showInsertIdIndex(int id) {
  if (!insertGapOpen()) return;
  spdlog::debug("==showInsertIdIndex=={}", id);
  call("showInsertIdIndex", {id});
}

void ADManager::showInsertId(const std::string& id) {
  if (!insertGapOpen()) return;
  spdlog::debug("==showInsertId=={}", id);
  call("showInsertId", {id});
}

void ADManager::showInsertCloseSize(int size) {
  if (!insertGapOpen()) return;
  spdlog::debug("==showInsert==");
  call("showInsertSzie", {size});
}

void ADManager::showFullScreenVideo() {
  spdlog::debug("==showFullScreenVideo==");
  if (ggtype == 0) {
    spdlog::debug("==ggtype == 0==");
    return;
  }
  call("FullScreenVideo");
}

void ADManager::showNativeImage(StringAction rcb) {
  snircb = std::move(rcb);
  spdlog::debug("==showNativeImage==");
  if (ggtype == 0) {
    spdlog::debug("==ggtype == 0==");
    runCopy(snircb, std::nullopt);
    return;
  }
  call("showNativeImage_self");
}

void ADManager::showNativeImageId(StringAction rcb, const std::optional<std::string>& id,
                                  const std::optional<std::string>& adstr, const std::optional<std::string>& btnstr,
                                  int index) {
  snircb = std::move(rcb);
  spdlog::debug("==showNativeImageId==");
  if (ggtype == 0) {
    spdlog::debug("==ggtype == 0==");
    runCopy(snircb, std::nullopt);
    return;
  }
  call("showNativeImage_selfId", {javaString(id), javaString(adstr), javaString(btnstr), index});
}

void ADManager::nativeImageBtnClicked() {
  spdlog::debug("==nativeImageBtnClicked==");
  call("nativeImageBtnClicked_self");
}

void ADManager::showNative(int x, int y, int size) {
  spdlog::debug("==showNative==");
  if (ggtype == 0) {
    spdlog::debug("==ggtype == 0==");
    return;
  }
  call("showNative", {x, y, size});
}

void ADManager::hideNative() {
  spdlog::debug("==hideNative==");
  call("hideNative");
}

// ---------------------------------------------------------------------------
// Rewarded video. The stored actions stay after use: a repeated callback for
// the same request runs them again, and the next request replaces them.

void ADManager::showVideo(Action action1, Action falsecb) {
  spdlog::debug("==安卓激励广告==");
  action = std::move(action1);
  this->falsecb = std::move(falsecb);
  if (ggtype != 0) {
    spdlog::debug("==showVideo==");
    call("showVideo");
  } else {
    onVideoComplete();  // adverts off: the reward without a video
  }
}

void ADManager::showVideo(ADCallback& adc, int index) {
  spdlog::debug("==安卓激励广告==");
  action = nullptr;
  spdlog::debug("==showVideo==");
  ADIndex = index;
  adcallback = &adc;
  adcallbackLife = adc.receiverLife();
  if (ggtype != 0) {
    call("showVideo");
  } else {
    spdlog::debug("==ggtype=0=");
    onVideoComplete();
  }
}

ADCallback* ADManager::videoReceiver() const {
  return adcallback && adcallbackLife && adcallbackLife->alive ? adcallback : nullptr;
}

void ADManager::onVideoComplete() {
  if (!object().scene().find("ADManager")) {
    spdlog::debug("ADManager");
    return;
  }
  spdlog::debug("==onVideoComplete==");
  if (action)
    runCopy(action);
  else if (ADCallback* r = videoReceiver())
    r->onVideoComplete(ADIndex);
  toast("成功获得奖励", "Reward for success");
}

void ADManager::onVideoFailed() {
  spdlog::debug("==onVideoFailed==");
  if (ADCallback* r = videoReceiver()) r->onVideoFailed(ADIndex);
  runCopy(falsecb);
  toast("暂时无广告", "No advertising for the time being");
}

void ADManager::onVideoClose() {
  spdlog::debug("==onVideoClose==");
  if (ADCallback* r = videoReceiver()) r->onVideoClose(ADIndex);
  runCopy(falsecb);
  toast("未观看完整视频无法获得奖励", "No reward for not watching full video");
}

void ADManager::onVideoShow() {
  spdlog::debug("==onVideoShow==");
  if (ADCallback* r = videoReceiver()) r->onVideoShow(ADIndex);
  toast("观看完整视频可获得奖励", "Watch the full video for a reward");
}

void ADManager::toast(const char* domestic, const char* otherwise) { androidToast(isGuoNei ? domestic : otherwise); }

// ---------------------------------------------------------------------------
// Game centre, channel pages, analytics, exit, toasts.

void ADManager::enterQuarnGameCenter(Action succcb) {
  evgcsuccb = std::move(succcb);
  call("enterQuarnGameCenter");
}

void ADManager::onEvent(const std::string& str) {
  spdlog::debug("==onEvent=={}", str);
  call("onEvent", {str});
}

void ADManager::yizc() {
  spdlog::debug("==yszc==");
  call("yszc");
}

void ADManager::more() {
  spdlog::debug("==more==");
  call("more");
}

void ADManager::showslts(int age, const std::optional<std::string>& content) {
  call("slts", {age, javaString(content)});
}

void ADManager::exitGame() {
  showInsert();  // with all its gates
  call("exitGame");
}

void ADManager::androidToast(const std::string& str) { call("androidToast", {str}); }

void ADManager::haoping() { call("haoping"); }

void ADManager::reigstExitCb(Action ecb) { exitcb = std::move(ecb); }

void ADManager::logo() {
  if (logoimg) logoimg->setActive(false);
}

// ---------------------------------------------------------------------------
// Channel callbacks.

void ADManager::onBannerClose() {
  runCopy(baneradcallback);
}

void ADManager::onRetrurnBtnStr(const std::string& str) {
  runCopy(snircb, str);
}

void ADManager::enterQuarnGameCenterSucccess() {
  runCopy(evgcsuccb);
}

void ADManager::orvaneExitGame() {
  spdlog::debug("==orvaneExitGame==");
  runCopy(exitcb);
}

void ADManager::GetAD() {
  GetDay = daysSinceReference(today());
  spdlog::debug("==={}", GetDay);
}

double ADManager::daysSinceReference(std::chrono::year_month_day day) {
  using namespace std::chrono;
  constexpr year_month_day kReference{year(2024), month(3), std::chrono::day(27)};
  return double((sys_days(day) - sys_days(kReference)).count());
}

std::chrono::year_month_day ADManager::today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::chrono::year_month_day{std::chrono::year(local.tm_year + 1900), std::chrono::month(unsigned(local.tm_mon + 1)),
                                     std::chrono::day(unsigned(local.tm_mday))};
}

// ---------------------------------------------------------------------------
// The ad timer list.

ADManager::Action ADManager::whileAlive(const Object& owner, Action f) {
  return [life = owner.lifeToken(), f = std::move(f)] {
    if (life->alive && f) f();
  };
}

void ADManager::setTimeOut(Component& owner, const std::string& method, float time) {
  const ComponentType* type = owner.type();
  if (!type || !type->findMethod(method)) {
    spdlog::error("ADManager.setTimeOut: {} on {} has no method '{}' registered; register it with "
                  "t.method(\"{}\", ...) in its CB_COMPONENT",
                  type ? type->name : "an unregistered component", owner.object().path(), method, method);
    return;
  }
  Component* target = &owner;
  setTimeOut(owner, method, [target, method] { invokeMethod(*target, method); }, time);
}

void ADManager::setTimeOut(const Object& owner, const std::string& key, Action acb, float time) {
  for (const AdTimer& t : times)
    if (t.owner == &owner && t.key == key && t.ownerLife->alive) return;  // pending: the first keeps its time
  times.push_back({&owner, owner.lifeToken(), key, std::move(acb), time});
}

void ADManager::serveTimers(float dt) {
  if (times.empty()) return;
  // Only the entries pending at the start of the pass count down; ones added meanwhile wait a frame.
  std::vector<std::pair<const Object*, std::string>> pass;
  pass.reserve(times.size());
  for (const AdTimer& t : times) pass.emplace_back(t.owner, t.key);
  for (const auto& [owner, key] : pass) {
    auto it = std::find_if(times.begin(), times.end(), [&](const AdTimer& t) { return t.owner == owner && t.key == key; });
    if (it == times.end()) continue;
    if (!it->ownerLife->alive) {  // its object is gone: nothing left to call
      times.erase(it);
      continue;
    }
    it->remaining -= dt;
    if (it->remaining > 0) continue;
    // Off the list before it runs, so that the action may schedule itself again.
    Action run = std::move(it->run);
    times.erase(it);
    if (run) run();
  }
}

// ---------------------------------------------------------------------------

ChannelBridge& ADManager::bridge() const { return object().scene().engine().system<ChannelBridge>(); }

void ADManager::call(const std::string& method, const std::vector<JavaArg>& args) {
  bridge().callStatic(calssl, method, args);
}

}  // namespace cb
