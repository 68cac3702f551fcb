#pragma once
// CharacterBtn: a battle deck button's view of the unit type it offers,
// filled by the deployment.

#include <string>

#include "platform/core/Component.h"

namespace cb {

class Image;
class Stats;
class Text;

class CharacterBtn : public Component {
 public:
  int level = 1;
  int price = 10;
  Ref<Text> LevelText, PriceText, PriceText2;
  Ref<Image> avatar;
  std::string sp;  ///< Sprite name.
  Ref<Text> NameText, HealthText, RangeText, DmgText, SpeedText;
  Ref<Stats> _mstat;  ///< The Stats of its own object.
  Ref<SceneObject> StatsOBJ;

  void onFirstFrame() override;
  void UpdateInfo();
};

}  // namespace cb
