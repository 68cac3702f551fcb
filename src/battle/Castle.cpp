/*
 * Handles a castle's fall and the clean-up after it. Units subtract from Castle::lives directly,
 * and onFrame notices when nothing is left, then swaps the castle for its fracture. A Destruction
 * lowers its object step by step in a routine and then destroys it.
 */
#include "battle/Castle.h"

#include "battle/BattleLooks.h"
#include "battle/Tags.h"
#include "platform/core/Engine.h"
#include "platform/scene/Registry.h"

namespace cb {

void Castle::onCreate() {
  Drawable& look = Drawable::of(object(), DrawShape::Castle);
  if (const DrawSide side = sideOfTag(object().tag()); side != DrawSide::Neutral) look.side = side;
  look.ruin = fracture;
}

void Castle::onFrame() {
  if (lives > 0) return;
  // Attackers subtract dt * damage with no floor, so lives can already be negative here.
  lives = 0;
  // Untagged, it counts neither for the units' castle choice nor for the strength sums.
  object().setTag(tags::kUntagged);
  if (fracture) {
    fracture->setActive(true);
    // Detached before the castle is destroyed, since a ruin still parented to it would go too.
    fracture->setParent(nullptr);  // keeps its place in the world
  }
  object().scene().destroy(&object());
}

void Destruction::onCreate() { Drawable::of(object(), DrawShape::Ruin); }

void Destruction::onFirstFrame() {
  if (!destroying) startRoutine(sink());
}

Routine Destruction::sink() {
  destroying = true;
  Scene& scene = object().scene();
  if (Smoke) scene.createFrom(Smoke, transform().position(), glm::quat(1, 0, 0, 0));
  // Sinks 0.5 every 0.2 s, 2.5 units per second.
  while (transform().position().y > -20.f) {
    // Starting at y = 0, 40 steps reach -20, which takes about 8 s.
    glm::vec3 p = transform().position();
    p.y -= 0.5f;
    transform().setPosition(p);
    co_await wait(0.2f);
  }
  co_await wait(0.5f);
  destroying = false;
  scene.destroy(&object());
}

// The countdown starts on the first frame, not at creation.
void DeleteParticles::onFirstFrame() { object().scene().destroy(&object(), lifetime); }

CB_COMPONENT(Castle, t) {
  t.field("lives", &Castle::lives);
  t.field("size", &Castle::size).atLeast(0);
  t.field("fracture", &Castle::fracture);
}
CB_COMPONENT(Destruction, t) {
  t.field("Smoke", &Destruction::Smoke);
  t.field("destroying", &Destruction::destroying);
}
CB_COMPONENT(DeleteParticles, t) { t.field("lifetime", &DeleteParticles::lifetime).atLeast(0); }

}  // namespace cb
