/*
 * Decides on the first frame, from a day number kept in the profile, whether btn1 shows. From
 * there clickbtn brings up the dialog, and open passes the request to the ad manager, whose
 * callback leads to entered, where the day is stored.
 */
#include "ads/QuarnScript.h"

#include <spdlog/spdlog.h>

#include "ads/ADManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/store/ProfileStore.h"

namespace cb {

CB_COMPONENT(QuarnScript, t) {
  t.field("gamecenterLayer", &QuarnScript::gamecenterLayer);
  t.field("btn1", &QuarnScript::btn1);
  t.field("btn2", &QuarnScript::btn2);
  t.method("clickbtn", &QuarnScript::clickbtn);
  t.method("open", &QuarnScript::open);
}

std::function<std::chrono::year_month_day()> QuarnScript::today = [] { return ADManager::today(); };

namespace {
int dayOfMonth() { return int(unsigned(QuarnScript::today().day())); }
}  // namespace

void QuarnScript::onFirstFrame() {
  // Without a stored value this is 0, which no day of the month equals, so btn1 shows. With 14
  // stored, it is hidden on the 14th and back on the 15th.
  const int recorded = object().scene().engine().profile().getInt(kDayKey, 0);
  if (btn1) btn1->setActive(dayOfMonth() != recorded);
  spdlog::debug("=======recourdday:{}", recorded);
}

void QuarnScript::clickbtn() {
  if (gamecenterLayer) gamecenterLayer->setActive(true);
}

void QuarnScript::open() {
  if (!ADManager::_instance) {
    spdlog::warn("QuarnScript on {}: no ad manager; the game centre cannot open", object().path());
    return;
  }
  ADManager::_instance->enterQuarnGameCenter(ADManager::whileAlive(*this, [this] { entered(); }));
}

void QuarnScript::entered() {
  spdlog::debug(" == enter==");
  if (btn1) btn1->setActive(false);
  if (btn2) btn2->setActive(false);
  // Checked again because this runs from a callback, apart from the check in open.
  if (ADManager::_instance) ADManager::_instance->androidToast("恭喜获得奖励");
  // Written without a save of its own: the next save of the profile takes it along.
  object().scene().engine().profile().setInt(kDayKey, dayOfMonth());
}

}  // namespace cb
