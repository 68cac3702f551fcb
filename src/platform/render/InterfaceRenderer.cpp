// The interface pass.
//
//   1. Collect: every root canvas's elements in drawing order, with their
//      screen rectangles, clipping, group alpha and control tints.
//   2. Glyphs: every text about to be drawn feeds the glyph set; a new
//      character rebuilds the font atlas before the frame starts.
//   3. Draw: world labels, canvases, the immediate-mode GUI, the overlays.

#include "platform/render/InterfaceRenderer.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <unordered_map>

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <spdlog/spdlog.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/device/ChannelBridge.h"
#include "platform/device/DesktopChannelSimulator.h"
#include "platform/render/TextLayout.h"
#include "platform/render/UiLayout.h"
#include "platform/scene/SceneFade.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GuiDrawList.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Outline.h"
#include "platform/ui/ClipRect.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/Control.h"
#include "platform/ui/Text.h"

namespace cb {

namespace {

// Clamping comes first because IM_COL32 packs the channels side by side: a value above 1 would
// spill into its neighbour's bits. Adding 0.5 before the cut to int rounds to the nearest step, so
// 0.5 becomes 128.
ImU32 rgba(glm::vec4 c) {
  c = glm::clamp(c, glm::vec4(0.f), glm::vec4(1.f));
  return IM_COL32(int(c.r * 255.f + 0.5f), int(c.g * 255.f + 0.5f), int(c.b * 255.f + 0.5f), int(c.a * 255.f + 0.5f));
}

ImVec2 iv(glm::vec2 v) { return {v.x, v.y}; }

/// A muted colour for a sprite we have no picture of, the same for the same name.
glm::vec3 spriteHue(const std::string& name) {
  // An FNV-1a hash written out here, so a name maps to the same hue in every run, which std::hash
  // does not promise. The remainder picks a degree and the division by 60 gives the sector of the
  // colour wheel, 0 up to but not including 6.
  std::uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ std::uint8_t(c)) * 16777619u;
  const float hue = float(h % 360u) / 60.f;
  // The channel that rises or falls within a sector: hue 1.5 gives x = 0.5 and the pure colour
  // (0.5, 1, 0).
  const float x = 1.f - std::abs(std::fmod(hue, 2.f) - 1.f);
  glm::vec3 rgb = hue < 1 ? glm::vec3(1, x, 0) : hue < 2 ? glm::vec3(x, 1, 0) : hue < 3 ? glm::vec3(0, 1, x)
                : hue < 4 ? glm::vec3(0, x, 1) : hue < 5 ? glm::vec3(x, 0, 1) : glm::vec3(1, 0, x);
  // Only 35% of the pure hue goes into a mid grey, so a channel ends between about 0.34 and 0.67
  // whatever the name.
  return glm::mix(glm::vec3(0.55f), rgb, 0.35f) * 0.95f;
}

}  // namespace

// One visual flattened out of the canvas tree with what it inherited on the way down. `rect` is
// still in interface screen space and is converted when drawn, while `clip` is already in drawing
// coordinates. The pointers are borrowed, so the tree must stay unchanged until draw() has
// finished with the list.
struct InterfaceRenderer::Item {
  const Visual* graphic = nullptr;
  Rect rect;
  bool clipped = false;
  DrawRect clip;
  float alpha = 1.f;
  float pixelsPerUnit = 1.f;  // screen pixels per unit of the element's own
  const Outline* outline = nullptr;
  glm::vec4 tint{1.f};
  bool caret = false;
};

// Needs a current GL context, since the backend is set up and the font texture uploaded here. The
// ImGui context must be made current before either step.
InterfaceRenderer::InterfaceRenderer(std::string fontPath) : fontPath_(fontPath.empty() ? kDefaultFont : std::move(fontPath)) {
  IMGUI_CHECKVERSION();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // Null names keep ImGui from writing its settings and log files into the working directory.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui_ImplOpenGL3_Init("#version 330 core");
  buildAtlas();
}

// The backend keeps its state in the ImGui context, so it is shut down first, with that context
// current, and the GL context must still exist for it to free its objects.
InterfaceRenderer::~InterfaceRenderer() {
  ImGui::SetCurrentContext(context_);
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext(context_);
}

// Rebuilds both font sizes from the current glyph set. Call it only between frames: ImGui locks
// the atlas from NewFrame to Render, and font pointers taken earlier are dead afterwards.
void InterfaceRenderer::buildAtlas() {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  // Clear() has just freed the fonts these pointed to.
  small_ = large_ = nullptr;
  // The range array lasts until the next ranges() call, so it is still valid when Build() below
  // reads it.
  fontLoaded_ = addGameFonts(*io.Fonts, fontPath_, glyphs_.ranges(), small_, large_);
  if (!fontLoaded_) {
    if (!warnedFont_)
      spdlog::warn("interface: the font '{}' could not be loaded; Chinese texts will not show. Install the "
                   "fonts-wqy-microhei package to get it",
                   fontPath_);
    warnedFont_ = true;
    // Drops anything a failed load left behind. Both sizes then share ImGui's built-in font, so
    // fontFor() still has a font to return, and draw() stops rebuilding for new characters because
    // `fontLoaded_` is false.
    io.Fonts->Clear();
    ImFontConfig config;
    config.SizePixels = 13.f;
    small_ = large_ = io.Fonts->AddFontDefault(&config);
  }
  io.Fonts->Build();
  // The texture has to be replaced along with the atlas: glyph coordinates now refer to the new
  // layout and would pick the wrong pixels out of the old image.
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  ImGui_ImplOpenGL3_CreateFontsTexture();
  glyphs_.takeChanged();
  ++atlasBuilds_;
}

ImFont* InterfaceRenderer::fontFor(float px) const { return useLargeFont(px) ? large_ : small_; }

// Collecting ------------------------------------------------------------------------

void enterElement(const SceneObject& o, const UiFrame& frame, float screenHeight, float& alpha, bool& clipped,
                  DrawRect& clip) {
  // Components take effect in their order on the object, so two groups on one element multiply in
  // turn.
  for (const auto& c : o.components()) {
    if (!c->alive() || !c->enabled()) continue;
    if (auto* g = dynamic_cast<CanvasGroup*>(c.get())) {
      // Under an outer alpha of 0.5, a group of 0.8 gives 0.4, or 0.8 when it ignores the groups
      // around it.
      alpha = g->ignoresOuterGroups ? g->alpha : alpha * g->alpha;
    } else if (dynamic_cast<ClipRect*>(c.get())) {
      const DrawRect mine = toDrawRect(frame.screenRect(), screenHeight);
      // Until `clipped` is set, `clip` holds no usable area, so the first mask is taken as it is.
      // Nested masks intersect and can only narrow the area.
      clip = clipped ? intersect(clip, mine) : mine;
      clipped = true;
    }
  }
}

// Walks depth first and adds a parent before its children, so children are painted over it and
// later siblings over earlier ones. `frame` is already the element's own; an inactive object drops
// its whole subtree.
void InterfaceRenderer::collect(SceneObject& o, const UiFrame& frame, float alpha, bool clipped, const DrawRect& clip,
                                std::vector<Item>& items) {
  if (o.destroyed() || !o.activeInTree()) return;
  const float screenHeight = float(o.scene().engine().screenHeight());
  bool innerClipped = clipped;
  DrawRect innerClip = clip;
  // `alpha` is changed in place, so a group fades its own element as well as its children, while
  // the clip goes into separate inner copies meant for the children alone.
  enterElement(o, frame, screenHeight, alpha, innerClipped, innerClip);
  const Outline* outline = o.get<Outline>();
  if (outline && !outline->enabled()) outline = nullptr;
  for (const auto& c : o.components())
    if (auto* g = dynamic_cast<Visual*>(c.get()); g && g->alive() && g->enabled()) {
      Item item;
      item.graphic = g;
      item.rect = frame.screenRect();
      item.clipped = clipped;  // a mask clips what is under it, not itself
      item.clip = clip;
      item.alpha = alpha;
      // Turns font sizes and outline distances into pixels. The absolute value keeps them positive
      // on a mirrored element: 2 pixels per unit at a scale of -0.5 gives 1.
      item.pixelsPerUnit = frame.pixelsPerUnit * std::abs(frame.scale.y);
      item.outline = outline;
      items.push_back(item);
    }
  for (SceneObject* child : o.children()) {
    // A child without a UiRect passes its parent's frame on unchanged, so its own scale has no
    // effect on what lies below it.
    const UiRect* rt = child->get<UiRect>();
    collect(*child, rt ? frame.child(*rt, glm::vec2(child->transform.localScale())) : frame, alpha, innerClipped, innerClip,
            items);
  }
}

// Drawing ---------------------------------------------------------------------------

void InterfaceRenderer::drawText(ImDrawList& dl, const std::string& text, float px, glm::vec4 color, const DrawRect& box,
                                 int anchor, bool wrap) {
  if (text.empty() || px < 1.f || color.a <= 0.002f) return;
  ImFont* font = fontFor(px);
  const std::vector<TextLine> lines = layoutText(*font, px, text, box.width(), wrap);
  const float lineHeight = px;
  const glm::vec2 block = blockSize(lines, px);
  // Places the block as a whole; only the y is used, because each line is aligned across the box
  // by its own width.
  const glm::vec2 origin = alignBlock(box, block, TextAnchor(anchor));
  const float fx = horizontalAlignment(TextAnchor(anchor));
  float y = origin.y;
  for (const TextLine& l : lines) {
    // In a box 200 wide, an 80 wide line with a factor of 0.5 starts 60 in from the left.
    const float x = box.min.x + (box.width() - l.width) * fx;
    // Whole pixels keep the glyphs crisp. Only the drawn position is rounded, not the running `y`,
    // so a height of 13.5 gives lines at 0, 14 and 27 without drifting.
    dl.AddText(font, px, ImVec2(std::round(x), std::round(y)), rgba(color), l.begin, l.end);
    y += lineHeight;
  }
}

void InterfaceRenderer::drawItem(ImDrawList& dl, const Item& item, float screenWidth, float screenHeight) {
  const DrawRect r = toDrawRect(item.rect, screenHeight);
  if (item.clipped) {
    // Cuts off the part of the mask at negative coordinates. Returning on an empty result happens
    // before the push, which keeps PushClipRect and PopClipRect paired.
    const DrawRect c = intersect(item.clip, {{0.f, 0.f}, {1e6f, 1e6f}});
    if (c.empty()) return;
    dl.PushClipRect(iv(c.min), iv(c.max), true);
  }
  glm::vec4 color = item.graphic->color * item.tint;
  color.a *= item.alpha;

  if (const auto* text = dynamic_cast<const Text*>(item.graphic)) {
    const float px = float(text->fontSize) * item.pixelsPerUnit;
    std::string shown = text->text;
    // The caret shows for the first 0.55 of every second. It is appended to a copy, so the field's
    // text stays untouched.
    if (item.caret && std::fmod(clock_, 1.0) < 0.55) shown += "|";
    if (item.outline) {
      const glm::vec2 d = item.outline->effectDistance * item.pixelsPerUnit;
      glm::vec4 oc = item.outline->effectColor;
      if (item.outline->useGraphicAlpha) oc.a *= color.a;
      // Four copies shifted to the diagonal corners go down first and the text covers their
      // middle. A distance of (1, -1) at 2 pixels per unit shifts them by 2 pixels each way.
      for (glm::vec2 s : {glm::vec2(d.x, -d.y), glm::vec2(-d.x, -d.y), glm::vec2(d.x, d.y), glm::vec2(-d.x, d.y)})
        drawText(dl, shown, px, oc, {r.min + s, r.max + s}, int(text->alignment), true);
    }
    drawText(dl, shown, px, color, r, int(text->alignment), true);
  } else if (const auto* image = dynamic_cast<const Image*>(item.graphic)) {
    if (color.a > 0.002f && !r.empty()) {
      if (item.outline) {
        // The sign only gives a direction, and here the distance widens the rectangle on both
        // sides, so it is dropped.
        const glm::vec2 d = glm::abs(item.outline->effectDistance * item.pixelsPerUnit);
        glm::vec4 oc = item.outline->effectColor;
        if (item.outline->useGraphicAlpha) oc.a *= color.a;
        if (image->sprite.empty()) {
          dl.AddRectFilled(iv(r.min - d), iv(r.max + d), rgba(oc));
        } else {
          // A picture has see-through parts: its outline is a ring round it, not a block behind it.
          const float t = std::max(2.f, std::max(d.x, d.y));
          dl.AddRect(iv(r.min - d * 0.5f), iv(r.max + d * 0.5f), rgba(oc), 8.f * item.pixelsPerUnit, 0, t);
        }
      }
      glm::vec4 fill = color;
      // A sprite we have no picture for: a shaded panel, coloured by its name when left white.
      const bool sprite = !image->sprite.empty();
      // The test reads the image's own colour, not the tinted one, so a control's state tint still
      // shows on the named hue. Textures further down use `color` and are not hued.
      if (sprite && image->color.r > 0.95f && image->color.g > 0.95f && image->color.b > 0.95f)
        fill = glm::vec4(spriteHue(image->sprite) * glm::vec3(item.tint), color.a);
      // At most a fifth of the shorter side, so a 20 pixel strip gets corners of 4 rather than 6.
      const float rounding = sprite ? std::min(6.f, std::min(r.width(), r.height()) * 0.2f) : 0.f;
      // Partly filled images are handled before textures are looked up, so they are drawn in flat
      // colour even when the sprite has one.
      if (image->type == ImageType::Filled &&
          (image->fillMethod == FillMethod::Horizontal || image->fillMethod == FillMethod::Vertical)) {
        const DrawRect f = linearFill(r, image->fillMethod, image->fillOrigin, image->shownFillAmount());
        if (!f.empty()) dl.AddRectFilled(iv(f.min), iv(f.max), rgba(fill));
      } else if (image->type == ImageType::Filled) {
        const auto fan = radialFill(r, image->fillMethod, image->fillOrigin, image->fillClockwise, image->shownFillAmount());
        // The first point is shared by all triangles: five points give (0,1,2), (0,2,3) and
        // (0,3,4). Writing the bound as i + 1 < size avoids the unsigned wrap of size - 2 on an
        // empty fan.
        for (std::size_t i = 1; i + 1 < fan.size(); ++i) dl.AddTriangleFilled(iv(fan[0]), iv(fan[i]), iv(fan[i + 1]), rgba(fill));
      } else if (const SpriteTexture st = sprite && spriteTexture ? spriteTexture(image->sprite) : SpriteTexture{};
                 st.texture) {
        const ImTextureID id = ImTextureID(std::uintptr_t(st.texture));
        const glm::vec2 c = (r.min + r.max) * 0.5f;
        if (st.picture && !image->preserveAspect) {
          dl.AddImage(id, iv(r.min), iv(r.max), ImVec2(0, 0), ImVec2(1, 1), rgba(color));
        } else if (st.picture) {
          // Fits the picture inside the rectangle by whichever side binds. With an aspect of 1.5,
          // a 300 x 100 box is limited by height and shows 150 x 100; a 100 x 100 box is limited
          // by width and shows about 100 x 67.
          const glm::vec2 half = r.width() / r.height() > st.aspect ? glm::vec2(r.height() * st.aspect, r.height()) * 0.5f
                                                                    : glm::vec2(r.width(), r.width() / st.aspect) * 0.5f;
          dl.AddImage(id, iv(c - half), iv(c + half), ImVec2(0, 0), ImVec2(1, 1), rgba(color));
        } else {
          // A square icon, fitted and centred, tinted like the sprite would be.
          const float side = std::min(r.width(), r.height());
          // V runs from 1 to 0, upside down compared with the picture branches above, so this must
          // stay in step with how spriteTexture's icons are stored.
          dl.AddImage(id, iv(c - side * 0.5f), iv(c + side * 0.5f), ImVec2(0, 1), ImVec2(1, 0), rgba(color));
        }
      } else if (sprite) {
        const glm::vec4 top(glm::min(glm::vec3(fill) * 1.15f, glm::vec3(1.f)), fill.a);
        const glm::vec4 bottom(glm::vec3(fill) * 0.85f, fill.a);
        dl.AddRectFilled(iv(r.min), iv(r.max), rgba(bottom), rounding);
        // The gradient rectangle has square corners, so it starts below the rounded top edge to
        // avoid sticking out of it. It runs from the light tone to the plain fill at mid-height;
        // the lower half keeps the darker base.
        dl.AddRectFilledMultiColor(iv(r.min + glm::vec2(0.f, rounding)), iv(glm::vec2(r.max.x, r.min.y + r.height() * 0.5f)),
                                   rgba(top), rgba(top), rgba(fill), rgba(fill));
        dl.AddRect(iv(r.min), iv(r.max), rgba(glm::vec4(glm::vec3(fill) * 0.55f, fill.a * 0.8f)), rounding, 0, 1.f);
      } else {
        // The interface's skin: panels and buttons are rounded and edged in a lighter (on a light
        // fill, darker) line, so they read against the battlefield; backdrops over the whole
        // screen and thin strips stay plain.
        const bool backdrop = r.width() >= screenWidth * 0.95f && r.height() >= screenHeight * 0.95f;
        const float side = std::min(r.width(), r.height());
        // The radius follows the interface scale up to a quarter of the shorter side: a 24 pixel
        // high button at scale 1 gets 6, not 8.
        const float round = backdrop ? 0.f : std::min(8.f * item.pixelsPerUnit, side * 0.25f);
        dl.AddRectFilled(iv(r.min), iv(r.max), rgba(fill), round);
        if (!backdrop && side >= 20.f && fill.a >= 0.6f) {
          // Perceived brightness, with green weighing most. A fill of (0.2, 0.3, 0.5) scores about
          // 0.29 and gets the lighter edge (0.44, 0.51, 0.65); white scores 1 and gets a 0.6 grey.
          const float light = 0.299f * fill.r + 0.587f * fill.g + 0.114f * fill.b;
          const glm::vec3 edge = light < 0.55f ? glm::mix(glm::vec3(fill), glm::vec3(1.f), 0.3f) : glm::vec3(fill) * 0.6f;
          dl.AddRect(iv(r.min + 0.5f), iv(r.max - 0.5f), rgba(glm::vec4(edge, fill.a * 0.9f)), round, 0,
                     std::max(1.f, 1.5f * item.pixelsPerUnit));
        }
      }
    }
  }
  if (item.clipped) dl.PopClipRect();
}

void InterfaceRenderer::draw(Engine& engine, const std::vector<Canvas*>& canvasesIn, const std::vector<WorldLabel>& labels,
                             float dt) {
  ImGui::SetCurrentContext(context_);
  clock_ += dt;
  const float width = float(engine.screenWidth()), height = float(engine.screenHeight());

  // 1. Collect the canvases in drawing order.
  std::vector<Canvas*> canvases = canvasesIn;
  // Higher sorting orders are painted later, on top. Equal ones fall back to the object serial, so
  // their order does not flicker between frames.
  std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->object().serial() < b->object().serial();
  });
  std::vector<Item> items;
  for (Canvas* c : canvases) collect(c->object(), c->rootFrame(), 1.f, false, {}, items);
  // Controls tint their target graphics by state; a focused text field shows a caret.
  std::unordered_map<const Visual*, glm::vec4> tints;
  std::unordered_map<const Visual*, bool> carets;
  // A separate pass after collecting, because a control's target may sit elsewhere in the tree and
  // be visited before the control. If two controls tint one visual, the last one visited wins.
  for (Canvas* c : canvases)
    for (Control* s : c->object().getAllInChildren<Control>()) {
      if (Visual* g = s->tinted()) tints[g] = s->tint();
      if (auto* field = dynamic_cast<InputField*>(s); field && field->isFocused())
        if (Text* t = field->textComponent.get()) carets[t] = true;
    }
  for (Item& item : items) {
    if (auto it = tints.find(item.graphic); it != tints.end()) item.tint = it->second;
    item.caret = carets.count(item.graphic) != 0;
  }

  // 2. Every character about to show must be in the atlas, and every one the game reserved.
  if (Text::reservedGeneration() != reservedSeen_) {
    // The generation number saves scanning the reserved text again in frames where it has not
    // changed.
    reservedSeen_ = Text::reservedGeneration();
    glyphs_.add(Text::reservedGlyphs());
  }
  for (const Item& item : items)
    if (const auto* t = dynamic_cast<const Text*>(item.graphic)) glyphs_.add(t->text);
  for (const WorldLabel& l : labels) glyphs_.add(l.text);
  const GuiDrawList* gui = engine.findSystem<GuiDrawList>();
  if (gui)
    for (const GuiCommand& cmd : gui->commands()) glyphs_.add(cmd.text);
  const DesktopChannelSimulator* sim = nullptr;
  // `sim` stays null unless the bridge runs on the desktop simulator, and both overlay passes are
  // then skipped.
  if (ChannelBridge* bridge = engine.findSystem<ChannelBridge>()) sim = dynamic_cast<const DesktopChannelSimulator*>(&bridge->sdk());
  if (sim)
    for (const SimulatedOverlay& o : sim->overlays()) {
      glyphs_.add(o.label);
      glyphs_.add(o.text);
    }
  // Has to come before NewFrame, which locks the atlas, and after all the texts are fed in, so one
  // rebuild covers every new character of the frame.
  if (glyphs_.changed() && fontLoaded_) buildAtlas();

  // 3. Draw.
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(width, height);
  // ImGui requires a positive time step, so a frame with no elapsed time passes 1/60 s instead.
  io.DeltaTime = dt > 0.f ? dt : 1.f / 60.f;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  // Everything goes into this one list, which needs no ImGui window, so the order of the calls
  // below is the stacking order.
  ImDrawList& dl = *ImGui::GetBackgroundDrawList();

  // 3.1 Labels over the units: a pill in the side's colour, white text.
  for (const WorldLabel& l : labels) {
    ImFont* font = fontFor(l.pixelHeight);
    const ImVec2 size = font->CalcTextSizeA(l.pixelHeight, 1e9f, 0.f, l.text.c_str());
    // Label positions count y from the bottom and the draw list from the top: at a height of 720,
    // y = 500 lands at 220.
    const glm::vec2 c{l.screen.x, height - l.screen.y};
    const glm::vec2 pad{l.pixelHeight * 0.35f, l.pixelHeight * 0.12f};
    const glm::vec2 lo = c - glm::vec2(size.x, size.y) * 0.5f;
    dl.AddRectFilled(iv(lo - pad), iv(lo + glm::vec2(size.x, size.y) + pad), rgba(l.color), l.pixelHeight * 0.4f);
    dl.AddText(font, l.pixelHeight, iv(lo), IM_COL32(255, 255, 255, 240), l.text.c_str());
  }

  // 3.2 Canvases.
  for (const Item& item : items) drawItem(dl, item, width, height);

  // 3.3 The immediate-mode GUI.
  if (gui)
    for (const GuiCommand& cmd : gui->commands()) {
      // These rectangles already count y from the top, so they are not flipped as labels and
      // overlays are.
      const DrawRect r{{cmd.rect.x, cmd.rect.y}, {cmd.rect.x + cmd.rect.width, cmd.rect.y + cmd.rect.height}};
      const GuiStyle& s = cmd.style;
      if (s.background.a > 0.f) dl.AddRectFilled(iv(r.min), iv(r.max), rgba(s.background));
      if (cmd.kind == GuiCommand::Kind::Box && s.borderWidth > 0.f && s.borderColor.a > 0.f)
        dl.AddRect(iv(r.min), iv(r.max), rgba(s.borderColor), 0.f, 0, s.borderWidth);
      const glm::vec2 inset{4.f, 2.f};
      drawText(dl, cmd.text, float(s.fontSize), s.textColor, {r.min + inset, r.max - inset}, int(s.alignment), s.wordWrap);
    }

  // 3.4 A new scene comes up from black.
  if (const SceneFade* fade = engine.findSystem<SceneFade>(); fade && fade->veil() > 0.f)
    dl.AddRectFilled(ImVec2(0.f, 0.f), ImVec2(width, height), rgba(glm::vec4(0.f, 0.f, 0.f, fade->veil())));

  // 3.5 Simulated adverts and toasts, on top of everything.
  if (sim)
    for (const SimulatedOverlay& o : sim->overlays()) {
      const DrawRect r = toDrawRect(o.rect, height);
      if (o.kind == SimulatedOverlay::Kind::NativeFrame) {
        // The game draws this advert itself: only a frame and the label mark it as simulated.
        dl.AddRect(iv(r.min), iv(r.max), IM_COL32(255, 205, 50, 230), 4.f, 0, 3.f);
        const glm::vec2 tag{std::min(r.width(), 420.f), 26.f};
        // The tag is never wider than the advert, so a narrow frame does not get a label strip
        // running past its edge.
        dl.AddRectFilled(iv(r.min), iv(r.min + tag), IM_COL32(20, 20, 20, 200), 4.f);
        drawText(dl, o.label, 16.f, glm::vec4(1.f, 0.8f, 0.2f, 1.f), {r.min + glm::vec2(8.f, 4.f), r.min + tag},
                 int(TextAnchor::UpperLeft), false);
        // Skips the filled body, progress bar and close button below.
        continue;
      }
      const bool toast = o.kind == SimulatedOverlay::Kind::Toast;
      const bool banner = o.kind == SimulatedOverlay::Kind::Banner;
      dl.AddRectFilled(iv(r.min), iv(r.max), toast ? IM_COL32(20, 20, 20, 220) : banner ? IM_COL32(235, 235, 225, 245)
                                                                                      : IM_COL32(25, 30, 45, 240),
                       toast ? r.height() * 0.5f : 6.f);
      const glm::vec4 ink = banner ? glm::vec4(0.1f, 0.1f, 0.1f, 1.f) : glm::vec4(1.f);
      if (!o.label.empty())
        drawText(dl, o.label, 18.f, glm::vec4(1.f, 0.8f, 0.2f, 1.f), {r.min + glm::vec2(10.f, 6.f), r.max - glm::vec2(10.f)},
                 int(TextAnchor::UpperLeft), true);
      drawText(dl, o.text, toast ? 20.f : 24.f, ink, {r.min + glm::vec2(12.f), r.max - glm::vec2(12.f)},
               int(TextAnchor::MiddleCenter), true);
      if (o.progressBar) {
        const DrawRect b = toDrawRect(*o.progressBar, height);
        dl.AddRectFilled(iv(b.min), iv(b.max), IM_COL32(70, 70, 70, 255), 3.f);
        // Progress is drawn as a share of the bar's own rectangle; at zero the result is empty and
        // only the grey track shows.
        const DrawRect f = linearFill(b, FillMethod::Horizontal, 0, o.progress);
        if (!f.empty()) dl.AddRectFilled(iv(f.min), iv(f.max), IM_COL32(90, 200, 90, 255), 3.f);
      }
      if (o.closeButton) {
        const DrawRect b = toDrawRect(*o.closeButton, height);
        dl.AddRectFilled(iv(b.min), iv(b.max), IM_COL32(200, 50, 40, 255), 4.f);
        // The cross scales with the button but stays readable: 28 pixels on a 40 pixel button,
        // never under 12.
        drawText(dl, "X", std::max(12.f, b.height() * 0.7f), glm::vec4(1.f), b, int(TextAnchor::MiddleCenter), false);
      }
    }

  // Render() closes the frame and turns the list into draw data; only the call after it issues GL
  // commands, into whatever framebuffer is bound.
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace cb
