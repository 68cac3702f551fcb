/*
 * Creates the SDL window and its OpenGL context together and ties their lifetime to one object.
 * Opening first makes sure SDL's video subsystem runs, then sets the context attributes, creates
 * the window, and creates the context on it. A failure at any of these stages returns null with
 * SDL's reason in the error text. Drawing, swapping and reading pixels then rely on this context
 * being current.
 */
#include "platform/window/Window.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include "platform/render/GlApi.h"

namespace cb {

bool Window::displayAvailable(std::string* why) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  if (why) *why = SDL_GetError();
  return false;
}

std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string& error) {
  if (!displayAvailable(&error)) return nullptr;
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Full screen, the window is made at the screen's size: a window made smaller and then stretched
  // by the window system may keep its smaller drawing surface (Mesa on X11 does), so the game
  // would draw only the first 1280 × 720 pixels of a larger screen.
  int width = std::max(o.width, 1), height = std::max(o.height, 1);
  if (SDL_DisplayMode mode; o.fullscreen && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
    width = mode.w;
    height = mode.h;
  }
  // Owned from here on, so the early returns below also destroy whatever was already created.
  std::unique_ptr<Window> w(new Window);
  w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!w->window_) {
    error = std::string("the window did not open: ") + SDL_GetError();
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  // The swap interval belongs to the current context, hence after SDL_GL_MakeCurrent. A refusal is
  // only logged, and the window still opens.
  if (SDL_GL_SetSwapInterval(o.vsync ? 1 : 0) != 0 && o.vsync)
    spdlog::debug("window: no vertical sync ({})", SDL_GetError());
  return w;
}

// The context goes before its window; either may be null after a failed open.
Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
}

glm::ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  // At least 1 each way, so callers can divide by the size.
  return {std::max(w, 1), std::max(h, 1)};
}

glm::ivec2 Window::windowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {std::max(w, 1), std::max(h, 1)};
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

void Window::makeCurrent() { SDL_GL_MakeCurrent(window_, context_); }

// Adaptive sync, reported as -1, counts as on.
bool Window::vsync() const { return SDL_GL_GetSwapInterval() != 0; }

std::vector<std::uint8_t> Window::readPixels(int& width, int& height) const {
  const glm::ivec2 size = drawableSize();
  width = size.x;
  height = size.y;
  std::vector<std::uint8_t> bottomUp(std::size_t(width) * std::size_t(height) * 3);
  // Rows are packed tightly: with the default alignment of 4, a 3-pixel row would take 12 bytes
  // instead of 9 and overrun the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Read before swap(), which leaves the back buffer's contents undefined.
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
  // OpenGL's rows run bottom to top; images run top to bottom.
  std::vector<std::uint8_t> out(bottomUp.size());
  const std::size_t row = std::size_t(width) * 3;
  // With height 720, output row 0 comes from row 719.
  for (int y = 0; y < height; ++y)
    std::copy_n(bottomUp.data() + std::size_t(height - 1 - y) * row, row, out.data() + std::size_t(y) * row);
  return out;
}

std::string Window::rendererName() const {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name ? name : "unknown";
}

}  // namespace cb
