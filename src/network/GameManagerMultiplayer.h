#pragma once
// GameManagerMultiplayer: the match, on each player object beside CharacterManagerMultiplayer.
// Decides which player is Player 1 (the host's) and which Player 2, tags each player's castles
// and colours its flags, switches the own camera on, holds the battle (time scale 0) until both
// players are present, shows both sides' castle strength, lets the host decide the end, shows
// VICTORY or DEFEAT with the duration and kill counts, then pauses and stops the host.
//
// States of the local player: Waiting (not exactly two player objects: time scale 0, the
// connection panel), Starting (panel fading out), Battle, Ended (result fading in), Stopped.

#include <glm/glm.hpp>

#include "network/MessageCatalogue.h"
#include "platform/core/Ref.h"

namespace cb {

class Image;
class Text;

class GameManagerMultiplayer : public GameManagerMultiplayerMessages {
 public:
  static constexpr glm::vec4 kDefeatColor{0.9f, 0.2f, 0.2f, 0.95f};
  static constexpr glm::vec4 kVictoryColor{0.f, 0.7f, 0.8f, 0.95f};

  float fadespeed = 1;  ///< Alpha per second. [Limit: > 0]
  Ref<SceneObject> cam;
  Ref<SceneObject> leftCastleStrengthText, rightCastleStrengthText, leftCastleStrengthBar, rightCastleStrengthBar;
  float player1CastleStrengthStart = 0, player2CastleStrengthStart = 0;
  float player1CastleStrength = 0, player2CastleStrength = 0;
  static Ref<SceneObject> connectionPanel;
  bool fading = false;
  float alpha = 1;
  static bool battleEnded;
  Ref<SceneObject> battleResultPanel, battleResultTitle;
  Ref<Text> battleResultDuration, battleResultKilledEnemies, battleResultKilledAllies;
  float battleDuration = 0;  ///< Seconds since both players were present.

  void onOwnPlayerReady() override;
  void onFirstFrame() override;
  void onFrame() override;

  void backToMenu();
  void endBattle(float player1Castle, float player2Castle, float duration, int player1kills, int player2kills);
  void RpcEndBattle(float player1Castle, float player2Castle, float duration, int player1kills,
                    int player2kills) override;
  /// Sums the lives of the standing castles of each player.
  void GetCastleStrength();

  /// "83.4s": seconds with one decimal.
  static std::string durationText(float seconds);

 private:
  void markSide(bool player2);
  void showStrengths();
};

}  // namespace cb
