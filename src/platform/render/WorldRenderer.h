#pragma once
// Draws the 3D battlefield as the main camera sees it: the sky, the ground
// with its relief, scenery boxes, castles and their sinking ruins, every unit
// as its low-poly model in the pose its animator and movement give it,
// arrows along their flight, particle effects, shadows, selection rings and
// health bars. Level labels are handed to the interface pass as screen
// points (labels()), since text is drawn with the interface's font.
//
// What is drawn is read from the scene each frame, by one walk over the
// active objects; nothing needs registering. The game says what an object is
// through its Drawable (Drawable.h):
//   unit        a Drawable "unit" (or a ModelLook naming a unit kind), outside
//               interface canvases; its model from the ModelLook or the
//               Drawable. Its children supply the animator, the "Health" bar
//               (a Slider under it, drawn while "Health" is active), the
//               "selected object" ring and the level texts.
//   side        the Drawable's side: the player's blue, the enemy's red.
//   castle      a Drawable "castle", filling its BoxCollider (or a default
//               size); ruins: a Drawable "ruin", the size of the castle that
//               named it, drawn where its transform is (so it sinks).
//   ground      a Drawable "ground" with a BoxCollider.
//   scenery     any other solid BoxCollider outside units and castles; a
//               ModelLook may choose a rock or tree, or "none"; a ModelLook
//               "box" on an object without a collider draws a box its own
//               size, see-through when its colour is (an area marker).
//   arrows      a Drawable "arrow"; particles: every playing ParticleSystem;
//   lights      the first directional Light is the sun; point and spot lights
//               (up to 8, the nearest to the camera) light what they reach.
// Root canvases found on the way are listed for the interface pass; their
// contents are not part of the world (except a canvas inside a unit, whose
// texts and sliders are world labels and bars).

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Ref.h"
#include "platform/render/UnitModels.h"
#include "platform/render/UnitPose.h"

namespace cb {

class Animator;
class Canvas;
class SceneObject;
class Scene;
class Slider;
struct GpuResources;

/// Text to show over a world point, in screen pixels (origin bottom left).
struct WorldLabel {
  glm::vec2 screen{0.f};
  float pixelHeight = 12.f;  ///< Font size in pixels at that distance.
  std::string text;
  glm::vec4 color{1.f};
  float depth = 0.f;         ///< Distance from the camera; far labels are drawn first.
};

struct RenderStats {
  int drawCalls = 0;
  int units = 0;         ///< Units drawn (after culling).
  int instances = 0;     ///< Mesh instances drawn.
  int billboards = 0;    ///< Particles and bars.
  int triangles = 0;
};

/// The side colours.
inline constexpr glm::vec3 kPlayerColor{0.20f, 0.42f, 0.95f};
inline constexpr glm::vec3 kEnemyColor{0.88f, 0.20f, 0.15f};
inline constexpr glm::vec3 kNeutralColor{0.62f, 0.62f, 0.60f};

class WorldRenderer {
 public:
  WorldRenderer();  ///< Needs a current GL context.
  ~WorldRenderer();
  WorldRenderer(const WorldRenderer&) = delete;
  WorldRenderer& operator=(const WorldRenderer&) = delete;

  /// Draws the scene into the current framebuffer, `width` x `height` pixels.
  void draw(Scene& scene, int width, int height, double realtime);

  /// The level labels of the last draw, far ones first.
  const std::vector<WorldLabel>& labels() const { return labels_; }
  /// Root canvases met in the last draw, in scene order.
  const std::vector<Canvas*>& canvases() const { return canvases_; }
  const RenderStats& stats() const { return stats_; }

  /// Forgets what it remembered about an object (its stride, its side).
  void forget(std::uint64_t serial) { memory_.erase(serial); }

  /// A picture of a unit kind standing in the player's colour on a clear
  /// background, as an OpenGL texture (the interface shows it for unit avatars).
  unsigned icon(ModelKind kind) const;
  static constexpr int kIconSize = 192;  ///< Pixels of an icon texture's side.

 private:
  struct Memory {
    glm::vec3 lastPosition{0.f};
    bool hasLast = false;
    float walkCycle = 0.f;
    float movingFor = 0.f;  // seconds, smoothed, so a unit stopping for one frame keeps striding
    int side = 0;
    double deathStart = -1.0;
    glm::vec3 castleSize{0.f};  // for a castle's broken model
  };
  struct Frame;
  struct UnitEntry;
  struct WalkContext;

  void renderIcons();
  void walk(SceneObject& object, Frame& frame, WalkContext context);
  void buildUnit(UnitEntry& unit, Frame& frame);

  std::unique_ptr<GpuResources> gpu_;
  std::unordered_map<std::uint64_t, Memory> memory_;
  std::vector<WorldLabel> labels_;
  std::vector<Canvas*> canvases_;
  RenderStats stats_;
  double lastRealtime_ = -1.0;
};

}  // namespace cb
