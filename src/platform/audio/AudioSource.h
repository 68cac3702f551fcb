#pragma once
// A sound emitter on a scene object: plays its clip (play, stop, loop) and
// any number of overlapping one-shots (button clicks), into a mixer group.
// Its gain is volume x the mixer gain of its group chain x the listener
// volume; mute silences it without stopping its clock.
//
// isPlaying() covers the clip and the one-shots; time() is the clip's
// position in seconds. A source stops when disabled or deactivated; with
// playOnCreate it plays its clip each time it is enabled.

#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace cb {

class Audio;

class AudioSource : public Component {
 public:
  AudioClipPtr clip;
  float volume = 1.f;  ///< [Limit: 0..1]
  float pitch = 1.f;   ///< Speed and frequency factor; applied on the device when a sound starts. [Limit: 0..3]
  bool loop = false;
  bool mute = false;
  bool playOnCreate = true;
  std::string outputGroup = "Master";  ///< Mixer group ("Master", "Music", "SFX", ...).

  /// Plays the clip from the start (or from a time set while stopped); a
  /// clip already playing starts over.
  void play();
  /// Plays a clip once over whatever is playing; volumeScale multiplies volume.
  void playOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.f);
  /// Stops the clip and the one-shots.
  void stop();
  bool isPlaying() const;

  /// Seconds into the clip.
  float time() const;
  /// Moves the playing clip, or where the next play() starts.
  void setTime(float seconds);

  /// The linear gain a sound of this source gets now.
  float effectiveGain(float volumeScale = 1.f) const;

  void onEnable() override;
  void onDisable() override;

  // Called by name (button bindings).
  void Play() { play(); }
  void Stop() { stop(); }

 private:
  friend class Audio;
  struct Voice {
    VoiceId id = 0;
    AudioClipPtr clip;
    double position = 0;  // seconds into the clip
    bool loop = false;
    float scale = 1.f;
    float sentGain = -1.f;  // last gain given to the backend
  };
  Audio* audio() const;
  void startVoice(Voice& v);
  /// Moves the voices on by `seconds` of real time and refreshes their gains.
  void advance(double seconds);
  /// Starts the voices again on a new backend, where they were.
  void restartVoices();
  int group() const;

  std::optional<Voice> main_;
  std::vector<Voice> shots_;
  float startAt_ = 0.f;
  mutable std::string warnedGroup_;
};

}  // namespace cb
