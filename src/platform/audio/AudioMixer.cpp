/*
 * Keeps a tree of groups, each with one decibel setting, and multiplies the settings along a
 * group's chain into a linear gain. groups_ and decibels_ run in parallel: an index found by group
 * or parameter name addresses both, and since groups are only appended, it stays valid. A changed
 * setting is not pushed anywhere; it counts from the next call of groupGain.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"

namespace cb {

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {
  // Pushed directly because addGroup needs an existing parent. Master thus gets index 0, which
  // AudioSource falls back on for an unknown group.
  groups_.push_back({"Master", -1, "MasterVol"});
  decibels_.push_back(0.f);
  addGroup("Music", "MusicVol");
  addGroup("SFX", "SfxVol");
}

int AudioMixer::addGroup(const std::string& group, const std::string& volumeParameter, const std::string& parent) {
  const int p = findGroup(parent);
  // These tests come before either vector grows, so a refused group leaves the two equal in
  // length.
  if (findGroup(group) >= 0 || p < 0 || findParameter(volumeParameter) >= 0) {
    spdlog::error("mixer {}: cannot add group '{}' under '{}' with parameter '{}': the group or parameter exists "
                  "already, or the parent does not",
                  name_, group, parent, volumeParameter);
    return -1;
  }
  groups_.push_back({group, p, volumeParameter});
  decibels_.push_back(0.f);
  return int(groups_.size()) - 1;
}

int AudioMixer::findGroup(const std::string& group) const {
  for (std::size_t i = 0; i < groups_.size(); ++i)
    if (groups_[i].name == group) return int(i);
  return -1;
}

int AudioMixer::findParameter(const std::string& parameter) const {
  for (std::size_t i = 0; i < groups_.size(); ++i)
    if (groups_[i].volumeParameter == parameter) return int(i);
  return -1;
}

void AudioMixer::warnOnce(const std::string& what) const {
  if (std::find(warned_.begin(), warned_.end(), what) != warned_.end()) return;
  warned_.push_back(what);
  spdlog::warn("mixer {}: {}", name_, what);
}

bool AudioMixer::setFloat(const std::string& parameter, float decibels) {
  const int i = findParameter(parameter);
  if (i < 0) {
    warnOnce("no exposed parameter '" + parameter + "'; the parameters are " + [this] {
      std::string all;
      for (const auto& n : parameters()) all += (all.empty() ? "" : ", ") + n;
      return all;
    }());
    return false;
  }
  if (std::isnan(decibels)) {
    warnOnce("parameter '" + parameter + "' refused a value that is not a number");
    return false;
  }
  // Only the top is limited: 30 is stored as 20, while minus infinity is kept as given and
  // getFloat returns it so.
  decibels_[std::size_t(i)] = std::min(decibels, kMaxDecibels);
  return true;
}

bool AudioMixer::getFloat(const std::string& parameter, float& decibels) const {
  const int i = findParameter(parameter);
  // The caller's value is left untouched for an unknown name, and unlike setFloat nothing is
  // logged.
  if (i < 0) return false;
  decibels = decibels_[std::size_t(i)];
  return true;
}

bool AudioMixer::clearFloat(const std::string& parameter) {
  const int i = findParameter(parameter);
  if (i < 0) return false;
  decibels_[std::size_t(i)] = 0.f;
  return true;
}

std::vector<std::string> AudioMixer::parameters() const {
  std::vector<std::string> out;
  for (const Group& g : groups_) out.push_back(g.volumeParameter);
  return out;
}

float AudioMixer::decibelsToGain(float decibels) {
  // Written as a negation so that NaN gives silence too. Above the limit, -20 dB gives 0.1 and 20
  // dB gives 10.
  if (!(decibels > kSilentDecibels)) return 0.f;
  return std::pow(10.f, std::min(decibels, kMaxDecibels) / 20.f);
}

// With Music and Master both at -6 dB, the gain is about 0.501 x 0.501 = 0.251, the same as -12
// dB; one silent group in the chain makes it 0.
float AudioMixer::groupGain(int group) const {
  float gain = 1.f;
  // Parents are always added before their children, so the chain ends.
  for (int g = group; g >= 0 && g < int(groups_.size()); g = groups_[std::size_t(g)].parent)
    gain *= decibelsToGain(decibels_[std::size_t(g)]);
  return gain;
}

void FieldCodec<AudioMixer*>::read(AudioMixer*& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  detail::expect(j.is_string(), "mixer name", j, ctx, p);
  // Audio holds the mixer by value, so the pointer stored below is borrowed and lasts only as long
  // as that subsystem.
  AudioMixer& mixer = Engine::current().system<Audio>().mixer();
  if (j.get<std::string>() != mixer.name())
    ctx.fail(p, "unknown audio mixer '" + j.get<std::string>() + "'; the game's mixer is \"" + mixer.name() + "\"");
  v = &mixer;
}

}  // namespace cb
