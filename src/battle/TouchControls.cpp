#include "battle/TouchControls.h"

#include <spdlog/spdlog.h>

#include "frontend/SceneTable.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Template.h"

namespace cb {

bool TouchControls::requested = false;

SceneObject* findTouchPanel(const Scene& scene, Ref<SceneObject>* last) {
  constexpr const char* kPanelName = "Mobile";
  return last ? findNamedAgain(scene, kPanelName, *last) : scene.find(kPanelName);
}

SceneObject* findNamedAgain(const Scene& scene, const char* name, Ref<SceneObject>& last) {
  if (SceneObject* o = last.get(); o && !o->destroyed() && o->activeInTree() && o->name == name) return o;
  last = scene.find(name);
  return last.get();
}

TouchControls::TouchControls(Engine& engine) : engine_(engine) { engine.system<Input>(); }

void TouchControls::readInput() {
  if (!touchSeen_ && !engine_.system<Input>().touches().empty()) {
    touchSeen_ = true;
    spdlog::info("touch input seen: the battle uses the touch controls from now on");
  }
  if (!touchMode() || templateBroken_ || panel_) return;
  if (engine_.scenes().activeBuildIndex() != kBattleScene) return;
  Scene& scene = engine_.scene();
  if (findTouchPanel(scene)) return;  // the scene brings its own panel

  try {
    panel_ = scene.createFrom(Template::load(kPanelTemplate));
  } catch (const SceneError& e) {
    templateBroken_ = true;
    spdlog::error("the touch panel cannot be loaded, so the battle keeps the desktop controls: {}", e.what());
  }
}

}  // namespace cb
