#pragma once
// The star rating dialog: the stars appear one by one; four stars or more send
// the player to the game's store page in the system browser. A stored rating
// of 1 to 3 reopens the dialog asking whether the player changed their mind.

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace cb {

class Text;

class RateUs : public Component {
 public:
  std::vector<Ref<SceneObject>> Stars;  ///< First star first.
  Ref<Text> messageText;
  Ref<SceneObject> ThanksDialogue;
  /// The store's page address; the application's identifier is appended. A setting.
  std::string storePage = "https://store.example/app/";
  std::string applicationId = "castlebattle";

  void onFirstFrame() override;
  /// Bound to star button i, counted from 1.
  void StarRating(int i);

 private:
  Routine showStars(int i, bool xxx);
};

}  // namespace cb
