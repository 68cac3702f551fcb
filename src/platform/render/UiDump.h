#pragma once
// The interface as the player would see it, written as JSON: every visible
// element of the running canvases in drawing order, then the simulated
// channel SDK's adverts on top. Tests and tools read it instead of pixels.
//
//   castlebattle --headless --scene 1 --frames 120 --dump-ui menu.json
//   castlebattle --headless --scene 1 --frames 600 --dump-ui menu.json --dump-ui-frame 90
//
// {"frame": 90, "screen": [1280, 720], "elements": [
//   {"name": "Play", "path": "/Canvas/Menu/Play", "kind": "image",
//    "rect": [x, y, w, h],          screen pixels, origin top left, y down
//    "clip": [x, y, w, h],          only when a ClipRect above cuts it
//    "interactive": true,           a control on it responds to the pointer
//    "covered": false,              something drawn later that takes the pointer (not a part of
//                                   its own) lies over all of it
//    "sprite": "ui/star", "picture": true,        images with a sprite: whether a picture shows
//    "text": "Play", "fontSize": 24, "textSize": [w, h], "fits": true},   texts, in pixels
//   {"name": "Simulated banner", "path": "Simulated banner", "kind": "advert", "interactive": true, ...},
//   {"name": "Close", "path": "Simulated banner/Close", "kind": "advert button", ...}]}
//
// Visible means active in the tree, enabled, not fully transparent (colour
// alpha times the canvas groups' alpha), with a rectangle that is not empty
// and not clipped away; a text also needs characters. A text fits when its
// laid-out block (wrapped at its box's width, the way drawing wraps it) is
// no wider and no taller than its box.

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"

namespace cb {

class TextMeasure;

class UiDump final : public Subsystem {
 public:
  explicit UiDump(Engine& engine);
  ~UiDump() override;

  /// Where to write and when: after frame `frame` (1 = the first frame), or 0 for writeNow() only.
  void schedule(std::string file, std::uint64_t frame);
  /// Writes the dump of what shows now (the end of a run); false, with the reason logged, when it cannot.
  bool writeNow();
  /// The frame's dump was written (on schedule or by writeNow()).
  bool written() const { return written_; }

  /// What shows now.
  nlohmann::json describe();

  /// Draws last: what this frame shows is settled.
  int order() const override { return 1000; }
  void draw() override;

  /// Whether a sprite name shows a picture (a packaged or downloaded one, or a unit's icon) rather
  /// than the renderer's shaded placeholder.
  static bool hasPicture(Engine& engine, const std::string& sprite);

 private:
  Engine& engine_;
  std::unique_ptr<TextMeasure> measure_;
  std::string file_;
  std::uint64_t frame_ = 0;
  bool written_ = false;
};

}  // namespace cb
