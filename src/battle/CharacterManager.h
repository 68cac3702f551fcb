#pragma once
// CharacterManager: the single-player deployment. Offers the battle deck as a
// row of unit buttons, keeps the battle gold, places units where the player
// taps the battle ground, refunds placed units, throws the bomb and runs the
// box selection for move orders. On the object named "Manager".

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "battle/Troop.h"
#include "platform/core/Component.h"
#include "platform/scene/Template.h"
#include "platform/ui/GuiStyle.h"

namespace cb {

class Stats;
class Text;
class Image;
class CharacterBtn;
struct RayHit;

class CharacterManager : public Component {
 public:
  static int gold;             ///< The battle gold.
  static bool selectionMode;   ///< Taps select units instead of placing them; kept across battles.
  static Ref<SceneObject> target;  ///< Optional move-order marker; nothing assigns it.

  int startGold = 0;
  GuiStyle rectangleStyle;
  Template newUnitEffect;
  std::string cursorTexture, cursorTexture1;
  float BombRange = 20;  ///< Bomb diameter: enemies within half of it die. [Limit: >= 0]
  Template bombExplosion;
  std::vector<Troop> troops;  ///< One per roster entry, index = unit type id.
  glm::vec2 mouseDownPos{0.f}, mouseLastPos{0.f};
  bool visible = false, isDown = false;
  std::vector<Ref<SceneObject>> knights;
  int selectedUnit = -1;  ///< Unit type id chosen for placing; -1 none.
  Ref<SceneObject> goldText;     ///< "gold text"
  Ref<SceneObject> goldWarning;  ///< "gold warning"
  Ref<SceneObject> characterList;    ///< "Character buttons"
  Ref<SceneObject> characterParent;  ///< "Characters", parent of placed units
  Ref<SceneObject> selectButton;
  bool isPlacingBomb = false;
  Ref<SceneObject> bombRange;  ///< The bomb's aiming marker (with its spot light).
  std::vector<Ref<CharacterBtn>> Deck_cards;
  Ref<SceneObject> startBtn;
  std::vector<int> DeckID;
  bool bOrvaneEditor = true;  ///< The placing test uses the mouse pointer (else the first finger).
  glm::vec4 highlightColor{1, 1, 0, 1}, baseColor{0, 0, 0, 0.5f};
  /// A notice with a text, found by the name "bomb notice": says what the bomb did, or why it
  /// cannot be dropped now. Optional.
  Ref<SceneObject> bombNotice;
  std::string bombNoCardText = "Pick a unit card first, then drop the bomb.";
  std::string bombFightText = "The bomb can only be dropped before the fight.";
  /// "#" stands for the number of enemies hit.
  std::string bombHitText = "Bomb! # enemies down.";
  std::string bombMissText = "The bomb hit no enemy.";
  float bombNoticeSeconds = 2.5f;  ///< How long the notice shows. [Limit: >= 0]

  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;
  void onGuiPass() override;

  Routine UpdateCardsDelay();
  void selectUnit(int unit);
  void HighlightBtn();
  void placeBomb();
  void selectCharacters();

  /// Gives a deck button's record the unit type's identity at the player's level.
  static void CopyStats(Stats& a, const Stats& b);

  /// The deck buttons have been filled (UpdateCardsDelay ran to its end): DeckID holds the
  /// offered unit types and selectUnit picks real ones.
  bool deckReady() const { return deckReady_; }
  /// The pointer picture now in use (cursorTexture or cursorTexture1).
  const std::string& cursor() const { return cursor_; }
  /// The troop of a unit type id, or nullptr for an id outside the roster.
  const Troop* troop(int id) const;

 private:
  Routine goldWarningRoutine();
  /// Shows the bomb notice with `message` for bombNoticeSeconds (a later message replaces it).
  void showBombNotice(const std::string& message);
  Routine bombNoticeRoutine(std::uint64_t shown);
  void loadTroops();
  bool pointerOverInterfaceForPlacing() const;
  void place(const Troop& chosen, const RayHit& hit);
  void throwBomb(const glm::vec3& point);
  void setCursor(const std::string& sprite);

  std::string cursor_;
  bool deckReady_ = false;
  bool warnedUnknownUnit_ = false;
  std::uint64_t bombNoticeShown_ = 0;  // counts the messages, so only the latest hides the notice
};

}  // namespace cb
