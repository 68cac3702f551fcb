#pragma once
// The game's own sounds, synthesised at start-up and added to the clip
// library (AudioClips) under these names, so scene files can name them
// ("btnSound": "click"): no sound file is shipped or downloaded.
//
//   "click", "click2"  the two button sounds
//   "music"            the background music, a 16-second loop (melody and bass)
//   "victory"          a short fanfare
//   "defeat"           a falling phrase
//   "sword", "bow"     a blow and an arrow leaving the bow, in the battle
//   "death", "castle fall", "bomb"   a unit falling, a castle falling, the bomb

#include <string>
#include <vector>

namespace cb {

/// The names above.
std::vector<std::string> gameSoundNames();
/// Adds the game's sounds to the clip library (done once at start-up; calling it again re-adds them).
void addGameSounds();

}  // namespace cb
