#pragma once
// BaoXiang: the bonus chest that the statistics page shows from time to time
// (Part of the main menu). The player taps it open: each tap drains its bar
// by a tenth while it refills slowly; near a quarter the chest offers a
// rewarded video once, which opens it at once. Open, it shows its coins and
// credits them, then closes after a second and asks the statistics page to
// bring it back later.
//
// Its parts are found by name under its object: "bx" (closed), "bxk" (open),
// "jdt/mask" (the bar), "Button" and "Button/sp" (the video mark).

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class Button;
class Image;
class Text;

class BaoXiang : public Component {
 public:
  /// Bar drained by one tap, and refilled by one step of the refill.
  static constexpr float kTap = 0.1f;
  static constexpr float kRefill = 0.01f;

  Ref<Image> bx, bxk, mask;
  Ref<Button> bt;
  Ref<Image> sp;
  float timer = 0;   ///< Kept for the scene set-up; the chest does not read it.
  bool tosp = true;  ///< The video offer is still open (once per chest object).
  Ref<SceneObject> coin;  ///< The reward picture.
  int coinReward = 50;    ///< Coins credited when the chest opens, shown on `coin`. [Limit: >= 0]
  Ref<Text> coinText;     ///< Shows "+" and coinReward; optional.

  void onEnable() override;
  void onFirstFrame() override;

  /// A tap on the chest.
  void dianji();
  /// The refill step, once a second.
  void jd();
  /// Opens the chest and credits its coins.
  void jiangli();
  /// Closes the chest (a delayed call one second after it opened).
  void guanbi();

  /// Whether the chest is open and about to close (taps do nothing then).
  bool opened() const { return opened_; }

 private:
  float fill() const;
  void setFill(float v);
  /// The bar lies where the video mark belongs: 0.25 up to 0.32.
  bool nearOffer() const;
  bool opened_ = false;
};

}  // namespace cb
