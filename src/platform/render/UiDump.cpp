/*
 * Describes the interface of one frame as JSON and writes it to a file. draw() waits for the
 * scheduled frame and calls writeNow, which serialises what describe() returns. describe() walks
 * the root canvases, adds the simulated channel overlays after them, and then marks the elements
 * hidden behind later ones. The JSON elements and the list of shown rectangles grow in step, since
 * that last pass matches them by index.
 */
#include "platform/render/UiDump.h"

#include <cmath>
#include <fstream>

#include <spdlog/spdlog.h>

#include "platform/core/SceneObject.h"
#include "platform/device/ChannelBridge.h"
#include "platform/device/DesktopChannelSimulator.h"
#include "platform/device/PictureStore.h"
#include "platform/render/InterfaceRenderer.h"
#include "platform/render/TextLayout.h"
#include "platform/render/UiLayout.h"
#include "platform/render/UnitModels.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiRect.h"

namespace cb {

namespace {

constexpr float kFitSlack = 1.f;  // pixels of rounding a text may spill over its box

// Position and size rather than two corners, in tenths of a pixel: 12.34 becomes 12.3.
nlohmann::json rectJson(const DrawRect& r) {
  auto round = [](float v) { return std::round(v * 10.f) / 10.f; };
  return nlohmann::json::array({round(r.min.x), round(r.min.y), round(r.width()), round(r.height())});
}

/// Where an element shows and whether it stops the pointer, for working out what is covered.
struct Shown {
  // Only the part left after clipping, so a scrolled element is judged by what can be seen of it.
  DrawRect rect;
  bool blocks;
  const SceneObject* object;  // nullptr for the adverts
};

/// `o` is `above` or lies under it: its clicks go to `above` anyway.
bool within(const SceneObject* o, const SceneObject* above) {
  // A null on either side gives false, so an advert, which has no object, never counts as part of
  // an element and can cover it.
  for (; o && above; o = o->parent())
    if (o == above) return true;
  return false;
}

// Shared edges count as inside, so two equal rectangles contain each other.
bool inside(const DrawRect& a, const DrawRect& b) {
  return a.min.x >= b.min.x && a.min.y >= b.min.y && a.max.x <= b.max.x && a.max.y <= b.max.y;
}

// Walks one canvas depth first, an object before its children, so that later entries lie above
// earlier ones. Each element must be pushed to both `out` and `shown`, or to neither.
struct Walk {
  Engine& engine;
  TextMeasure& measure;
  float screenHeight;
  nlohmann::json& out;
  std::vector<Shown>& shown;

  // Alpha and clip are passed by value, so what an object changes reaches its own subtree but not
  // its siblings. An inactive or destroyed object ends the walk for everything below it.
  void visit(SceneObject& o, const UiFrame& frame, float alpha, bool clipped, const DrawRect& clip) {
    if (o.destroyed() || !o.activeInTree()) return;
    bool innerClipped = clipped;
    DrawRect innerClip = clip;
    enterElement(o, frame, screenHeight, alpha, innerClipped, innerClip);
    bool interactive = false;
    for (const auto& c : o.components())
      if (auto* control = dynamic_cast<Control*>(c.get()); control && control->alive() && control->isInteractable())
        interactive = true;
    // The object's own graphics use the clip from its ancestors; its own clip rectangle applies
    // only to its children. Its canvas group alpha, already applied, counts for both.
    for (const auto& c : o.components())
      if (auto* g = dynamic_cast<Visual*>(c.get()); g && g->alive() && g->enabled())
        element(*g, frame, alpha, clipped, clip, interactive);
    for (SceneObject* child : o.children()) {
      // A child without a UiRect adds no layout of its own: its children are placed in the frame
      // of the nearest ancestor that has one.
      const UiRect* rt = child->get<UiRect>();
      visit(*child, rt ? frame.child(*rt, glm::vec2(child->transform.localScale())) : frame, alpha, innerClipped,
            innerClip);
    }
  }

  void element(const Visual& g, const UiFrame& frame, float alpha, bool clipped, const DrawRect& clip, bool interactive) {
    const DrawRect r = toDrawRect(frame.screenRect(), screenHeight);
    // Nearly invisible graphics are left out: a colour alpha of 0.1 under a group alpha of 0.05
    // gives 0.005, below the limit.
    if (r.empty() || g.color.a * alpha <= 0.01f) return;
    if (clipped && intersect(r, clip).empty()) return;
    const auto* text = dynamic_cast<const Text*>(&g);
    if (text && text->text.empty()) return;
    nlohmann::json e{{"name", g.object().name}, {"path", g.object().path()}, {"kind", text ? "text" : "image"},
                     {"rect", rectJson(r)}, {"interactive", interactive && g.takesPointer}};
    // "rect" keeps the full rectangle, while the covered test gets the clipped one.
    shown.push_back({clipped ? intersect(r, clip) : r, g.takesPointer, &g.object()});
    if (clipped) e["clip"] = rectJson(intersect(r, clip));
    if (text) {
      // The font size follows the layout's scale: 24 at 1.5 pixels per unit and scale 1 gives 36
      // px. The absolute value keeps the size positive for a mirrored element.
      const float px = float(text->fontSize) * frame.pixelsPerUnit * std::abs(frame.scale.y);
      const glm::vec2 size = measure.measure(text->text, px, r.width());
      e["text"] = text->text;
      e["fontSize"] = std::round(px * 10.f) / 10.f;
      e["textSize"] = {std::round(size.x), std::round(size.y)};
      // Text wraps at the full box width, so too much of it shows up as height: in a box 40 px
      // high, two lines of 20 px fit and three, at 60, do not.
      e["fits"] = size.x <= r.width() + kFitSlack && size.y <= r.height() + kFitSlack;
    } else if (const auto* image = dynamic_cast<const Image*>(&g); image && !image->sprite.empty()) {
      e["sprite"] = image->sprite;
      e["picture"] = UiDump::hasPicture(engine, image->sprite);
    }
    out.push_back(std::move(e));
  }
};

}  // namespace

UiDump::UiDump(Engine& engine)
    : engine_(engine), measure_(std::make_unique<TextMeasure>(InterfaceRenderer::kDefaultFont)) {}

UiDump::~UiDump() = default;

// Clearing the flag lets a second dump follow a finished one. Frame 0 never triggers in draw(),
// which leaves the writing to a direct call of writeNow.
void UiDump::schedule(std::string file, std::uint64_t frame) {
  file_ = std::move(file);
  frame_ = frame;
  written_ = false;
}

// Follows the same lookup order as the renderer's spriteTexture callback; the two have to change
// together, or the dump reports pictures that are not drawn.
bool UiDump::hasPicture(Engine& engine, const std::string& sprite) {
  if (engine.system<PictureStore>().find(sprite)) return true;
  // Unit avatars ("avatars/knight") show the unit's own model.
  const auto slash = sprite.find_last_of('/');
  return matchModelKind(slash == std::string::npos ? sprite : sprite.substr(slash + 1)).has_value();
}

nlohmann::json UiDump::describe() {
  const float height = float(engine_.screenHeight());
  nlohmann::json elements = nlohmann::json::array();
  std::vector<Shown> shown;
  Walk walk{engine_, *measure_, height, elements, shown};
  // The covered test reads list order as drawing order, so the canvases have to arrive bottom to
  // top.
  for (Canvas* c : engine_.system<UiInput>().rootCanvases()) walk.visit(c->object(), c->rootFrame(), 1.f, false, {});
  if (ChannelBridge* bridge = engine_.findSystem<ChannelBridge>())
    if (const auto* sim = dynamic_cast<const DesktopChannelSimulator*>(&bridge->sdk()))
      for (const SimulatedOverlay& o : sim->overlays()) {
        const std::string name = DesktopChannelSimulator::elementName(o);
        // Toasts and the native advert's frame take no taps.
        const bool taps = o.kind != SimulatedOverlay::Kind::Toast && o.kind != SimulatedOverlay::Kind::NativeFrame;
        nlohmann::json e{{"name", name}, {"path", name}, {"kind", "advert"}, {"rect", rectJson(toDrawRect(o.rect, height))},
                         {"interactive", taps}, {"text", o.label + (o.text.empty() ? "" : ": " + o.text)}};
        elements.push_back(std::move(e));
        shown.push_back({toDrawRect(o.rect, height), taps, nullptr});
        // The close button is an entry of its own after its overlay, so it stays reachable even
        // though the overlay blocks taps.
        if (o.closeButton) {
          elements.push_back({{"name", "Close"}, {"path", name + "/Close"}, {"kind", "advert button"},
                              {"rect", rectJson(toDrawRect(*o.closeButton, height))}, {"interactive", true}});
          shown.push_back({toDrawRect(*o.closeButton, height), true, nullptr});
        }
      }
  // Covered: something drawn later that stops the pointer lies over all of it (a dialog's backdrop,
  // an advert), so the player can neither reach it nor read it clearly.
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // One later element has to contain the whole rectangle: a full-screen backdrop covers a button
    // drawn before it, but two panels hiding half each do not. Descendants of the element are
    // skipped, so a button's own label does not cover it.
    bool covered = false;
    for (std::size_t j = i + 1; j < shown.size() && !covered; ++j)
      covered = shown[j].blocks && !within(shown[j].object, shown[i].object) && inside(shown[i].rect, shown[j].rect);
    elements[i]["covered"] = covered;
  }
  return {{"frame", engine_.clock().frameCount}, {"screen", {engine_.screenWidth(), engine_.screenHeight()}},
          {"elements", std::move(elements)}};
}

bool UiDump::writeNow() {
  // Without a file name there is nothing to do, which counts as success.
  if (file_.empty()) return true;
  std::ofstream f(file_, std::ios::binary | std::ios::trunc);
  if (f) f << describe().dump(1) << "\n";
  // Catches a failed open too, since the stream is then already in a failed state. `written_`
  // stays false in that case.
  if (!f) {
    spdlog::error("--dump-ui: cannot write '{}'", file_);
    return false;
  }
  written_ = true;
  spdlog::info("interface of frame {} written to {}", engine_.clock().frameCount, file_);
  return true;
}

void UiDump::draw() {
  // The flag stops a second write if drawing runs again within the same frame. The frame must
  // match exactly, so one that has already passed is not made up for later.
  if (frame_ != 0 && !written_ && engine_.clock().frameCount == frame_) writeNow();
}

}  // namespace cb
