#pragma once
// The game in a desktop window: opens the window (its size becomes the
// Screen size), the renderer and the sound device, then runs the frame loop:
// SDL's events into Input, one engine frame on the real-time clock, drawing,
// and a buffer swap. With a screenshot asked for, the game instead advances
// a fixed 1/60 s per frame (as headless runs do, so a scripted capture shows
// the same moment however fast the machine draws), writes the window's
// picture after the last frame and ends.

#include <cstdint>
#include <memory>
#include <string>

namespace cb {

class Engine;
class Window;
class SdlEventPump;

struct DesktopOptions {
  int width = 1280;   ///< Window size. [Limit: >= 1]
  int height = 720;
  bool fullscreen = false;
  std::string screenshot;    ///< PNG written after `frames` frames; empty: none.
  std::uint64_t frames = 0;  ///< Frames to run; 0: until the game quits.
  bool fixedStep = false;    ///< 1/60 s of game time per frame (on with a screenshot).
};

class DesktopRun {
 public:
  DesktopRun(Engine& engine, DesktopOptions options);
  ~DesktopRun();
  DesktopRun(const DesktopRun&) = delete;
  DesktopRun& operator=(const DesktopRun&) = delete;

  /// Whether a display can be reached; `why` gets the reason when not.
  static bool displayAvailable(std::string* why = nullptr);

  /// Opens the window, the renderer and the sound device (no sound device
  /// means silence). False, with the reason logged, when the window or the
  /// renderer cannot start.
  bool open();
  /// Runs frames until the game quits or the frame count is reached; returns
  /// the process's exit code (1 when the screenshot could not be written).
  int run();

  Window* window() const { return window_.get(); }

 private:
  Engine& engine_;
  DesktopOptions options_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<SdlEventPump> pump_;
};

}  // namespace cb
