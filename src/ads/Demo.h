#pragma once
// Demo: the channel SDK's test panel, one button per ad manager operation. It
// lives in a scene of its own (scenes/addemo.json, opened with --ad-demo) and
// keeps a reward counter in the profile that its rewarded-video button raises.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>

namespace cb {

class Text;

class Demo : public Component {
 public:
  /// Profile key of the panel's reward counter.
  static constexpr const char* kGoodsKey = "demo_goods";

  Ref<Text> goodnum;          ///< Shows the reward counter.
  Ref<Text> btnName;
  Ref<SceneObject> menu;      ///< The button panel.
  Ref<SceneObject> nativeImg; ///< A native-advert element.

  void onCreate() override;
  void onFirstFrame() override;
  void hide();
  void show();

  // Buttons.
  void showInsert();
  void showInsertid(std::string id);
  void showInsertSize();
  void showInsertVideo();
  void showVideo();
  void showBanner();
  void hideBanner();
  void showNative();
  void hidNative();
  void showNativeImg();
  void nativeImageBtnClicked();
  void onEvent();
  void haoping();
  void slts();
  void more();
  void yszc();
  void exitgame();
  void enterGameCenter();

 private:
  void showGoods();
};

}  // namespace cb
