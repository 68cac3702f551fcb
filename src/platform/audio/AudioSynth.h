#pragma once
// Synthesised sounds: click sounds, jingles and simple tunes described as
// data, so scene files can carry the game's sounds without sound files.
//
//   {"name": "click", "waveform": "square", "frequency": 880, "seconds": 0.05, "volume": 0.4}
//   {"name": "whoosh", "waveform": "noise", "seconds": 0.3, "release": 0.2}
//   {"name": "drop", "frequency": 900, "sweepTo": 200, "seconds": 0.25}
//   {"name": "victory", "waveform": "triangle", "notes": [[523.25, 0.2], [0, 0.05], [783.99, 0.6]]}
//
// Each note (or the single tone) fades in over `attack` and out over
// `release` seconds, so notes do not click at their edges. A note at 0 Hz is
// a rest. Noise is seeded from the clip's name: the same description always
// gives the same samples.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio/AudioClip.h"

namespace cb {

struct SynthRecipe {
  std::string name;
  std::string waveform = "sine";  ///< "sine", "square", "triangle", "saw" or "noise".
  float frequency = 440.f;        ///< Hz. [Limit: 0..20000]
  float sweepTo = -1.f;           ///< Hz at the end of the tone; below 0: no sweep. [Limit: <= 20000]
  float seconds = 0.2f;           ///< [Limit: > 0, all notes together <= 300]
  std::vector<glm::vec2> notes;   ///< [Hz, seconds] one after another; when given, replaces frequency and seconds.
  float volume = 0.5f;            ///< Peak amplitude. [Limit: 0..1]
  float attack = 0.005f;          ///< Seconds. [Limit: >= 0]
  float release = 0.02f;          ///< Seconds. [Limit: >= 0]
  int channels = 1;               ///< 1 or 2 (the same signal on both).

  static void describe(StructFields<SynthRecipe>& f);
};

/// Renders a description; throws std::invalid_argument naming the field at fault.
AudioClipPtr synthesize(const SynthRecipe& recipe);

}  // namespace cb
