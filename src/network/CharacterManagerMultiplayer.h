#pragma once
// CharacterManagerMultiplayer: deployment in the two-player battle, on each player object.
// On the player's own machine: the unit buttons of the deck, battle gold and its income, taps
// that place units on the own half, the bomb, the selection mode and the box selection. On
// every machine, the copy on the host's player object keeps the match's kill counts and shows
// a kill label when an enemy unit dies.
//
// The host creates every unit and explosion. The remote client asks with CmdSpawnUnit and
// CmdSpawnExplosion, and the host answers only what the client could have done itself: the
// host keeps its own account of the client's gold and bomb charge by the same rules
// (`serverGold`, `serverBomb`), and refuses, with one log line each, a spawn for a deck index
// out of range, at a point that is not finite or not on the sender's half (with ownHalfOnly),
// or that the account cannot pay; and an explosion before the account's bomb is charged. The
// account forgives one income step of gold (`addGold`) and half a second of bomb charge, the
// most the two machines' timers can differ by. Commands over kMaxCommandsPerSecond are dropped.
// Kills a client reports are not credited: the host counts the deaths it decided itself.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "network/MessageCatalogue.h"
#include "platform/core/Ref.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Template.h"
#include "platform/ui/GuiStyle.h"

namespace cb {

class Button;
class Image;
class Text;

/// One deck entry of the two-player battle.
struct troop {
  Template deployableTroops;  ///< The unit template (with a CharacterMultiplayer).
  int troopCosts = 0;         ///< Gold. [Limit: >= 0]
  std::string buttonImage;    ///< The button's picture.
  Ref<Button> button;         ///< The button made for the entry at start.

  static void describe(StructFields<troop>& f);
};

class CharacterManagerMultiplayer : public CharacterManagerMultiplayerMessages {
 public:
  /// Commands a client may send for one player object in one second; the rest are dropped.
  static constexpr int kMaxCommandsPerSecond = 20;
  /// Bomb charge the host's account forgives, in seconds of charging.
  static constexpr float kBombSlackSeconds = 0.5f;

  GuiStyle rectangleStyle;
  Template newUnitEffect;
  std::string cursorTexture, cursorTexture1;
  bool highlightSelectedButton = true;
  glm::vec4 buttonHighlight{1, 0.9f, 0.2f, 1};
  Template button;                 ///< One unit button.
  float bombLoadingSpeed = 0.05f;  ///< Charge per second; full is 1. [Limit: >= 0]
  float BombRange = 20;            ///< Diameter of the bomb's reach. [Limit: >= 0]
  Template bombExplosion;
  Template killLabel;
  bool ownHalfOnly = true;
  float maxGold = 200;     ///< [Limit: > 0]
  float addGoldTime = 1;   ///< Seconds between incomes. [Limit: > 0]
  int addGold = 5;         ///< [Limit: >= 0]
  std::vector<troop> troops;
  float gold = 100;
  static Ref<SceneObject> target;
  glm::vec2 mouseDownPos{0.f}, mouseLastPos{0.f};
  bool visible = false, isDown = false;
  std::vector<Ref<SceneObject>> allies;
  int selectedUnit = 0;
  Ref<SceneObject> goldWarning, characterList, selectButton;
  Ref<Image> goldBar;
  Ref<Text> goldText;
  Ref<SceneObject> bombLoadingBar, bombButton;
  float bombProgress = 0;
  bool isPlacingBomb = false;
  Ref<SceneObject> bombRange;
  Ref<SceneObject> deployWarning1, deployWarning2;
  static bool selectionMode;
  bool host = false;
  Ref<SceneObject> killList;
  int player1kills = 0;  ///< Player 2 units killed.
  int player2kills = 0;  ///< Player 1 units killed.

  // The host's account of a remote player (on the host's copy of that player's object).
  float serverGold = 0;
  float serverBomb = 0;

  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;
  void onGuiPass() override;

  void selectUnit(int unit);
  void selectCharacters();
  void placeBomb();
  void enemyUnitKilled(const std::string& tag, const std::string& unitType);
  void AddGold();
  void enemyKilled(const std::string& unitType);

  // Message bodies.
  void CmdSpawnUnit(const glm::vec3& position, int unit) override;
  void CmdEnemyUnitKilled(const std::string& tag, const std::string& unitType) override;
  void CmdSpawnExplosion(const glm::vec3& position) override;
  void RpcAddTags(SceneObject* newTroop, const std::string& tag, const std::string& attackTag,
                  const std::string& attackCastleTag, const glm::vec4& color) override;
  void RpcEnemyUnitKilled(const std::string& tag, const std::string& unitType) override;

  /// The pointer picture in use.
  const std::string& cursor() const { return cursor_; }
  /// Both players are in the scene (exactly two match managers).
  bool bothPresent() const;
  /// Whether a point is on this player object's half for a placement.
  bool onOwnHalf(const glm::vec3& point) const;
  /// Commands the host refused or dropped for this player object.
  int refusedCommands() const { return refused_; }

 private:
  void addCharacterButtons();
  /// The host's own units, or the remote player's, as this machine sees them.
  void refreshAllies();
  void hostSpawn(int unit, const glm::vec3& position);
  void spawnUnit(int unit, const glm::vec3& position, const char* tag, const char* attackTag,
                 const char* attackCastleTag, const glm::vec4& color, int owner);
  void explode(const glm::vec3& position, const char* victims);
  void setCursor(const std::string& sprite);
  /// On the host, for a command from the remote player: within the rate, and from a remote
  /// player's object. Logs the refusal otherwise.
  bool commandAllowed(const char* name);
  void refuse(const char* name, const std::string& why);
  Routine GoldWarning();
  Routine deployWrongSideWarning(int half);

  std::string cursor_;
  float accountClock_ = 0, nextIncome_ = 1;
  double windowStart_ = -1;
  int windowCount_ = 0;
  int refused_ = 0;
  bool rateNoted_ = false;
};

}  // namespace cb
