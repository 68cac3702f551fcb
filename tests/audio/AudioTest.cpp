// Audio: clips, the mixer's decibels, sources on the silent backend, scene
// files, and the device backend on SDL's dummy driver.

#include <cmath>
#include <cstdlib>
#include <limits>

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSynth.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Scene.h"
#include "platform/time/Clock.h"
#include "support/TestEngine.h"

namespace cb {
namespace {

// Exercises the audio code from mixer arithmetic up to SDL's mixer. Most source tests build an
// AudioRig on a fresh TestEngine, start sources, advance the game with te.run or te.frames, and
// then compare what the source reports with the voices held by the silent backend. Clips come from
// synthesize, so no sound files are needed. The device tests set SDL's driver variable before they
// open the device, and check that playback state survives each change of backend.
AudioClipPtr tone(const std::string& name, float seconds) {
  SynthRecipe s;
  s.name = name;
  s.seconds = seconds;
  return synthesize(s);
}

// Members initialize in declaration order, so te has to stay above audio, whose initializer looks
// the system up in te's engine.
struct AudioRig {
  test::TestEngine te;
  Audio& audio = te.engine.system<Audio>();
  // Each call makes another "Speaker" object with its own source. The source is returned without
  // being started, so a test can still set pitch, loop or volume before it calls play().
  AudioSource* source(const std::string& group = "SFX", AudioClipPtr clip = nullptr) {
    auto* s = te.scene().createObject("Speaker")->add<AudioSource>();
    s->outputGroup = group;
    s->clip = std::move(clip);
    return s;
  }
  // Works only while the silent backend is active: the cast is to a reference, so any other
  // backend makes it throw std::bad_cast. The map is ordered by voice id, which gives callers a
  // stable order.
  const std::map<VoiceId, SilentAudioBackend::Voice>& voices() {
    return dynamic_cast<SilentAudioBackend&>(audio.backend()).voices();
  }
};

TEST(AudioMixer, DecibelsBecomeLinearGain) {
  struct Case {
    float db;
    float gain;
  };
  // The expected gain is 10^(dB/20), so -6 dB gives 10^-0.3 = 0.501. Both ends are held: from -80
  // dB down the gain is exactly 0, and above +20 dB it stays at 10.
  const Case cases[] = {
      {0.f, 1.f},
      {-6.f, 0.501f},
      {-20.f, 0.1f},
      {-80.f, 0.f},
      {-120.f, 0.f},
      {-std::numeric_limits<float>::infinity(), 0.f},  // a slider at 0 gives 20 log10(0)
      {6.f, 1.995f},
      {40.f, 10.f},  // held at +20 dB
  };
  for (const Case& c : cases) {
    AudioMixer mixer;
    ASSERT_TRUE(mixer.setFloat("MusicVol", c.db));
    const float gain = mixer.groupGain(mixer.findGroup("Music"));
    // Silence is compared exactly. At -80 dB the plain formula gives 0.0001, which the 1e-3
    // tolerance below would accept, so only an exact test shows that the floor works.
    if (c.gain == 0.f) {
      EXPECT_EQ(gain, 0.f) << c.db << " dB is silence";
    } else {
      EXPECT_NEAR(gain, c.gain, 1e-3f) << c.db << " dB";
    }
    EXPECT_FLOAT_EQ(mixer.groupGain(mixer.findGroup("SFX")), 1.f) << "other groups keep their level";
  }
}

TEST(AudioMixer, GroupGainsMultiplyUpTheChainAndParametersClear) {
  AudioMixer mixer;
  mixer.setFloat("MasterVol", -6.f);
  mixer.setFloat("SfxVol", -6.f);
  // SFX sits under Master, so both reductions apply: 0.501 * 0.501 = 0.251. Music has no reduction
  // of its own and gets Master's 0.501 alone.
  EXPECT_NEAR(mixer.groupGain(mixer.findGroup("SFX")), 0.251f, 1e-3f);
  EXPECT_NEAR(mixer.groupGain(mixer.findGroup("Music")), 0.501f, 1e-3f);

  float db = 1.f;
  ASSERT_TRUE(mixer.getFloat("SfxVol", db));
  EXPECT_FLOAT_EQ(db, -6.f);
  // Clearing puts the parameter back to 0 dB but leaves it exposed, so the getFloat that follows
  // still succeeds.
  EXPECT_TRUE(mixer.clearFloat("SfxVol"));
  ASSERT_TRUE(mixer.getFloat("SfxVol", db));
  EXPECT_FLOAT_EQ(db, 0.f);

  EXPECT_FALSE(mixer.setFloat("MusicVolume", -3.f)) << "not an exposed parameter";
  EXPECT_FALSE(mixer.getFloat("MusicVolume", db));
  // NaN is refused at the setter. Group gains are products, so a stored NaN would spread to every
  // group below the one it was set on.
  EXPECT_FALSE(mixer.setFloat("MusicVol", std::nanf("")));
  ASSERT_TRUE(mixer.getFloat("MusicVol", db));
  EXPECT_FLOAT_EQ(db, 0.f) << "a refused value changes nothing";

  // The new group hangs below SFX, whose own parameter was cleared above, so only Master's -6 dB
  // and the group's -20 dB count: 0.5012 * 0.1 = 0.0501.
  const int voice = mixer.addGroup("Voice", "VoiceVol", "SFX");
  ASSERT_GE(voice, 0);
  mixer.setFloat("VoiceVol", -20.f);
  EXPECT_NEAR(mixer.groupGain(voice), 0.5012f * 0.1f, 1e-4f);
  EXPECT_LT(mixer.addGroup("Voice", "Other"), 0) << "a group name is taken once";
}

TEST(AudioSource, SilentBackendEndsASourceAfterItsClipLength) {
  struct Case {
    float pitch;
    bool loop;
    float seconds;     // of game frames run
    bool playing;
    float time;        // expected time() when playing
  };
  // Clip time moves by seconds * pitch against a 0.5 s clip. At pitch 2, 0.2 s reaches 0.4 and
  // still plays, while 0.3 s would reach 0.6 and has ended. The loop wraps: 1.25 s is two full
  // rounds plus 0.25.
  const Case cases[] = {
      {1.f, false, 0.45f, true, 0.45f}, {1.f, false, 0.55f, false, 0.f},
      {2.f, false, 0.2f, true, 0.4f},   {2.f, false, 0.3f, false, 0.f},
      {1.f, true, 1.25f, true, 0.25f},
  };
  for (const Case& c : cases) {
    // A fresh rig for each case keeps the voice count below free of voices from the case before.
    AudioRig r;
    AudioSource* s = r.source("SFX", tone("beep", 0.5f));
    s->pitch = c.pitch;
    s->loop = c.loop;
    s->play();
    EXPECT_TRUE(s->isPlaying());
    r.te.run(c.seconds);
    EXPECT_EQ(s->isPlaying(), c.playing) << "pitch " << c.pitch << " loop " << c.loop << " after " << c.seconds;
    if (c.playing) {
      EXPECT_NEAR(s->time(), c.time, 1e-3f);
    }
    // A finished voice is removed from the backend's map rather than kept in a stopped state, so
    // the map's size is the number of sounds still playing.
    EXPECT_EQ(r.voices().size(), c.playing ? 1u : 0u) << "the backend's voice ends with it";
  }
}

TEST(AudioSource, SoundsPlayOnThroughAPause) {
  AudioRig r;
  AudioSource* music = r.source("Music", tone("theme", 1.f));
  music->play();
  // With a time scale of 0 scaled game time stands still, so the 0.5 s the music gains must come
  // from unscaled time.
  Time::setTimeScale(0.f);
  r.te.run(0.5f);
  EXPECT_NEAR(music->time(), 0.5f, 1e-3f);
}

TEST(AudioSource, OneShotsOverlapAndStopEndsEverything) {
  AudioRig r;
  AudioClipPtr click = tone("click", 0.1f);
  AudioSource* sfx = r.source("SFX", tone("loop", 2.f));
  sfx->play();
  sfx->playOneShot(click);
  // Two frames are about 0.033 s, well inside the 0.1 s click, so the first click is still
  // sounding when the second starts: the clip plus two clicks make three voices.
  r.te.frames(2);
  sfx->playOneShot(click, 0.5f);
  EXPECT_EQ(r.voices().size(), 3u);
  EXPECT_NEAR(sfx->time(), 2.f / 60.f, 1e-4f) << "one-shots leave the clip's own time alone";
  r.te.run(0.2f);
  EXPECT_EQ(r.voices().size(), 1u) << "the clicks ended, the clip plays on";
  // Starts another click so that stop() has both a clip and a one-shot to end.
  sfx->playOneShot(click);
  sfx->stop();
  EXPECT_FALSE(sfx->isPlaying());
  EXPECT_TRUE(r.voices().empty());

  // Playing again starts over; disabling stops.
  sfx->play();
  // Moves the clip to 0.5 s first, so that the 0 read after the second play() proves a restart and
  // not a source that never advanced.
  r.te.run(0.5f);
  sfx->play();
  EXPECT_FLOAT_EQ(sfx->time(), 0.f);
  sfx->setEnabled(false);
  EXPECT_FALSE(sfx->isPlaying());
  sfx->play();
  EXPECT_FALSE(sfx->isPlaying()) << "a disabled source does not play";
}

TEST(AudioSource, BackendGetsVolumeTimesMixerTimesListener) {
  AudioRig r;
  // Both clips last 5 s, far longer than the few frames run here, so no voice ends and the indexes
  // into gains() keep their meaning.
  AudioSource* sfx = r.source("SFX", tone("hit", 5.f));
  sfx->volume = 0.5f;
  r.audio.mixer().setFloat("SfxVol", -6.f);
  sfx->play();
  sfx->playOneShot(tone("click", 5.f), 0.5f);
  // Reads the voices afresh on each call, in voice id order: index 0 is the clip started by
  // play(), index 1 the one-shot.
  auto gains = [&] {
    std::vector<float> g;
    for (const auto& [id, v] : r.voices()) g.push_back(v.gain);
    return g;
  };
  ASSERT_EQ(gains().size(), 2u);
  EXPECT_NEAR(gains()[0], 0.5f * 0.501f, 1e-3f);
  // The one-shot's own scale multiplies the source volume: 0.5 * 0.5 = 0.25, then the mixer's
  // 0.501.
  EXPECT_NEAR(gains()[1], 0.25f * 0.501f, 1e-3f);

  // Changes reach playing voices on the next frame.
  r.audio.mixer().setFloat("MusicVol", -80.f);
  // The listener volume scales the whole output, so the clip falls to 0.5 * 0.501 * 0.5 = 0.125.
  // The Music change just above must not show in an SFX voice.
  AudioListener::setVolume(0.5f);
  r.te.frames(1);
  EXPECT_NEAR(gains()[0], 0.5f * 0.501f * 0.5f, 1e-3f);
  sfx->mute = true;
  r.te.frames(1);
  EXPECT_FLOAT_EQ(gains()[0], 0.f);
  EXPECT_TRUE(sfx->isPlaying()) << "muted, not stopped";

  // An unknown group plays into Master.
  sfx->mute = false;
  sfx->outputGroup = "Voices";
  r.te.frames(1);
  // The SFX reduction no longer applies and Master is at 0 dB, which leaves source volume times
  // listener volume: 0.25.
  EXPECT_NEAR(gains()[0], 0.5f * 0.5f, 1e-3f);
}

TEST(AudioClip, SamplesAreCheckedAndConverted) {
  const std::int16_t pcm[] = {0, 16384, -32768, 32767};
  // Samples are interleaved, so four values in two channels make two frames. 16-bit values are
  // scaled by 32768: 16384 becomes 0.5 and -32768 exactly -1.
  AudioClipPtr c = AudioClip::fromSamples("pcm", 2, std::span<const std::int16_t>(pcm));
  EXPECT_EQ(c->frames(), 2u);
  EXPECT_NEAR(c->samples()[1], 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(c->samples()[2], -1.f);
  EXPECT_NEAR(c->length(), 2.f / 44100.f, 1e-9f);
  EXPECT_FLOAT_EQ(AudioClip::fromSamples("loud", 1, std::vector<float>{3.f})->samples()[0], 1.f) << "clipped";

  // Three channels are refused even though six samples divide evenly into them. The next two cases
  // fail on an incomplete stereo frame and on a NaN sample.
  EXPECT_THROW(AudioClip::fromSamples("x", 3, std::vector<float>(6)), std::invalid_argument);
  EXPECT_THROW(AudioClip::fromSamples("x", 2, std::vector<float>(3)), std::invalid_argument);
  EXPECT_THROW(AudioClip::fromSamples("x", 1, std::vector<float>{0.f, std::nanf("")}), std::invalid_argument);

  SynthRecipe tune;
  tune.name = "tune";
  tune.notes = {{440.f, 0.25f}, {0.f, 0.25f}};
  tune.channels = 2;
  AudioClipPtr t = synthesize(tune);
  EXPECT_NEAR(t->length(), 0.5f, 1e-4f);
  // Both notes last 0.25 s, so the middle of the interleaved samples is where the tone ends and
  // the rest begins, for both channels at once.
  const std::size_t half = t->samples().size() / 2;
  float peakSound = 0.f, peakRest = 0.f;
  for (std::size_t i = 0; i < half; ++i) peakSound = std::max(peakSound, std::abs(t->samples()[i]));
  for (std::size_t i = half; i < 2 * half; ++i) peakRest = std::max(peakRest, std::abs(t->samples()[i]));
  EXPECT_NEAR(peakSound, 0.5f, 0.01f);
  EXPECT_FLOAT_EQ(peakRest, 0.f) << "a 0 Hz note is a rest";
}

TEST(AudioSource, SceneFilesDescribeClipsAndNameTheMixer) {
  AudioRig r;
  // Has to come before the load, because the Button's clip is given only by name and is looked up
  // in the library.
  AudioClips::add(tone("menu click", 0.1f));
  r.te.load(R"({"objects": [
    {"name": "BGM", "components": [{"type": "AudioSource", "outputGroup": "Music", "loop": true,
       "clip": {"name": "theme", "waveform": "triangle", "notes": [[262, 0.5], [330, 0.5]]}}]},
    {"name": "Button", "components": [{"type": "AudioSource", "playOnCreate": false, "clip": "menu click"}]}
  ]})");
  AudioSource* bgm = r.te.scene().find("BGM")->get<AudioSource>();
  EXPECT_TRUE(bgm->isPlaying()) << "plays on creation";
  EXPECT_NEAR(bgm->clip->length(), 1.f, 1e-4f);
  // Compares pointers: the source and the library share one clip object.
  EXPECT_EQ(AudioClips::find("theme"), bgm->clip) << "a described clip joins the library";
  EXPECT_FALSE(r.te.scene().find("Button")->get<AudioSource>()->isPlaying());

  struct Bad {
    const char* json;
    const char* message;
  };
  const Bad bad[] = {
      {R"({"type": "AudioSource", "clip": "menu clik"})", "unknown audio clip 'menu clik'; did you mean 'menu click'?"},
      {R"({"type": "AudioSource", "clip": {"name": "z", "waveform": "organ"}})", "/clip/waveform: unknown waveform"},
      {R"({"type": "AudioSource", "clip": {"name": "z", "seconds": 0}})", "/clip/seconds: length must be above 0"},
      {R"({"type": "AudioSource", "volume": 2})", "value 2 is out of range"},
  };
  // Each fragment is wrapped in an otherwise valid scene, so the only thing to object to is the
  // component itself. A load that succeeds counts as a failure.
  for (const Bad& b : bad) {
    try {
      r.te.load(std::string(R"({"objects": [{"name": "S", "components": [)") + b.json + "]}]}");
      ADD_FAILURE() << "accepted " << b.json;
    } catch (const SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
    }
  }
  LoadContext ctx;
  AudioMixer* m = nullptr;
  // A mixer field is read by name: "Main" resolves to the running audio system's own mixer, not to
  // a copy.
  FieldCodec<AudioMixer*>::read(m, "Main", ctx, "/mixer");
  EXPECT_EQ(m, &r.audio.mixer());
  EXPECT_THROW(FieldCodec<AudioMixer*>::read(m, "Effects", ctx, "/mixer"), SceneError);
}

// The device backend, on SDL's dummy driver (no sound card needed).
struct DriverGuard {
  // SDL reads this variable when its audio starts, so a guard must exist before openDevice is
  // called. Declared ahead of the rig, it is also destroyed after it.
  explicit DriverGuard(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }
  ~DriverGuard() { unsetenv("SDL_AUDIODRIVER"); }
};

TEST(AudioDevice, PlaysThroughSdlMixerAndKeepsTheSameState) {
  DriverGuard dummy("dummy");
  AudioRig r;
  AudioSource* s = r.source("SFX", tone("long", 3.f));
  s->play();
  r.te.run(0.5f);
  // The sound is already 0.5 s in when the device opens, so the switch has to hand over a playing
  // voice together with its position.
  ASSERT_TRUE(r.audio.openDevice());
  EXPECT_STREQ(r.audio.backend().name(), "SDL2_mixer");
  // With channel -1, Mix_Playing returns how many channels are playing, so it serves here as the
  // device's voice count.
  EXPECT_EQ(Mix_Playing(-1), 1) << "the sound carries on on the device";
  EXPECT_NEAR(s->time(), 0.5f, 1e-3f);

  s->playOneShot(tone("short", 0.05f));
  EXPECT_EQ(Mix_Playing(-1), 2);
  s->volume = 0.25f;
  r.te.frames(1);
  s->stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(Mix_Playing(-1), 0);

  s->pitch = 2.f;
  s->loop = true;
  s->play();
  s->setTime(2.5f);  // the rest of the clip, then the whole clip round and round
  r.te.run(0.4f);
  EXPECT_TRUE(s->isPlaying());
  // From 2.5 s, 0.4 s at pitch 2 adds 0.8, giving 3.3 s. The 3 s clip has wrapped once, which
  // leaves 0.3.
  EXPECT_NEAR(s->time(), 0.3f, 0.01f);
  r.audio.closeDevice();
  EXPECT_STREQ(r.audio.backend().name(), "silent");
  EXPECT_TRUE(s->isPlaying());
}

TEST(AudioDevice, ADeviceThatDoesNotOpenLeavesTheGameSilentButWorking) {
  DriverGuard missing("no-such-driver");
  AudioRig r;
  AudioSource* s = r.source("SFX", tone("beep", 0.2f));
  EXPECT_FALSE(r.audio.openDevice());
  EXPECT_FALSE(r.audio.deviceOpen());
  // After the failed open the silent backend still keeps time, so the 0.2 s beep starts and ends
  // as usual within the 0.3 s run.
  s->play();
  r.te.run(0.3f);
  EXPECT_FALSE(s->isPlaying());
}

}  // namespace
}  // namespace cb
