#pragma once
// CustomAdsPanel: a panel showing one house advert, drawn at random from
// AllAds each time it opens. It stays open on the first two openings of any
// house-advert panel in a run and closes itself from the third on.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class CustomAd;
class Image;
class Text;

class CustomAdsPanel : public Component {
 public:
  std::vector<Ref<CustomAd>> AllAds;  ///< The house adverts (scene).
  int currentAd = 0;                  ///< Index shown now.
  Ref<Image> AdImage;
  Ref<Text> TitleText;
  Ref<Text> TagLineText;
  Ref<SceneObject> _mainPanel;        ///< The panel to close.
  /// The store's page address; the shown advert's Link follows it (setting).
  std::string storePageUrl = "https://store.castlebattle.example/app?id=";

  /// House-advert panels enabled in this run, all panels together; never reset.
  static int AdShown;

  void onEnable() override;
  void OpenLink();
  void CloseAD();
};

}  // namespace cb
