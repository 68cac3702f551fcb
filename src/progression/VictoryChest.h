#pragma once
// VictoryChest: the main menu's chest button that opens after a number of
// battle wins ("VictoryChests", counted by the battle end). Its bar and text
// show the wins so far; once they reach VictoryToOpen the button can be
// pressed, which resets the count and opens the chest panel.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class Button;
class Image;
class Text;

class VictoryChest : public Component {
 public:
  Ref<Button> ChestBtn;  ///< Its object carries an animator with the bool "available".
  Ref<Text> victoryProgressText;
  int VictoryToOpen = 5;  ///< Wins needed. [Limit: >= 1]
  Ref<SceneObject> RewardPanel;  ///< Carries the CardChest.
  Ref<Image> victoryFillBar;
  bool filling = false;  ///< A bar run is under way.

  void onFirstFrame() override;
  void onDisable() override;

  /// Whether the wins reach VictoryToOpen; when they do, the button can be pressed.
  bool IsChestReady();
  /// Shows the wins and runs the bar up to them.
  void UpdateText();
  /// The chest button: resets the wins and opens the chest panel.
  void OpenChest();

  /// The wins the chest shows, clamped to 0..VictoryToOpen.
  int wins() const;

 private:
  void setAvailable(bool on);
  Routine fillBar(float x);
};

}  // namespace cb
