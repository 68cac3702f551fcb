/*
 * Counts down from the last opening and switches the chest button between waiting and ready. The
 * stamp is read from the profile on the first frame; after that the member copy drives the
 * countdown, and OpenChest renews both. The button's interactable flag doubles as the state:
 * onFrame does its work while the flag is off, and setLit flips it.
 */
#include "progression/FreeChest.h"

#include <algorithm>
#include <cstdio>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Optional.h"
#include "platform/ui/Outline.h"
#include "platform/ui/Text.h"

namespace cb {

namespace {
constexpr std::uint64_t kTicksPerMillisecond = 10'000;
}  // namespace

FreeChest::TimeSource FreeChest::timeSource = &keys::Clock::now;

double FreeChest::remainingSeconds() const {
  const std::uint64_t now = keys::localTicks(timeSource());
  // A stamp ahead of the clock (the clock was set back) waits no longer than one full wait.
  const std::int64_t elapsedMs =
      now >= lastChestOpened ? std::int64_t((now - lastChestOpened) / kTicksPerMillisecond) : 0;
  return (double(TimeToOpen) - double(elapsedMs)) / 1000.0;
}

// Fractions are cut off and negative values show as zero: 11109.8 gives 3 hours, 185 % 60 = 5
// minutes and 9 seconds, so "3h 05m 09s".
std::string FreeChest::remainingText(double seconds) {
  const long long s = std::max(0LL, static_cast<long long>(seconds));
  char text[64];
  std::snprintf(text, sizeof text, "%lldh %02lldm %02llds", s / 3600, s / 60 % 60, s % 60);
  return text;
}

void FreeChest::onFirstFrame() {
  lastChestOpened = keys::readLastChestOpened(object().scene().engine().profile());
  // Just the waiting look is applied here; a chest that is ready keeps the state the scene gave
  // it.
  if (!IsChestReady()) {
    setActive(Highlight, false);
    setLit(false);
  }
}

void FreeChest::onFrame() {
  if (!ChestBtn || ChestBtn->interactable) return;
  // Has to run before the ready check, which replaces the countdown with its own text. The other
  // way round, the countdown would overwrite that text and stay, since a lit button ends this
  // method early.
  UpdateText();
  if (IsChestReady()) {
    setActive(Highlight, true);
    setLit(true);
  }
}

void FreeChest::setLit(bool on) {
  if (ChestBtn) {
    ChestBtn->interactable = on;
    if (Animator* anim = ChestBtn->object().get<Animator>()) anim->setEnabled(on);
  }
  if (HighlightChest)
    if (Outline* outline = HighlightChest->get<Outline>()) outline->setEnabled(on);
}

bool FreeChest::IsChestReady() {
  // Exactly zero still waits: with TimeToOpen 3000, 3000 ms elapsed is not ready, 3001 ms gives
  // -0.001 and is.
  const bool ready = remainingSeconds() < 0;
  if (ready) setText(timeText, "解锁免费箱子");
  return ready;
}

void FreeChest::UpdateText() { setText(timeText, remainingText(remainingSeconds())); }

void FreeChest::OpenChest() {
  // Pressed by name too: a chest that is not ready gives nothing.
  if (!IsChestReady()) return;
  lastChestOpened = keys::localTicks(timeSource());
  // Reaches storage with the chest's first reward, which saves.
  keys::writeLastChestOpened(object().scene().engine().profile(), lastChestOpened);
  setActive(Highlight, false);
  setLit(false);
  setActive(RewardPanel, true);
}

CB_COMPONENT(FreeChest, t) {
  t.field("ChestBtn", &FreeChest::ChestBtn);
  t.field("timeText", &FreeChest::timeText);
  t.field("TimeToOpen", &FreeChest::TimeToOpen).atLeast(0.f);
  t.field("RewardPanel", &FreeChest::RewardPanel);
  t.field("Highlight", &FreeChest::Highlight);
  t.field("HighlightChest", &FreeChest::HighlightChest);
  t.method("OpenChest", &FreeChest::OpenChest);
}

}  // namespace cb
