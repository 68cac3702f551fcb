/*
 * Fills a panel with one advert when it is enabled and opens that advert's store page on a tap.
 * The index drawn in onEnable is kept in currentAd, which is how OpenLink finds the same advert
 * later. AdShown is shared by all panels and decides whether an opening lasts.
 */
#include "ads/CustomAdsPanel.h"

#include <spdlog/spdlog.h>

#include "ads/CustomAd.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Browser.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace cb {

CB_COMPONENT(CustomAd, t) {
  t.field("AdSprite", &CustomAd::AdSprite);
  t.field("Title", &CustomAd::Title);
  t.field("Link", &CustomAd::Link);
  t.field("TagLine", &CustomAd::TagLine);
}

CB_COMPONENT(CustomAdsPanel, t) {
  t.field("AllAds", &CustomAdsPanel::AllAds);
  t.field("AdImage", &CustomAdsPanel::AdImage);
  t.field("TitleText", &CustomAdsPanel::TitleText);
  t.field("TagLineText", &CustomAdsPanel::TagLineText);
  t.field("_mainPanel", &CustomAdsPanel::_mainPanel);
  t.field("storePageUrl", &CustomAdsPanel::storePageUrl);
  t.method("OpenLink", &CustomAdsPanel::OpenLink);
  t.method("CloseAD", &CustomAdsPanel::CloseAD);
}

int CustomAdsPanel::AdShown = 0;

void CustomAdsPanel::onEnable() {
  // 1. Two showings a run; from the third on the panel closes itself.
  if (AdShown > 1) CloseAD();
  // Raised after the test, and for openings that close at once too: the first two see 0 and 1, the
  // third sees 2.
  ++AdShown;
  // 2. One advert at random.
  if (AllAds.empty()) return;
  currentAd = Random::range(0, int(AllAds.size()));
  const CustomAd* ad = AllAds[std::size_t(currentAd)].get();
  if (!ad) return;
  if (AdImage) AdImage->sprite = ad->AdSprite;
  if (TitleText) TitleText->text = ad->Title;
  if (TagLineText) TagLineText->text = ad->TagLine;
}

void CustomAdsPanel::OpenLink() {
  // currentAd starts at 0, so an empty list is caught here by 0 >= 0.
  if (currentAd < 0 || std::size_t(currentAd) >= AllAds.size() || !AllAds[std::size_t(currentAd)]) return;
  Browser::openUrl(storePageUrl + AllAds[std::size_t(currentAd)]->Link);
}

void CustomAdsPanel::CloseAD() {
  if (_mainPanel) _mainPanel->setActive(false);
}

}  // namespace cb
