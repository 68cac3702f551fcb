// The battlefield pass.
//
//   1. Walk the scene: collect units, castles, ruins, grounds, scenery, arrows,
//      particles, lights and the root canvases.
//   2. Turn each unit into part instances (pose from its animator and movement),
//      its shadow, ring, bar and labels; cull what the camera cannot see.
//   3. Draw: sky, opaque meshes, then the blended shadows, rings, particles, bars.

#include "platform/render/WorldRenderer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>
#include <spdlog/spdlog.h>

#include "platform/anim/Animator.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/camera/Camera.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Drawable.h"
#include "platform/render/GpuMesh.h"
#include "platform/render/GraphicsSettings.h"
#include "platform/render/LabelLayout.h"
#include "platform/render/Light.h"
#include "platform/render/ModelLook.h"
#include "platform/render/ShaderProgram.h"
#include "platform/render/Shaders.h"
#include "platform/render/WorldModels.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace cb {

namespace {

constexpr glm::vec3 kDefaultCastle{12.f, 10.f, 12.f};
constexpr glm::vec3 kSceneryStone{0.58f, 0.55f, 0.50f};
constexpr glm::vec3 kOuterLand{0.36f, 0.55f, 0.27f};
constexpr glm::vec3 kZenith{0.22f, 0.45f, 0.86f};
constexpr glm::vec3 kHorizon{0.74f, 0.84f, 0.94f};
constexpr glm::vec3 kBelowHorizon{0.40f, 0.50f, 0.36f};
constexpr float kStride = 1.5f;       // world units walked per leg cycle
constexpr float kWorldTextPerFontUnit = 0.035f;  // a world text of font size 12 stands 0.42 units high
constexpr int kMaxLights = 8;

int sideNumber(DrawSide side) { return side == DrawSide::Player ? 1 : side == DrawSide::Enemy ? -1 : 0; }
glm::vec3 sideColor(int side) { return side > 0 ? kPlayerColor : side < 0 ? kEnemyColor : kNeutralColor; }

/// Frustum planes (a, b, c, d; inside where ax + by + cz + d >= 0) from a view-projection matrix.
std::array<glm::vec4, 6> frustumPlanes(const glm::mat4& m) {
  const glm::vec4 r0{m[0][0], m[1][0], m[2][0], m[3][0]}, r1{m[0][1], m[1][1], m[2][1], m[3][1]},
      r2{m[0][2], m[1][2], m[2][2], m[3][2]}, r3{m[0][3], m[1][3], m[2][3], m[3][3]};
  std::array<glm::vec4, 6> p{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (glm::vec4& v : p) v /= std::max(glm::length(glm::vec3(v)), 1e-6f);
  return p;
}

bool sphereVisible(const std::array<glm::vec4, 6>& planes, glm::vec3 c, float r) {
  for (const glm::vec4& p : planes)
    if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
  return true;
}

/// A basis whose +Z runs along `dir`, keeping +Y up where it can.
glm::mat4 orientAlong(glm::vec3 position, glm::vec3 dir) {
  const glm::vec3 z = glm::normalize(dir);
  glm::vec3 up{0.f, 1.f, 0.f};
  if (std::abs(glm::dot(up, z)) > 0.99f) up = {1.f, 0.f, 0.f};
  const glm::vec3 x = glm::normalize(glm::cross(up, z));
  const glm::vec3 y = glm::cross(z, x);
  glm::mat4 m(1.f);
  m[0] = glm::vec4(x, 0.f);
  m[1] = glm::vec4(y, 0.f);
  m[2] = glm::vec4(z, 0.f);
  m[3] = glm::vec4(position, 1.f);
  return m;
}

std::uint64_t sizeKey(glm::vec3 s) {
  const auto q = [](float v) { return std::uint64_t(std::clamp(int(std::lround(v * 10.f)), 0, 0x1fffff)); };
  return q(s.x) | (q(s.y) << 21) | (q(s.z) << 42);
}

}  // namespace

// GPU state -------------------------------------------------------------------------

struct GpuResources {
  ShaderProgram mesh{"mesh", shaders::kMeshVertex, shaders::kMeshFragment};
  ShaderProgram sky{"sky", shaders::kSkyVertex, shaders::kSkyFragment};
  ShaderProgram billboard{"billboard", shaders::kBillboardVertex, shaders::kBillboardFragment};
  GLuint emptyVao = 0;  // the sky draws from gl_VertexID alone, but core profile wants a bound array

  // By detail (full, far), then kind, then part.
  std::vector<UnitModel> models[2];
  std::vector<std::vector<GpuMesh>> unitParts[2];
  std::vector<std::vector<std::vector<MeshInstance>>> unitInstances[2];

  GpuMesh box, rock, tree, arrow, disc, ring;
  std::unordered_map<std::uint64_t, GpuMesh> castles, ruins;
  struct Ground {
    glm::vec3 min{0.f}, max{0.f};
    int cells = 0;
    GpuMesh mesh;
    bool used = false;
  };
  std::unordered_map<std::uint64_t, Ground> grounds;  // by object serial
  BillboardBatch billboards;
  std::vector<GLuint> icons;  // by kind
  int iconSize = 0;
  float iconAnisotropy = 0.f;

  /// Where the battlefield is drawn when it is not drawn straight into the window: at the
  /// quality's render scale, multisampled, or both; then resolved and stretched onto the window.
  struct Target {
    int width = 0, height = 0, samples = 0;
    GLuint fbo = 0, color = 0, depth = 0;        // drawn into (multisampled when samples > 0)
    GLuint resolveFbo = 0, resolveColor = 0;     // single-sampled copy, when multisampled
    void release() {
      if (fbo) glDeleteFramebuffers(1, &fbo);
      if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
      const GLuint buffers[] = {color, depth, resolveColor};
      for (GLuint b : buffers)
        if (b) glDeleteRenderbuffers(1, &b);
      *this = {};
    }
    void make(int w, int h, int n) {
      release();
      width = w;
      height = h;
      samples = n;
      glGenFramebuffers(1, &fbo);
      glBindFramebuffer(GL_FRAMEBUFFER, fbo);
      glGenRenderbuffers(1, &color);
      glBindRenderbuffer(GL_RENDERBUFFER, color);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_RGBA8, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
      glGenRenderbuffers(1, &depth);
      glBindRenderbuffer(GL_RENDERBUFFER, depth);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_DEPTH24_STENCIL8, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
      if (n > 0) {
        glGenFramebuffers(1, &resolveFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
        glGenRenderbuffers(1, &resolveColor);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
      }
      glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
  } target;
  int maxSamples = -1;        // what the driver offers, asked once
  int warnedSamples = -1;     // the last count asked for that had to fall back (logged once)

  GpuResources() {
    glGenVertexArrays(1, &emptyVao);
    for (int d = 0; d < 2; ++d)
      for (int k = 0; k < int(ModelKind::Count); ++k) {
        models[d].push_back(buildUnitModel(ModelKind(k), d == 0 ? ModelDetail::Full : ModelDetail::Far));
        auto& parts = unitParts[d].emplace_back();
        for (const ModelPart& p : models[d].back().parts) parts.emplace_back(p.mesh);
        unitInstances[d].emplace_back(models[d].back().parts.size());
      }
    box.upload(buildBox());
    rock.upload(buildRock());
    tree.upload(buildTree());
    arrow.upload(buildArrow());
    disc.upload(buildDisc());
    ring.upload(buildRing());
  }
  ~GpuResources() {
    target.release();
    glDeleteVertexArrays(1, &emptyVao);
    if (!icons.empty()) glDeleteTextures(GLsizei(icons.size()), icons.data());
  }

  GpuMesh& castle(glm::vec3 size, bool ruin) {
    auto& cache = ruin ? ruins : castles;
    const std::uint64_t key = sizeKey(size);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, GpuMesh(ruin ? buildRubble(size) : buildCastle(size))).first;
    return it->second;
  }
};

// Frame data ------------------------------------------------------------------------

struct WorldRenderer::UnitEntry {
  SceneObject* object = nullptr;
  Drawable* drawable = nullptr;  // unset for a unit drawn by its ModelLook alone
  ModelLook* look = nullptr;
  Animator* animator = nullptr;
  SceneObject* health = nullptr;
  Slider* slider = nullptr;
  bool selected = false;
  bool showModel = true;  // false for a ModelLook "none": bars and labels still show
  struct TextAt {
    glm::vec3 position;
    const Text* text;
    std::uint64_t group;  // the object above the text: texts under one object make one label
    float worldHeight;
  };
  std::vector<TextAt> texts;
};

struct WorldRenderer::WalkContext {
  int unit = -1;          // index of the unit the object belongs to
  bool inCastle = false;  // inside a castle or ruin (its colliders are the castle)
  bool underHealth = false;
};

struct WorldRenderer::Frame {
  double now = 0;
  float dt = 0;
  int width = 1, height = 1;  // the window's pixels: labels and on-screen sizes are measured in them
  float lightModelPixels = 48.f;
  float shadowDistance = 1e9f;
  glm::vec3 shadowCentre{0.f};  // shadows are cast within shadowDistance of this point
  int shadowRings = 0;
  glm::vec3 cameraPosition{0.f};
  glm::mat4 viewProj{1.f};
  std::array<glm::vec4, 6> planes{};

  std::vector<UnitEntry> units;
  struct Block {
    glm::vec3 size, base;
    glm::quat rotation;
    int side;
    bool ruin;
  };
  std::vector<Block> castles;
  struct GroundBox {
    std::uint64_t serial;
    glm::vec3 min, max;
  };
  std::vector<GroundBox> grounds;
  std::vector<MeshInstance> boxes, clearBoxes, rocks, trees, arrows, shadows, rings;
  std::vector<ParticleSystem*> particles;
  std::vector<Light*> lights;
  std::vector<Billboard> effects, bars;

  /// The ground's relief under a point standing on a ground's top, else 0.
  float relief(glm::vec3 p) const {
    for (const GroundBox& g : grounds)
      if (p.x >= g.min.x && p.x <= g.max.x && p.z >= g.min.z && p.z <= g.max.z && std::abs(p.y - g.max.y) < 0.6f)
        return groundRelief({g.min.x, g.min.z}, {g.max.x, g.max.z}, p.x, p.z);
    return 0.f;
  }
};

// Settings the driver has a say in ----------------------------------------------------

int WorldRenderer::supportedSamples(int asked) {
  if (asked <= 0) return 0;
  if (gpu_->maxSamples < 0) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    gpu_->maxSamples = std::max(0, int(most));
  }
  // The counts drivers offer are powers of two up to their largest; the nearest one (the lower on a tie).
  int best = 0;
  for (int n = 2; n <= gpu_->maxSamples; n *= 2)
    if (std::abs(n - asked) < std::abs(best - asked) || best == 0) best = n;
  if (gpu_->maxSamples < 2) best = 0;
  if (best != asked && gpu_->warnedSamples != asked) {
    gpu_->warnedSamples = asked;
    spdlog::info("renderer: anti-aliasing of {} samples is not offered (at most {}); drawing with {}", asked,
                 gpu_->maxSamples, best);
  }
  return best;
}

void WorldRenderer::applyAnisotropy(AnisotropicFiltering mode) {
  // GL_EXT_texture_filter_anisotropic; without it the textures keep their trilinear filtering.
  constexpr GLenum kMaxAnisotropy = 0x84FE, kMaxAnisotropyLimit = 0x84FF;
  static const bool offered = [] {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
      const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
      if (name && std::string_view(name) == "GL_EXT_texture_filter_anisotropic") return true;
    }
    return false;
  }();
  if (!offered) return;
  GLfloat most = 1.f;
  glGetFloatv(kMaxAnisotropyLimit, &most);
  const float want = mode == AnisotropicFiltering::Off ? 1.f : mode == AnisotropicFiltering::On ? std::min(4.f, most) : most;
  if (want == gpu_->iconAnisotropy) return;
  gpu_->iconAnisotropy = want;
  for (GLuint t : gpu_->icons) {
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameterf(GL_TEXTURE_2D, kMaxAnisotropy, want);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Walk ------------------------------------------------------------------------------

WorldRenderer::WorldRenderer() : gpu_(std::make_unique<GpuResources>()) { renderIcons(kIconSize); }
WorldRenderer::~WorldRenderer() = default;

unsigned WorldRenderer::icon(ModelKind kind) const {
  const auto i = std::size_t(kind);
  return i < gpu_->icons.size() ? gpu_->icons[i] : 0u;
}

namespace {
/// The mesh program's lighting for pictures drawn outside the battlefield.
void studioLighting(ShaderProgram& sh, glm::vec3 camera) {
  sh.set("uSunDirection", glm::normalize(glm::vec3(-0.4f, -0.7f, -0.6f)));
  sh.set("uSunColor", glm::vec3(0.9f, 0.88f, 0.82f));
  sh.set("uSkyAmbient", glm::vec3(0.5f, 0.52f, 0.58f));
  sh.set("uGroundAmbient", glm::vec3(0.3f, 0.28f, 0.25f));
  sh.set("uCameraPosition", camera);
  sh.set("uFogColor", glm::vec3(1.f));
  sh.set("uFogRange", glm::vec2(1e6f, 2e6f));
  sh.set("uLightCount", 0);
}
}  // namespace

void WorldRenderer::renderIcons(int size) {
  if (!gpu_->icons.empty()) glDeleteTextures(GLsizei(gpu_->icons.size()), gpu_->icons.data());
  gpu_->iconSize = size;
  gpu_->iconAnisotropy = 0.f;
  // 1. A framebuffer to draw into.
  GLint previousFbo = 0, viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFbo);
  glGetIntegerv(GL_VIEWPORT, viewport);
  GLuint fbo = 0, depth = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &depth);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size, size);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  glViewport(0, 0, size, size);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  ShaderProgram& sh = gpu_->mesh;
  sh.use();

  // 2. Each kind, seen from the front, a little from the right and above.
  gpu_->icons.assign(gpu_->models[0].size(), 0u);
  glGenTextures(GLsizei(gpu_->icons.size()), gpu_->icons.data());
  for (std::size_t k = 0; k < gpu_->models[0].size(); ++k) {
    const UnitModel& model = gpu_->models[0][k];
    glBindTexture(GL_TEXTURE_2D, gpu_->icons[k]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu_->icons[k], 0);
    glClearColor(0.f, 0.f, 0.f, 0.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const ModelPart& p : model.parts) {
      glm::vec3 a, b;
      p.mesh.bounds(a, b);
      lo = glm::min(lo, a);
      hi = glm::max(hi, b);
    }
    const glm::vec3 centre = (lo + hi) * 0.5f;
    const float radius = glm::length(hi - lo) * 0.5f;
    const float fov = 30.f;
    const glm::vec3 eye = centre + glm::normalize(glm::vec3(0.6f, 0.35f, 1.f)) * (radius / std::sin(glm::radians(fov * 0.5f)));
    const glm::mat4 view = glm::scale(glm::mat4(1.f), glm::vec3(1.f, 1.f, -1.f)) * glm::inverse(orientAlong(eye, centre - eye));
    const glm::mat4 proj = glm::perspective(glm::radians(fov), 1.f, 0.1f, radius * 8.f);
    sh.set("uViewProj", proj * view);
    studioLighting(sh, eye);
    const MeshInstance instance{glm::mat4(1.f), glm::vec4(kPlayerColor, 1.f), glm::vec4(0.f)};
    for (GpuMesh& part : gpu_->unitParts[0][k]) part.draw(&instance, 1);

    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }

  // 3. Back to the window.
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFbo));
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &depth);
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

void WorldRenderer::walk(SceneObject& o, Frame& f, WalkContext ctx) {
  if (o.destroyed() || !o.activeInTree()) return;

  Drawable* drawable = nullptr;
  ModelLook* look = nullptr;
  Animator* animator = nullptr;
  Slider* slider = nullptr;
  BoxCollider* box = nullptr;
  Rigidbody* body = nullptr;
  for (const auto& c : o.components()) {
    Component* comp = c.get();
    if (!comp->alive()) continue;
    if (auto* canvas = dynamic_cast<Canvas*>(comp)) {
      if (canvas->enabled() && canvas->isRootCanvas() && ctx.unit < 0) {
        canvases_.push_back(canvas);
        return;  // the interface pass draws it
      }
    } else if (auto* d = dynamic_cast<Drawable*>(comp)) {
      if (!drawable) drawable = d;
    } else if (auto* l = dynamic_cast<ModelLook*>(comp)) {
      look = l;
    } else if (auto* an = dynamic_cast<Animator*>(comp)) {
      if (an->enabled() && !animator) animator = an;
    } else if (auto* ps = dynamic_cast<ParticleSystem*>(comp)) {
      if (ps->enabled() && ps->particleCount() > 0) f.particles.push_back(ps);
    } else if (auto* light = dynamic_cast<Light*>(comp)) {
      if (light->enabled()) f.lights.push_back(light);
    } else if (auto* sl = dynamic_cast<Slider*>(comp)) {
      if (sl->enabled() && !slider) slider = sl;
    } else if (auto* t = dynamic_cast<Text*>(comp)) {
      if (t->enabled() && ctx.unit >= 0 && !t->text.empty())
        f.units[std::size_t(ctx.unit)].texts.push_back({o.transform.position(), t, o.parent() ? o.parent()->serial() : 0,
                                                        float(t->fontSize) * kWorldTextPerFontUnit * o.transform.worldScale().y});
    } else if (auto* b = dynamic_cast<BoxCollider*>(comp)) {
      if (b->enabled() && !box) box = b;
    } else if (auto* rb = dynamic_cast<Rigidbody*>(comp)) {
      body = rb;
    }
  }
  const bool hidden = look && look->model.model == LookModel::None;
  const DrawShape shape = drawable ? drawable->shape : DrawShape::Unit;
  const bool castle = drawable && shape == DrawShape::Castle, ruin = drawable && shape == DrawShape::Ruin;

  // 1. What the object is.
  const bool isUnit =
      ctx.unit < 0 && ((drawable && shape == DrawShape::Unit) || (look && look->model.model == LookModel::Unit));
  if (isUnit) {
    UnitEntry& u = f.units.emplace_back();
    u.object = &o;
    u.drawable = drawable && shape == DrawShape::Unit ? drawable : nullptr;
    u.look = hidden ? nullptr : look;
    u.animator = animator;
    u.showModel = !hidden;
    ctx.unit = int(f.units.size()) - 1;
  } else if (ctx.unit >= 0) {
    UnitEntry& u = f.units[std::size_t(ctx.unit)];
    if (animator && !u.animator) u.animator = animator;
    if (o.name == "Health") {
      u.health = &o;
      ctx.underHealth = true;
    }
    if (slider && ctx.underHealth && !u.slider) u.slider = slider;
    if (o.name == "selected object") u.selected = true;
  } else if (castle || ruin) {
    ctx.inCastle = true;
    const std::uint64_t serial = o.serial();
    glm::vec3 size = kDefaultCastle, base = o.transform.position();
    if (box) {
      size = glm::abs(box->dimensions() * o.transform.worldScale());
      base = box->worldCenter() - o.transform.rotation() * glm::vec3(0.f, size.y * 0.5f, 0.f);
    } else if (ruin) {
      if (auto it = memory_.find(serial); it != memory_.end() && it->second.castleSize != glm::vec3(0.f))
        size = it->second.castleSize;
    }
    int side = sideNumber(drawable->side);
    Memory& m = memory_[serial];
    if (side != 0)
      m.side = side;
    else
      side = m.side;
    if (castle) {
      if (SceneObject* fr = drawable->ruin.get()) {
        Memory& fm = memory_[fr->serial()];
        fm.castleSize = size;
        fm.side = side;
      }
    }
    if (!hidden) f.castles.push_back({size, base, o.transform.rotation(), side, ruin});
  } else if (drawable && shape == DrawShape::Arrow) {
    glm::vec3 dir = body ? body->velocity() : glm::vec3(0.f);
    if (glm::dot(dir, dir) < 0.25f) dir = o.transform.forward();
    f.arrows.push_back({orientAlong(o.transform.position(), dir), glm::vec4(1.f), glm::vec4(0.f)});
  } else if (drawable && shape == DrawShape::Ground && box) {
    glm::vec3 lo, hi;
    box->worldBounds(lo, hi);
    f.grounds.push_back({o.serial(), lo, hi});
  } else if (look && look->model.model == LookModel::Box && !box) {
    // A marker box the size of the object (an area on the ground); see-through when its colour is.
    const glm::mat4 m = o.transform.localToWorld() * glm::scale(glm::mat4(1.f), glm::vec3(look->scale));
    const glm::vec4 tint = look->color.a > 0.f ? look->color : glm::vec4(kSceneryStone, 1.f);
    (tint.a < 0.999f ? f.clearBoxes : f.boxes).push_back({m, tint, glm::vec4(0.5f, 0.f, 0.f, 0.f)});
  } else if (look && (look->model.model == LookModel::Rock || look->model.model == LookModel::Tree)) {
    const glm::mat4 m = o.transform.localToWorld() * glm::scale(glm::mat4(1.f), glm::vec3(look->scale));
    const glm::vec4 tint = look->color.a > 0.f ? look->color : glm::vec4(1.f);
    (look->model.model == LookModel::Rock ? f.rocks : f.trees).push_back({m, tint, glm::vec4(0.f)});
  } else if (box && !box->isTrigger && !ctx.inCastle && !hidden) {
    const glm::vec3 size = glm::abs(box->dimensions() * o.transform.worldScale()) * (look ? look->scale : 1.f);
    const glm::mat4 m = glm::translate(glm::mat4(1.f), box->worldCenter()) * glm::mat4_cast(o.transform.rotation()) *
                        glm::scale(glm::mat4(1.f), size);
    const glm::vec4 tint = look && look->color.a > 0.f ? look->color : glm::vec4(kSceneryStone, 1.f);
    f.boxes.push_back({m, tint, glm::vec4(0.f)});
  }

  // 2. Its children, in order.
  for (SceneObject* child : o.children()) walk(*child, f, ctx);
}

// Units -----------------------------------------------------------------------------

void WorldRenderer::buildUnit(UnitEntry& u, Frame& f) {
  if (!u.object) return;
  SceneObject& o = *u.object;
  Memory& mem = memory_[o.serial()];

  // 1. The model.
  const ModelKind kind = u.look ? u.look->model.unit : u.drawable ? u.drawable->model : ModelKind::Swordsman;
  const UnitModel& model = gpu_->models[0][std::size_t(kind)];
  const float scale = u.look ? u.look->scale : 1.f;
  glm::mat4 world = o.transform.localToWorld() * glm::scale(glm::mat4(1.f), glm::vec3(scale));
  const glm::vec3 position(world[3]);
  const float height = model.height * scale * o.transform.worldScale().y;

  // 2. Movement since the last frame drives the stride.
  UnitPose pose;
  pose.clock = float(f.now) + float(o.serial() % 97) * 0.37f;  // not every unit breathes in step
  if (mem.hasLast) {
    const glm::vec2 step{position.x - mem.lastPosition.x, position.z - mem.lastPosition.z};
    const float d = glm::length(step);
    if (d < 3.f) {  // a jump further than that is a placement, not a walk
      mem.walkCycle += d / kStride * glm::two_pi<float>();
      if (f.dt > 0.f && d / f.dt > 0.2f)
        mem.movingFor = 0.2f;
      else
        mem.movingFor = std::max(0.f, mem.movingFor - f.dt);
    }
  }
  mem.lastPosition = position;
  mem.hasLast = true;
  pose.walkCycle = mem.walkCycle;
  pose.moving = mem.movingFor > 0.f;

  // 3. The side and the state, as the unit's Drawable gives them.
  const Drawable* look = u.drawable;
  const int side = look ? sideNumber(look->side) : 0;
  bool dead = look && look->dead;

  // 4. The action, from the animator's state where it says, else from the unit.
  const UnitAction shown =
      u.animator && look && look->poseOfState ? look->poseOfState(u.animator->currentStateName()) : UnitAction::Idle;
  if (shown == UnitAction::Dead) {
    dead = true;
    pose.death = std::clamp(u.animator->normalizedTime(), 0.f, 1.f);
  } else if (dead) {
    if (mem.deathStart < 0) mem.deathStart = f.now;
    pose.death = std::clamp(float(f.now - mem.deathStart) / 0.9f, 0.f, 1.f);
  }
  if (dead) {
    pose.action = UnitAction::Dead;
    pose.moving = false;
  } else if (shown == UnitAction::Attack) {
    pose.action = UnitAction::Attack;
    pose.actionTime = u.animator->normalizedTime();
  } else if (shown == UnitAction::Cast || (look && look->casting)) {
    pose.action = UnitAction::Cast;
  } else if (shown == UnitAction::Walk) {
    pose.moving = true;
  }
  if (pose.moving && pose.action == UnitAction::Idle) pose.action = UnitAction::Walk;

  // 5. Culling: the model, its bar and its label all sit within its height.
  const glm::vec3 centre = position + glm::vec3(0.f, height * 0.5f, 0.f);
  if (!sphereVisible(f.planes, centre, std::max(height, model.radius * scale) + 0.6f)) return;
  ++stats_.units;

  // 6. Parts, standing on the ground's relief.
  const float relief = f.relief(position);
  const glm::mat4 base = glm::translate(glm::mat4(1.f), glm::vec3(0.f, relief, 0.f)) * world * poseRoot(model, pose);
  const glm::vec4 tint(sideColor(side) * (dead ? 0.7f : 1.f), 1.f);
  // Units only a few dozen pixels tall get the plainer model; the two share their parts' joints.
  const glm::vec4 clipCentre = f.viewProj * glm::vec4(centre, 1.f);
  const float pixels = height * f.viewProj[1][1] * 0.5f * float(f.height) / std::max(clipCentre.w, 1e-3f);
  auto& lists = gpu_->unitInstances[pixels < f.lightModelPixels ? 1 : 0][std::size_t(kind)];
  if (u.showModel)
    for (std::size_t i = 0; i < model.parts.size(); ++i)
      lists[i].push_back({base * posePart(model, model.parts[i], pose), tint, glm::vec4(0.f)});

  // 7. Shadow and selection ring on the ground.
  const float radius = model.radius * scale * std::max(o.transform.worldScale().x, o.transform.worldScale().z);
  const glm::vec3 foot{position.x, position.y + relief + 0.03f, position.z};
  const glm::mat4 flat = glm::translate(glm::mat4(1.f), foot);
  if (u.showModel && glm::distance(foot, f.shadowCentre) <= f.shadowDistance) {
    const float r = radius * (dead ? 1.5f : 1.1f);
    f.shadows.push_back({glm::scale(flat, glm::vec3(r, 1.f, r)), glm::vec4(0.f, 0.f, 0.f, 0.28f), glm::vec4(1.f, 0.f, 0.f, 0.f)});
    // Soft rings, each a little wider and fainter, blur the disc's edge.
    for (int i = 1; i <= f.shadowRings; ++i) {
      const float ring = r * (1.f + 0.12f * float(i));
      f.shadows.push_back({glm::scale(flat, glm::vec3(ring, 1.f, ring)), glm::vec4(0.f, 0.f, 0.f, 0.05f),
                           glm::vec4(1.f, 0.f, 0.f, 0.f)});
    }
  }
  if (u.selected && !dead)
    f.rings.push_back({glm::scale(glm::translate(flat, glm::vec3(0.f, 0.02f, 0.f)), glm::vec3(radius * 1.45f, 1.f, radius * 1.45f)),
                       glm::vec4(0.35f, 1.f, 0.45f, 0.95f), glm::vec4(1.f, 0.f, 0.f, 0.f)});

  // 8. The health bar, while "Health" shows.
  const glm::vec3 overHead = position + glm::vec3(0.f, relief + height + 0.35f, 0.f);
  if (u.health && u.health->activeInTree()) {
    float fill = 1.f;
    if (u.slider) fill = std::clamp(u.slider->normalizedValue(), 0.f, 1.f);
    glm::vec3 at = u.health->transform.position();
    if (glm::distance(at, position) < 0.3f) at = overHead;  // a bar placed on the feet goes above the head
    const glm::vec3 color = fill > 0.5f ? glm::mix(glm::vec3(0.95f, 0.85f, 0.1f), glm::vec3(0.2f, 0.85f, 0.25f), (fill - 0.5f) * 2.f)
                                        : glm::mix(glm::vec3(0.9f, 0.15f, 0.1f), glm::vec3(0.95f, 0.85f, 0.1f), fill * 2.f);
    // Far away a bar keeps a readable size: at least five pixels high, up to three times its own size.
    float size = std::max(scale, 0.6f);
    const glm::vec4 clip = f.viewProj * glm::vec4(at, 1.f);
    const float pixelsHigh = 0.16f * size * f.viewProj[1][1] * 0.5f * float(f.height) / std::max(clip.w, 1e-3f);
    if (pixelsHigh > 0.f && pixelsHigh < 5.f) size *= std::min(5.f / pixelsHigh, 3.f);
    f.bars.push_back({glm::vec4(at, 1.2f * size), glm::vec4(0.16f * size, fill, 1.f, 0.f), glm::vec4(color, 1.f)});
  }

  // 9. Level labels: the texts under one object read as one line, in child
  //    order, a text already said by another ("1" after "等级 1") left out.
  if (!u.texts.empty()) {
    struct Line {
      std::uint64_t group;
      glm::vec3 at;
      float worldHeight;
      std::string text;
    };
    std::vector<Line> lines;
    for (const UnitEntry::TextAt& t : u.texts) {
      const std::string& said = t.text->text;
      auto line = std::find_if(lines.begin(), lines.end(), [&](const Line& l) { return l.group == t.group; });
      if (line == lines.end()) {
        glm::vec3 at = t.position;
        if (glm::distance(at, position) < 0.3f) at = overHead + glm::vec3(0.f, 0.4f, 0.f);  // a label on the feet goes overhead
        lines.push_back({t.group, at, t.worldHeight, said});
        continue;
      }
      const auto trimmed = [](const std::string& x) {
        const auto b = x.find_first_not_of(' '), e = x.find_last_not_of(' ');
        return b == std::string::npos ? std::string() : x.substr(b, e - b + 1);
      };
      const std::string a = trimmed(line->text), b = trimmed(said);
      if (b.empty() || (a.size() >= b.size() && a.compare(a.size() - b.size(), b.size(), b) == 0)) continue;
      if (b.size() > a.size() && b.compare(b.size() - a.size(), a.size(), a) == 0)
        line->text = said;
      else
        line->text += said;
    }
    for (Line& l : lines) {
      const glm::vec4 clip = f.viewProj * glm::vec4(l.at, 1.f);
      if (clip.w < 0.5f) continue;
      const glm::vec2 ndc = glm::vec2(clip) / clip.w;
      const float px = l.worldHeight * f.viewProj[1][1] * 0.5f * float(f.height) / clip.w;
      if (px < 1.f || std::abs(ndc.x) > 1.2f || std::abs(ndc.y) > 1.2f) continue;
      WorldLabel label;
      label.screen = {(ndc.x + 1.f) * 0.5f * float(f.width), (ndc.y + 1.f) * 0.5f * float(f.height)};
      label.pixelHeight = px;  // its size at that distance; arrangeLabels makes it readable
      label.text = std::move(l.text);
      label.color = glm::vec4(sideColor(side) * 0.55f, 0.8f);  // the pill behind the text
      label.depth = clip.w;
      labels_.push_back(std::move(label));
    }
  }
}

// Drawing ---------------------------------------------------------------------------

void WorldRenderer::draw(Scene& scene, int width, int height, double realtime, const GraphicsSettings& settings) {
  stats_ = {};
  labels_.clear();
  canvases_.clear();
  for (auto& detail : gpu_->unitInstances)
    for (auto& kind : detail)
      for (auto& list : kind) list.clear();

  Frame f;
  f.width = std::max(width, 1);
  f.height = std::max(height, 1);
  f.now = realtime;
  f.dt = lastRealtime_ < 0 ? 0.f : float(std::clamp(realtime - lastRealtime_, 0.0, 0.25));
  lastRealtime_ = realtime;

  // 1. The camera (or a view over the origin when the scene has none).
  glm::mat4 view, proj;
  if (Camera* cam = Camera::main()) {
    view = cam->viewMatrix();
    proj = cam->projectionMatrix();
    f.cameraPosition = cam->transform().position();
  } else {
    // Looking at the origin from behind the player's side, the way Camera builds its view.
    f.cameraPosition = {0.f, 45.f, -70.f};
    view = glm::scale(glm::mat4(1.f), glm::vec3(1.f, 1.f, -1.f)) *
           glm::inverse(orientAlong(f.cameraPosition, -f.cameraPosition));
    proj = glm::perspective(glm::radians(60.f), float(f.width) / float(f.height), 0.3f, 1000.f);
  }
  f.viewProj = proj * view;
  f.planes = frustumPlanes(f.viewProj);

  // The quality settings: which model, which shadows, how fine a ground.
  const QualityPreset& quality = settings.preset();
  f.lightModelPixels = quality.lightModelPixels;
  f.shadowDistance = std::max(settings.shadowDistance, 0.f);
  f.shadowRings = std::clamp(settings.shadowCascades, 0, 8);
  f.shadowCentre = f.cameraPosition;
  if (settings.shadowProjection == ShadowProjection::StableFit) {
    // From where the view meets the ground, so turning the camera does not move the edge.
    const glm::vec3 forward = glm::normalize(glm::vec3(glm::inverse(view) * glm::vec4(0.f, 0.f, 1.f, 0.f)));
    const float down = -forward.y;
    f.shadowCentre = down > 0.05f ? f.cameraPosition + forward * (f.cameraPosition.y / down)
                                  : f.cameraPosition + forward * 60.f;
  }
  if (gpu_->iconSize != (kIconSize >> std::clamp(settings.textureReduction, 0, 3))) {
    renderIcons(kIconSize >> std::clamp(settings.textureReduction, 0, 3));
  }
  applyAnisotropy(settings.anisotropic);

  // 2. What there is to draw.
  for (SceneObject* root : scene.roots()) walk(*root, f, {});
  for (UnitEntry& u : f.units) buildUnit(u, f);

  // 3. Lights: the sun, then the point and spot lights nearest the camera.
  glm::vec3 sunDir = glm::normalize(glm::vec3(0.35f, -0.8f, 0.45f));
  glm::vec3 sunColor(0.95f, 0.9f, 0.8f);
  std::vector<Light*> local;
  bool sunFound = false;
  for (Light* l : f.lights) {
    if (l->type == LightType::Directional) {
      if (!sunFound) {
        sunDir = glm::normalize(l->transform().forward());
        sunColor = glm::vec3(l->color) * l->intensity;
        sunFound = true;
      }
    } else {
      local.push_back(l);
    }
  }
  std::sort(local.begin(), local.end(), [&](Light* a, Light* b) {
    return glm::distance(a->transform().position(), f.cameraPosition) < glm::distance(b->transform().position(), f.cameraPosition);
  });
  if (local.size() > std::size_t(kMaxLights)) local.resize(kMaxLights);
  std::array<glm::vec4, kMaxLights> lightPos{}, lightColor{}, lightDir{};
  for (std::size_t i = 0; i < local.size(); ++i) {
    const Light& l = *local[i];
    lightPos[i] = glm::vec4(l.transform().position(), l.range);
    lightColor[i] = glm::vec4(glm::vec3(l.color) * l.intensity, l.type == LightType::Spot ? 1.f : 0.f);
    lightDir[i] = glm::vec4(glm::normalize(l.transform().forward()), std::cos(glm::radians(l.spotAngle * 0.5f)));
  }

  // 4. Particles and bars.
  for (ParticleSystem* ps : f.particles) {
    const float lifetime = ps->particleLifetime(), size = ps->startSize;
    for (const Particle& p : ps->particles()) {
      const float life = std::clamp(p.age / lifetime, 0.f, 1.f);  // a lifetime is never below 1 ms
      const float fade = std::min(1.f, life * 10.f) * std::pow(1.f - life, 1.2f);
      glm::vec4 c = ps->startColor;
      c.a *= fade;
      if (c.a < 0.01f || size <= 0.f) continue;
      f.effects.push_back({glm::vec4(ps->worldPosition(p), size), glm::vec4(size, 0.f, 0.f, 0.f), c});
    }
  }

  // 5. Draw, into the window or into the offscreen target of the render scale and anti-aliasing.
  GLint windowFbo = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &windowFbo);
  const int samples = supportedSamples(settings.antiAliasing);
  const int drawWidth = std::max(1, int(std::lround(float(f.width) * quality.renderScale)));
  const int drawHeight = std::max(1, int(std::lround(float(f.height) * quality.renderScale)));
  const bool offscreen = samples > 0 || drawWidth != f.width || drawHeight != f.height;
  if (offscreen) {
    auto& t = gpu_->target;
    if (t.width != drawWidth || t.height != drawHeight || t.samples != samples || !t.fbo) t.make(drawWidth, drawHeight, samples);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  }
  glViewport(0, 0, drawWidth, drawHeight);
  glClearColor(kHorizon.r, kHorizon.g, kHorizon.b, 1.f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);

  // 5.1 Opaque meshes.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  ShaderProgram& sh = gpu_->mesh;
  sh.use();
  sh.set("uViewProj", f.viewProj);
  sh.set("uSunDirection", sunDir);
  sh.set("uSunColor", sunColor);
  // The ambient light's grey scales the sky's and the ground's ambient; 0.5 is the normal daylight.
  const glm::vec3 ambient = glm::vec3(settings.ambientLight) / 0.5f;
  sh.set("uSkyAmbient", glm::vec3(0.46f, 0.50f, 0.58f) * ambient);
  sh.set("uGroundAmbient", glm::vec3(0.30f, 0.27f, 0.22f) * ambient);
  sh.set("uCameraPosition", f.cameraPosition);
  sh.set("uFogColor", kHorizon);
  sh.set("uFogRange", glm::vec2(80.f, 700.f));
  sh.set("uLightCount", int(local.size()));
  sh.setArray("uLightPosition", lightPos.data(), kMaxLights);
  sh.setArray("uLightColor", lightColor.data(), kMaxLights);
  sh.setArray("uLightDirection", lightDir.data(), kMaxLights);

  auto drawMesh = [this](GpuMesh& mesh, const std::vector<MeshInstance>& list) {
    if (list.empty()) return;
    mesh.draw(list);
    ++stats_.drawCalls;
    stats_.instances += int(list.size());
    stats_.triangles += int(mesh.triangleCount() * list.size());
  };

  // Near to far: castles, scenery, units and arrows, then the ground under them.
  // Castles and ruins, one mesh per size.
  std::map<std::pair<std::uint64_t, bool>, std::vector<MeshInstance>> byMesh;
  std::map<std::pair<std::uint64_t, bool>, glm::vec3> sizes;
  for (const auto& c : f.castles) {
    const glm::vec3 center = c.base + c.rotation * glm::vec3(0.f, c.size.y * 0.5f, 0.f);
    if (!sphereVisible(f.planes, center, glm::length(c.size) * 0.75f)) continue;
    const auto key = std::make_pair(sizeKey(c.size), c.ruin);
    sizes[key] = c.size;
    byMesh[key].push_back({glm::translate(glm::mat4(1.f), c.base) * glm::mat4_cast(c.rotation),
                           glm::vec4(sideColor(c.side), 1.f), glm::vec4(0.f)});
  }
  for (auto& [key, list] : byMesh) drawMesh(gpu_->castle(sizes[key], key.second), list);

  drawMesh(gpu_->box, f.boxes);
  drawMesh(gpu_->rock, f.rocks);
  drawMesh(gpu_->tree, f.trees);
  for (int d = 0; d < 2; ++d)
    for (std::size_t k = 0; k < gpu_->unitParts[d].size(); ++k)
      for (std::size_t p = 0; p < gpu_->unitParts[d][k].size(); ++p)
        drawMesh(gpu_->unitParts[d][k][p], gpu_->unitInstances[d][k][p]);
  drawMesh(gpu_->arrow, f.arrows);

  // Grounds, rebuilt when their box changes; ones that went away are dropped.
  for (auto& [serial, g] : gpu_->grounds) g.used = false;
  const std::vector<MeshInstance> identity{{glm::mat4(1.f), glm::vec4(1.f), glm::vec4(0.f)}};
  for (const auto& g : f.grounds) {
    auto& cached = gpu_->grounds[g.serial];
    if (cached.min != g.min || cached.max != g.max || cached.cells != quality.groundCells ||
        cached.mesh.triangleCount() == 0) {
      // The cells along the longer side: 64 at the High level, three units each on a 200-unit field.
      const float cellSize = 192.f / float(quality.groundCells);
      cached.mesh.upload(buildGround({g.min.x, g.min.z}, {g.max.x, g.max.z}, g.max.y, g.min.y, cellSize, quality.groundCells));
      cached.min = g.min;
      cached.max = g.max;
      cached.cells = quality.groundCells;
    }
    cached.used = true;
    drawMesh(cached.mesh, identity);
  }
  std::erase_if(gpu_->grounds, [](const auto& entry) { return !entry.second.used; });

  // The land beyond the battlefield, just under its lowest ground.
  if (!f.grounds.empty()) {
    glm::vec3 lo = f.grounds.front().min, hi = f.grounds.front().max;
    for (const auto& g : f.grounds) {
      lo = glm::min(lo, g.min);
      hi = glm::max(hi, g.max);
    }
    float top = f.grounds.front().max.y;
    for (const auto& g : f.grounds) top = std::min(top, g.max.y);
    const glm::vec3 c{(lo.x + hi.x) * 0.5f, top - kGroundRelief - 0.35f, (lo.z + hi.z) * 0.5f};
    const std::vector<MeshInstance> outer{{glm::translate(glm::mat4(1.f), c) * glm::scale(glm::mat4(1.f), glm::vec3(4000.f, 0.2f, 4000.f)),
                                           glm::vec4(kOuterLand, 1.f), glm::vec4(0.f)}};
    drawMesh(gpu_->box, outer);
  }
  // 5.2 The sky, last, only where nothing was drawn: the software rasterisers
  //     CI and many laptops run on pay for every pixel shaded, so the near
  //     things go first and the far ones fill in behind them.
  glDisable(GL_CULL_FACE);
  gpu_->sky.use();
  gpu_->sky.set("uInverseViewProj", glm::inverse(f.viewProj));
  gpu_->sky.set("uSunDirection", sunDir);
  gpu_->sky.set("uZenith", kZenith);
  gpu_->sky.set("uHorizon", kHorizon);
  gpu_->sky.set("uBelow", kBelowHorizon);
  glBindVertexArray(gpu_->emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  ++stats_.drawCalls;

  // 5.3 Blended marks on the ground: shadows, then rings.
  sh.use();
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-2.f, -2.f);
  drawMesh(gpu_->disc, f.shadows);
  drawMesh(gpu_->ring, f.rings);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_CULL_FACE);
  drawMesh(gpu_->box, f.clearBoxes);
  glDisable(GL_CULL_FACE);

  // 5.4 Particles and bars face the camera.
  ShaderProgram& bb = gpu_->billboard;
  bb.use();
  bb.set("uViewProj", f.viewProj);
  const glm::mat4 inverseView = glm::inverse(view);
  // The view flips z (see Camera.h); its inverse's x and y columns are still the camera's right and up.
  bb.set("uCameraRight", glm::normalize(glm::vec3(inverseView[0])));
  bb.set("uCameraUp", glm::normalize(glm::vec3(inverseView[1])));
  gpu_->billboards.draw(f.effects);
  gpu_->billboards.draw(f.bars);
  stats_.billboards = int(f.effects.size() + f.bars.size());
  stats_.drawCalls += int(!f.effects.empty()) + int(!f.bars.empty());

  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);

  // 6. The offscreen picture onto the window: resolved, then stretched to its size.
  if (offscreen) {
    auto& t = gpu_->target;
    GLuint from = t.fbo;
    if (t.samples > 0) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.resolveFbo);
      glBlitFramebuffer(0, 0, t.width, t.height, 0, 0, t.width, t.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      from = t.resolveFbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(windowFbo));
    glBlitFramebuffer(0, 0, t.width, t.height, 0, 0, f.width, f.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(windowFbo));
    glViewport(0, 0, f.width, f.height);
  }

  arrangeLabels(labels_);
}

}  // namespace cb
