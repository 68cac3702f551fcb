#pragma once
// The options panel of the menus: music and effects volume through the mixer's
// exposed "MusicVol" and "SfxVol" (decibels), and three quality toggles.

#include "platform/core/Component.h"

namespace cb {

class AudioMixer;
class Slider;
class Text;
class Toggle;

class OptionsMenu : public Component {
 public:
  AudioMixer* mixer = nullptr;
  Ref<Slider> MusicSlider, SfxSlider;  ///< 0..1.
  Ref<Text> musicVolText, sfxVolText;
  Ref<Toggle> low, med, high;
  bool HideOnStart = false;

  void onEnable() override;
  void onFirstFrame() override;

  void SetMusicLevel();
  void SetSfxLevel();
  void SetQuality(int q);

  void diaoyong();

 private:
  void applyVolumes();
};

}  // namespace cb
