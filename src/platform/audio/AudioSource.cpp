/*
 * Runs a sound source's voices on the source's own clock. Playing makes a Voice, kept in main_ for
 * the clip or in shots_ for one-shots, and startVoice hands it to the backend with its gain. From
 * then on advance moves the positions, ends voices by clip length rather than by asking the
 * device, and sends on gains that changed. A source joins the audio system when enabled; when
 * disabled it stops its voices, then leaves.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "platform/audio/Audio.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(AudioSource, t) {
  t.field("clip", &AudioSource::clip);
  t.field("volume", &AudioSource::volume).range(0, 1);
  t.field("pitch", &AudioSource::pitch).range(0, 3);
  t.field("loop", &AudioSource::loop);
  t.field("mute", &AudioSource::mute);
  t.field("playOnCreate", &AudioSource::playOnCreate);
  t.field("outputGroup", &AudioSource::outputGroup);
  t.method("Play", &AudioSource::Play);
  t.method("Stop", &AudioSource::Stop);
}

Audio* AudioSource::audio() const { return &object().scene().engine().system<Audio>(); }

void AudioSource::onEnable() {
  audio()->add(*this);
  if (playOnCreate && clip) play();
}

void AudioSource::onDisable() {
  stop();
  audio()->remove(*this);
}

int AudioSource::group() const {
  const AudioMixer& mixer = audio()->mixer();
  const int g = mixer.findGroup(outputGroup);
  if (g >= 0) return g;
  // The unknown name is remembered, so it is logged once rather than at each gain calculation.
  if (warnedGroup_ != outputGroup) {
    warnedGroup_ = outputGroup;
    spdlog::warn("AudioSource on {}: no mixer group '{}'; it plays into Master", object().path(), outputGroup);
  }
  return 0;
}

// With volume 0.5, scale 1, a group gain of 0.1 (-20 dB) and listener volume 1, the result is
// 0.05.
float AudioSource::effectiveGain(float volumeScale) const {
  if (mute) return 0.f;
  const Audio* a = audio();
  return std::clamp(volume, 0.f, 1.f) * std::max(volumeScale, 0.f) * a->mixer().groupGain(group()) *
         a->listenerVolume();
}

void AudioSource::startVoice(Voice& v) {
  v.sentGain = effectiveGain(v.scale);
  audio()->backend().play(v.id, v.clip, float(v.position), v.sentGain, pitch, v.loop);
}

void AudioSource::play() {
  if (!running()) {
    spdlog::warn("AudioSource on {}: cannot play while disabled or inactive", object().path());
    return;
  }
  if (!clip) return;
  if (main_) audio()->backend().stop(main_->id);
  Voice v;
  v.id = audio()->newVoice();
  v.clip = clip;
  v.loop = loop;
  // A time set while stopped counts for one play only: it is held within the clip, then cleared so
  // the next play starts at 0.
  v.position = std::clamp(double(startAt_), 0.0, double(clip->length()));
  startAt_ = 0.f;
  main_ = v;
  startVoice(*main_);
}

void AudioSource::playOneShot(const AudioClipPtr& oneShot, float volumeScale) {
  if (!oneShot) return;
  if (!running()) {
    spdlog::warn("AudioSource on {}: cannot play while disabled or inactive", object().path());
    return;
  }
  Voice v;
  v.id = audio()->newVoice();
  v.clip = oneShot;
  v.scale = volumeScale;
  shots_.push_back(v);
  // Started from the stored element, so that sentGain lands in the voice advance later compares.
  startVoice(shots_.back());
}

void AudioSource::stop() {
  if (!main_ && shots_.empty()) return;
  AudioBackend& backend = audio()->backend();
  if (main_) backend.stop(main_->id);
  for (const Voice& v : shots_) backend.stop(v.id);
  main_.reset();
  shots_.clear();
}

bool AudioSource::isPlaying() const { return main_.has_value() || !shots_.empty(); }

float AudioSource::time() const { return main_ ? float(main_->position) : startAt_; }

void AudioSource::setTime(float seconds) {
  if (!main_) {
    startAt_ = std::max(seconds, 0.f);
    return;
  }
  main_->position = std::clamp(double(seconds), 0.0, double(main_->clip->length()));
  startVoice(*main_);
}

void AudioSource::advance(double seconds) {
  AudioBackend& backend = audio()->backend();
  const double step = seconds * std::max(pitch, 0.f);
  // Returns false once the voice has played to its end.
  auto play = [&](Voice& v) {
    v.position += step;
    const double length = v.clip->length();
    if (v.position >= length) {
      // A looping clip of zero length ends here too, since fmod by 0 would give NaN. Using release
      // rather than stop lets the device finish the tail.
      if (!v.loop || length <= 0) {
        backend.release(v.id);
        return false;
      }
      // Keeps the overshoot: a 2 s clip at 1.9 s moved on by 0.3 s continues from 0.2 s.
      v.position = std::fmod(v.position, length);
    }
    const float gain = effectiveGain(v.scale);
    if (std::abs(gain - v.sentGain) > 1e-5f) {
      backend.setGain(v.id, gain);
      v.sentGain = gain;
    }
    return true;
  };
  if (main_ && !play(*main_)) main_.reset();
  std::erase_if(shots_, [&](Voice& v) { return !play(v); });
}

void AudioSource::restartVoices() {
  if (main_) startVoice(*main_);
  for (Voice& v : shots_) startVoice(v);
}

}  // namespace cb
