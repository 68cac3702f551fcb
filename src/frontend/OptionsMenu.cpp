/*
 * Connects two volume sliders and three quality toggles to the stored profile, the audio mixer and
 * the graphics settings. The first frame copies stored values into the controls and the engine;
 * from then on each handler writes its key, saves and applies the change. Both volume handlers end
 * in applyVolumes, which reads the sliders and not the store, so the sliders must be filled before
 * it runs.
 */
#include "frontend/OptionsMenu.h"

#include <cmath>
#include <string>

#include "ads/ADManager.h"
#include "frontend/BGM.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/GraphicsSettings.h"
#include "platform/scene/Registry.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "progression/ProfileKeys.h"

namespace cb {

namespace {
constexpr float kAdDelaySeconds = 0.7f;

ProfileStore& store() { return Engine::current().profile(); }

/// "75 %": the integer part of the slider's value times 100.
std::string percent(float value) { return std::to_string(int(value * 100.f)) + " %"; }
}  // namespace

// The string must match the method name registered at the bottom. Each enabling schedules another
// call.
void OptionsMenu::onEnable() { callLater("diaoyong", kAdDelaySeconds); }

void OptionsMenu::diaoyong() {
  if (ADManager::_instance) ADManager::_instance->showInsert();
}

void OptionsMenu::onFirstFrame() {
  // 1. The stored volumes on the sliders.
  ProfileStore& s = store();
  // Set without notifying, so that loading a value does not run the handler that stores and saves
  // it.
  if (MusicSlider) MusicSlider->setValueWithoutNotify(keys::musicVolume().read(s));
  if (SfxSlider) SfxSlider->setValueWithoutNotify(keys::sfxVolume().read(s));

  // 2. The stored quality, and its toggle.
  const int q = keys::quality().read(s);
  GraphicsSettings::current().setQualityLevel(q);
  // 5 picks high, 0 picks low and every other level picks med: a stored 3 is applied as level 3
  // but shown as med.
  Toggle* on = q == 5 ? high.get() : q == 0 ? low.get() : med.get();
  if (on) on->setIsOnWithoutNotify(true);

  // 3. The volumes heard.
  applyVolumes();

  // 4. Prepared but hidden until opened.
  if (HideOnStart) {
    if (CanvasGroup* group = object().get<CanvasGroup>()) group->alpha = 1.f;
    // Hiding comes last, after the stored values have reached the engine.
    object().setActive(false);
  }
}

void OptionsMenu::applyVolumes() {
  // A missing slider counts as 0, so its channel goes silent and its label reads "0 %".
  const float music = MusicSlider ? MusicSlider->value : 0.f, sfx = SfxSlider ? SfxSlider->value : 0.f;
  // A slider at 0 gives log10(0) = minus infinity: silence.
  if (mixer) {
    // Converts a linear value to decibels: 1 gives 0 dB, 0.5 about -6 dB.
    mixer->setFloat("MusicVol", 20.f * std::log10(music));
    mixer->setFloat("SfxVol", 20.f * std::log10(sfx));
  }
  if (musicVolText) musicVolText->text = percent(music);
  if (sfxVolText) sfxVolText->text = percent(sfx);
}

void OptionsMenu::SetMusicLevel() {
  if (MusicSlider) keys::musicVolume().write(store(), MusicSlider->value);
  store().save();
  applyVolumes();
}

void OptionsMenu::SetSfxLevel() {
  if (SfxSlider) keys::sfxVolume().write(store(), SfxSlider->value);
  store().save();
  applyVolumes();
}

void OptionsMenu::SetQuality(int q) {
  keys::quality().write(store(), q);
  GraphicsSettings::current().setQualityLevel(q);
  // The toggles show the choice, as they do on the first frame.
  if (Toggle* on = q == 5 ? high.get() : q == 0 ? low.get() : med.get()) on->setIsOn(true);
  BGM::click();
  store().save();
}

CB_COMPONENT(OptionsMenu, t) {
  t.field("mixer", &OptionsMenu::mixer);
  t.field("MusicSlider", &OptionsMenu::MusicSlider);
  t.field("SfxSlider", &OptionsMenu::SfxSlider);
  t.field("musicVolText", &OptionsMenu::musicVolText);
  t.field("sfxVolText", &OptionsMenu::sfxVolText);
  t.field("low", &OptionsMenu::low);
  t.field("med", &OptionsMenu::med);
  t.field("high", &OptionsMenu::high);
  t.field("HideOnStart", &OptionsMenu::HideOnStart);
  t.method("SetMusicLevel", &OptionsMenu::SetMusicLevel);
  t.method("SetSfxLevel", &OptionsMenu::SetSfxLevel);
  t.method("SetQuality", &OptionsMenu::SetQuality);
  t.method("diaoyong", &OptionsMenu::diaoyong);
}

}  // namespace cb
