/*
 * Plays one side of a match by feeding mouse moves and button events into Input, so its orders
 * take the same route as a person's clicks. onFrame runs a four-step cycle over successive frames:
 * Think chooses a button and a field point and presses the button, and the next three steps
 * release it, press the point kept in field_ and release that. The outcome is judged only on the
 * return to Think, from isPlacingBomb or a drop in gold. While a player is missing, time is
 * stopped or there is no main camera, the cycle holds its step.
 */
#include "network/MatchBot.h"

#include <limits>
#include <optional>
#include <vector>

#include <spdlog/spdlog.h>

#include "network/CharacterManagerMultiplayer.h"
#include "network/GameManagerMultiplayer.h"
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/scene/Registry.h"
#include "platform/time/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"

namespace cb {

namespace {

constexpr int kTries = 12;  // points tried for one placement before waiting for the next turn

bool onScreen(const glm::vec3& s) {
  // Clear of the strength bars at the top and the unit buttons and gold bar at the bottom.
  const float w = float(Screen::width()), h = float(Screen::height());
  // z above 0 keeps points in front of the camera; the rest are strict bounds as fractions of the
  // screen. At 1000 by 500 a point passes with x between 80 and 750 and y between 150 and 400.
  return s.z > 0.f && s.x > 0.08f * w && s.x < 0.75f * w && s.y > 0.3f * h && s.y < 0.8f * h;
}

std::optional<glm::vec2> centreOf(const SceneObject& o) {
  if (!o.activeInTree()) return std::nullopt;
  const std::optional<Rect> r = screenRectOf(o);
  if (!r) return std::nullopt;
  return r->center();
}

}  // namespace

CharacterManagerMultiplayer* MatchBot::own() const {
  for (CharacterManagerMultiplayer* m : object().scene().findComponents<CharacterManagerMultiplayer>())
    if (m->isOwnPlayer()) return m;
  return nullptr;
}

void MatchBot::press(const glm::vec2& at, bool down) {
  Input& input = object().scene().engine().system<Input>();
  input.feedMouseMove(at);
  input.feedMouseButton(0, down);
}

bool MatchBot::pickPoint(const CharacterManagerMultiplayer& m, glm::vec2& screen) {
  const Camera* cam = Camera::main();
  if (!cam) return false;
  const float side = m.transform().position().x < 0.f ? -1.f : 1.f;
  // Tries up to 12 random points, 8 to 40 units out on the own side: with the player object at x =
  // -20, side is -1 and x falls between -40 and -8. If none is on screen, the caller's point stays
  // unchanged.
  for (int i = 0; i < kTries; ++i) {
    const glm::vec3 p{side * Random::range(8.f, 40.f), 0.f, Random::range(-35.f, 35.f)};
    const glm::vec3 s = cam->worldToScreen(p);
    if (!onScreen(s)) continue;
    screen = {s.x, s.y};
    return true;
  }
  return false;
}

bool MatchBot::pickBombPoint(const CharacterManagerMultiplayer& m, glm::vec2& screen) {
  const Camera* cam = Camera::main();
  if (!cam) return false;
  const glm::vec3 home = m.transform().position();
  SceneObject* nearest = nullptr;
  float best = std::numeric_limits<float>::infinity();
  m.object().scene().forEachWithTag(m.host ? "Player 2 unit" : "Player 1 unit", [&](SceneObject* o) {
    const float d = glm::distance(o->transform.position(), home);
    // The distance is tested first, so a farther unit is not projected at all. An off-screen unit
    // never becomes best, so it can't shut out a visible one farther away.
    if (d < best && onScreen(cam->worldToScreen(o->transform.position()))) {
      best = d;
      nearest = o;
    }
  });
  if (!nearest) return false;
  const glm::vec3 s = cam->worldToScreen(nearest->transform.position());
  screen = {s.x, s.y};
  return true;
}

void MatchBot::onFrame() {
  CharacterManagerMultiplayer* m = own();
  // Once the result shows, the bot's clicks would land on the result panel's buttons.
  if (GameManagerMultiplayer::battleEnded) return;
  if (!m || !m->bothPresent() || Time::timeScale() == 0.f || !Camera::main()) return;
  switch (step_) {
    case Step::Think: {
      // What the last click did, now that the deployment has handled it.
      if (checkPending_) {
        if (bombing_ && !m->isPlacingBomb) ++bombs_;
        if (!bombing_ && m->gold < goldBefore_) ++placed_;
        checkPending_ = false;
      }
      wait_ -= Time::frameTime();
      if (wait_ > 0.f) break;
      // Reset before choosing, so a turn that finds nothing to buy or no usable point also waits
      // the full interval.
      wait_ = thinkSeconds;
      // The bomb first, once charged and an enemy is in sight.
      if (useBomb && m->bombProgress >= 1.f && m->bombButton && pickBombPoint(*m, field_))
        if (auto at = centreOf(*m->bombButton)) {
          bombing_ = true;
          press(*at, true);
          step_ = Step::ReleaseButton;
          break;
        }
      // Else a unit it can afford.
      std::vector<int> affordable;
      for (std::size_t i = 0; i < m->troops.size(); ++i)
        if (m->troops[i].button && float(m->troops[i].troopCosts) <= m->gold) affordable.push_back(int(i));
      if (affordable.empty() || !pickPoint(*m, field_)) break;
      const int choice = affordable[std::size_t(Random::range(0, int(affordable.size())))];
      if (auto at = centreOf(m->troops[std::size_t(choice)].button->object())) {
        bombing_ = false;
        press(*at, true);
        step_ = Step::ReleaseButton;
      }
      break;
    }
    case Step::ReleaseButton:
      press(Input::mousePosition(), false);
      step_ = Step::ClickField;
      break;
    case Step::ClickField:
      // Read just before the click that may spend it, so the later comparison spans only the
      // frames of this click.
      goldBefore_ = m->gold;
      press(field_, true);
      step_ = Step::ReleaseField;
      break;
    case Step::ReleaseField:
      press(field_, false);
      checkPending_ = true;
      step_ = Step::Think;
      break;
  }
}

CB_COMPONENT(MatchBot, t) {
  t.field("thinkSeconds", &MatchBot::thinkSeconds).atLeast(0.01);
  t.field("useBomb", &MatchBot::useBomb);
}

}  // namespace cb
