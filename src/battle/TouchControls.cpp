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

SceneObject* findTouchPanel(const Scene& scene, NamedLookup* last) {
  constexpr const char* kPanelName = "Mobile";
  return last ? findNamedAgain(scene, kPanelName, *last) : scene.find(kPanelName);
}

SceneObject* findNamedAgain(const Scene& scene, const char* name, NamedLookup& last) {
  if (last.wakes == scene.wakes(name)) {
    // Every object before the one found (or every object, when none was) failed the search, and
    // none of that name has woken since; a destroyed one stays destroyed.
    if (!last.foundOne) return nullptr;
    if (SceneObject* o = last.found.get(); o && o->activeInTree() && o->name == name) return o;
  }
  SceneObject* o = scene.find(name);
  last.found = o;
  last.foundOne = o != nullptr;
  last.wakes = scene.wakes(name);
  return o;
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
    // Stops the early return above from letting the same failing load run again each frame.
    templateBroken_ = true;
    spdlog::error("the touch panel cannot be loaded, so the battle keeps the desktop controls: {}", e.what());
  }
}

}  // namespace cb
