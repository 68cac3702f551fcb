#pragma once
// Draws the interface over the battlefield with Dear ImGui's draw lists:
//   1. the level labels over the units (from the world pass);
//   2. every active root canvas, in drawing order (sorting order, then
//      creation), each element at its rect transform's screen rectangle:
//      images (a flat colour, rounded and edged unless it covers the screen,
//      or a picture, or a shaded placeholder for a sprite without one; Filled
//      images show their fill amount, clamped to 0..1), texts (their font
//      size scaled from the reference canvas like the layout, aligned and
//      wrapped in their rectangle), the tint a control gives its target
//      graphic in its current state, outlines, canvas group alpha and
//      ClipRect clipping;
//   3. the immediate-mode GUI's boxes and labels of this frame (GuiDrawList);
//   4. the black veil of a scene change fading in (SceneFade);
//   5. the simulated channel SDK's overlays on top (adverts, toasts).
// ImGui only draws here: pointer and touch input reach the interface through
// Input and the UiInput, which decide what lies under the pointer.
//
// The font is WenQuanYi Micro Hei, so the game's Chinese texts show; its
// atlas holds the characters the texts use (GlyphSet). Without the font file
// the interface falls back to ImGui's built-in font, with one warning.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/GlyphSet.h"
#include "platform/render/WorldRenderer.h"

struct ImDrawList;
struct ImFont;
struct ImGuiContext;

namespace cb {

class Canvas;
class Engine;
class Visual;

/// What an image shows for a sprite: an OpenGL texture (0: none), its width over its height, and
/// whether it is a picture (stretched over the image, or fitted with preserveAspect) rather than a
/// square icon rendered upside down.
struct SpriteTexture {
  unsigned texture = 0;
  float aspect = 1.f;
  bool picture = false;
};

class InterfaceRenderer {
 public:
  static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

  /// Needs a current GL context. `fontPath` empty: the default font.
  explicit InterfaceRenderer(std::string fontPath = {});
  ~InterfaceRenderer();
  InterfaceRenderer(const InterfaceRenderer&) = delete;
  InterfaceRenderer& operator=(const InterfaceRenderer&) = delete;

  void draw(Engine& engine, const std::vector<Canvas*>& canvases, const std::vector<WorldLabel>& labels, float dt);

  /// A picture for a sprite name (an OpenGL texture, 0 for none), shown in
  /// place of the placeholder panel; unit avatars get the unit's icon this way.
  std::function<SpriteTexture(const std::string& sprite)> spriteTexture;

  /// The game's font loaded (false: ImGui's built-in font).
  bool fontLoaded() const { return fontLoaded_; }
  const GlyphSet& glyphs() const { return glyphs_; }
  /// How many times the font atlas has been built.
  int atlasBuilds() const { return atlasBuilds_; }

 private:
  struct Item;
  void collect(SceneObject& o, const struct UiFrame& frame, float alpha, bool clipped, const struct DrawRect& clip,
               std::vector<Item>& items);
  void buildAtlas();
  void drawItem(ImDrawList& dl, const Item& item, float screenWidth, float screenHeight);
  void drawText(ImDrawList& dl, const std::string& text, float px, glm::vec4 color, const DrawRect& box, int anchor,
                bool wrap);
  ImFont* fontFor(float px) const;

  std::string fontPath_;
  unsigned reservedSeen_ = 0;  // Text::reservedGeneration() when the reserved glyphs were last added
  ImGuiContext* context_ = nullptr;
  ImFont* small_ = nullptr;
  ImFont* large_ = nullptr;
  GlyphSet glyphs_;
  bool fontLoaded_ = false;
  bool warnedFont_ = false;
  int atlasBuilds_ = 0;
  double clock_ = 0;
};

/// Steps into `o` on the way down the interface tree: its canvas groups change `alpha`, and its
/// clip rectangle narrows `clip` (setting `clipped`). The renderer and the interface dump share it.
void enterElement(const SceneObject& o, const struct UiFrame& frame, float screenHeight, float& alpha, bool& clipped,
                  struct DrawRect& clip);

}  // namespace cb
