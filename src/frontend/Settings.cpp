// Settings, in the order of its hooks: creation (the static menu), first frame
// (the stored settings applied), the dropdown and slider handlers, the tabs,
// opening and closing, the reset.

#include "frontend/Settings.h"

#include <cmath>

#include "battle/CamController.h"
#include "frontend/LanguageManager.h"
#include "frontend/SceneTable.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/GraphicsSettings.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/time/Clock.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "progression/ProfileKeys.h"

namespace cb {

// One menu shared by all instances: onCreate points it at the newest, and opening, closing and
// settingsMenuActive go through it rather than through the instance's own field.
Ref<SceneObject> Settings::settingsMenu;

// False without a menu, and also when the menu itself is on but one of its parents is inactive.
bool Settings::settingsMenuActive() { return settingsMenu && settingsMenu->activeInTree(); }

namespace {

ProfileStore& store() { return Engine::current().profile(); }
GraphicsSettings& graphics() { return GraphicsSettings::current(); }

// Shows a stored choice without running the dropdown's handler, which would write the value back
// to the profile. An unset holder, or one without a Dropdown, is skipped.
void setDropdown(const Ref<SceneObject>& holder, int index) {
  if (!holder) return;
  if (Dropdown* d = holder->get<Dropdown>()) d->setValueWithoutNotify(index);
}

void setSlider(const Ref<Slider>& slider, float value) {
  if (slider) slider->setValueWithoutNotify(value);
}

// An unset slider reads as 0, and the handlers and ResetSettings store that 0 like any other
// value.
float sliderValue(const Ref<Slider>& slider) { return slider ? slider->value : 0.f; }

// The stored choices and what the engine takes for them.
bool applyBlendWeights(int choice) {
  // Indexed by the dropdown entry: choice 2 gives 4 weights. ResetSettings holds the reverse
  // mapping, so the two must change together.
  static constexpr int kWeights[] = {1, 2, 4};
  if (choice < 0 || choice > 2) return false;
  // Kept for the menu only: the game's models are rigid parts, not skinned meshes.
  graphics().boneWeights = kWeights[choice];
  return true;
}

bool applyAnisotropic(int choice) {
  if (choice < 0 || choice > 2) return false;
  // The choice is cast straight to the enum, so the dropdown's entries must keep the enum's
  // numeric order. The range check above keeps a bad stored number from becoming an undefined
  // kind.
  graphics().anisotropic = AnisotropicFiltering(choice);
  return true;
}

bool applyProjection(int choice) {
  if (choice < 0 || choice > 1) return false;
  graphics().shadowProjection = ShadowProjection(choice);
  return true;
}

// The reverse of kSamples in AntiAliasing: 4 samples give entry 2. A count without an entry, such
// as 3, gives -1, which tells the caller to leave the dropdown alone.
int antiAliasingIndex(int samples) {
  switch (samples) {
    case 0: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return -1;
  }
}

// One brightness for red, green and blue gives a neutral grey; alpha stays at 1.
void applyAmbient(float b) { graphics().ambientLight = {b, b, b, 1.f}; }

}  // namespace

// Creation --------------------------------------------------------------------

void Settings::onCreate() {
  if (menu) settingsMenu = menu;  // the newest menu loaded is the one the battle asks about
}

void Settings::onDestroy() {
  // A newer menu may have taken over the shared reference before this one is destroyed, so it is
  // cleared only while it still points at this instance's menu.
  if (menu && settingsMenu.get() == menu.get()) settingsMenu = {};
}

// First frame -----------------------------------------------------------------

void Settings::onFirstFrame() {
  // A stored move speed of 0 doubles as the mark of a profile without settings. The reset has to
  // run before anything below, because each later step reads the profile and moves the sliders
  // that the reset takes its values from.
  ProfileStore& s = store();
  // 1. The first time, what is in force now becomes the stored settings.
  if (resetSettingsOnStart || keys::camMoveSpeed().read(s) == 0.f) ResetSettings();

  // 2. The battle camera's shared speeds.
  CamController::movespeed = keys::camMoveSpeed().read(s);
  CamController::zoomSpeed = keys::camZoomSpeed().read(s);
  CamController::mouseSensitivity = keys::camMouseSensitivity().read(s);
  CamController::clampAngle = keys::camClampAngle().read(s);
  setSlider(camMoveSpeedSlider, CamController::movespeed);
  setSlider(camZoomSpeedSlider, CamController::zoomSpeed);
  setSlider(camMouseSensitivitySlider, CamController::mouseSensitivity);
  setSlider(camClampAngleSlider, CamController::clampAngle);

  // 3. The quality level.
  const int level = keys::qualityLevel().read(s);
  // The level goes first and the details after it; in the other order the level could overwrite
  // the player's detailed choices.
  graphics().setQualityLevel(level);
  setDropdown(qualityDropdown, level);

  // 4 to 7, 10 to 12. The detailed choices over it.
  applyStoredDetails();

  // 8. Ambient light.
  const float b = keys::ambientLight().read(s);
  applyAmbient(b);
  setSlider(brightnessSlider, b);

  // 9. Master volume.
  const float v = keys::volume().read(s);
  AudioListener::setVolume(v);
  setSlider(volumeSlider, v);

  // The language choice (ours, beside the settings).
  setDropdown(languageDropdown, int(LanguageManager::choice));
}

// Puts the stored detail choices back over the current quality level and lines up their controls.
// It only reads the profile, so SetQuality can call it as often as needed. For filtering, blend
// weights and projection, a stored number out of range leaves the engine's value as it was.
void Settings::applyStoredDetails() {
  ProfileStore& s = store();
  GraphicsSettings& g = graphics();

  const int anisotropic = keys::anisotropicFiltering().read(s);
  applyAnisotropic(anisotropic);
  setDropdown(anisotropicFilteringDropdown, anisotropic);

  const int weights = keys::blendWeights().read(s);
  applyBlendWeights(weights);
  setDropdown(blendWeightsDropdown, weights);

  // A stored count that is not 0, 2, 4 or 8 goes to the engine as it is; the dropdown stays.
  const int samples = keys::antiAliasing().read(s);
  g.antiAliasing = samples;
  if (const int index = antiAliasingIndex(samples); index >= 0) setDropdown(antiAliasingDropdown, index);

  const int vsync = keys::vsync().read(s);
  g.vSyncCount = vsync;
  setDropdown(VsyncDropdown, vsync);
  const int texture = keys::textureQuality().read(s);
  g.textureReduction = texture;
  setDropdown(textureQualityDropdown, texture);

  const int distance = keys::shadowDistance().read(s);
  g.shadowDistance = float(distance);
  setSlider(shadowDistanceSlider, float(distance));

  const int cascades = keys::shadowCascades().read(s);
  // The profile holds the dropdown entry, not the count: entries 0, 1 and 2 give 0, 2 and 4
  // cascades.
  g.shadowCascades = cascades * 2;
  setDropdown(shadowCascadesDropdown, cascades);

  const int projection = keys::shadowProjection().read(s);
  applyProjection(projection);
  setDropdown(shadowProjectionDropdown, projection);
}

// Dropdown handlers -----------------------------------------------------------

void Settings::SetLanguage(int choice) {
  if (choice < 0 || choice > 2) return;
  // Must be read before storeChoice, which changes the choice in force. Comparing languages rather
  // than choices avoids a needless reload: going from Automatic to Chinese while Automatic already
  // gives Chinese restarts nothing.
  const int before = LanguageManager::getLanguageType();
  LanguageManager::storeChoice(store(), LanguageManager::Choice(choice));
  SceneManager& scenes = Engine::current().scenes();
  // A negative index means there is no scene to load again, so the choice is then only stored.
  const int shown = scenes.activeBuildIndex();
  // The texts were translated when the screen started; a menu screen starts again in the new
  // language, a battle in progress keeps going and the next screen shows it.
  if (LanguageManager::getLanguageType() != before && shown >= 0 && shown != kBattleScene) SceneManager::loadScene(shown);
}

void Settings::SetQuality(int qualityLevel) {
  keys::qualityLevel().write(store(), qualityLevel);
  // The level may touch the detailed values too, so the call below has to follow it.
  graphics().setQualityLevel(qualityLevel);
  // A level changes only what the player has not chosen in detail.
  applyStoredDetails();
}

void Settings::AntiAliasing(int antiAliasingOptions) {
  static constexpr int kSamples[] = {0, 2, 4, 8};
  if (antiAliasingOptions < 0 || antiAliasingOptions > 3) return;  // no such choice: nothing stored
  // The sample count is stored, not the entry: entry 3 is kept as 8. applyStoredDetails turns it
  // back with antiAliasingIndex.
  keys::antiAliasing().write(store(), kSamples[antiAliasingOptions]);
  graphics().antiAliasing = kSamples[antiAliasingOptions];
}

void Settings::VSync(int vsync) {
  keys::vsync().write(store(), vsync);
  graphics().vSyncCount = vsync;
}

void Settings::TextureQuality(int textureQuality) {
  keys::textureQuality().write(store(), textureQuality);
  graphics().textureReduction = textureQuality;
}

void Settings::SetBlendWeights(int weights) {
  // The profile keeps the entry and the engine gets the weight count, so entry 1 is stored as 1
  // and applied as 2.
  keys::blendWeights().write(store(), weights);
  applyBlendWeights(weights);
}

void Settings::SetAnisotropicFiltering(int Filtering) {
  keys::anisotropicFiltering().write(store(), Filtering);
  applyAnisotropic(Filtering);
}

void Settings::SetShadowCascades(int cascades) {
  // Stored undoubled, because applyStoredDetails doubles it again when it reads the key.
  keys::shadowCascades().write(store(), cascades);
  graphics().shadowCascades = cascades * 2;
}

void Settings::SetShadowProjection(int projection) {
  keys::shadowProjection().write(store(), projection);
  applyProjection(projection);
}

// Slider handlers -------------------------------------------------------------

void Settings::SetAmbientLight() {
  // The slider handlers take no argument and read the position from the slider itself, so they
  // rely on it holding its new value by the time they run.
  const float b = sliderValue(brightnessSlider);
  keys::ambientLight().write(store(), b);
  applyAmbient(b);
}

void Settings::SetVolume() {
  const float v = sliderValue(volumeSlider);
  keys::volume().write(store(), v);
  AudioListener::setVolume(v);
}

void Settings::Mute() {
  keys::volume().write(store(), 0.f);
  AudioListener::setVolume(0.f);
  // Moved without notifying, so SetVolume does not run a second time. The earlier volume is not
  // remembered; the player raises the slider to hear sound again.
  setSlider(volumeSlider, 0.f);
}

void Settings::SetShadowDistance() {
  const float d = sliderValue(shadowDistanceSlider);
  // The key holds whole numbers, while the engine gets the exact position: 87.6 is applied as 87.6
  // but stored as 87. The next applyStoredDetails, for instance after a change of quality level,
  // brings both engine and slider to 87.
  keys::shadowDistance().write(store(), int(std::trunc(d)));
  graphics().shadowDistance = d;
}

void Settings::SetCamMoveSpeed() {
  // The camera's shared value changes at once, so a battle under way follows the slider; the
  // profile copy is what onFirstFrame restores later.
  CamController::movespeed = sliderValue(camMoveSpeedSlider);
  keys::camMoveSpeed().write(store(), CamController::movespeed);
}

void Settings::SetCamZoomSpeed() {
  CamController::zoomSpeed = sliderValue(camZoomSpeedSlider);
  keys::camZoomSpeed().write(store(), CamController::zoomSpeed);
}

void Settings::SetCamMouseSensitivity() {
  CamController::mouseSensitivity = sliderValue(camMouseSensitivitySlider);
  keys::camMouseSensitivity().write(store(), CamController::mouseSensitivity);
}

void Settings::SetCamClampAngle() {
  CamController::clampAngle = sliderValue(camClampAngleSlider);
  keys::camClampAngle().write(store(), CamController::clampAngle);
}

// Tabs ------------------------------------------------------------------------

void Settings::showTab(const Ref<SceneObject>& tab) {
  // The requested tab is skipped here, so a tab that is already open is not switched off and on
  // again. An unset tab matches no panel that is set, so all of them are hidden and nothing is
  // shown.
  for (const Ref<SceneObject>* panel : {&generalPanel, &musicPanel, &lightingPanel, &cameraPanel})
    if (*panel && panel->get() != tab.get()) (*panel)->setActive(false);
  if (tab) tab->setActive(true);
}

void Settings::GeneralPanelActive() { showTab(generalPanel); }
void Settings::MusicPanelActive() { showTab(musicPanel); }
// The handler is also registered as "LightningPanelActive", so a renaming has to cover that string
// and whatever refers to it.
void Settings::LightningPanelActive() { showTab(lightingPanel); }
void Settings::CameraPanelActive() { showTab(cameraPanel); }

// Opening and closing -----------------------------------------------------------

void Settings::openSettingsMenu() {
  // A time scale of 0 pauses scaled game time behind the menu. A multiplayer instance leaves the
  // clock running.
  if (!multiplayer) Time::setTimeScale(0.f);
  if (settingsMenu) settingsMenu->setActive(true);
}

void Settings::closeSettingsMenu() {
  // Sets normal speed rather than the speed in force before opening, so any other time scale is
  // lost when the menu closes.
  if (!multiplayer) Time::setTimeScale(1.f);
  if (settingsMenu) settingsMenu->setActive(false);
}

// Reset -----------------------------------------------------------------------

void Settings::ResetSettings() {
  // Records the present state as the stored settings; it does not bring back factory values.
  // Engine choices are copied from the graphics settings and the rest from the slider positions.
  // On a first start the sliders have not been set from the profile yet, so what they hold at that
  // moment becomes the player's settings.
  ProfileStore& s = store();
  const GraphicsSettings& g = graphics();
  // 1. The engine's level and the choices it has in force.
  keys::qualityLevel().write(s, g.qualityLevel());
  keys::antiAliasing().write(s, g.antiAliasing);
  keys::vsync().write(s, g.vSyncCount);
  keys::textureQuality().write(s, g.textureReduction);
  // 2. The sliders' values.
  keys::ambientLight().write(s, sliderValue(brightnessSlider));
  keys::volume().write(s, sliderValue(volumeSlider));
  // Truncated as in SetShadowDistance, so both ways of storing a distance agree.
  keys::shadowDistance().write(s, int(std::trunc(sliderValue(shadowDistanceSlider))));
  // 3. Cascades, as the dropdown counts them.
  keys::shadowCascades().write(s, g.shadowCascades / 2);
  // 4. The camera sliders.
  keys::camMoveSpeed().write(s, sliderValue(camMoveSpeedSlider));
  // These keys take the raw slider positions, the same units the camera handlers store and
  // onFirstFrame reads back.
  keys::camZoomSpeed().write(s, sliderValue(camZoomSpeedSlider));
  keys::camMouseSensitivity().write(s, sliderValue(camMouseSensitivitySlider));
  keys::camClampAngle().write(s, sliderValue(camClampAngleSlider));
  // 5. The three choices the engine keeps as kinds.
  keys::blendWeights().write(s, g.boneWeights == 4 ? 2 : g.boneWeights == 2 ? 1 : 0);
  // The enum numbers are stored as they are, which is what the casts in applyAnisotropic and
  // applyProjection expect.
  keys::anisotropicFiltering().write(s, int(g.anisotropic));
  keys::shadowProjection().write(s, int(g.shadowProjection));
}

CB_COMPONENT(Settings, t) {
  t.field("multiplayer", &Settings::multiplayer);
  t.field("resetSettingsOnStart", &Settings::resetSettingsOnStart);
  t.field("languageDropdown", &Settings::languageDropdown);
  t.field("qualityDropdown", &Settings::qualityDropdown);
  t.field("antiAliasingDropdown", &Settings::antiAliasingDropdown);
  t.field("VsyncDropdown", &Settings::VsyncDropdown);
  t.field("textureQualityDropdown", &Settings::textureQualityDropdown);
  t.field("blendWeightsDropdown", &Settings::blendWeightsDropdown);
  t.field("anisotropicFilteringDropdown", &Settings::anisotropicFilteringDropdown);
  t.field("shadowCascadesDropdown", &Settings::shadowCascadesDropdown);
  t.field("shadowProjectionDropdown", &Settings::shadowProjectionDropdown);
  t.field("brightnessSlider", &Settings::brightnessSlider);
  t.field("volumeSlider", &Settings::volumeSlider);
  t.field("shadowDistanceSlider", &Settings::shadowDistanceSlider);
  t.field("camMoveSpeedSlider", &Settings::camMoveSpeedSlider);
  t.field("camZoomSpeedSlider", &Settings::camZoomSpeedSlider);
  t.field("camMouseSensitivitySlider", &Settings::camMouseSensitivitySlider);
  t.field("camClampAngleSlider", &Settings::camClampAngleSlider);
  // The registered name differs from the member: scene data fills the instance's own menu, and
  // onCreate then publishes it through the static settingsMenu.
  t.field("settingsMenu", &Settings::menu);
  t.field("generalPanel", &Settings::generalPanel);
  t.field("musicPanel", &Settings::musicPanel);
  t.field("lightingPanel", &Settings::lightingPanel);
  t.field("cameraPanel", &Settings::cameraPanel);
  t.method("SetQuality", &Settings::SetQuality);
  t.method("SetLanguage", &Settings::SetLanguage);
  t.method("AntiAliasing", &Settings::AntiAliasing);
  t.method("VSync", &Settings::VSync);
  t.method("TextureQuality", &Settings::TextureQuality);
  t.method("SetBlendWeights", &Settings::SetBlendWeights);
  t.method("SetAnisotropicFiltering", &Settings::SetAnisotropicFiltering);
  t.method("SetShadowCascades", &Settings::SetShadowCascades);
  t.method("SetShadowProjection", &Settings::SetShadowProjection);
  t.method("SetAmbientLight", &Settings::SetAmbientLight);
  t.method("SetVolume", &Settings::SetVolume);
  t.method("Mute", &Settings::Mute);
  t.method("SetShadowDistance", &Settings::SetShadowDistance);
  t.method("SetCamMoveSpeed", &Settings::SetCamMoveSpeed);
  t.method("SetCamZoomSpeed", &Settings::SetCamZoomSpeed);
  t.method("SetCamMouseSensitivity", &Settings::SetCamMouseSensitivity);
  t.method("SetCamClampAngle", &Settings::SetCamClampAngle);
  t.method("GeneralPanelActive", &Settings::GeneralPanelActive);
  t.method("MusicPanelActive", &Settings::MusicPanelActive);
  t.method("LightningPanelActive", &Settings::LightningPanelActive);
  t.method("CameraPanelActive", &Settings::CameraPanelActive);
  t.method("openSettingsMenu", &Settings::openSettingsMenu);
  t.method("closeSettingsMenu", &Settings::closeSettingsMenu);
  t.method("ResetSettings", &Settings::ResetSettings);
}

}  // namespace cb
