#pragma once
// ExperienceManager: the experience display of the menus. Experience is credited
// to the profile elsewhere without looking at levels; this display applies them:
// it shows the player level and the progress toward the next one, raises the
// level one bar run at a time while the stored experience covers the need
// (carrying the surplus over), and after each level gained opens the reward
// track, whose walk up to the player's level unlocks the unit types it lists.
//
// Curve: going from level L to L + 1 needs 100 x L x L experience.
// Track: 100 slider units per level; entry k of LvlBtns belongs to level k + 1.

#include <vector>

#include "platform/core/Component.h"

namespace cb {

class Image;
class ProfileStore;
class ScrollView;
class Slider;
class Text;

class ExperienceManager : public Component {
 public:
  /// Slider units per player level on the reward track.
  static constexpr int kSliderPerLevel = 100;
  /// The unlocked count the track starts from, whatever the roster holds: the unit types that are
  /// always available (0 to 7), so the track's own entries need list only the types they unlock.
  static constexpr int kUnlockedAtStart = 8;

  Ref<Text> xpNeededText;    ///< xp, " / ", xpNeeded.
  Ref<Text> xpLevelText;     ///< The player level, number only.
  Ref<Image> xpFillBar;      ///< Progress toward the next level; has an Outline, on while it fills.
  Ref<Text> xpLevelText2;    ///< "等级" followed by the level.
  Ref<Slider> xpSlider;      ///< Position on the track; its maximum comes from the scene.
  Ref<Text> CardsUnlockedText;  ///< Unlocked count, " / ", roster length.
  /// Track entries; entry k belongs to level k + 1 and carries an xpLevel, an Outline and an
  /// Animator with the trigger "Pop".
  std::vector<Ref<SceneObject>> LvlBtns;
  int xpNeeded = 0;  ///< Experience the current level needs.
  int xp = 0;        ///< Experience held.
  int x = 1;         ///< The player level.
  Ref<SceneObject> XpRewardPanel;  ///< The panel holding the track.
  Ref<ScrollView> xpScroll;       ///< Horizontal scroll of the track.

  void onFirstFrame() override;

  /// Re-reads level and experience from the profile, refreshes the texts and runs the bar.
  void ChekXp();
  /// Opens the track panel and walks the track up to the player's level (again).
  void OpenXpRewards();

  /// Experience needed to go from `level` to the next one: 100 x level x level (at most INT_MAX).
  static int xpForLevel(int level);

 private:
  ProfileStore& store() const;
  Routine FillBar();
  Routine FillSlider();
  /// The slider's value, after trying to add one; false when it could not grow any more.
  bool stepSlider();

  RoutineHandle track_;
};

}  // namespace cb
