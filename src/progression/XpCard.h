#pragma once
// xpCard: one unit card on an entry of the experience reward track. It shows
// the unit type's name and picture from the roster, and unlocks the type when
// the track's walk reaches its entry.

#include "platform/core/Component.h"

namespace cb {

class Animator;
class Image;
class Text;

class xpCard : public Component {
 public:
  Ref<Text> cardNameText;
  Ref<SceneObject> Lock;   ///< The lock picture, hidden once the type is unlocked.
  Ref<Animator> anim;     ///< The Animator of its own object (trigger "Pop"); taken on creation.
  Ref<Image> AvatarImg;
  int id = 0;             ///< The unit type the card unlocks. [Limit: >= 0]

  void onCreate() override;

  /// Unlocks the unit type ("uCard" + id) and shows the card as unlocked.
  void CheckCard();

 private:
  /// Name and picture from the roster; false while there is no roster holding the type.
  bool showUnitType();

  bool shown_ = false;
};

}  // namespace cb
