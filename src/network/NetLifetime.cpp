/*
 * Ends networked effects and runs the match scene's menu. An effect decides once, on its first
 * frame, whether this process removes it. The menu looks at the match managers every frame and
 * stops time when the own player's one vanishes in mid-match. Both of its controls raise leaving_
 * first, so that the teardown they start is not taken for such a loss.
 */
#include "network/NetLifetime.h"

#include <algorithm>

#include "frontend/LanguageManager.h"
#include "frontend/SceneTable.h"
#include "network/GameManagerMultiplayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/net/NetHub.h"
#include "platform/net/NetSession.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/time/Clock.h"

namespace cb {

void NetLifetime::onFirstFrame() {
  const NetSession* s = object().scene().engine().findSystem<NetSession>();
  // Without a session nobody else would remove the object, so it is timed here as on the host.
  if (!s || s->serverRunning()) object().scene().destroy(&object(), lifetime);
}

void MatchMenu::onFirstFrame() {
  // The connection status shows in the player's language like every other text.
  if (NetHub* hub = object().scene().findComponent<NetHub>())
    hub->wording = [](const std::string& s) { return LanguageManager::getLanguageText(s); };
}

void MatchMenu::onFrame() {
  const auto managers = object().scene().findComponents<GameManagerMultiplayer>();
  const bool own = std::any_of(managers.begin(), managers.end(), [](auto* m) { return m->isOwnPlayer(); });
  // Stays set once both managers were there, so the next line still knows of the match after they
  // are gone.
  if (own && managers.size() == 2) playing_ = true;
  if (playing_ && !own && !leaving_ && !GameManagerMultiplayer::battleEnded) Time::setTimeScale(0.f);
}

void MatchMenu::mainMenu() {
  leaving_ = true;
  if (NetHub* hub = object().scene().findComponent<NetHub>()) hub->stopGame();
  Time::setTimeScale(1.f);  // the match may have paused the game
  SceneManager::loadScene(kMainMenuScene);
}

void MatchMenu::playAgain() {
  leaving_ = true;
  for (GameManagerMultiplayer* m : object().scene().findComponents<GameManagerMultiplayer>())
    if (m->isOwnPlayer()) return m->backToMenu();
  // Not connected: the scene starts over all the same.
  SceneManager::loadScene(SceneManager::activeSceneIndex());
}

CB_COMPONENT(NetLifetime, t) { t.field("lifetime", &NetLifetime::lifetime).atLeast(0); }
CB_COMPONENT(MatchMenu, t) {
  t.method("mainMenu", &MatchMenu::mainMenu);
  t.method("playAgain", &MatchMenu::playAgain);
}

}  // namespace cb
