#include "frontend/TipsManager.h"

#include "frontend/LanguageManager.h"
#include "platform/core/Random.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Text.h"

namespace cb {

namespace {
constexpr float kFirstTipSeconds = 0.1f;
constexpr float kTipSeconds = 2.f;
}  // namespace

void TipsManager::onFirstFrame() { callRepeating("ChangeTip", kFirstTipSeconds, kTipSeconds); }

void TipsManager::ChangeTip() {
  const int count = int(tips.size());
  if (count == 0) return;  // nothing to show
  // 1. A tip other than the last one; a single tip is shown again.
  int next = Random::range(0, count);
  while (count > 1 && next == lastTip) next = Random::range(0, count);
  // 2. Shown.
  currentTip = lastTip = next;
  if (tipText) tipText->text = LanguageManager::getLanguageText(tips[std::size_t(next)]);
}

CB_COMPONENT(TipsManager, t) {
  t.field("tipText", &TipsManager::tipText);
  t.field("tips", &TipsManager::tips);
  t.field("currentTip", &TipsManager::currentTip);
  t.field("lastTip", &TipsManager::lastTip);
  t.method("ChangeTip", &TipsManager::ChangeTip);
}

}  // namespace cb
