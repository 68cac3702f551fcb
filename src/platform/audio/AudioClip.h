#pragma once
// A sound: mono or stereo samples at 44.1 kHz, made from generated samples
// (the game ships no sound files). Clips are immutable and shared.
//
// Scene files name clips in two ways:
//   "clip": "click"                 a clip added to the library (AudioClips::add);
//   "clip": {"name": "click", ...}  a clip synthesised from a description
//                                   (AudioSynth.h), which also joins the library.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/scene/FieldCodec.h"

namespace cb {

class AudioClip {
 public:
  static constexpr int kFrequency = 44100;  ///< Samples per second per channel.

  /// From interleaved float samples in -1..1 (louder ones are clipped).
  /// Throws std::invalid_argument for a channel count other than 1 or 2, a
  /// sample count that is not a whole number of frames, or a sample that is
  /// not a number.
  static std::shared_ptr<const AudioClip> fromSamples(std::string name, int channels, std::vector<float> samples);
  /// From interleaved signed 16-bit samples.
  static std::shared_ptr<const AudioClip> fromSamples(std::string name, int channels,
                                                      std::span<const std::int16_t> samples);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return kFrequency; }
  /// Samples per channel.
  std::size_t frames() const { return samples_.size() / std::size_t(channels_); }
  /// Seconds.
  float length() const { return float(double(frames()) / kFrequency); }
  /// Interleaved, -1..1.
  const std::vector<float>& samples() const { return samples_; }
  /// Unique for the run; backends key their converted copies by it.
  std::uint64_t id() const { return id_; }

 private:
  AudioClip() = default;
  std::string name_;
  int channels_ = 1;
  std::vector<float> samples_;
  std::uint64_t id_ = 0;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

/// The clips scene files can name. Adding a clip under a taken name replaces the old one.
struct AudioClips {
  static void add(AudioClipPtr clip);
  static AudioClipPtr find(const std::string& name);
  static std::vector<std::string> names();
};

template <>
struct FieldCodec<AudioClipPtr> {
  static const char* kind() { return "audio clip (a clip name or a sound description)"; }
  static void read(AudioClipPtr& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p);
};

}  // namespace cb
