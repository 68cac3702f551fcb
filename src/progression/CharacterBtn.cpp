/*
 * Writes a deck button's texts and picture from two sources. Level, price and sprite name come
 * from the button's own fields; the name and the battle values come from the Stats record on the
 * same object. The record is looked up once, on the first frame, so later changes to the fields or
 * the record show only after another call to UpdateInfo.
 */
#include "progression/CharacterBtn.h"

#include "battle/Stats.h"
#include "frontend/LanguageManager.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/store/ProfileText.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace cb {

void CharacterBtn::onFirstFrame() {
  // Must precede UpdateInfo, which reads the record through _mstat.
  _mstat = object().get<Stats>();
  UpdateInfo();
}

void CharacterBtn::UpdateInfo() {
  const std::string priceText = std::to_string(price);
  if (LevelText) LevelText->text = std::to_string(level);
  if (PriceText) PriceText->text = priceText;
  if (PriceText2) PriceText2->text = priceText;
  if (avatar) avatar->sprite = sp;
  const Stats* s = _mstat.get();
  // Without a record the name is blanked, while the value texts below keep what they had.
  if (NameText) NameText->text = s ? LanguageManager::getLanguageText(s->Name) : std::string();
  if (!s) return;  // a button without a record has no values to show
  if (HealthText) HealthText->text = formatFloat(s->health);
  if (RangeText) RangeText->text = formatFloat(s->range);
  if (SpeedText) SpeedText->text = formatFloat(s->movSpeed);
  if (DmgText) DmgText->text = formatFloat(s->dmg);
}

CB_COMPONENT(CharacterBtn, t) {
  t.field("level", &CharacterBtn::level);
  t.field("price", &CharacterBtn::price).range(0, 1000000);
  t.field("LevelText", &CharacterBtn::LevelText);
  t.field("PriceText", &CharacterBtn::PriceText);
  t.field("PriceText2", &CharacterBtn::PriceText2);
  t.field("avatar", &CharacterBtn::avatar);
  t.field("sp", &CharacterBtn::sp);
  t.field("NameText", &CharacterBtn::NameText);
  t.field("HealthText", &CharacterBtn::HealthText);
  t.field("RangeText", &CharacterBtn::RangeText);
  t.field("DmgText", &CharacterBtn::DmgText);
  t.field("SpeedText", &CharacterBtn::SpeedText);
  t.field("_mstat", &CharacterBtn::_mstat);
  t.field("StatsOBJ", &CharacterBtn::StatsOBJ);
  t.method("UpdateInfo", &CharacterBtn::UpdateInfo);
}

}  // namespace cb
