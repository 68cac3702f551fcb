/*
 * Turns a recipe of waveform, notes and fades into the samples of an audio clip. The whole recipe
 * is checked first, so a bad value throws before any sample is rendered. A recipe without notes
 * becomes a one-note list, which lets both forms share the same loop. Each note is rendered to
 * mono with its own phase and envelope, and the result is doubled only for two channels.
 */
#include "platform/audio/AudioSynth.h"

#include <cmath>
#include <functional>
#include <stdexcept>

#include <glm/gtc/constants.hpp>

#include "platform/core/Random.h"

namespace cb {

void SynthRecipe::describe(StructFields<SynthRecipe>& f) {
  f.field("name", &SynthRecipe::name);
  f.field("waveform", &SynthRecipe::waveform);
  f.field("frequency", &SynthRecipe::frequency);
  f.field("sweepTo", &SynthRecipe::sweepTo);
  f.field("seconds", &SynthRecipe::seconds);
  f.field("notes", &SynthRecipe::notes);
  f.field("volume", &SynthRecipe::volume);
  f.field("attack", &SynthRecipe::attack);
  f.field("release", &SynthRecipe::release);
  f.field("channels", &SynthRecipe::channels);
}

namespace {

constexpr float kMaxHz = 20000.f;
constexpr float kMaxSeconds = 300.f;

[[noreturn]] void bad(const std::string& field, const std::string& message) {
  throw std::invalid_argument(field + ": " + message);
}

enum class Wave { Sine, Square, Triangle, Saw, Noise };

Wave waveOf(const std::string& name) {
  if (name == "sine") return Wave::Sine;
  if (name == "square") return Wave::Square;
  if (name == "triangle") return Wave::Triangle;
  if (name == "saw") return Wave::Saw;
  if (name == "noise") return Wave::Noise;
  bad("waveform", "unknown waveform '" + name + "'; use \"sine\", \"square\", \"triangle\", \"saw\" or \"noise\"");
}

}  // namespace

AudioClipPtr synthesize(const SynthRecipe& recipe) {
  // 1. Check the description.
  if (recipe.name.empty()) bad("name", "a synthesised clip needs a name");
  const Wave wave = waveOf(recipe.waveform);
  // The negated tests also reject NaN, since a comparison with NaN is false.
  if (!(recipe.volume >= 0.f && recipe.volume <= 1.f)) bad("volume", "must be in [0, 1]");
  if (!(recipe.attack >= 0.f)) bad("attack", "must be >= 0 seconds");
  if (!(recipe.release >= 0.f)) bad("release", "must be >= 0 seconds");
  if (recipe.channels != 1 && recipe.channels != 2) bad("channels", "must be 1 or 2");
  if (!(recipe.sweepTo <= kMaxHz)) bad("sweepTo", "must be at most 20000 Hz");
  struct Note {
    float hz, seconds;
  };
  std::vector<Note> notes;
  if (recipe.notes.empty()) {
    notes.push_back({recipe.frequency, recipe.seconds});
  } else {
    for (const glm::vec2& n : recipe.notes) notes.push_back({n.x, n.y});
  }
  float total = 0.f;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const std::string field = recipe.notes.empty() ? std::string("frequency") : "notes/" + std::to_string(i);
    if (!(notes[i].hz >= 0.f && notes[i].hz <= kMaxHz)) bad(field, "frequency must be in [0, 20000] Hz");
    if (!(notes[i].seconds > 0.f))
      bad(recipe.notes.empty() ? std::string("seconds") : field, "length must be above 0 seconds");
    total += notes[i].seconds;
  }
  // This bounds the buffer: 300 seconds at 44100 Hz is 13,230,000 mono samples.
  if (total > kMaxSeconds) bad(recipe.notes.empty() ? "seconds" : "notes", "the clip must be at most 300 seconds long");

  // 2. Render the notes one after another, each with its own fade in and out.
  Random noise(std::hash<std::string>{}(recipe.name));
  std::vector<float> mono;
  mono.reserve(std::size_t(total * AudioClip::kFrequency) + notes.size());
  for (const Note& n : notes) {
    const std::size_t count = std::max<std::size_t>(1, std::size_t(std::lround(n.seconds * AudioClip::kFrequency)));
    // Only the single tone can sweep; a note from the list holds its pitch. A sweepTo of 0 still
    // counts as a sweep.
    const float endHz = (recipe.notes.empty() && recipe.sweepTo >= 0.f) ? recipe.sweepTo : n.hz;
    double phase = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
      const float t = float(i) / AudioClip::kFrequency;
      // Runs from 0 on the first sample to 1 on the last, so the sweep lands on endHz; a
      // one-sample note would otherwise divide 0 by 0.
      const float along = count > 1 ? float(i) / float(count - 1) : 0.f;
      const float hz = n.hz + (endHz - n.hz) * along;
      float s = 0.f;
      // A 0 Hz rest keeps s at 0. Without this test its phase would stay at 0, where a square
      // holds 1 and a saw -1.
      if (n.hz > 0.f || endHz > 0.f || wave == Wave::Noise) {
        const float p = float(phase);
        switch (wave) {
          case Wave::Sine: s = std::sin(glm::two_pi<float>() * p); break;
          case Wave::Square: s = p < 0.5f ? 1.f : -1.f; break;
          case Wave::Triangle: s = 4.f * std::abs(p - 0.5f) - 1.f; break;
          case Wave::Saw: s = 2.f * p - 1.f; break;
          case Wave::Noise: s = noise.rangeFloat(-1.f, 1.f); break;
        }
      }
      // Phase counts cycles and is summed step by step, so a sweep changes pitch without jumps in
      // the wave; the next line keeps only the fraction.
      phase += double(hz) / AudioClip::kFrequency;
      phase -= std::floor(phase);
      float envelope = 1.f;
      if (recipe.attack > 0.f) envelope = std::min(envelope, t / recipe.attack);
      // The lower ramp wins, so a short note never reaches full volume: 0.02 s with attack 0.005
      // and release 0.02 peaks at 0.8, at t = 0.004.
      if (recipe.release > 0.f) envelope = std::min(envelope, (n.seconds - t) / recipe.release);
      mono.push_back(s * recipe.volume * std::clamp(envelope, 0.f, 1.f));
    }
  }
  if (recipe.channels == 1) return AudioClip::fromSamples(recipe.name, 1, std::move(mono));
  std::vector<float> stereo;
  stereo.reserve(mono.size() * 2);
  for (float s : mono) stereo.insert(stereo.end(), {s, s});
  return AudioClip::fromSamples(recipe.name, 2, std::move(stereo));
}

}  // namespace cb
