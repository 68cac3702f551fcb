/*
 * Moves the registered sources' voices on once per frame and hands the result to the current
 * backend. Sources enter and leave the list through add and remove and hold their own positions,
 * so a backend can be swapped mid-play and the voices started again from that state. A silent
 * backend is in place from construction, so calls have a target before any device opens.
 */
#include "platform/audio/Audio.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "platform/audio/AudioSource.h"
#include "platform/audio/SdlMixerBackend.h"
#include "platform/audio/SilentAudioBackend.h"

namespace cb {

Audio::Audio(Engine& engine)
    : engine_(engine), backend_(std::make_unique<SilentAudioBackend>()), lastRealtime_(engine.clock().realTime) {}

Audio::~Audio() = default;

void Audio::readInput() {
  // 1. The real time since the last frame; sounds do not stop for a pause.
  const double now = engine_.clock().realTime;
  // A clock that steps back counts as no time passing.
  const double elapsed = std::max(now - lastRealtime_, 0.0);
  lastRealtime_ = now;
  // 2. Every voice moves on, ends or wraps, and gets its gain.
  for (AudioSource* s : sources_) s->advance(elapsed);
  // 3. The backend catches up.
  backend_->pump();
}

bool Audio::openDevice() {
  if (deviceOpen_) return true;
  std::string error;
  std::unique_ptr<SdlMixerBackend> device = SdlMixerBackend::open(error);
  if (!device) {
    spdlog::warn("audio: the sound device did not open ({}); the game plays silently", error);
    return false;
  }
  spdlog::info("audio: sound device open at {} Hz", device->deviceFrequency());
  switchBackend(std::move(device));
  deviceOpen_ = true;
  return true;
}

void Audio::closeDevice() {
  if (!deviceOpen_) return;
  switchBackend(std::make_unique<SilentAudioBackend>());
  deviceOpen_ = false;
}

void Audio::switchBackend(std::unique_ptr<AudioBackend> next) {
  // The old backend is destroyed here, without a stop call per voice; the sources then start their
  // voices on the new one under the same ids.
  backend_ = std::move(next);
  for (AudioSource* s : sources_) s->restartVoices();
}

void Audio::setListenerVolume(float volume) { listenerVolume_ = std::clamp(volume, 0.f, 1.f); }

void Audio::add(AudioSource& source) {
  // A second entry would advance the source twice a frame.
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void Audio::remove(AudioSource& source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), &source), sources_.end());
}

float AudioListener::volume() { return Engine::current().system<Audio>().listenerVolume(); }
void AudioListener::setVolume(float volume) { Engine::current().system<Audio>().setListenerVolume(volume); }

}  // namespace cb
