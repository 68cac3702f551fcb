#pragma once
// QuarnScript: the entry to the store's game centre. Its prompt button shows
// on a day whose day of the month differs from the one stored under
// "quarn_gamecenter_day" (the day the player last entered through it), so it
// shows once per calendar day until the player goes in; a visit on the same day
// of the next month finds it hidden. The day is stored only when the SDK
// reports the entry.

#include <chrono>
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class QuarnScript : public Component {
 public:
  static constexpr const char* kDayKey = "quarn_gamecenter_day";

  Ref<SceneObject> gamecenterLayer;  ///< The game-centre dialog.
  Ref<SceneObject> btn1;             ///< The daily prompt button.
  Ref<SceneObject> btn2;             ///< Hidden together with btn1.

  /// Today's local date; tests set another clock.
  static std::function<std::chrono::year_month_day()> today;

  void onFirstFrame() override;
  void clickbtn();
  void open();
  /// The game centre was entered (the SDK's success callback).
  void entered();
};

}  // namespace cb
