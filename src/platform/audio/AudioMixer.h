#pragma once
// The mixer: groups that sources play into, each group under a parent, and
// the exposed parameters (in decibels) that set the groups' volumes. The game
// has one mixer, named "Main":
//
//   group    parent   volume parameter
//   Master   -        "MasterVol"
//   Music    Master   "MusicVol"
//   SFX      Master   "SfxVol"
//
// A group's gain is the product of 10^(dB / 20) along its chain up to Master:
// 0 dB is unity, -6 dB about half the amplitude, and -80 dB or below (minus
// infinity too, as 20 log10(0) gives) is silence. Parameters start at 0 dB.

#include <string>
#include <vector>

#include "platform/scene/FieldCodec.h"

namespace cb {

class AudioMixer {
 public:
  static constexpr float kSilentDecibels = -80.f;  ///< At or below: no sound.
  static constexpr float kMaxDecibels = 20.f;      ///< Louder settings are held here.

  struct Group {
    std::string name;
    int parent = -1;  ///< Index of the parent group; -1 for Master.
    std::string volumeParameter;
  };

  explicit AudioMixer(std::string name = "Main");

  const std::string& name() const { return name_; }

  /// Adds a group under a parent (default Master) with its own volume
  /// parameter; returns its index, or -1 (logged) for a taken name, an
  /// unknown parent or a taken parameter name.
  int addGroup(const std::string& group, const std::string& volumeParameter, const std::string& parent = "Master");
  /// Index of a group by name, -1 when absent.
  int findGroup(const std::string& group) const;
  const std::vector<Group>& groups() const { return groups_; }

  // Exposed parameters. An unknown name or a NaN is refused (false) and logged once.
  bool setFloat(const std::string& parameter, float decibels);
  /// The parameter's value in decibels; false for an unknown name.
  bool getFloat(const std::string& parameter, float& decibels) const;
  /// Back to the default (0 dB).
  bool clearFloat(const std::string& parameter);
  std::vector<std::string> parameters() const;

  /// Linear gain of a group through its chain; 1 for an index out of range.
  float groupGain(int group) const;

  static float decibelsToGain(float decibels);

 private:
  int findParameter(const std::string& parameter) const;
  void warnOnce(const std::string& what) const;

  std::string name_;
  std::vector<Group> groups_;
  std::vector<float> decibels_;  // by group: the value of its volume parameter
  mutable std::vector<std::string> warned_;
};

/// A scene field naming a mixer ("Main"); reads as the engine's mixer.
template <>
struct FieldCodec<AudioMixer*> {
  static const char* kind() { return "audio mixer name"; }
  static void read(AudioMixer*& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p);
};

}  // namespace cb
