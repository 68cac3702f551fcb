#include "platform/audio/GameSounds.h"

#include <algorithm>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSynth.h"

namespace cb {

namespace {

// Note frequencies, Hz.
constexpr float C3 = 130.81f, D3 = 146.83f, E3 = 164.81f, F3 = 174.61f, G3 = 196.00f, A3 = 220.00f;
constexpr float C4 = 261.63f, D4 = 293.66f, E4 = 329.63f, F4 = 349.23f, G4 = 392.00f, A4 = 440.00f, B4 = 493.88f;
constexpr float C5 = 523.25f, D5 = 587.33f, E5 = 659.25f, G5 = 783.99f, C6 = 1046.50f;
constexpr float kBeat = 0.5f;  // 120 beats a minute

// Leaves channels at its default of 1, which mix() relies on: it adds samples by index and labels
// the sum as mono.
SynthRecipe voice(std::string name, std::string waveform, std::vector<glm::vec2> notes, float volume) {
  SynthRecipe s;
  s.name = std::move(name);
  s.waveform = std::move(waveform);
  s.notes = std::move(notes);
  s.volume = volume;
  s.attack = 0.01f;
  s.release = 0.06f;
  return s;
}

/// Sums voices sample by sample into one mono clip.
AudioClipPtr mix(const std::string& name, const std::vector<SynthRecipe>& voices) {
  std::vector<float> out;
  for (const SynthRecipe& v : voices) {
    const AudioClipPtr c = synthesize(v);
    // A longer voice extends the sum with silence, so voices may differ in length and come in any
    // order.
    if (out.size() < c->samples().size()) out.resize(c->samples().size(), 0.f);
    // The sum is neither scaled nor clamped, so voice volumes should add up to at most 1; the
    // music stays within 0.22 + 0.2 = 0.42.
    for (std::size_t i = 0; i < c->samples().size(); ++i) out[i] += c->samples()[i];
  }
  return AudioClip::fromSamples(name, 1, std::move(out));
}

std::vector<glm::vec2> beats(std::initializer_list<std::pair<float, float>> notes) {
  std::vector<glm::vec2> out;
  for (const auto& [hz, count] : notes) out.emplace_back(hz, count * kBeat);
  return out;
}

// Four phrases of eight beats: C, A minor, F, G, then the answer ending on C.
AudioClipPtr music() {
  const auto melody = beats({{E4, 1}, {G4, 1}, {C5, 1.5f}, {B4, 0.5f}, {A4, 1}, {G4, 1}, {E4, 2},
                             {A4, 1}, {C5, 1}, {E5, 1.5f}, {D5, 0.5f}, {C5, 1}, {A4, 1}, {E4, 2},
                             {F4, 1}, {A4, 1}, {C5, 1}, {A4, 1}, {G4, 1}, {B4, 1}, {D5, 2},
                             {C5, 1}, {B4, 0.5f}, {A4, 0.5f}, {G4, 1}, {E4, 1}, {D4, 1}, {E4, 1}, {C4, 2}});
  // Must last as long as the melody, or the loop would end on one voice alone: both come to 32
  // beats, 16 seconds.
  const auto bass = beats({{C3, 2}, {G3, 2}, {C3, 2}, {G3, 2}, {A3, 2}, {E3, 2}, {A3, 2}, {E3, 2},
                           {F3, 2}, {C3, 2}, {G3, 2}, {D3, 2}, {C3, 2}, {G3, 2}, {C3, 4}});
  return mix("music", {voice("music melody", "triangle", melody, 0.22f), voice("music bass", "sine", bass, 0.2f)});
}

AudioClipPtr victory() {
  const auto top = std::vector<glm::vec2>{{C5, 0.15f}, {0, 0.03f}, {C5, 0.15f}, {0, 0.03f}, {C5, 0.15f}, {E5, 0.45f},
                                          {C5, 0.2f}, {E5, 0.2f}, {G5, 0.9f}, {C6, 1.2f}};
  // The first note spans the three short C5 notes and their rests: 3 * 0.15 + 2 * 0.03 = 0.51 s.
  const auto low = std::vector<glm::vec2>{{C4, 0.51f}, {G3, 0.45f}, {C4, 0.4f}, {E4, 0.9f}, {C4, 1.2f}};
  return mix("victory", {voice("victory top", "square", top, 0.14f), voice("victory low", "triangle", low, 0.22f)});
}

AudioClipPtr defeat() {
  const auto notes = std::vector<glm::vec2>{{G4, 0.35f}, {F4, 0.35f}, {E4, 0.35f}, {D4, 0.35f}, {C4, 1.2f}};
  // C3 lies under the four falling notes, 4 * 0.35 = 1.4 s, and G3 under the final C4.
  const auto low = std::vector<glm::vec2>{{C3, 1.4f}, {G3, 1.2f}};
  return mix("defeat", {voice("defeat top", "triangle", notes, 0.22f), voice("defeat low", "sine", low, 0.2f)});
}

// Leaves notes empty, since synthesize() would otherwise ignore hz, sweepTo and seconds.
AudioClipPtr tone(std::string name, std::string waveform, float hz, float sweepTo, float seconds, float volume) {
  SynthRecipe s;
  s.name = std::move(name);
  s.waveform = std::move(waveform);
  s.frequency = hz;
  s.sweepTo = sweepTo;
  s.seconds = seconds;
  s.volume = volume;
  s.attack = 0.002f;
  s.release = 0.02f;
  return synthesize(s);
}

// The battle's sounds are short and sit under the music: peaks well below the music's sum.

/// A blade on a blade: a bright metallic ring over a short scrape.
AudioClipPtr sword() {
  SynthRecipe scrape{.name = "sword scrape", .waveform = "noise", .seconds = 0.07f, .volume = 0.22f,
                     .attack = 0.001f, .release = 0.05f};
  SynthRecipe ring{.name = "sword ring", .waveform = "square", .frequency = 2350.f, .sweepTo = 2100.f,
                   .seconds = 0.16f, .volume = 0.07f, .attack = 0.001f, .release = 0.13f};
  SynthRecipe body{.name = "sword body", .waveform = "triangle", .frequency = 980.f, .sweepTo = 760.f,
                   .seconds = 0.12f, .volume = 0.12f, .attack = 0.001f, .release = 0.1f};
  return mix("sword", {scrape, ring, body});
}

/// A bow string let go: a low twang falling in pitch and the whoosh of the arrow.
AudioClipPtr bow() {
  SynthRecipe twang{.name = "bow twang", .waveform = "triangle", .frequency = 420.f, .sweepTo = 150.f,
                    .seconds = 0.16f, .volume = 0.24f, .attack = 0.001f, .release = 0.12f};
  SynthRecipe whoosh{.name = "bow whoosh", .waveform = "noise", .seconds = 0.2f, .volume = 0.07f, .attack = 0.04f,
                     .release = 0.15f};
  return mix("bow", {twang, whoosh});
}

/// A fall: a short cry dropping away and the thud of the body.
AudioClipPtr deathCry() {
  SynthRecipe cry{.name = "death cry", .waveform = "saw", .frequency = 330.f, .sweepTo = 110.f, .seconds = 0.32f,
                  .volume = 0.1f, .attack = 0.01f, .release = 0.2f};
  SynthRecipe thud{.name = "death thud", .waveform = "sine", .frequency = 90.f, .sweepTo = 45.f, .seconds = 0.22f,
                   .volume = 0.3f, .attack = 0.002f, .release = 0.16f};
  return mix("death", {cry, thud});
}

/// Stone giving way: a long rumble with a falling groan under it.
AudioClipPtr castleFall() {
  SynthRecipe rumble{.name = "castle rumble", .waveform = "noise", .seconds = 2.2f, .volume = 0.22f, .attack = 0.05f,
                     .release = 1.4f};
  SynthRecipe groan{.name = "castle groan", .waveform = "sine", .frequency = 70.f, .sweepTo = 32.f, .seconds = 2.0f,
                    .volume = 0.35f, .attack = 0.02f, .release = 1.2f};
  SynthRecipe crack{.name = "castle crack", .waveform = "square", .frequency = 160.f, .sweepTo = 60.f,
                    .seconds = 0.3f, .volume = 0.08f, .attack = 0.001f, .release = 0.25f};
  return mix("castle fall", {rumble, groan, crack});
}

/// The bomb: a sharp crack, a deep boom and the roll of the blast.
AudioClipPtr bombBlast() {
  SynthRecipe crack{.name = "bomb crack", .waveform = "noise", .seconds = 0.12f, .volume = 0.4f, .attack = 0.001f,
                    .release = 0.08f};
  SynthRecipe boom{.name = "bomb boom", .waveform = "sine", .frequency = 110.f, .sweepTo = 30.f, .seconds = 1.1f,
                   .volume = 0.45f, .attack = 0.002f, .release = 0.8f};
  SynthRecipe roll{.name = "bomb roll", .waveform = "noise", .seconds = 1.4f, .volume = 0.14f, .attack = 0.05f,
                   .release = 1.1f};
  return mix("bomb", {crack, boom, roll});
}

// Present in the library from the start, whichever scene loads first.
const bool kAdded = (addGameSounds(), true);

}  // namespace

std::vector<std::string> gameSoundNames() {
  return {"click", "click2", "music", "victory", "defeat", "sword", "bow", "death", "castle fall", "bomb"};
}

void addGameSounds() {
  AudioClips::add(tone("click", "square", 900.f, 600.f, 0.05f, 0.3f));
  AudioClips::add(tone("click2", "triangle", 1400.f, 1000.f, 0.04f, 0.4f));
  AudioClips::add(music());
  AudioClips::add(victory());
  AudioClips::add(defeat());
  AudioClips::add(sword());
  AudioClips::add(bow());
  AudioClips::add(deathCry());
  AudioClips::add(castleFall());
  AudioClips::add(bombBlast());
}

}  // namespace cb
