#pragma once
// The detailed settings menu: four tabs (general graphics, sound, lighting,
// camera). Each value is stored under one key and copied into the engine's
// graphics settings, the ambient light, the master volume or the battle
// camera's shared speeds. The handlers store without saving; the values reach
// the disk with the next save anything else makes.
//
// On its first frame the menu applies every stored value; the first time
// ("camMoveSpeed" still 0) it first writes what is in force now, with the
// sliders' preset values, as the stored settings (the reset). A scene that
// starts the battle therefore carries the settings object, hidden, so that a
// fresh profile's camera moves.

#include "platform/core/Component.h"

namespace cb {

class Dropdown;
class Slider;

class Settings : public Component {
 public:
  bool multiplayer = false;           ///< Opening and closing leave the time scale alone.
  bool resetSettingsOnStart = false;  ///< Runs the reset on the first frame.

  // Objects carrying a dropdown.
  /// The language choice (Automatic, Chinese, English); optional. It lives beside the game's
  /// settings but is the language manager's: see LanguageManager.
  Ref<SceneObject> languageDropdown;
  Ref<SceneObject> qualityDropdown, antiAliasingDropdown, VsyncDropdown, textureQualityDropdown,
      blendWeightsDropdown, anisotropicFilteringDropdown, shadowCascadesDropdown, shadowProjectionDropdown;
  Ref<Slider> brightnessSlider, volumeSlider, shadowDistanceSlider, camMoveSpeedSlider, camZoomSpeedSlider,
      camMouseSensitivitySlider, camClampAngleSlider;
  /// The settings menu object; unset counts as inactive.
  static Ref<SceneObject> settingsMenu;
  Ref<SceneObject> generalPanel, musicPanel, lightingPanel, cameraPanel;
  /// "settingsMenu" in scene files: the menu this component opens, which becomes the static
  /// settingsMenu. The component sits on an active object outside it, so that the stored
  /// settings apply while the menu is hidden.
  Ref<SceneObject> menu;

  static bool settingsMenuActive();

  void onCreate() override;
  void onFirstFrame() override;
  void onDestroy() override;

  // Dropdown handlers; the argument is the dropdown's index.
  void SetQuality(int qualityLevel);
  void AntiAliasing(int antiAliasingOptions);
  void VSync(int vsync);
  void TextureQuality(int textureQuality);
  void SetBlendWeights(int weights);
  void SetAnisotropicFiltering(int Filtering);
  void SetShadowCascades(int cascades);
  void SetShadowProjection(int projection);

  /// Stores the language choice (LanguageManager::Choice); a screen outside the battle opens
  /// again in the new language, the battle shows it from the next screen on.
  void SetLanguage(int choice);

  // Slider handlers.
  void SetAmbientLight();
  void SetVolume();
  void Mute();
  void SetShadowDistance();
  void SetCamMoveSpeed();
  void SetCamZoomSpeed();
  void SetCamMouseSensitivity();
  void SetCamClampAngle();

  // Tabs.
  void GeneralPanelActive();
  void MusicPanelActive();
  void LightningPanelActive();
  void CameraPanelActive();

  void openSettingsMenu();
  void closeSettingsMenu();

  /// Writes the settings keys from what is in force now; no other key changes.
  void ResetSettings();

 private:
  /// Lays the stored detail keys over the engine's current level (the first frame's
  /// steps for blend weights, anti-aliasing, vertical sync, texture quality,
  /// anisotropic filtering and the three shadow settings), refreshing their controls.
  void applyStoredDetails();
  void showTab(const Ref<SceneObject>& tab);
};

}  // namespace cb
