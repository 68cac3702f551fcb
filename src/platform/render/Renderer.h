#pragma once
// The drawing subsystem of the desktop run: each frame, in the engine's
// drawing step (after the interface pass), it draws the battlefield
// (WorldRenderer) and the interface over it (InterfaceRenderer) into the
// window's back buffer. The window owner swaps the buffers afterwards.
//
// It draws nothing until attach() is called with a current OpenGL 3.3
// context, so a headless engine never touches OpenGL.

#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/render/WorldRenderer.h"

namespace cb {

class InterfaceRenderer;
class PictureTextures;

class Renderer final : public Subsystem {
 public:
  explicit Renderer(Engine& engine);
  ~Renderer() override;

  /// Last in the drawing step: everything else has had its say about this frame.
  int order() const override { return 1000; }
  void draw() override;
  void objectFreed(SceneObject& object) override;

  /// Creates the GPU resources in the current GL context. Throws
  /// std::runtime_error when a shader does not build. `fontPath` empty: the
  /// game's default font.
  void attach(const std::string& fontPath = {});
  /// Frees them; the context must still be current.
  void detach();
  bool attached() const { return bool(world_); }

  /// What the last frame drew.
  const RenderStats& stats() const;
  const InterfaceRenderer* interface() const { return ui_.get(); }
  /// The battlefield pass; only while attached.
  const WorldRenderer& world() const { return *world_; }

 private:
  Engine& engine_;
  std::unique_ptr<WorldRenderer> world_;
  std::unique_ptr<InterfaceRenderer> ui_;
  std::unique_ptr<PictureTextures> pictures_;
  double lastRealtime_ = -1;
  int appliedVSync_ = -1;
  void applyVSync(int count);
};

}  // namespace cb
