/*
 * Writes fixed captions on numbered level buttons in one pass at creation, looking each up by
 * child name. Absent buttons are counted and reported together at the end.
 */
#include "frontend/Translate.h"

#include <string>

#include <spdlog/spdlog.h>

#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Text.h"

namespace cb {

void Translate::onCreate() {
  int missing = 0, first = 0;
  for (int n = 1; n <= kLevels; ++n) {
    SceneObject* button = object().findChild("Level " + std::to_string(n));
    if (!button) {
      // The count is tested before it grows, so only the first gap is recorded: with buttons 1 to
      // 30 present, first is 31 and missing ends at 20.
      if (missing++ == 0) first = n;
      continue;
    }
    level = &button->transform;
    SceneObject* caption = button->findChild("Image/Name");
    SceneObject* rewards = button->findChild("Rewards/Name");
    name = caption ? caption->get<Text>() : nullptr;
    reward = rewards ? rewards->get<Text>() : nullptr;
    if (name) name->text = "关卡";
    if (reward) reward->text = "奖励";
  }
  if (missing > 0)
    spdlog::info("Translate on '{}': {} of the {} level buttons are not there (the first missing is 'Level {}'); "
                 "the captions went on the others",
                 object().path(), missing, kLevels, first);
}

CB_COMPONENT(Translate, t) {}

}  // namespace cb
