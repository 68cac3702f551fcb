/*
 * Keeps voices in a map by id, where even a non-looping one stays until stop() or release().
 */
#include "platform/audio/SilentAudioBackend.h"

namespace cb {

void SilentAudioBackend::play(VoiceId id, const AudioClipPtr& clip, float fromSeconds, float gain, float pitch,
                               bool loop) {
  voices_[id] = Voice{clip, fromSeconds, gain, pitch, loop};
}

void SilentAudioBackend::setGain(VoiceId id, float gain) {
  // Uses find() because voices_[id] would add a silent entry for an unknown id.
  if (auto it = voices_.find(id); it != voices_.end()) it->second.gain = gain;
}

}  // namespace cb
