#pragma once
// What plays the sound. The Audio subsystem keeps every source's state (what
// plays, how far, how loud) and tells the backend about voices starting,
// changing gain and stopping; so the silent backend and the device backend
// give the game the same isPlaying and time.

#include <cstdint>

#include "platform/audio/AudioClip.h"

namespace cb {

using VoiceId = std::uint64_t;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* name() const = 0;

  /// Starts a voice `fromSeconds` into its clip. `gain` is linear (0..1 is
  /// the useful range); `pitch` scales speed and frequency.
  virtual void play(VoiceId id, const AudioClipPtr& clip, float fromSeconds, float gain, float pitch,
                    bool loop) = 0;
  virtual void setGain(VoiceId id, float gain) = 0;
  /// Cuts a voice off now.
  virtual void stop(VoiceId id) = 0;
  /// The voice's clip has played to its end: let any tail still buffered
  /// finish, and forget the voice.
  virtual void release(VoiceId id) = 0;
  /// Once per frame, after the voices were brought up to date.
  virtual void pump() {}
};

}  // namespace cb
