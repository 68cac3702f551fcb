// The options panel and the settings menu: the stored keys, what each handler
// writes and applies, the reset, and pausing.

#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "battle/CamController.h"
#include "frontend/OptionsMenu.h"
#include "frontend/Settings.h"
#include "platform/audio/Audio.h"
#include "platform/core/SceneObject.h"
#include "platform/render/GraphicsSettings.h"
#include "platform/time/Clock.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/store/ProfileStore.h"
#include "frontend/MenuTestSupport.h"
#include "support/TestEngine.h"

namespace cb::test {
namespace {

// The camera's shared speeds outlive a test; each one starts from the values the game starts with.
struct CameraSpeeds {
  // The copies are taken when the object is built, so it has to exist before anything changes the
  // shared speeds.
  float move = CamController::movespeed, zoom = CamController::zoomSpeed,
        sensitivity = CamController::mouseSensitivity, clamp = CamController::clampAngle;
  // Being a destructor, this also runs when a failed ASSERT leaves the test early, so the next
  // test still finds the starting speeds.
  ~CameraSpeeds() {
    CamController::movespeed = move;
    CamController::zoomSpeed = zoom;
    CamController::mouseSensitivity = sensitivity;
    CamController::clampAngle = clamp;
  }
};

/// A settings menu as the scenes carry it: the component on an active object, its menu hidden.
struct SettingsMenu : TestEngine {
  // Built together with the fixture, so the speeds are copied before build() lets Settings
  // overwrite them.
  CameraSpeeds speeds;
  Settings* settings = nullptr;
  SceneObject* menu = nullptr;

  // Makes a slider under the menu and stands it at its preset. The maximum is set before the
  // value, so a preset such as 150.7 already lies inside the range when it is set, and no listener
  // hears of it.
  Slider* slider(const char* name, float preset, float max) {
    auto* s = scene().createObject(name, menu)->add<Slider>();
    s->maxValue = max;
    s->setValueWithoutNotify(preset);
    return s;
  }
  // Returns the object that carries the dropdown, not the component, because the Settings fields
  // refer to the holder; dropdownValue() goes back from the holder to the component.
  SceneObject* dropdown(const char* name, int options) {
    SceneObject* o = scene().createObject(name, menu);
    auto* d = o->add<Dropdown>();
    for (int i = 0; i < options; ++i) d->options.push_back({std::to_string(i), {}});
    return o;
  }
  int dropdownValue(const Ref<SceneObject>& holder) { return holder->get<Dropdown>()->value; }

  // Wires up the whole menu and runs the one frame in which Settings reads the profile. Whatever a
  // test wants found in the profile has to be stored before this call.
  void build(bool multiplayer = false) {
    SceneObject* holder = scene().createObject("Settings");
    holder->setActive(false);  // wired up before its first frame, as a scene file would be
    // The menu hangs below the holder and has its own active flag, so it stays hidden when the
    // holder is switched on at the end and the component runs.
    menu = scene().createObject("Settings menu", holder);
    menu->setActive(false);
    settings = holder->add<Settings>();
    settings->multiplayer = multiplayer;
    settings->menu = menu;
    settings->brightnessSlider = slider("Brightness", 0.5f, 1.f);
    settings->volumeSlider = slider("Volume", 0.8f, 1.f);
    // The fraction matters: the distance is stored as a whole number, so a reset from this preset
    // leaves 150 in the profile.
    settings->shadowDistanceSlider = slider("Shadow distance", 150.7f, 300.f);
    settings->camMoveSpeedSlider = slider("Move speed", 10.f, 40.f);
    settings->camZoomSpeedSlider = slider("Zoom speed", 2.f, 10.f);
    settings->camMouseSensitivitySlider = slider("Sensitivity", 3.f, 10.f);
    settings->camClampAngleSlider = slider("Clamp", 30.f, 80.f);
    settings->qualityDropdown = dropdown("Quality", 6);
    settings->antiAliasingDropdown = dropdown("AA", 4);
    settings->VsyncDropdown = dropdown("Vsync", 3);
    settings->textureQualityDropdown = dropdown("Texture", 4);
    settings->blendWeightsDropdown = dropdown("Weights", 3);
    settings->anisotropicFilteringDropdown = dropdown("Aniso", 3);
    settings->shadowCascadesDropdown = dropdown("Cascades", 3);
    settings->shadowProjectionDropdown = dropdown("Projection", 2);
    // The panels have to exist before the lookups below, which find them by name among the menu's
    // children.
    for (const char* tab : {"General", "Sound", "Lighting", "Camera"}) scene().createObject(tab, menu);
    settings->generalPanel = menu->findChild("General");
    settings->musicPanel = menu->findChild("Sound");
    settings->lightingPanel = menu->findChild("Lighting");
    settings->cameraPanel = menu->findChild("Camera");
    // Only now does the component come alive, with every field set; the frame after it does the
    // first reading, or the reset.
    holder->setActive(true);
    frames(1);
  }
  ProfileStore& store() { return engine.profile(); }
  GraphicsSettings& graphics() { return engine.system<GraphicsSettings>(); }
};

// The keys a reset writes. The fresh-profile test compares the whole set, so a setting added to
// the reset has to be added here too.
const std::set<std::string> kSettingsKeys{
    "QualityLevel", "AntiAliasing", "Vsync", "textureQuality", "blendWeights", "anisotropicFiltering",
    "shadowDistance", "shadowCascades", "shadowProjection", "ambientLight", "volume", "camMoveSpeed",
    "camZoomSpeed", "camMouseSensitivity", "camClampAngle"};

// A set has no regard for the order in which the store lists its entries, so two profiles compare
// by their keys alone.
std::set<std::string> keysOf(const ProfileStore& s) {
  std::set<std::string> out;
  for (const ProfileEntry& e : s.entries()) out.insert(e.key);
  return out;
}

// What counts as fresh is a camMoveSpeed that reads 0, not an empty profile: this one already
// holds two keys of other screens and is reset all the same.
TEST(Settings, AFreshProfileGetsTheEngineValuesAndTheSliderPresetsSoTheCameraMoves) {
  SettingsMenu m;
  m.store().setInt("Coins", 120);
  m.store().setFloat("MusicVolume", 0.3f);
  m.build();
  // The reset wrote the settings keys and nothing else.
  std::set<std::string> expected = kSettingsKeys;
  // The two keys stored before the reset must still be there, and the checks below see that their
  // values are untouched as well.
  expected.insert({"Coins", "MusicVolume"});
  EXPECT_EQ(keysOf(m.store()), expected);
  EXPECT_EQ(m.store().getInt("Coins"), 120);
  EXPECT_FLOAT_EQ(m.store().getFloat("MusicVolume"), 0.3f);
  // The level comes from the engine, not from the quality dropdown, which was built standing at 0.
  EXPECT_EQ(m.store().getInt("QualityLevel"), 3);
  EXPECT_EQ(m.store().getInt("shadowDistance"), 150);  // the slider's 150.7 cut toward zero
  EXPECT_EQ(m.store().getInt("blendWeights"), 0);       // one bone weight
  EXPECT_FLOAT_EQ(m.store().getFloat("volume"), 0.8f);
  // The battle camera's shared speeds are the presets: it moves, zooms and turns.
  EXPECT_FLOAT_EQ(CamController::movespeed, 10.f);
  // Each speed is compared with a different preset (10, 2, 3, 30), so two sliders wired to each
  // other's speed would show up here.
  EXPECT_FLOAT_EQ(CamController::zoomSpeed, 2.f);
  EXPECT_FLOAT_EQ(CamController::mouseSensitivity, 3.f);
  EXPECT_FLOAT_EQ(CamController::clampAngle, 30.f);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.8f);
  // One brightness value becomes a grey: 0.5 goes to red, green and blue, while alpha stays 1.
  EXPECT_EQ(m.graphics().ambientLight, glm::vec4(0.5f, 0.5f, 0.5f, 1.f));
  EXPECT_TRUE(m.settings->object().activeInTree());
  EXPECT_FALSE(Settings::settingsMenuActive());
}

TEST(Settings, StoredValuesAreAppliedAndShownOnTheFirstFrame) {
  SettingsMenu m;
  ProfileStore& s = m.store();
  s.setFloat("camMoveSpeed", 22.f);  // not 0: no reset
  s.setInt("QualityLevel", 1);
  // This key holds the sample count itself, not the dropdown's index. The choices 2, 4 and 8 stand
  // at indices 1, 2 and 3, so the 4 stored here must show as index 2 below.
  s.setInt("AntiAliasing", 4);
  s.setInt("Vsync", 2);
  s.setInt("textureQuality", 1);
  // This key, unlike the sample count, holds the dropdown's index: 0 means one bone, 1 means two
  // and 2 means four, hence the 4 expected below.
  s.setInt("blendWeights", 2);
  s.setInt("anisotropicFiltering", 2);
  s.setInt("shadowDistance", 40);
  // Also an index: 1 gives two cascades and 2 gives four, so the engine must read 4 while the
  // dropdown shows 2.
  s.setInt("shadowCascades", 2);
  s.setInt("shadowProjection", 0);
  s.setFloat("ambientLight", 0.9f);
  s.setFloat("volume", 0.25f);
  m.build();
  const GraphicsSettings& g = m.graphics();
  EXPECT_EQ(g.qualityLevel(), 1);
  EXPECT_EQ(g.antiAliasing, 4);
  EXPECT_EQ(g.vSyncCount, 2);
  EXPECT_EQ(g.textureReduction, 1);
  EXPECT_EQ(g.boneWeights, 4);
  EXPECT_EQ(g.anisotropic, AnisotropicFiltering::ForcedOn);
  EXPECT_FLOAT_EQ(g.shadowDistance, 40.f);
  EXPECT_EQ(g.shadowCascades, 4);
  EXPECT_EQ(g.shadowProjection, ShadowProjection::CloseFit);
  EXPECT_EQ(g.ambientLight, glm::vec4(0.9f, 0.9f, 0.9f, 1.f));
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.25f);
  EXPECT_FLOAT_EQ(CamController::movespeed, 22.f);
  EXPECT_EQ(m.dropdownValue(m.settings->qualityDropdown), 1);
  EXPECT_EQ(m.dropdownValue(m.settings->antiAliasingDropdown), 2);
  EXPECT_EQ(m.dropdownValue(m.settings->shadowCascadesDropdown), 2);
  // The slider was built at 150.7; reading 40 shows that the stored value replaced the preset and
  // not the other way round.
  EXPECT_FLOAT_EQ(m.settings->shadowDistanceSlider->value, 40.f);
  EXPECT_FLOAT_EQ(m.settings->camMoveSpeedSlider->value, 22.f);
  EXPECT_EQ(s.getInt("QualityLevel"), 1) << "no reset on a profile that has camera settings";
}

TEST(Settings, AnAntiAliasingCountThatIsNoChoiceGoesToTheEngineUnchanged) {
  SettingsMenu m;
  // Any speed other than 0 will do. Without it the profile would count as fresh and the reset
  // would overwrite the sample count under test.
  m.store().setFloat("camMoveSpeed", 5.f);
  m.store().setInt("AntiAliasing", 3);
  m.build();
  EXPECT_EQ(m.graphics().antiAliasing, 3);
  EXPECT_EQ(m.dropdownValue(m.settings->antiAliasingDropdown), 0) << "the dropdown is left as it was";
  // The odd count also stays in the profile: showing the menu does not write the dropdown's choice
  // back over it.
  EXPECT_EQ(m.store().getInt("AntiAliasing"), 3);
}

TEST(Settings, EachHandlerStoresItsKeyAndAppliesItWithoutSaving) {
  SettingsMenu m;
  m.build();
  Settings& st = *m.settings;
  // This has to be a reference, since the lambdas in the table read it after each handler has run
  // and must see the live settings.
  const GraphicsSettings& g = m.graphics();
  // One row calls a handler with a dropdown index, then checks two numbers that may differ: what
  // the profile holds and what the engine got. For blend weights, index 2 is stored as 2 and
  // applied as 4 bones.
  struct Case {
    const char* key;
    void (Settings::*handler)(int);
    int index, stored;
    std::function<int()> applied;
    int expected;
  };
  // The order of the two anti-aliasing rows counts: the second leaves 2 in the profile, and the
  // check after the loop relies on that.
  const std::vector<Case> cases{
      {"AntiAliasing", &Settings::AntiAliasing, 3, 8, [&] { return g.antiAliasing; }, 8},
      {"AntiAliasing", &Settings::AntiAliasing, 1, 2, [&] { return g.antiAliasing; }, 2},
      {"Vsync", &Settings::VSync, 2, 2, [&] { return g.vSyncCount; }, 2},
      {"textureQuality", &Settings::TextureQuality, 3, 3, [&] { return g.textureReduction; }, 3},
      {"blendWeights", &Settings::SetBlendWeights, 1, 1, [&] { return g.boneWeights; }, 2},
      {"blendWeights", &Settings::SetBlendWeights, 2, 2, [&] { return g.boneWeights; }, 4},
      {"anisotropicFiltering", &Settings::SetAnisotropicFiltering, 1, 1, [&] { return int(g.anisotropic); }, 1},
      {"shadowCascades", &Settings::SetShadowCascades, 2, 2, [&] { return g.shadowCascades; }, 4},
      {"shadowProjection", &Settings::SetShadowProjection, 0, 0, [&] { return int(g.shadowProjection); }, 0},
  };
  for (const Case& c : cases) {
    (st.*c.handler)(c.index);
    EXPECT_EQ(m.store().getInt(c.key), c.stored) << c.key << " " << c.index;
    EXPECT_EQ(c.applied(), c.expected) << c.key << " " << c.index;
  }
  // An index past the four sample counts stores nothing.
  st.AntiAliasing(4);
  // Still the 2 from the table's second row, so the index out of range did not touch the key.
  EXPECT_EQ(m.store().getInt("AntiAliasing"), 2);

  // The slider handlers take no argument and read their slider, so the test places the slider
  // silently and then calls the handler itself.
  st.shadowDistanceSlider->setValueWithoutNotify(87.9f);
  st.SetShadowDistance();
  EXPECT_EQ(m.store().getInt("shadowDistance"), 87);
  // The engine gets the exact 87.9 while the profile keeps 87, so the two differ until the stored
  // value is applied again.
  EXPECT_FLOAT_EQ(g.shadowDistance, 87.9f);
  st.brightnessSlider->setValueWithoutNotify(0.2f);
  st.SetAmbientLight();
  EXPECT_EQ(g.ambientLight, glm::vec4(0.2f, 0.2f, 0.2f, 1.f));
  EXPECT_FLOAT_EQ(m.store().getFloat("ambientLight"), 0.2f);
  st.camZoomSpeedSlider->setValueWithoutNotify(7.f);
  st.SetCamZoomSpeed();
  EXPECT_FLOAT_EQ(CamController::zoomSpeed, 7.f);
  EXPECT_FLOAT_EQ(m.store().getFloat("camZoomSpeed"), 7.f);
  st.Mute();
  EXPECT_FLOAT_EQ(m.store().getFloat("volume"), 0.f);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.f);
  // Muting moves the slider too, so the panel shows the same 0 that was stored and applied.
  EXPECT_FLOAT_EQ(st.volumeSlider->value, 0.f);
}

TEST(Settings, AQualityLevelKeepsWhatThePlayerChoseInDetail) {
  SettingsMenu m;
  m.build();
  // The detailed choices are made before the level changes. SetQuality() must then put the stored
  // details back on top of the new level's own values.
  m.settings->AntiAliasing(3);  // 8 samples
  m.settings->SetShadowCascades(1);
  m.settings->SetQuality(0);
  EXPECT_EQ(m.graphics().qualityLevel(), 0);
  EXPECT_EQ(m.store().getInt("QualityLevel"), 0);
  EXPECT_EQ(m.graphics().antiAliasing, 8);
  // Index 1 stands for two cascades.
  EXPECT_EQ(m.graphics().shadowCascades, 2);
  // The 150 rather than the slider's 150.7 shows that the distance was taken from the profile,
  // where the fraction had already been cut.
  EXPECT_FLOAT_EQ(m.graphics().shadowDistance, 150.f) << "the stored distance, not the level's 0";
  EXPECT_EQ(m.dropdownValue(m.settings->antiAliasingDropdown), 3);
  // What the player cannot choose in detail follows the level.
  EXPECT_FLOAT_EQ(m.graphics().preset().renderScale, 0.5f);
}

TEST(Settings, TabsShowOnePanelAndTheMenuPausesOutsideTheNetworkedBattle) {
  // Each round builds its own engine and menu, so neither the open panel nor the time scale of the
  // first round reaches the second.
  for (bool multiplayer : {false, true}) {
    SettingsMenu m;
    m.build(multiplayer);
    m.settings->CameraPanelActive();
    EXPECT_TRUE(m.settings->cameraPanel->isActive());
    // The addresses of the fields are listed, so the loop looks at the settings' own references
    // without copying them.
    for (auto* other : {&m.settings->generalPanel, &m.settings->musicPanel, &m.settings->lightingPanel})
      EXPECT_FALSE((*other)->isActive());
    m.settings->GeneralPanelActive();
    EXPECT_TRUE(m.settings->generalPanel->isActive());
    EXPECT_FALSE(m.settings->cameraPanel->isActive());

    m.settings->openSettingsMenu();
    EXPECT_TRUE(Settings::settingsMenuActive());
    // Only a local game may stand still: the scale drops to 0 there, while in the networked battle
    // it stays at 1 although the menu is just as open.
    EXPECT_FLOAT_EQ(Time::timeScale(), multiplayer ? 1.f : 0.f);
    m.settings->closeSettingsMenu();
    EXPECT_FALSE(Settings::settingsMenuActive());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
  }
}

// The options panel ---------------------------------------------------------------

struct OptionsPanel : TestEngine {
  OptionsMenu* options = nullptr;
  // Like the settings menu, the panel is wired while inactive and reads the profile in its first
  // frame, so stored values have to be set before this call.
  void build() {
    SceneObject* panel = scene().createObject("Options panel");
    panel->setActive(false);
    options = panel->add<OptionsMenu>();
    options->mixer = &engine.system<Audio>().mixer();
    options->MusicSlider = scene().createObject("Music", panel)->add<Slider>();
    options->SfxSlider = scene().createObject("Sfx", panel)->add<Slider>();
    options->musicVolText = scene().createObject("Music text", panel)->add<Text>();
    options->sfxVolText = scene().createObject("Sfx text", panel)->add<Text>();
    options->low = scene().createObject("Low", panel)->add<Toggle>();
    options->med = scene().createObject("Med", panel)->add<Toggle>();
    options->high = scene().createObject("High", panel)->add<Toggle>();
    panel->setActive(true);
    frames(1);
  }
  // Reads back a mixer parameter. An unknown name fails the test but does not stop it, and the
  // result is then the initial 0 unless the mixer wrote something.
  float decibels(const char* parameter) {
    float db = 0.f;
    EXPECT_TRUE(engine.system<Audio>().mixer().getFloat(parameter, db));
    return db;
  }
};

TEST(OptionsMenu, AFreshProfileShowsThreeQuartersAndTheMediumQuality) {
  OptionsPanel p;
  p.build();
  EXPECT_FLOAT_EQ(p.options->MusicSlider->value, 0.75f);
  EXPECT_FLOAT_EQ(p.options->SfxSlider->value, 0.75f);
  EXPECT_EQ(p.options->musicVolText->text, "75 %");
  EXPECT_EQ(p.options->sfxVolText->text, "75 %");
  // The slider is linear and the mixer works in decibels: 0.75 becomes 20 * log10(0.75), about
  // -2.5 dB.
  EXPECT_NEAR(p.decibels("MusicVol"), 20.f * std::log10(0.75f), 1e-4f);
  // With no stored choice, the medium toggle goes with engine level 3.
  EXPECT_EQ(p.engine.system<GraphicsSettings>().qualityLevel(), 3);
  EXPECT_TRUE(p.options->med->isOn);
  EXPECT_FALSE(p.options->low->isOn);
  EXPECT_FALSE(p.options->high->isOn);
}

TEST(OptionsMenu, TheStoredQualityPicksItsToggle) {
  struct Case {
    int quality;
    const char* on;
  };
  // Only 5 and 0 have a toggle of their own; whatever lies between them, and even 9, which is past
  // the highest, falls to the medium one.
  for (const Case& c : {Case{5, "high"}, Case{0, "low"}, Case{1, "med"}, Case{4, "med"}, Case{9, "med"}}) {
    OptionsPanel p;
    // This panel keeps its choice under "Quality", apart from the "QualityLevel" of the settings
    // menu, though both set the same engine level.
    p.engine.profile().setInt("Quality", c.quality);
    p.build();
    const std::string on = p.options->high->isOn ? "high" : p.options->low->isOn ? "low" : p.options->med->isOn ? "med" : "";
    EXPECT_EQ(on, c.on) << c.quality;
  }
}

TEST(OptionsMenu, SlidersStoreSaveAndAZeroSliderIsSilence) {
  OptionsPanel p;
  p.build();
  p.options->MusicSlider->setValueWithoutNotify(0.f);
  p.options->SetMusicLevel();
  // The default of -1 tells a stored 0 from a key that was never written.
  EXPECT_FLOAT_EQ(p.engine.profile().getFloat("MusicVolume", -1.f), 0.f);
  // The logarithm of 0 is minus infinity. The mixer has to accept it, and the group's gain below
  // must come out as exactly 0, not merely very small.
  EXPECT_TRUE(std::isinf(p.decibels("MusicVol")) && p.decibels("MusicVol") < 0.f);
  EXPECT_EQ(p.options->musicVolText->text, "0 %");
  const int music = p.engine.system<Audio>().mixer().findGroup("Music");
  EXPECT_EQ(p.engine.system<Audio>().mixer().groupGain(music), 0.f);
  p.options->SfxSlider->setValueWithoutNotify(0.333f);
  p.options->SetSfxLevel();
  EXPECT_EQ(p.options->sfxVolText->text, "33 %");
  p.options->SetQuality(5);
  EXPECT_EQ(p.engine.profile().getInt("Quality"), 5);
  EXPECT_EQ(p.engine.system<GraphicsSettings>().qualityLevel(), 5);
}

// Where the panels live ------------------------------------------------------------

TEST(SettingsInTheGame, AFreshProfilesFirstBattleHasACameraThatMovesTurnsAndZooms) {
  // Declared ahead of the zeroing, so it keeps the real starting speeds and gives them back at the
  // end.
  CameraSpeeds kept;
  // From zero, a speed above zero after entering the battle can only have been set by the scene
  // itself.
  CamController::movespeed = CamController::zoomSpeed = CamController::mouseSensitivity = CamController::clampAngle = 0.f;
  MenuScenes m;
  m.enter(kBattleScene);
  m.frames(2);
  EXPECT_GT(CamController::movespeed, 0.f);
  EXPECT_GT(CamController::zoomSpeed, 0.f);
  EXPECT_GT(CamController::mouseSensitivity, 0.f);
  EXPECT_GT(CamController::clampAngle, 0.f);
  // Being above 0, the stored speed also marks the profile as set up, so later starts apply it
  // instead of resetting.
  EXPECT_GT(m.profile().getFloat("camMoveSpeed"), 0.f);
  EXPECT_FALSE(Settings::settingsMenuActive()) << "the menu stays hidden until opened";
}

TEST(SettingsInTheGame, TheMainMenuOpensTheOptionsPanelAndTheSettingsMenu) {
  // The main menu carries the settings as well and sets the shared speeds when it starts.
  CameraSpeeds kept;
  MenuScenes m;
  m.enter(kMainMenuScene);
  m.frames(2);
  m.click("Options button");
  EXPECT_TRUE(m.shown("/Canvas/Options panel"));
  EXPECT_EQ(m.text("/Canvas/Options panel/Box/Music value"), "75 %");
  // click() finds active elements only, so this one can be clicked only because the panel has
  // really opened.
  m.click("Options close");
  EXPECT_FALSE(m.shown("/Canvas/Options panel"));
  m.click("Settings button");
  EXPECT_TRUE(Settings::settingsMenuActive());
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.f);
  // Game time stands still here, yet the click arrives: the pointer handling goes by frames, not
  // by the time scale. Without that a paused player could not close the menu.
  m.click("Camera tab");
  EXPECT_TRUE(m.shown("/Canvas/Settings/Settings menu/Box/Camera panel"));
  EXPECT_FALSE(m.shown("/Canvas/Settings/Settings menu/Box/General panel"));
  m.click("Settings close");
  EXPECT_FALSE(Settings::settingsMenuActive());
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
}

}  // namespace
}  // namespace cb::test
