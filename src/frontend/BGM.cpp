/*
 * Keeps one music object alive across scenes and plays its clips through two sources, one for
 * music and one for clicks. The static instance points to the current object: a newcomer destroys
 * the previous holder on its first frame, then takes its place. Sources and clips may be unset, in
 * which case the call concerned plays nothing.
 */
#include "frontend/BGM.h"

#include "platform/audio/AudioSource.h"
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/scene/Registry.h"

namespace cb {

BGM* BGM::instance = nullptr;

void BGM::onFirstFrame() {
  // 1. The music source on this object.
  MusicPlayer = object().get<AudioSource>();
  // 2. The newest music object wins: the older one goes.
  if (instance && instance != this) {
    object().scene().destroy(&instance->object());
    instance = nullptr;
  }
  // 3. Take over and start the background music where a camera of the scene stands.
  instance = this;
  if (Camera* cam = Camera::main()) transform().setPosition(cam->transform().position());
  // Without a clip of its own the source is left as it was set up.
  if (MusicPlayer && music) {
    MusicPlayer->clip = music;
    MusicPlayer->stop();
    MusicPlayer->play();
  }
  // 4. Survive scene loads.
  object().scene().keepAcrossScenes(&object());
}

void BGM::onDestroy() {
  // Only the current holder clears the pointer, so an older object destroyed after the handover
  // does not wipe out its successor.
  if (instance == this) instance = nullptr;
}

void BGM::BtnClickSFX() {
  if (btnSound && SFXPlayer) SFXPlayer->playOneShot(btnSound);
}

void BGM::BtnClickSFX2() {
  if (btnSound2 && SFXPlayer) SFXPlayer->playOneShot(btnSound2);
}

void BGM::playVictoryMusic() {
  // With no victory clip this returns before touching the source, so the current music plays on.
  if (!victoryMusic || !MusicPlayer) return;
  MusicPlayer->clip = victoryMusic;
  MusicPlayer->stop();
  MusicPlayer->play();
}

void BGM::playGameOverMusic() {
  if (!lostMusic || !MusicPlayer) return;
  MusicPlayer->clip = lostMusic;
  MusicPlayer->stop();
  MusicPlayer->play();
}

void BGM::click() {
  if (instance) instance->BtnClickSFX();
}

CB_COMPONENT(BGM, t) {
  t.field("music", &BGM::music);
  t.field("victoryMusic", &BGM::victoryMusic);
  t.field("lostMusic", &BGM::lostMusic);
  t.field("btnSound", &BGM::btnSound);
  t.field("btnSound2", &BGM::btnSound2);
  t.field("SFXPlayer", &BGM::SFXPlayer);
  t.method("BtnClickSFX", &BGM::BtnClickSFX);
  t.method("BtnClickSFX2", &BGM::BtnClickSFX2);
  t.method("playVictoryMusic", &BGM::playVictoryMusic);
  t.method("playGameOverMusic", &BGM::playGameOverMusic);
}

}  // namespace cb
