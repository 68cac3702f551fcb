#include "app/DesktopRun.h"

#include <algorithm>

#include <SDL.h>
#include <spdlog/spdlog.h>

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/device/ChannelBridge.h"
#include "platform/device/DesktopChannelSimulator.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "platform/window/SdlEventPump.h"
#include "platform/window/Window.h"

namespace cb {

namespace {
constexpr double kMinFrameSeconds = 1.0 / 144.0;  // the frame-rate cap when swaps do not wait
}  // namespace

DesktopRun::DesktopRun(Engine& engine, DesktopOptions options) : engine_(engine), options_(std::move(options)) {
  if (!options_.screenshot.empty()) options_.fixedStep = true;
}

DesktopRun::~DesktopRun() {
  // GPU resources go while their context still exists.
  if (Renderer* r = engine_.findSystem<Renderer>()) r->detach();
  pump_.reset();
  window_.reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool DesktopRun::displayAvailable(std::string* why) { return Window::displayAvailable(why); }

bool DesktopRun::open() {
  // Fingers drive the game's own simulated mouse; SDL's copies would press twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  WindowOptions wo;
  wo.width = options_.width;
  wo.height = options_.height;
  wo.fullscreen = options_.fullscreen;
  wo.vsync = !options_.fixedStep;
  std::string error;
  window_ = Window::open(wo, error);
  if (!window_) {
    spdlog::error("desktop: {}", error);
    return false;
  }
  pump_ = std::make_unique<SdlEventPump>(engine_, window_.get());  // sets the Screen size
  pump_->overlayTap = [this](glm::vec2 p) {
    ChannelBridge* bridge = engine_.findSystem<ChannelBridge>();
    auto* sim = bridge ? dynamic_cast<DesktopChannelSimulator*>(&bridge->sdk()) : nullptr;
    return sim && sim->tap(p);
  };
  try {
    engine_.system<Renderer>().attach();
  } catch (const std::exception& e) {
    spdlog::error("desktop: the renderer did not start: {}", e.what());
    return false;
  }
  const glm::ivec2 size = window_->drawableSize();
  spdlog::info("desktop: {} x {} window on {}", size.x, size.y, window_->rendererName());
  SDL_StartTextInput();
  engine_.system<Audio>().openDevice();  // logs once and stays silent when there is no device
  return true;
}

int DesktopRun::run() {
  if (!window_) return 1;
  Uint64 last = SDL_GetPerformanceCounter();
  const double ticks = double(SDL_GetPerformanceFrequency());
  for (std::uint64_t n = 0; !engine_.quitRequested() && (options_.frames == 0 || n < options_.frames); ++n) {
    // 1. Events into input.
    pump_->poll();
    // 2. One frame on the real-time clock (or the fixed one).
    const Uint64 now = SDL_GetPerformanceCounter();
    const float real = float(double(now - last) / ticks);
    last = now;
    engine_.frame(options_.fixedStep ? 1.f / 60.f : (n == 0 ? 1.f / 60.f : std::max(real, 0.f)));
    // 3. The picture, after the last frame.
    if (!options_.screenshot.empty() && n + 1 == options_.frames) {
      int w = 0, h = 0;
      const auto pixels = window_->readPixels(w, h);
      try {
        writePng(options_.screenshot, w, h, pixels);
        spdlog::info("desktop: screenshot of frame {} written to {}", n + 1, options_.screenshot);
      } catch (const std::exception& e) {
        spdlog::error("{}", e.what());
        return 1;
      }
    }
    window_->swap();
    // 4. Without vertical sync (a virtual display, some drivers) the loop would spin: cap it.
    if (!options_.fixedStep && !window_->vsync()) {
      const double spent = double(SDL_GetPerformanceCounter() - now) / ticks;
      if (spent < kMinFrameSeconds) SDL_Delay(Uint32((kMinFrameSeconds - spent) * 1000.0));
    }
  }
  spdlog::info("desktop run ended after {} frames ({:.2f} s of game time)", engine_.clock().frameCount,
               engine_.clock().time);
  return 0;
}

}  // namespace cb
