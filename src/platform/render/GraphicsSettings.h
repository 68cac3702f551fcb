#pragma once
// The engine's graphics settings: a quality level and the detailed choices a
// level presets, plus the ambient light. The renderer reads them every frame,
// so a change shows on the next one; a headless run keeps and reports them
// without drawing.
//
// Setting a quality level resets every detailed choice to that level's preset
// (the settings menu then lays the player's own choices back over it). The
// levels, lowest to highest:
//
//   level          render  anti-    shadow    soft   light model    ground    textures
//                  scale   aliasing distance  rings  under (pixels) cells     (reduction)
//   0 Very Low     0.50    off      0         0      always         16        1/4
//   1 Low          0.70    off      25        0      160            24        1/2
//   2 Medium       0.85    off      60        0      96             40        full
//   3 High         1.00    off      150       0      48             64        full
//   4 Very High    1.00    4x       220       2      32             96        full
//   5 Ultra        1.00    8x       300       4      16             128       full
//
// What each choice does in the picture:
//   render scale      the battlefield is drawn at this fraction of the window's
//                     pixels and stretched to fill it (the interface stays sharp);
//   anti-aliasing     the battlefield is drawn multisampled with this many samples
//                     (0 off); a count the driver does not offer falls back to the
//                     nearest one it does, with one log line, while the setting
//                     keeps the count asked for;
//   shadow distance   units farther than this from the camera (close fit) or from
//                     the point it looks at (stable fit) cast no shadow;
//   shadow cascades   a shadow is a disc with this many soft rings around it
//                     (the count the settings menu gives is twice its index);
//   light model       units drawn shorter than this on screen get the plainer model;
//   ground cells      how finely the ground's relief is shaded, along its longer side;
//   texture reduction the unit pictures of the interface are made at 1/2^level size;
//   anisotropic       their filtering (forced on: the driver's largest);
//   vertical sync     swaps wait for this many display refreshes (0: none); the
//                     driver may only offer 0 and 1, then 1 stands for any count;
//   bone weights      kept and reported only: the game's models are rigid parts,
//                     not skinned meshes, so nothing reads them.

#include <array>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Engine.h"

namespace cb {

enum class ShadowProjection { CloseFit, StableFit };
enum class AnisotropicFiltering { Off, On, ForcedOn };

struct QualityPreset {
  const char* name;
  float renderScale;
  int antiAliasing;
  float shadowDistance;
  int shadowCascades;
  float lightModelPixels;  ///< Units shorter than this on screen get the plainer model.
  int groundCells;
  int textureReduction;
  AnisotropicFiltering anisotropic;
};

class GraphicsSettings final : public Subsystem {
 public:
  static constexpr int kLevels = 6;
  static const std::array<QualityPreset, kLevels>& presets();

  explicit GraphicsSettings(Engine& engine);
  /// The current engine's settings.
  static GraphicsSettings& current();

  int qualityLevel() const { return level_; }
  /// Clamped to 0..5; resets the detailed choices to the level's preset.
  void setQualityLevel(int level);
  const QualityPreset& preset() const { return presets()[std::size_t(level_)]; }

  // Detailed choices, as the game sets them (kept as given; the renderer makes do with what it can).
  int antiAliasing = 0;         ///< Samples per pixel asked for (0, 2, 4, 8).
  int vSyncCount = 0;           ///< Display refreshes per swap. [Limit: >= 0]
  int textureReduction = 0;     ///< Unit pictures at 1/2^n size. [Limit: 0..3 used]
  int boneWeights = 1;          ///< 1, 2 or 4; stored only, the models are not skinned.
  AnisotropicFiltering anisotropic = AnisotropicFiltering::Off;
  float shadowDistance = 150.f; ///< World units.
  int shadowCascades = 0;       ///< Soft rings around a shadow. [Limit: >= 0]
  ShadowProjection shadowProjection = ShadowProjection::StableFit;
  /// The ambient light's colour; (0.5, 0.5, 0.5, 1) is the battlefield's normal daylight.
  glm::vec4 ambientLight{0.5f, 0.5f, 0.5f, 1.f};

 private:
  int level_ = 3;
};

}  // namespace cb
