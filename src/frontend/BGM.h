#pragma once
// BGM: the persistent music object: background music, victory music and the two
// button-click sounds every screen uses. The newest music object wins.

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace cb {

class AudioSource;

class BGM : public Component {
 public:
  static BGM* instance;

  AudioClipPtr music, victoryMusic, lostMusic;
  AudioClipPtr btnSound, btnSound2;
  Ref<AudioSource> SFXPlayer;
  Ref<AudioSource> MusicPlayer;  ///< The music source on this object, found on the first frame.

  void onFirstFrame() override;
  void onDestroy() override;

  void BtnClickSFX();
  void BtnClickSFX2();
  void playVictoryMusic();
  void playGameOverMusic();

  /// Plays the click on the live music object, if there is one.
  static void click();
};

}  // namespace cb
