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

TouchControls::TouchControls(Engine& engine) : engine_(engine) { engine.system<Input>(); }

void TouchControls::readInput() {
  if (!touchSeen_ && !engine_.system<Input>().touches().empty()) {
    touchSeen_ = true;
    spdlog::info("touch input seen: the battle uses the touch controls from now on");
  }
  if (!touchMode() || templateBroken_ || panel_) return;
  if (engine_.scenes().activeBuildIndex() != kBattleScene) return;
  Scene& scene = engine_.scene();
  if (scene.find("Mobile")) return;  // the scene brings its own panel

  try {
    panel_ = scene.createFrom(Template::load(kPanelTemplate));
  } catch (const SceneError& e) {
    templateBroken_ = true;
    spdlog::error("the touch panel cannot be loaded, so the battle keeps the desktop controls: {}", e.what());
  }
}

}  // namespace cb
