#pragma once
// StatsManager: the player's statistics page in the main menu. It shows the
// chosen avatar, the player's name (changed through a text field), the rank
// and its badge derived from the rating, and the lifetime figures: levels
// completed, most kills in a battle, total kills, battles played, kills per
// battle and time played. The battle end writes those figures (BattleRecord.h).
//
// It also brings out the bonus chest (BaoXiang) every 180 s once the
// advertising day count reaches 3. One instance, reachable as Instance.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class Image;
class InputField;
class Text;

class StatsManager : public Component {
 public:
  /// Seconds between the bonus chest's showings.
  static constexpr float kBonusChestDelay = 180.f;
  /// The bonus chest shows from this advertising day count on.
  static constexpr double kBonusChestFromDay = 3;

  /// A rank: its name and the index of its badge in rankSprites.
  struct Rank {
    std::string name;
    int badge = 0;
  };

  static Ref<StatsManager> Instance;

  Ref<Image> profileImage1, profileImage2, rankImage;
  Ref<Text> nameText1, nameText2, rankText1, rankText2, rankingText, levelsCompletedText, mostKillsText,
      timePlayedText, roundsPlayedText, totalKillsText, KDAText;
  Ref<InputField> NameInput;
  std::vector<std::string> avatars;      ///< The avatar pictures.
  std::vector<std::string> rankSprites;  ///< Four badges, by rank.
  /// Optional tint of the badge by rank (the same four entries); none keeps the badge's colour.
  std::vector<glm::vec4> rankColors;
  std::vector<Ref<Image>> avatarBorders; ///< One frame per avatar choice.
  int selectedAvatar = 0;
  std::string rankstring = "无";
  std::string playerName;
  int rank = 0;  ///< Kept for the scene set-up; the page does not read it.
  int ranking = 0;
  int levelsCompleted = 0, mostKills = 0, timePlayed = 0, roundsPlayed = 0, tKills = 0;
  float kda = 0;
  Ref<SceneObject> StatsBox, ChangenameBox;
  Ref<SceneObject> baoxiang;  ///< The bonus chest.

  void onCreate() override;
  /// Fills the page and the menu's player card when the menu opens.
  void onFirstFrame() override;

  /// Shows the bonus chest again in 180 s.
  void yanshi();
  /// Shows the bonus chest.
  void ToBaoXiang();
  /// An avatar choice: frames it and stores it.
  void SelectAvatar(int id);
  /// The name button: the name-change box with the current name.
  void ChangeName();
  /// The name-change box's confirm button: stores the typed name and shows the page again.
  void SaveName();
  /// Reads the profile and fills the page.
  void LoadStats();
  /// The rank for the rating in `ranking`, into rankstring and rankImage.
  void CalculateRank();
  /// Shows timePlayed.
  void ShowTime();

  /// The rank table: up to 999 "无排名", 1000 to 1999 "青铜", 2000 to 3499 "白银", from 3500 "".
  static Rank rankFor(int rating);
  /// Kills per battle as shown: whole kills per battle, with two decimals ("3.00").
  static std::string killsPerBattleText(int kills, int battles);
  /// Time played as shown, "h : mm : ss"; 0 or less shows as 10 seconds.
  static std::string timeText(int seconds);
};

}  // namespace cb
