#include "frontend/Tutorial.h"

#include "frontend/BGM.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Toggle.h"
#include "progression/ProfileKeys.h"

namespace cb {

void Tutorial::onFirstFrame() {
  if (keys::dontShowTutorial().read(Engine::current().profile()) <= 0)
    nextTip();
  else
    SkipBtn();
}

void Tutorial::NextBtn() { nextTip(); }

void Tutorial::nextTip() {
  // 1. The click.
  BGM::click();
  const auto valid = [&](int i) { return i >= 0 && i < int(Tips.size()); };
  // 2. The page shown now goes.
  if (valid(currentTip) && Tips[std::size_t(currentTip)]) Tips[std::size_t(currentTip)]->setActive(false);
  // 3. The next page, if there is one.
  ++currentTip;
  if (valid(currentTip)) {
    if (Tips[std::size_t(currentTip)]) Tips[std::size_t(currentTip)]->setActive(true);
    return;
  }
  // 4. Read to the end: not again.
  if (dontShow) dontShow->setIsOn(true);
  SkipBtn();
}

void Tutorial::SkipBtn() {
  // 1. The click.
  BGM::click();
  // 2. Not again, if asked.
  if (dontShow && dontShow->isOn) keys::dontShowTutorial().write(Engine::current().profile(), 1);
  // 3. Closed.
  if (BgFade) BgFade->setActive(false);
  object().setActive(false);
}

CB_COMPONENT(Tutorial, t) {
  t.field("Tips", &Tutorial::Tips);
  t.field("currentTip", &Tutorial::currentTip);
  t.field("dontShow", &Tutorial::dontShow);
  t.field("BgFade", &Tutorial::BgFade);
  t.method("NextBtn", &Tutorial::NextBtn);
  t.method("SkipBtn", &Tutorial::SkipBtn);
}

}  // namespace cb
