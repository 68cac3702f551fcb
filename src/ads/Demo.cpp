/*
 * Turns presses on a test panel into calls on the shared ad manager, with fixed sample arguments
 * where the call takes any. The handlers that need the manager look it up at each press instead of
 * keeping a pointer, so one that appears later is still found. Apart from the adverts, the panel
 * hides and shows its menu on a timer and displays a reward counter whose value lives in the
 * profile, not in this class.
 */
#include "ads/Demo.h"

#include <spdlog/spdlog.h>

#include "ads/ADManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/device/ScreenOrientation.h"
#include "platform/scene/Registry.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Text.h"

namespace cb {

CB_COMPONENT(Demo, t) {
  t.field("goodnum", &Demo::goodnum);
  t.field("btnName", &Demo::btnName);
  t.field("menu", &Demo::menu);
  t.field("nativeImg", &Demo::nativeImg);
  t.method("hide", &Demo::hide);
  t.method("show", &Demo::show);
  t.method("showInsert", &Demo::showInsert);
  t.method("showInsertid", &Demo::showInsertid);
  t.method("showInsertSize", &Demo::showInsertSize);
  t.method("showInsertVideo", &Demo::showInsertVideo);
  t.method("showVideo", &Demo::showVideo);
  t.method("showBanner", &Demo::showBanner);
  t.method("hideBanner", &Demo::hideBanner);
  t.method("showNative", &Demo::showNative);
  t.method("hidNative", &Demo::hidNative);
  t.method("showNativeImg", &Demo::showNativeImg);
  t.method("nativeImageBtnClicked", &Demo::nativeImageBtnClicked);
  t.method("onEvent", &Demo::onEvent);
  t.method("haoping", &Demo::haoping);
  t.method("slts", &Demo::slts);
  t.method("more", &Demo::more);
  t.method("yszc", &Demo::yszc);
  t.method("exitgame", &Demo::exitgame);
  t.method("enterGameCenter", &Demo::enterGameCenter);
}

namespace {

// The buttons reach the ad manager; without one they log and do nothing.
ADManager* manager(const Component& c) {
  if (ADManager* ad = ADManager::_instance.get()) return ad;
  spdlog::warn("Demo on {}: no ad manager in this run; the button does nothing", c.object().path());
  return nullptr;
}

}  // namespace

// The orientation is changed for the whole screen, and nothing in this class sets it back. The
// counter is drawn at once, so that rewards from earlier runs show before the first button is
// pressed.
void Demo::onCreate() {
  ScreenOrientation::set(ScreenOrientation::Mode::AutoRotation);
  showGoods();
}

// Both delays start now, so the menu disappears at 2 s and returns at 4 s, about two seconds
// hidden. The strings match method names registered above; renaming hide or show means changing
// them in both places.
void Demo::onFirstFrame() {
  callLater("hide", 2.f);
  callLater("show", 4.f);
}

void Demo::hide() {
  if (menu) menu->setActive(false);
}

void Demo::show() {
  if (menu) menu->setActive(true);
}

// Reads the stored value afresh each time, with 0 for a profile that has no counter yet. Whoever
// changes the counter must call this afterwards, or the text keeps the old number.
void Demo::showGoods() {
  if (goodnum) goodnum->text = std::to_string(object().scene().engine().profile().getInt(kGoodsKey, 0));
}

void Demo::showInsert() {
  if (ADManager* ad = manager(*this)) ad->showInsertIdIndex(1);
}

void Demo::showInsertid(std::string id) {
  if (ADManager* ad = manager(*this)) ad->showInsertId(id);
}

void Demo::showInsertSize() {
  if (ADManager* ad = manager(*this)) ad->showInsertCloseSize(50);
}

void Demo::showInsertVideo() {
  if (ADManager* ad = manager(*this)) ad->showFullScreenVideo();
}

void Demo::showVideo() {
  ADManager* ad = manager(*this);
  if (!ad) return;
  // The reward callback uses this after the press has returned, hence the whileAlive wrapper tied
  // to this component.
  ad->showVideo(ADManager::whileAlive(*this,
                                      [this] {
                                        spdlog::debug("这里写获得奖励的方法");
                                        ProfileStore& store = object().scene().engine().profile();
                                        // The counter is read when the reward arrives, not at the
                                        // press, so rewards add up: a stored 4 becomes 5, is
                                        // saved, and showGoods then reads back the 5.
                                        store.setInt(kGoodsKey, store.getInt(kGoodsKey, 0) + 1);
                                        store.save();
                                        showGoods();
                                      }),
                nullptr);
}

void Demo::showBanner() {
  if (ADManager* ad = manager(*this)) ad->showBanner(ADManager::Action([] { spdlog::debug("=onclose=="); }));
}

void Demo::hideBanner() {
  if (ADManager* ad = manager(*this)) ad->hideBanner();
}

void Demo::showNative() {
  if (ADManager* ad = manager(*this)) ad->showNative(30, 10, 40);
}

void Demo::hidNative() {
  if (ADManager* ad = manager(*this)) ad->hideNative();
}

// Works without an ad manager: it only activates the scene element and requests nothing itself.
void Demo::showNativeImg() {
  if (nativeImg) nativeImg->setActive(true);
}

void Demo::nativeImageBtnClicked() {
  if (ADManager* ad = manager(*this)) ad->nativeImageBtnClicked();
}

void Demo::onEvent() {
  if (ADManager* ad = manager(*this)) ad->onEvent("enterGame");
}

void Demo::haoping() {
  if (ADManager* ad = manager(*this)) ad->haoping();
}

void Demo::slts() {
  if (ADManager* ad = manager(*this)) ad->showslts(16, std::nullopt);
}

void Demo::more() {
  if (ADManager* ad = manager(*this)) ad->more();
}

void Demo::yszc() {
  if (ADManager* ad = manager(*this)) ad->yizc();
}

void Demo::exitgame() {
  if (ADManager* ad = manager(*this)) ad->exitGame();
}

// The reward here is only logged and leaves the counter alone; the callback captures nothing, so
// it needs no life check.
void Demo::enterGameCenter() {
  if (ADManager* ad = manager(*this)) ad->enterQuarnGameCenter([] { spdlog::debug("获得奖励"); });
}

}  // namespace cb
