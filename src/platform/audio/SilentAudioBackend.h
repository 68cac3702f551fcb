#pragma once
// The backend of headless runs (and of a desktop without a sound device): it
// plays nothing but keeps the voices it was given, with their gains, so a
// test or a headless check sees what would be heard.

#include <map>

#include "platform/audio/AudioBackend.h"

namespace cb {

class SilentAudioBackend : public AudioBackend {
 public:
  struct Voice {
    AudioClipPtr clip;
    float fromSeconds = 0.f;
    float gain = 0.f;
    float pitch = 1.f;
    bool loop = false;
  };

  const char* name() const override { return "silent"; }
  void play(VoiceId id, const AudioClipPtr& clip, float fromSeconds, float gain, float pitch, bool loop) override;
  void setGain(VoiceId id, float gain) override;
  void stop(VoiceId id) override { voices_.erase(id); }
  void release(VoiceId id) override { voices_.erase(id); }

  /// The voices sounding now, by id.
  const std::map<VoiceId, Voice>& voices() const { return voices_; }

 private:
  std::map<VoiceId, Voice> voices_;
};

}  // namespace cb
