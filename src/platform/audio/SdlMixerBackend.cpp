/*
 * Plays voices on SDL2_mixer channels from clips converted to the device's format. play fetches or
 * makes the converted clip, takes a free channel and records the voice in voices_ and as the
 * channel's owner in channelOwner_. A finished channel can be reused while its old voice is still
 * listed, so the code checks ownership before it touches a channel for a voice. pump has to be
 * called regularly: it moves loops begun part-way on to the whole clip and frees chunks that have
 * played out.
 */
#include "platform/audio/SdlMixerBackend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL.h>
#include <SDL_mixer.h>
#include <spdlog/spdlog.h>

namespace cb {

namespace {
constexpr int kFirstChannels = 32;
constexpr int kMaxChannels = 256;
}  // namespace

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::open(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("SDL audio: ") + SDL_GetError();
    return nullptr;
  }
  if (Mix_OpenAudio(AudioClip::kFrequency, AUDIO_S16SYS, 2, 1024) != 0) {
    error = std::string("SDL2_mixer: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<SdlMixerBackend> b(new SdlMixerBackend());
  // The device may have been opened with other settings than those asked for, so conversion and
  // frame sizes use what it reports. For 16-bit stereo a frame is 2 x 2 = 4 bytes.
  Mix_QuerySpec(&b->frequency_, &b->format_, &b->channels_);
  b->frameBytes_ = int(SDL_AUDIO_BITSIZE(b->format_) / 8) * b->channels_;
  Mix_AllocateChannels(kFirstChannels);
  b->channelOwner_.assign(kFirstChannels, 0);
  return b;
}

SdlMixerBackend::~SdlMixerBackend() {
  // The order matters: channels fall silent before the chunks they read are freed, and chunks are
  // freed before the mixer closes. The sample bytes belong to converted_ and outlive this body.
  Mix_HaltChannel(-1);
  for (auto& [id, v] : voices_)
    if (v.partial) Mix_FreeChunk(v.partial);
  for (const Retired& r : retired_) Mix_FreeChunk(r.chunk);
  for (auto& [key, c] : converted_)
    if (c->chunk) Mix_FreeChunk(c->chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SdlMixerBackend::Converted* SdlMixerBackend::convert(const AudioClip& clip, float pitch) {
  // Pitch is baked in by telling the converter the clip runs at a different
  // rate: 44.1 kHz samples read as 88.2 kHz play an octave up in half the time.
  const int sourceRate = std::clamp(int(std::lround(AudioClip::kFrequency * double(pitch))), 1000, 1000000);
  // The key holds the rounded rate, so pitches that round to the same rate share one conversion:
  // clip 7 at pitch 2 is "7@88200".
  const std::string key = std::to_string(clip.id()) + "@" + std::to_string(sourceRate);
  if (auto it = converted_.find(key); it != converted_.end()) return it->second.get();

  auto out = std::make_unique<Converted>();
  SDL_AudioCVT cvt;
  const int built = SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, Uint8(clip.channels()), sourceRate, format_,
                                      Uint8(channels_), frequency_);
  const std::size_t inBytes = clip.samples().size() * sizeof(float);
  if (built < 0) {
    spdlog::error("audio clip '{}' cannot be converted for the sound device: {}", clip.name(), SDL_GetError());
    return nullptr;
  }
  // SDL converts in place and may need len_mult times the input size while it works. When no
  // conversion is needed (built is 0), the copied samples are used as they are.
  out->bytes.resize(inBytes * std::size_t(std::max(cvt.len_mult, 1)));
  std::memcpy(out->bytes.data(), clip.samples().data(), inBytes);
  if (built == 1) {
    cvt.buf = out->bytes.data();
    cvt.len = int(inBytes);
    if (SDL_ConvertAudio(&cvt) != 0) {
      spdlog::error("audio clip '{}' cannot be converted for the sound device: {}", clip.name(), SDL_GetError());
      return nullptr;
    }
    out->bytes.resize(std::size_t(cvt.len_cvt));
  }
  out->bytes.resize(out->bytes.size() / std::size_t(frameBytes_) * std::size_t(frameBytes_));
  // The chunk points into bytes without copying them, so bytes must not be resized after this.
  // Entries stay in converted_ until the backend is destroyed, which keeps the raw pointers held
  // by voices valid.
  out->chunk = Mix_QuickLoad_RAW(out->bytes.data(), Uint32(out->bytes.size()));
  Converted* raw = out.get();
  converted_[key] = std::move(out);
  return raw;
}

// Returns an idle channel, doubling the pool from 32 up to 256 when all are playing; -1 when even
// that is full.
int SdlMixerBackend::freeChannel() {
  int ch = Mix_GroupAvailable(-1);
  if (ch < 0 && int(channelOwner_.size()) < kMaxChannels) {
    const int more = std::min(int(channelOwner_.size()) * 2, kMaxChannels);
    Mix_AllocateChannels(more);
    channelOwner_.resize(std::size_t(more), 0);
    ch = Mix_GroupAvailable(-1);
  }
  return ch;
}

void SdlMixerBackend::play(VoiceId id, const AudioClipPtr& clip, float fromSeconds, float gain, float pitch,
                            bool loop) {
  // Playing an id again replaces its old sound. On the early returns below the id stays unlisted,
  // and later calls for it do nothing.
  forget(id, true);
  if (!clip || pitch <= 0.f) return;  // a voice at pitch 0 does not advance: nothing to hear
  Converted* whole = convert(*clip, pitch);
  if (!whole || !whole->chunk || whole->bytes.empty()) return;
  const int ch = freeChannel();
  if (ch < 0) {
    spdlog::debug("audio: all {} mixer channels busy; '{}' stays silent", kMaxChannels, clip->name());
    return;
  }
  Voice v;
  v.channel = ch;
  v.whole = whole;
  // A start offset plays the rest of the clip from a chunk into the converted bytes.
  const std::size_t frames = whole->bytes.size() / std::size_t(frameBytes_);
  // Converted clips are shortened by the pitch, so the offset is too: 3 s into a clip at pitch 2
  // on a 44100 Hz device is frame 66150.
  const auto offset = std::size_t(std::llround(double(fromSeconds) * frequency_ / double(pitch)));
  Mix_Chunk* chunk = whole->chunk;
  if (offset > 0 && offset < frames) {
    const std::size_t at = offset * std::size_t(frameBytes_);
    v.partial = Mix_QuickLoad_RAW(whole->bytes.data() + at, Uint32(whole->bytes.size() - at));
    chunk = v.partial;
    v.loopAfterPartial = loop;
  }
  v.volume = int(std::lround(std::clamp(gain, 0.f, 1.f) * MIX_MAX_VOLUME));
  // A channel keeps its last voice's volume, so it is set before the sound starts.
  Mix_Volume(ch, v.volume);
  // A partial chunk plays once even for a looping voice, since repeating it would loop only the
  // clip's tail; pump starts the full loop afterwards.
  if (Mix_PlayChannel(ch, chunk, (loop && !v.partial) ? -1 : 0) < 0) {
    spdlog::debug("audio: '{}' could not start: {}", clip->name(), Mix_GetError());
    if (v.partial) Mix_FreeChunk(v.partial);
    return;
  }
  channelOwner_[std::size_t(ch)] = id;
  voices_[id] = v;
}

void SdlMixerBackend::setGain(VoiceId id, float gain) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  it->second.volume = int(std::lround(std::clamp(gain, 0.f, 1.f) * MIX_MAX_VOLUME));
  // The volume is stored even when the channel has gone to another voice, because pump uses it if
  // it restarts this one.
  if (channelOwner_[std::size_t(it->second.channel)] == id) Mix_Volume(it->second.channel, it->second.volume);
}

void SdlMixerBackend::forget(VoiceId id, bool halt) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  const Voice v = it->second;
  voices_.erase(it);
  // The channel may have gone to another voice since this one finished on the device.
  const bool owns = channelOwner_[std::size_t(v.channel)] == id;
  if (owns) {
    if (halt) Mix_HaltChannel(v.channel);
    channelOwner_[std::size_t(v.channel)] = 0;
  }
  if (v.partial) {
    // Unhalted, the channel may still be reading this chunk, so it is kept for pump to free later.
    if (owns && !halt)
      retired_.push_back({v.channel, v.partial});
    else
      Mix_FreeChunk(v.partial);  // halted, or its channel already plays something else
  }
}

void SdlMixerBackend::stop(VoiceId id) { forget(id, true); }
void SdlMixerBackend::release(VoiceId id) { forget(id, false); }

bool SdlMixerBackend::isSounding(VoiceId id) const {
  auto it = voices_.find(id);
  return it != voices_.end() && channelOwner_[std::size_t(it->second.channel)] == id &&
         Mix_Playing(it->second.channel) != 0;
}

void SdlMixerBackend::pump() {
  // 1. A looping voice that started part-way through goes on looping the whole clip.
  for (auto& [id, v] : voices_) {
    if (!v.loopAfterPartial) continue;
    const bool owns = channelOwner_[std::size_t(v.channel)] == id;
    if (owns && Mix_Playing(v.channel)) continue;
    const int ch = owns ? v.channel : freeChannel();  // its channel went to a newer voice meanwhile
    // With no channel free the flag stays set, and the next pump tries again.
    if (ch < 0) continue;
    Mix_Volume(ch, v.volume);
    if (Mix_PlayChannel(ch, v.whole->chunk, -1) < 0) continue;
    channelOwner_[std::size_t(ch)] = id;
    v.channel = ch;
    v.loopAfterPartial = false;
  }
  // 2. Free the partial chunks whose channels have finished with them.
  std::erase_if(retired_, [](const Retired& r) {
    // Both checks are needed: the channel may be playing a newer chunk, or have stopped with this
    // one still as its last.
    if (Mix_Playing(r.channel) && Mix_GetChunk(r.channel) == r.chunk) return false;
    Mix_FreeChunk(r.chunk);
    return true;
  });
}

}  // namespace cb
