#pragma once
// BattleSounds: the noise of the fight, heard through the SFX mixer group
// under the music. It watches the field and plays a sound for each event:
//   sword     a unit that fights hand to hand completes an attack cycle (a blow)
//   bow       an archer completes one (an arrow leaves the bow)
//   death     a unit falls (it is re-tagged "Untagged" and stays on the field)
//   castle    a castle falls
//   bomb      a bomb explosion (a root object named `bombName`) appears
// It only looks: it reads tags, animator states and positions, draws no random
// numbers and changes nothing, so a battle plays the same with it or without.
//
// Each event is counted once (heard()); a sound is played for it unless the
// same kind started less than `minimumGap` seconds ago, so that a hundred
// blows in one frame stay one blow. Far events are quieter: the volume falls
// as `referenceDistance` over the distance to the main camera, down to
// `quietest`.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace cb {

class Animator;
class AudioSource;

class BattleSounds : public Component {
 public:
  enum class Event { Sword, Bow, Death, Castle, Bomb };
  static constexpr int kEvents = 5;

  AudioClipPtr sword, bow, death, castleFall, bomb;
  Ref<AudioSource> player;              ///< Where the sounds play; the AudioSource of this object when unset.
  std::string bombName = "Bomb explosion";
  float volume = 0.6f;                  ///< Of every battle sound, under the music. [Limit: 0..1]
  float minimumGap = 0.06f;             ///< Seconds between two sounds of one kind. [Limit: >= 0]
  float referenceDistance = 40.f;       ///< Full volume up to this distance from the camera. [Limit: > 0]
  float quietest = 0.25f;               ///< Volume factor of the farthest events. [Limit: 0..1]

  void onFirstFrame() override;
  void afterFrame() override;

  /// Events of a kind seen so far.
  int heard(Event e) const { return heard_[std::size_t(e)]; }
  /// Sounds of a kind started so far.
  int played(Event e) const { return played_[std::size_t(e)]; }

 private:
  struct Unit {
    std::uint64_t serial = 0;
    Ref<SceneObject> object;
    Ref<Animator> animator;
    bool archer = false;
    int lastCycle = -1;  // completed attack cycles in the attack state playing; -1 outside it
    std::uint64_t seen = 0;
  };
  void watchSide(const char* tag);
  void watch(SceneObject& o, Unit& u);
  std::size_t seek(std::size_t from, std::uint64_t serial) const;
  void raise(Event e, glm::vec3 where);

  // The units seen, by serial. A side's list is in creation order, which is the serials' order as
  // a rule, so each side is walked alongside this list rather than looked up unit by unit.
  std::vector<Unit> units_;
  std::vector<Unit> fresh_;  // seen for the first time this frame, joining units_ at its end
  static constexpr std::size_t kKeptFresh = 256;  // room fresh_ keeps between frames
  struct Standing {
    Ref<SceneObject> object;
    glm::vec3 position{0.f};
  };
  std::unordered_map<std::uint64_t, Standing> castles_;
  std::unordered_set<std::uint64_t> bombs_;
  std::uint64_t frame_ = 0;
  std::array<int, kEvents> heard_{}, played_{};
  std::array<double, kEvents> lastPlayed_{-1e9, -1e9, -1e9, -1e9, -1e9};
};

}  // namespace cb
