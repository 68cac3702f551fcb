#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context, made
// current on the calling thread. Sizes are in drawable pixels (what OpenGL
// renders into), which is also the game's Screen size.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

struct SDL_Window;

namespace cb {

struct WindowOptions {
  std::string title = "Castle Battle";
  int width = 1280;   ///< [Limit: >= 1]
  int height = 720;   ///< [Limit: >= 1]
  bool fullscreen = false;  ///< Full screen at the desktop's resolution.
  bool resizable = true;
  bool vsync = true;
};

class Window {
 public:
  /// Whether a display can be reached (SDL's video subsystem starts); `why` gets SDL's reason when not.
  static bool displayAvailable(std::string* why = nullptr);
  /// Opens the window and its context; nullptr with `error` set when that fails.
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* handle() const { return window_; }
  /// Drawable size in pixels.
  glm::ivec2 drawableSize() const;
  /// Window size in the units SDL reports pointer positions in.
  glm::ivec2 windowSize() const;
  void swap();
  /// Makes this window's OpenGL context the calling thread's current one.
  void makeCurrent();
  /// Whether buffer swaps wait for the display's refresh.
  bool vsync() const;
  /// The back buffer as 8-bit RGB rows, top row first (for screenshots).
  std::vector<std::uint8_t> readPixels(int& width, int& height) const;
  /// The OpenGL renderer's name ("llvmpipe (LLVM 15.0.6, 256 bits)").
  std::string rendererName() const;

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace cb
