#include "frontend/RateUs.h"

#include "frontend/LanguageManager.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Browser.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Text.h"
#include "progression/ProfileKeys.h"

namespace cb {

namespace {
constexpr float kStarSeconds = 0.1f;
constexpr int kStoreRating = 4;  // this many stars or more: the store page
}  // namespace

void RateUs::onFirstFrame() {
  const int rating = keys::starRating().read(Engine::current().profile());
  if (rating >= 1 && rating <= 3) {
    if (messageText) messageText->text = LanguageManager::getLanguageText("Have you changed your mind \n Please Let us know");
    startRoutine(showStars(rating, false));
  }
}

void RateUs::StarRating(int i) {
  ProfileStore& store = Engine::current().profile();
  keys::starRating().write(store, i);
  store.save();
  startRoutine(showStars(i, true));
}

Routine RateUs::showStars(int i, bool xxx) {
  // 1. The stars one by one; the dialog never hides one again.
  for (int j = 0; j < i; ++j) {
    if (j < int(Stars.size()) && Stars[std::size_t(j)]) Stars[std::size_t(j)]->setActive(true);
    co_await wait(kStarSeconds);
  }
  // 2. A happy player goes to the store page.
  if (i >= kStoreRating) Browser::openUrl(storePage + applicationId);
  // 3. Thanks, after a new rating.
  if (xxx && ThanksDialogue) ThanksDialogue->setActive(true);
}

CB_COMPONENT(RateUs, t) {
  t.field("Stars", &RateUs::Stars);
  t.field("messageText", &RateUs::messageText);
  t.field("ThanksDialogue", &RateUs::ThanksDialogue);
  t.field("storePage", &RateUs::storePage);
  t.field("applicationId", &RateUs::applicationId);
  t.method("StarRating", &RateUs::StarRating);
}

}  // namespace cb
