#pragma once
// Native_Selfad: a native advert that the game draws itself. The element marks
// where the advert goes; on each showing it reports its rectangle (and its
// button's) in screen pixels to the channel SDK through the ad manager, and
// gets the advert's content back (NativeContent: button text, picture
// addresses). It then downloads the pictures and shows them, and forwards a tap
// on its button to the SDK. Only one native advert is visible at a time: the
// one whose content arrives last hides the others.
//
// Screen rectangle text (tran): "x;y;width;height" in screen pixels, x and y
// of the top-left corner with y measured down from the top of the screen, each
// number in the shortest text that reads back as the same 32-bit float.
//
// The button picture is the packaged file "<data folder>/<btnbgname>.png";
// the logo and the main picture come over the web (WebImages). A download
// that fails leaves its image as it was and is not retried.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class Image;
class Text;

class Native_Selfad : public Component {
 public:
  Ref<Text> adtext;            ///< Shows the advert's button text.
  Ref<Image> logo;             ///< The advertiser's logo.
  Ref<Image> bg;               ///< The main picture; its object is the visible advert.
  Ref<SceneObject> clickBtn;   ///< The advert's button (carries an Image).
  std::string posid = "0";     ///< Advert position id for the SDK (scene).
  int adIndex = 0;             ///< Advert index for the SDK (scene).
  std::string btnbgname;       ///< Button picture: a packaged PNG, without extension (scene).

  /// Every native advert element enabled in this run, in the order first enabled.
  /// Destroyed ones stay and are skipped.
  static std::vector<std::pair<Ref<SceneObject>, Ref<Native_Selfad>>> allAd;

  float sw = 0;        ///< Root canvas width, canvas units.
  float sh = 0;        ///< Root canvas height, canvas units.
  std::string adstr;   ///< The advert area's screen rectangle text.
  std::string btnstr;  ///< The button's screen rectangle text, ";", btnbgname.

  void onEnable() override;

  /// Asks the SDK for an advert. flushAd: the same, for a fresh advert on demand.
  void iv();
  void flushAd();
  /// The screen rectangle text of `go` (empty, with an error logged, when it has no UiRect).
  std::string tran(SceneObject& go) const;
  /// Bound to the advert's button.
  void onAdClick();
  /// The result action of the request: the advert's content, or nullopt for none.
  void showContent(const std::optional<std::string>& content);

  /// Loads the packaged picture `name` onto `image`.
  Routine loadBtnbg(Ref<Image> image, std::string name);
  /// Downloads the picture at `address` onto `image`.
  Routine loadImg(Ref<Image> image, std::string address);

  /// A float in the form the rectangle text uses.
  static std::string floatText(float v);
};

/// A component without fields or behaviour; scenes carry it beside native adverts.
class ImageDownloadHelper : public Component {};

}  // namespace cb
