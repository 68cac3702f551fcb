/*
 * Builds clips from samples and resolves the clip values of scene files. Both sample forms end in
 * the float version, which limits the values and hands out the id. The codec looks a name up in a
 * process-wide library, or synthesises a description and adds the result there, so later fields
 * can refer to it by name.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "platform/audio/AudioSynth.h"

namespace cb {

namespace {
std::uint64_t gNextClipId = 1;

std::map<std::string, AudioClipPtr>& library() {
  static std::map<std::string, AudioClipPtr> clips;
  return clips;
}

void checkLayout(const std::string& name, int channels, std::size_t count) {
  if (channels != 1 && channels != 2)
    throw std::invalid_argument("audio clip '" + name + "': " + std::to_string(channels) +
                                " channels; a clip is mono (1) or stereo (2)");
  // The channel check above keeps this divisor at 1 or 2. Five stereo samples leave 1 over and
  // throw; an empty list passes and gives a clip of zero length.
  if (count % std::size_t(channels) != 0)
    throw std::invalid_argument("audio clip '" + name + "': " + std::to_string(count) +
                                " samples do not make whole stereo frames; give left and right for every frame");
}
}  // namespace

std::shared_ptr<const AudioClip> AudioClip::fromSamples(std::string name, int channels, std::vector<float> samples) {
  checkLayout(name, channels, samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Tested before the clamp, whose comparisons are false for NaN and would let it through;
    // infinities become -1 or 1.
    if (std::isnan(samples[i]))
      throw std::invalid_argument("audio clip '" + name + "': sample " + std::to_string(i) + " is not a number");
    samples[i] = std::clamp(samples[i], -1.f, 1.f);
  }
  // The constructor is private, so make_shared could not call it.
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->name_ = std::move(name);
  clip->channels_ = channels;
  clip->samples_ = std::move(samples);
  clip->id_ = gNextClipId++;
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::fromSamples(std::string name, int channels,
                                                        std::span<const std::int16_t> samples) {
  checkLayout(name, channels, samples.size());
  std::vector<float> f(samples.size());
  // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just below 1.
  for (std::size_t i = 0; i < samples.size(); ++i) f[i] = float(samples[i]) / 32768.f;
  return fromSamples(std::move(name), channels, std::move(f));
}

void AudioClips::add(AudioClipPtr clip) {
  // std::move is only a cast, so the name can still be read for the key; the pointer is emptied by
  // the assignment itself.
  if (clip) library()[clip->name()] = std::move(clip);
}

AudioClipPtr AudioClips::find(const std::string& name) {
  auto it = library().find(name);
  return it == library().end() ? nullptr : it->second;
}

std::vector<std::string> AudioClips::names() {
  std::vector<std::string> out;
  for (const auto& [name, clip] : library()) out.push_back(name);
  return out;
}

void FieldCodec<AudioClipPtr>::read(AudioClipPtr& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
  if (j.is_null()) {
    v.reset();
    return;
  }
  if (j.is_string()) {
    const auto name = j.get<std::string>();
    v = AudioClips::find(name);
    if (!v)
      ctx.fail(p, "unknown audio clip '" + name + "'" + suggestName(name, AudioClips::names()) +
                      "; add it to the clip library first, or describe it here as {\"name\": ..., \"waveform\": ...}");
    return;
  }
  if (!j.is_object()) ctx.fail(p, std::string("expected a clip name or a sound description, got ") + jsonKindName(j));
  SynthRecipe recipe;
  FieldCodec<SynthRecipe>::read(recipe, j, ctx, p);
  try {
    v = synthesize(recipe);
  } catch (const std::invalid_argument& e) {
    // synthesize() reports "field: message".
    const std::string what = e.what();
    // The first separator splits field from message: "x: bad" read at p is reported as "bad" at
    // p/x.
    const auto colon = what.find(": ");
    if (colon == std::string::npos) ctx.fail(p, what);
    ctx.fail(p + "/" + what.substr(0, colon), what.substr(colon + 2));
  }
  AudioClips::add(v);
}

}  // namespace cb
