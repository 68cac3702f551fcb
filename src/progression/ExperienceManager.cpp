#include "progression/ExperienceManager.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include <spdlog/spdlog.h>

#include "battle/GameCharacters.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Optional.h"
#include "platform/ui/Outline.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "progression/ProfileKeys.h"
#include "progression/XpCard.h"
#include "progression/XpLevel.h"

namespace cb {

namespace {


void setOutline(SceneObject* o, bool on) {
  if (!o) return;
  if (auto* outline = o->get<Outline>()) outline->setEnabled(on);
}

void fire(SceneObject* o, const char* trigger) {
  if (!o) return;
  if (auto* animator = o->get<Animator>()) animator->setTrigger(trigger);
}

}  // namespace

ProfileStore& ExperienceManager::store() const { return object().scene().engine().profile(); }

int ExperienceManager::xpForLevel(int level) {
  // Saturated: a level this high cannot be reached by play, but a profile edited by hand must
  // not overflow the need into a negative number.
  const std::int64_t need = std::int64_t(100) * level * level;
  return int(std::min<std::int64_t>(need, INT_MAX));
}

// ---- First frame ----------------------------------------------------------------------------

void ExperienceManager::onFirstFrame() { ChekXp(); }

void ExperienceManager::ChekXp() {
  ProfileStore& profile = store();
  x = keys::xpLevel().read(profile);
  xpNeeded = xpForLevel(x);
  xp = keys::xp().read(profile);
  setText(xpLevelText, std::to_string(x));
  setText(xpLevelText2, "等级" + std::to_string(x));
  setText(xpNeededText, std::to_string(xp) + " / " + std::to_string(xpNeeded));
  startRoutine(FillBar());
}

void ExperienceManager::OpenXpRewards() {
  if (XpRewardPanel) XpRewardPanel->setActive(true);
  // A second opening walks the track again from the start; one walk at a time.
  if (track_) stopRoutine(track_);
  track_ = startRoutine(FillSlider());
}

// ---- Bar ------------------------------------------------------------------------------------

Routine ExperienceManager::FillBar() {
  // 1. An empty bar, outlined while it fills.
  const float target = xpNeeded > 0 ? std::clamp(float(xp) / float(xpNeeded), 0.f, 1.f) : 1.f;
  float fill = 0.f;
  if (xpFillBar) xpFillBar->setFillAmount(fill);
  setOutline(xpFillBar ? &xpFillBar->object() : nullptr, true);
  // 2. The bar fills toward the player's share of the level.
  while (fill < target) {
    fill += 0.01f;
    if (xpFillBar) xpFillBar->setFillAmount(fill);
    co_await endOfFrame();
  }
  // 3. A short hold, then the outline goes.
  co_await wait(0.2f);
  setOutline(xpFillBar ? &xpFillBar->object() : nullptr, false);
  // 4. One level per bar run; the surplus carries over and the next run (started by ChekXp)
  //    decides whether it covers another level.
  if (xp < xpNeeded) co_return;
  ProfileStore& profile = store();
  // Taken off the stored amount as it stands now, so experience credited while the bar ran is kept.
  xp = keys::xp().read(profile) - xpNeeded;
  x = x + 1;
  keys::xpLevel().write(profile, x);
  keys::xp().write(profile, xp);
  profile.save();
  spdlog::info("experience: player level {} reached, {} experience carried over", x, xp);
  fire(&object(), "zoom");
  ChekXp();
  co_await wait(1.f);
  OpenXpRewards();
}

// ---- Track ----------------------------------------------------------------------------------

bool ExperienceManager::stepSlider() {
  Slider* slider = xpSlider.get();
  if (!slider) return true;
  const float before = slider->value;
  slider->setValue(before + 1.f);
  return slider->value > before;
}

Routine ExperienceManager::FillSlider() {
  // 1. The walk's end: the player's level, plus any level the stored experience already covers.
  const std::int64_t covered = xpNeeded > 0 ? xp / xpNeeded : 0;
  const std::int64_t target = (covered + x) * kSliderPerLevel;
  if (xpSlider) xpSlider->setValue(0.f);
  std::int64_t v = 0;
  int unlocked = kUnlockedAtStart;
  float scrollTarget = 0.f;
  const float sliderMax =
      xpSlider ? xpSlider->maxValue : float(std::max<std::size_t>(LvlBtns.size(), 1) * kSliderPerLevel);

  // 2. The walk along the track, one step per frame.
  while (v < target) {
    if (!stepSlider()) {
      // The track ends before the player's level: the slider cannot move on, and there is no
      // entry past its end to unlock.
      spdlog::debug("experience track: level {} is past the end of the track ({} levels); the walk stops there", x,
                    int(sliderMax) / kSliderPerLevel);
      break;
    }
    ++v;
    co_await endOfFrame();
    if (v % kSliderPerLevel != 0) continue;

    // 2.1 Scroll the track until the level mark is in view.
    scrollTarget = sliderMax > 0 ? std::clamp(float(v - kSliderPerLevel) / sliderMax, 0.f, 1.f) : 0.f;
    while (xpScroll && xpScroll->horizontalNormalizedPosition() < scrollTarget) {
      const float before = xpScroll->horizontalNormalizedPosition();
      xpScroll->setHorizontalNormalizedPosition(before + 0.01f);
      if (xpScroll->horizontalNormalizedPosition() <= before) break;  // held at its end
      co_await wait(0.01f);
    }

    // 2.2 The entry of level g lights up.
    const std::int64_t g = v / kSliderPerLevel;
    SceneObject* entry = std::size_t(g - 1) < LvlBtns.size() ? LvlBtns[std::size_t(g - 1)].get() : nullptr;
    setOutline(entry, true);
    fire(entry, "Pop");
    co_await wait(0.01f);

    // 2.3 Its cards unlock, one after another.
    if (xpLevel* level = entry ? entry->get<xpLevel>() : nullptr) {
      level->setEnabled(true);
      unlocked += int(level->cards.size());
      const std::vector<Ref<SceneObject>> cards = level->cards;
      for (const Ref<SceneObject>& cardObject : cards) {
        if (xpCard* card = cardObject ? cardObject->get<xpCard>() : nullptr) {
          card->setEnabled(true);
          card->CheckCard();
        }
        co_await wait(0.5f);
      }
    }
    // 2.4 A short pause before the next level mark.
    co_await wait(0.05f);
  }

  // 3. How many unit types the walk has unlocked.
  if (GameCharacters::instance)
    setText(CardsUnlockedText, std::to_string(unlocked) + " / " + std::to_string(GameCharacters::instance->count()));
  else
    spdlog::warn("experience track: there is no unit roster in this scene, so the unlocked count is not shown");
  co_await wait(0.2f);
}

// ---- Registration ---------------------------------------------------------------------------

CB_COMPONENT(ExperienceManager, t) {
  t.field("xpNeededText", &ExperienceManager::xpNeededText);
  t.field("xpLevelText", &ExperienceManager::xpLevelText);
  t.field("xpFillBar", &ExperienceManager::xpFillBar);
  t.field("xpLevelText2", &ExperienceManager::xpLevelText2);
  t.field("xpSlider", &ExperienceManager::xpSlider);
  t.field("CardsUnlockedText", &ExperienceManager::CardsUnlockedText);
  t.field("LvlBtns", &ExperienceManager::LvlBtns);
  t.field("xpNeeded", &ExperienceManager::xpNeeded);
  t.field("xp", &ExperienceManager::xp);
  t.field("x", &ExperienceManager::x);
  t.field("XpRewardPanel", &ExperienceManager::XpRewardPanel);
  t.field("xpScroll", &ExperienceManager::xpScroll);
  t.method("ChekXp", &ExperienceManager::ChekXp);
  t.method("OpenXpRewards", &ExperienceManager::OpenXpRewards);
}

}  // namespace cb
