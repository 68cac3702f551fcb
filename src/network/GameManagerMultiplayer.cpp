// GameManagerMultiplayer, in hook order:
//   own player ready  side, castles, flags, camera
//   first frame       facing, the other copy's side, the interface lookups (own player)
//   each frame        waiting, starting, strengths, the host's end decision, result fade
//   endBattle         the result panel

#include "network/GameManagerMultiplayer.h"

#include <cmath>

#include <spdlog/fmt/fmt.h>
#include <spdlog/spdlog.h>

#include "battle/BattleLooks.h"
#include "battle/Castle.h"
#include "network/CharacterManagerMultiplayer.h"
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/net/NetHub.h"
#include "platform/net/NetSession.h"
#include "platform/render/ModelLook.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/time/Clock.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace cb {

// Runs the match around the two player objects: sides and colours, the wait for an opponent,
// castle strengths and the result. Each machine holds both objects, but the interface, clock and
// result are driven by its own player's copy; the other copy only marks its side. onFrame sums the
// castles, and on the host a side at zero sends RpcEndBattle, which finds the local player's
// object and calls its endBattle. That sets battleEnded, after which onFrame fades the result in,
// stops time and has the host close the game.
Ref<SceneObject> GameManagerMultiplayer::connectionPanel;
// Shared by both player objects on this machine and not cleared by a scene reload, hence the reset
// in onFirstFrame.
bool GameManagerMultiplayer::battleEnded = false;

namespace {

const glm::vec4 kRed{1, 0, 0, 1};
const glm::vec4 kBlue{0, 0, 1, 1};

// Fallen castles are left out so that lives below zero cannot eat into the others: 40 and -3 give
// 40, not 37. The sum is also zero while no castle carries the tag.
float castleStrength(const Scene& scene, const char* tag) {
  float sum = 0;
  scene.forEachWithTag(tag, [&](SceneObject* o) {
    if (const Castle* c = o->get<Castle>(); c && c->lives > 0.f) sum += c->lives;
  });
  return sum;
}

void setText(const Ref<SceneObject>& o, const std::string& s) {
  if (Text* t = o ? o->get<Text>() : nullptr) t->text = s;
}

Image* imageOf(const Ref<SceneObject>& o) { return o ? o->get<Image>() : nullptr; }

// Cuts the fraction off, so 99.7 reads "99" and a side with 0.4 left reads "0" while the battle
// still runs.
std::string whole(float v) { return std::to_string(static_cast<long long>(v)); }

NetHub* hub(const Scene& scene) { return scene.findComponent<NetHub>(); }

}  // namespace

// Sides ----------------------------------------------------------------------------------------

void GameManagerMultiplayer::markSide(bool player2) {
  // Every direct child without a camera is a castle of this player.
  const char* castleTag = player2 ? "Player 2 castle" : "Player 1 castle";
  for (SceneObject* child : object().children())
    if (!child->getInChildren<Camera>(true)) {
      child->setTag(castleTag);
      // The drawn look holds its own side value, so changing the tag alone would not update it.
      if (Drawable* look = child->get<Drawable>()) look->side = sideOfTag(castleTag);
    }
  // The flags on this player's side take its colour.
  const float ownX = transform().position().x;
  for (SceneObject* flag : object().scene().findAllWithTag("Flag")) {
    // Sides are split at x = 0; a flag exactly on that line keeps its colour.
    const float x = flag->transform.position().x;
    if ((x < 0.f && ownX < 0.f) || (x > 0.f && ownX > 0.f))
      if (auto* look = flag->get<ModelLook>()) look->color = player2 ? kBlue : kRed;
  }
}

void GameManagerMultiplayer::onOwnPlayerReady() {
  // The player's own object is in the count: the first machine finds one and becomes Player 1, the
  // second finds two. The host's object must therefore already be in the second machine's scene.
  const bool player2 = object().scene().findComponents<GameManagerMultiplayer>().size() == 2;
  markSide(player2);
  if (!player2)
    if (auto* deployment = object().get<CharacterManagerMultiplayer>()) deployment->host = true;
  // Only the own player's camera is switched on here; RpcEndBattle climbs from the main camera to
  // find the local player.
  if (cam) cam->setActive(true);
  spdlog::info("match: this machine plays Player {}{}", player2 ? 2 : 1, cam ? "" : " (its player object has no camera)");
}

// First frame ----------------------------------------------------------------------------------

void GameManagerMultiplayer::onFirstFrame() {
  Scene& scene = object().scene();

  // 1. The player at negative x looks the other way.
  transform().setLocalEulerAngles(transform().position().x < 0.f ? glm::vec3(0, 180, 0) : glm::vec3(0));

  // 2. The other player's side: Player 2 when Player 1's castles are already known here.
  if (!isOwnPlayer()) {
    // Relies on onOwnPlayerReady having marked the own side first. On Player 1's machine the tag
    // exists, so the other is Player 2; on Player 2's machine it does not, so the other is Player
    // 1.
    markSide(scene.findWithTag("Player 1 castle") != nullptr);
    return;
  }

  // 3. The interface of the own machine.
  leftCastleStrengthText = scene.find("Left castle strength text");
  rightCastleStrengthText = scene.find("Right castle strength text");
  leftCastleStrengthBar = scene.find("Left castle strength bar");
  rightCastleStrengthBar = scene.find("Right castle strength bar");
  connectionPanel = scene.find("Connection");
  battleResultPanel = scene.find("Battle result");
  battleResultTitle = scene.find("result title");
  if (SceneObject* o = scene.find("duration")) battleResultDuration = o->get<Text>();
  if (SceneObject* o = scene.find("killed enemies")) battleResultKilledEnemies = o->get<Text>();
  if (SceneObject* o = scene.find("killed allies")) battleResultKilledAllies = o->get<Text>();
  if (battleResultPanel) battleResultPanel->setActive(false);
  // The fade starts from the opacity set in the scene, not from a fixed 1.
  if (CanvasGroup* g = connectionPanel ? connectionPanel->get<CanvasGroup>() : nullptr) alpha = g->alpha;
  battleEnded = false;
  GetCastleStrength();
  // Both sides are taken to start with equal strength. On Player 2's machine this may still be 0,
  // as Player 1's castles can be tagged later; showStrengths then fills it in.
  player1CastleStrengthStart = player2CastleStrengthStart = player1CastleStrength;
}

// Each frame -----------------------------------------------------------------------------------

void GameManagerMultiplayer::GetCastleStrength() {
  const Scene& scene = object().scene();
  player1CastleStrength = castleStrength(scene, "Player 1 castle");
  player2CastleStrength = castleStrength(scene, "Player 2 castle");
}

void GameManagerMultiplayer::onFrame() {
  if (!isOwnPlayer()) return;
  Scene& scene = object().scene();
  const float dt = Time::frameTime();

  // 1. The battle waits for exactly two players.
  if (scene.findComponents<GameManagerMultiplayer>().size() != 2) {
    // Set again on every waiting frame, so the battle also halts when a player leaves midway.
    Time::setTimeScale(0.f);
  } else {
    // 2. Both present: the clock, the connection panel fading out.
    if (!battleEnded) battleDuration += dt;
    // The battleEnded test keeps this from restarting the clock after the result has paused it.
    if (!connectionPanel && !battleEnded) Time::setTimeScale(1.f);  // a scene without the panel
    if (connectionPanel && connectionPanel->isActive() && !fading) {
      Time::setTimeScale(1.f);
      // Together with the panel's active state this lets the start run once: fading blocks it
      // during the fade, and the hidden panel blocks it afterwards.
      fading = true;
      if (NetHub* h = hub(scene)) h->showMenu(false);
    }
    if (fading && alpha > 0.f) {
      // With fadespeed 0.5 a panel at full opacity takes two seconds to vanish. The last step may
      // go below zero, which is why the group gets a clamped value.
      alpha -= dt * fadespeed;
      if (CanvasGroup* g = connectionPanel ? connectionPanel->get<CanvasGroup>() : nullptr) g->alpha = std::max(alpha, 0.f);
    } else if (alpha <= 0.f) {
      fading = false;
      if (connectionPanel) connectionPanel->setActive(false);
    }

    // 3. Strengths, and on the host the end.
    showStrengths();
  }

  // 4. Result fade, then the pause and the host's stop.
  if (battleEnded) {
    CanvasGroup* g = battleResultPanel ? battleResultPanel->get<CanvasGroup>() : nullptr;
    if (g && g->alpha < 1.f) {
      // Uses real time, so the result still appears when the time scale is already 0.
      g->alpha = std::min(1.f, g->alpha + Time::realFrameTime() * fadespeed);
      // Holds back the pause and the host's stop until the panel is fully visible; a panel without
      // a CanvasGroup goes straight to them.
      return;
    }
    // The time scale doubles as the marker that this step is done, so stopGame is not called again
    // on later frames.
    if (Time::timeScale() != 0.f) {
      Time::setTimeScale(0.f);
      if (serverRunning())
        if (NetHub* h = hub(scene)) h->stopGame();
    }
  }
}

// Puts the own side on the left on both machines, so the two branches mirror each other: the host
// reads Player 1 on the left in red, the client Player 2 in blue.
void GameManagerMultiplayer::showStrengths() {
  GetCastleStrength();
  // Start values found before Player 1's castles were tagged here are taken once they are.
  if (player1CastleStrengthStart <= 0.f) player1CastleStrengthStart = player2CastleStrengthStart = player1CastleStrength;
  // A side that started with 200 and has 60 left fills 0.3 of its bar; an unknown start gives an
  // empty bar instead of a division by zero.
  const auto fill = [](float v, float start) { return start > 0.f ? v / start : 0.f; };
  const auto* deployment = object().get<CharacterManagerMultiplayer>();
  const bool host = deployment && deployment->host;
  Image* left = imageOf(leftCastleStrengthBar);
  Image* right = imageOf(rightCastleStrengthBar);
  if (host) {
    setText(leftCastleStrengthText, whole(player1CastleStrength));
    setText(rightCastleStrengthText, whole(player2CastleStrength));
    if (right) {
      right->setFillAmount(fill(player2CastleStrength, player2CastleStrengthStart));
      right->color = kBlue;
    }
    if (left) {
      left->setFillAmount(fill(player1CastleStrength, player1CastleStrengthStart));
      left->color = kRed;
    }
    // Sent again on each frame that the condition holds; endBattle ignores the repeats through
    // battleEnded. The client never decides the end from its own strengths, which may differ.
    if (player1CastleStrength <= 0.f || player2CastleStrength <= 0.f)
      CallRpcEndBattle(player1CastleStrength, player2CastleStrength, battleDuration, deployment->player1kills,
                       deployment->player2kills);
  } else {
    setText(leftCastleStrengthText, whole(player2CastleStrength));
    setText(rightCastleStrengthText, whole(player1CastleStrength));
    if (right) {
      right->setFillAmount(fill(player1CastleStrength, player1CastleStrengthStart));
      right->color = kRed;
    }
    if (left) {
      left->setFillAmount(fill(player2CastleStrength, player2CastleStrengthStart));
      left->color = kBlue;
    }
  }
}

// The end --------------------------------------------------------------------------------------

void GameManagerMultiplayer::RpcEndBattle(float player1Castle, float player2Castle, float duration, int player1kills,
                                          int player2kills) {
  // The local player's object is the topmost object above the main camera.
  const Camera* main = Camera::main();
  // Without a main camera the local player cannot be found, and no result is shown on this
  // machine.
  if (!main) return;
  SceneObject* top = &main->object();
  while (top->parent()) top = top->parent();
  if (auto* local = top->get<GameManagerMultiplayer>())
    local->endBattle(player1Castle, player2Castle, duration, player1kills, player2kills);
}

void GameManagerMultiplayer::endBattle(float player1Castle, float player2Castle, float duration, int player1kills,
                                       int player2kills) {
  // The first result stands, and a copy that belongs to the other player changes nothing.
  if (battleEnded || !isOwnPlayer()) return;
  const auto* deployment = object().get<CharacterManagerMultiplayer>();
  const bool host = deployment && deployment->host;

  // 1. The panel fades in from nothing.
  if (CanvasGroup* g = battleResultPanel ? battleResultPanel->get<CanvasGroup>() : nullptr) g->alpha = 0.f;

  // 2. Title and colour.
  Image* panel = imageOf(battleResultPanel);
  // Judged by the strengths in the message, so both machines agree on the outcome. If both sides
  // are at zero, this test holds on host and client alike and both read DEFEAT.
  if ((player1Castle <= 0.f && host) || (player2Castle <= 0.f && !host)) {
    if (panel) panel->color = kDefeatColor;
    setText(battleResultTitle, "DEFEAT");
  } else if ((host && player2Castle <= 0.f) || (!host && player1Castle <= 0.f)) {
    if (panel) panel->color = kVictoryColor;
    setText(battleResultTitle, "VICTORY");
  }

  // 3. Kills, each side's own first.
  if (battleResultKilledEnemies) battleResultKilledEnemies->text = std::to_string(host ? player1kills : player2kills);
  // A side's losses are the other side's kills, so the host reads player2kills here and the client
  // player1kills.
  if (battleResultKilledAllies) battleResultKilledAllies->text = std::to_string(host ? player2kills : player1kills);

  // 4. Duration.
  if (battleResultDuration) battleResultDuration->text = durationText(duration);

  // 5. Shown.
  if (battleResultPanel) battleResultPanel->setActive(true);
  // From here on onFrame stops adding to the duration and begins the fade, starting at the zero
  // opacity set above.
  battleEnded = true;
}

// Stays in seconds with one decimal, without minutes: 83.46 gives "83.5s".
std::string GameManagerMultiplayer::durationText(float seconds) { return fmt::format("{:.1f}s", seconds); }

void GameManagerMultiplayer::backToMenu() {
  Scene& scene = object().scene();
  if (NetHub* h = hub(scene)) {
    h->stopGame();
    h->showMenu(true);
  }
  // Undoes the pause left by the result, since the time scale is not part of the scene being
  // reloaded.
  Time::setTimeScale(1.f);
  SceneManager::loadScene(SceneManager::activeSceneIndex());
}

CB_COMPONENT(GameManagerMultiplayer, t) {
  // The lower limit keeps both fades moving; at zero neither would finish, and the pause after the
  // result would not come.
  t.field("fadespeed", &GameManagerMultiplayer::fadespeed).atLeast(0.001);
  t.field("cam", &GameManagerMultiplayer::cam);
  t.field("player1CastleStrengthStart", &GameManagerMultiplayer::player1CastleStrengthStart);
  t.field("player2CastleStrengthStart", &GameManagerMultiplayer::player2CastleStrengthStart);
  // Registered by name so that the interface can call it, for instance from a button.
  t.method("backToMenu", &GameManagerMultiplayer::backToMenu);
}

}  // namespace cb
