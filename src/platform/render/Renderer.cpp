#include "platform/render/Renderer.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include "platform/core/SceneObject.h"
#include "platform/render/GraphicsSettings.h"
#include "platform/device/PictureStore.h"
#include "platform/render/InterfaceRenderer.h"
#include "platform/render/PictureTextures.h"
#include "platform/scene/SceneFade.h"

namespace cb {

Renderer::Renderer(Engine& engine) : engine_(engine) {}

Renderer::~Renderer() = default;

void Renderer::attach(const std::string& fontPath) {
  world_ = std::make_unique<WorldRenderer>();
  // The window's swap interval is what is in force until the settings change it.
  GraphicsSettings& settings = engine_.system<GraphicsSettings>();
  settings.vSyncCount = std::max(0, SDL_GL_GetSwapInterval());
  appliedVSync_ = settings.vSyncCount;
  engine_.system<SceneFade>();  // from now on, every scene change fades in
  ui_ = std::make_unique<InterfaceRenderer>(fontPath);
  pictures_ = std::make_unique<PictureTextures>();
  // Pictures made at run time or packaged show as they are; unit avatars ("avatars/knight") show the
  // unit's own model.
  ui_->spriteTexture = [this](const std::string& sprite) -> SpriteTexture {
    if (const Picture* p = engine_.system<PictureStore>().find(sprite))
      return {pictures_->texture(sprite, *p), float(p->width) / float(p->height), true};
    const auto slash = sprite.find_last_of('/');
    const auto kind = matchModelKind(slash == std::string::npos ? sprite : sprite.substr(slash + 1));
    return {kind ? world_->icon(*kind) : 0u, 1.f, false};
  };
}

void Renderer::detach() {
  ui_.reset();
  pictures_.reset();
  world_.reset();
}

const RenderStats& Renderer::stats() const {
  static const RenderStats kNone;
  return world_ ? world_->stats() : kNone;
}

void Renderer::draw() {
  if (!world_) return;
  const double now = engine_.clock().realTime;
  const float dt = lastRealtime_ < 0 ? 0.f : float(now - lastRealtime_);
  lastRealtime_ = now;
  const GraphicsSettings& settings = engine_.system<GraphicsSettings>();
  applyVSync(settings.vSyncCount);
  // The world moves on the game's clock (a paused game stands still), the caret blinks on real time.
  world_->draw(engine_.scene(), engine_.screenWidth(), engine_.screenHeight(), engine_.clock().time, settings);
  // Pictures the game let go of (an advert replaced by the next) free their textures.
  pictures_->prune([store = &engine_.system<PictureStore>()](const std::string& sprite) {
    return !PictureStore::madeAtRunTime(sprite) || store->find(sprite);
  });
  ui_->draw(engine_, world_->canvases(), world_->labels(), dt);
}

void Renderer::applyVSync(int count) {
  if (count == appliedVSync_) return;
  appliedVSync_ = count;
  // Drivers commonly offer an interval of 0 or 1 only; a longer one then waits for every refresh.
  if (SDL_GL_SetSwapInterval(std::max(count, 0)) != 0 && count > 1) {
    spdlog::info("renderer: vertical sync every {} refreshes is not offered ({}); syncing to every refresh", count,
                 SDL_GetError());
    SDL_GL_SetSwapInterval(1);
  }
}

void Renderer::objectFreed(SceneObject& object) {
  if (world_) world_->forget(object.serial());
}

}  // namespace cb
