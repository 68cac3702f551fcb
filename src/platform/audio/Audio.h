#pragma once
// The audio subsystem: the mixer, the listener volume, the backend, and the
// clock of every playing sound.
//
// Sounds run on real time: pausing the game (time scale 0) does not pause
// them. At the start of each frame every voice moves on by the real time
// since the last frame, times its source's pitch; a voice that reaches the
// end of its clip ends (or wraps, when looping); then the backend gets the
// voices' current gains. The game therefore sees the same isPlaying and time
// with the device backend as with the silent one.
//
// Headless runs, and desktops where the device does not open, use the silent
// backend. openDevice() switches to SDL2_mixer; what was playing carries on
// there from where it was.

#include <memory>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Engine.h"

namespace cb {

class AudioSource;

class Audio : public Subsystem {
 public:
  explicit Audio(Engine& engine);
  ~Audio() override;

  void readInput() override;

  /// Opens the sound device (SDL2_mixer). On failure logs one line, keeps the
  /// silent backend and returns false.
  bool openDevice();
  /// Back to the silent backend.
  void closeDevice();
  bool deviceOpen() const { return deviceOpen_; }

  AudioBackend& backend() { return *backend_; }
  AudioMixer& mixer() { return mixer_; }
  const AudioMixer& mixer() const { return mixer_; }

  /// Master volume over everything, 0..1.
  float listenerVolume() const { return listenerVolume_; }
  void setListenerVolume(float volume);

  // For AudioSource.
  void add(AudioSource& source);
  void remove(AudioSource& source);
  VoiceId newVoice() { return nextVoice_++; }

 private:
  void switchBackend(std::unique_ptr<AudioBackend> next);

  Engine& engine_;
  AudioMixer mixer_;
  std::unique_ptr<AudioBackend> backend_;
  bool deviceOpen_ = false;
  float listenerVolume_ = 1.f;
  std::vector<AudioSource*> sources_;
  VoiceId nextVoice_ = 1;
  double lastRealtime_ = 0;
};

/// The listener's volume on the current engine (the master volume of the settings).
struct AudioListener {
  static float volume();
  static void setVolume(float volume);
};

}  // namespace cb
