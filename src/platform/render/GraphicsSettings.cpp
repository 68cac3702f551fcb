/*
 * Keeps the table of quality presets and copies part of the chosen row into the live settings,
 * which callers may then overwrite one by one.
 */
#include "platform/render/GraphicsSettings.h"

#include <algorithm>

namespace cb {

const std::array<QualityPreset, GraphicsSettings::kLevels>& GraphicsSettings::presets() {
  static const std::array<QualityPreset, kLevels> kPresets{{
      {"Very Low", 0.50f, 0, 0.f, 0, 1e6f, 16, 2, AnisotropicFiltering::Off},
      {"Low", 0.70f, 0, 25.f, 0, 160.f, 24, 1, AnisotropicFiltering::Off},
      {"Medium", 0.85f, 0, 60.f, 0, 96.f, 40, 0, AnisotropicFiltering::On},
      {"High", 1.00f, 0, 150.f, 0, 48.f, 64, 0, AnisotropicFiltering::On},
      {"Very High", 1.00f, 4, 220.f, 2, 32.f, 96, 0, AnisotropicFiltering::On},
      {"Ultra", 1.00f, 8, 300.f, 4, 16.f, 128, 0, AnisotropicFiltering::ForcedOn},
  }};
  return kPresets;
}

GraphicsSettings::GraphicsSettings(Engine&) { setQualityLevel(3); }

GraphicsSettings& GraphicsSettings::current() { return Engine::current().system<GraphicsSettings>(); }

void GraphicsSettings::setQualityLevel(int level) {
  // Clamped first because preset() indexes the table by level_ unchecked: 9 becomes 5, -1 becomes
  // 0. The render scale, light model size and ground cells are not copied below; they are read
  // through preset().
  level_ = std::clamp(level, 0, kLevels - 1);
  const QualityPreset& p = preset();
  antiAliasing = p.antiAliasing;
  textureReduction = p.textureReduction;
  anisotropic = p.anisotropic;
  shadowDistance = p.shadowDistance;
  shadowCascades = p.shadowCascades;
}

}  // namespace cb
