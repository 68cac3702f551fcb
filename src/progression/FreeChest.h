#pragma once
// FreeChest: the main menu's chest button that opens again a fixed time after
// it was last opened ("LastChestOpened", local-clock ticks). While it waits it
// counts down ("3h 05m 09s"); once ready it lights up and shows
// "解锁免费箱子", and pressing it stamps the time and opens the chest panel.
// A fresh profile has it ready at once.

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "progression/ProfileKeys.h"

namespace cb {

class Button;
class Text;

class FreeChest : public Component {
 public:
  /// Where "now" comes from; the local clock unless a test sets another source.
  using TimeSource = keys::Clock::time_point (*)();
  static TimeSource timeSource;

  Ref<Button> ChestBtn;  ///< Its object carries an animator, enabled while the chest is ready.
  Ref<Text> timeText;
  std::uint64_t lastChestOpened = 0;  ///< Ticks of the last opening; 0: never.
  float TimeToOpen = 3;  ///< Milliseconds between two openings. [Limit: >= 0]
  Ref<SceneObject> RewardPanel;  ///< Carries the CardChest.
  Ref<SceneObject> Highlight;
  Ref<SceneObject> HighlightChest;  ///< Carries the outline lit while the chest is ready.

  void onFirstFrame() override;
  void onFrame() override;

  /// Whether the wait is over; then the text reads "解锁免费箱子".
  bool IsChestReady();
  /// Shows the time left.
  void UpdateText();
  /// The chest button: stamps the opening and opens the chest panel.
  void OpenChest();

  /// Seconds left before the chest opens again (negative once it is ready).
  double remainingSeconds() const;
  /// The wait as shown: whole hours, then two-digit minutes and seconds ("0h 00m 30s").
  static std::string remainingText(double seconds);

 private:
  void setLit(bool on);
};

}  // namespace cb
