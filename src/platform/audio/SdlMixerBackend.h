#pragma once
// Sound through the desktop's audio device with SDL2_mixer. Each voice plays
// on a mixer channel (more channels are allocated as voices pile up, up to
// 256). Clips are converted once to the device's format and rate per pitch
// they are played at; pitch takes effect when a voice starts.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"

struct Mix_Chunk;

namespace cb {

class SdlMixerBackend : public AudioBackend {
 public:
  /// Opens the default audio device; nullptr with `error` set when it cannot be opened.
  static std::unique_ptr<SdlMixerBackend> open(std::string& error);
  ~SdlMixerBackend() override;

  const char* name() const override { return "SDL2_mixer"; }
  void play(VoiceId id, const AudioClipPtr& clip, float fromSeconds, float gain, float pitch, bool loop) override;
  void setGain(VoiceId id, float gain) override;
  void stop(VoiceId id) override;
  void release(VoiceId id) override;
  void pump() override;

  int deviceFrequency() const { return frequency_; }
  /// Whether the voice holds a mixer channel that is sounding.
  bool isSounding(VoiceId id) const;

 private:
  SdlMixerBackend() = default;
  struct Converted {
    std::vector<unsigned char> bytes;  // in the device's format
    Mix_Chunk* chunk = nullptr;        // the whole clip
  };
  struct Voice {
    int channel = -1;
    Mix_Chunk* partial = nullptr;  // the clip from a start offset, owned; freed once its channel moves on
    Converted* whole = nullptr;
    bool loopAfterPartial = false;
    int volume = 0;  // 0..MIX_MAX_VOLUME
  };
  Converted* convert(const AudioClip& clip, float pitch);
  int freeChannel();
  void forget(VoiceId id, bool halt);

  int frequency_ = 0;
  unsigned short format_ = 0;
  int channels_ = 0;
  int frameBytes_ = 0;
  std::unordered_map<std::string, std::unique_ptr<Converted>> converted_;  // by clip id and pitch
  std::unordered_map<VoiceId, Voice> voices_;
  std::vector<VoiceId> channelOwner_;  // the voice that last took each mixer channel
  struct Retired {
    int channel;
    Mix_Chunk* chunk;
  };
  std::vector<Retired> retired_;  // partial chunks whose channel may still be playing their tail
};

}  // namespace cb
