// Native_Selfad, in hook order: enabling, the request, the content, the tap,
// and the two picture routines.

#include "ads/Native_Selfad.h"

#include <charconv>
#include <functional>
#include <memory>

#include <spdlog/spdlog.h>

#include "ads/ADManager.h"
#include "ads/NativeContent.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/device/PictureStore.h"
#include "platform/device/WebImages.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

namespace cb {

CB_COMPONENT(Native_Selfad, t) {
  t.field("adtext", &Native_Selfad::adtext);
  t.field("logo", &Native_Selfad::logo);
  t.field("bg", &Native_Selfad::bg);
  t.field("clickBtn", &Native_Selfad::clickBtn);
  t.field("posid", &Native_Selfad::posid);
  t.field("adIndex", &Native_Selfad::adIndex);
  t.field("btnbgname", &Native_Selfad::btnbgname);
  t.method("iv", &Native_Selfad::iv);
  t.method("flushAd", &Native_Selfad::flushAd);
  t.method("onAdClick", &Native_Selfad::onAdClick);
}

CB_COMPONENT(ImageDownloadHelper, t) {}

std::vector<std::pair<Ref<SceneObject>, Ref<Native_Selfad>>> Native_Selfad::allAd;

namespace {

constexpr float kRequestDelay = 0.01f;  // seconds from enabling to the request

void setShown(const Ref<Image>& image, bool on) {
  if (image) image->object().setActive(on);
}

}  // namespace

std::string Native_Selfad::floatText(float v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// ---------------------------------------------------------------------------
// Enabling.

void Native_Selfad::onEnable() {
  // 1. The root canvas's size in canvas units.
  SceneObject* root = &object();
  while (root->parent()) root = root->parent();
  if (const Canvas* canvas = root->getInChildren<Canvas>(true)) {
    const glm::vec2 size = canvas->size();
    sw = size.x;
    sh = size.y;
  } else {
    spdlog::error("Native_Selfad on {}: no Canvas under the root {}; the advert's rectangles cannot be measured",
                  object().path(), root->name);
  }
  spdlog::debug("{}:{}", floatText(sw), floatText(sh));
  spdlog::debug("Native_Selfad=OnEnable");
  // 2. Known to every other native advert from now on.
  bool known = false;
  for (const auto& [go, ad] : allAd) known = known || go.get() == &object();
  if (!known) allAd.emplace_back(Ref<SceneObject>(&object()), Ref<Native_Selfad>(this));
  // 3. Hidden until content arrives.
  setShown(bg, false);
  // 4. The request, a moment later; the ad manager's timer list keeps one entry per element.
  if (ADManager::_instance)
    ADManager::_instance->setTimeOut(*this, "iv", kRequestDelay);
  else
    callLater("iv", kRequestDelay);
}

// ---------------------------------------------------------------------------
// The request.

void Native_Selfad::flushAd() { iv(); }

void Native_Selfad::iv() {
  // 1. The button's picture.
  Image* button = clickBtn ? clickBtn->get<Image>() : nullptr;
  if (button) startRoutine(loadBtnbg(Ref<Image>(button), btnbgname));
  // 2. The rectangles, in screen pixels.
  spdlog::debug("{},{}", Screen::width(), Screen::height());
  if (bg) adstr = tran(bg->object());
  if (clickBtn)
    btnstr = tran(*clickBtn) + ";" + btnbgname;
  else
    spdlog::debug("btnstr=null");
  spdlog::debug("{}", adstr);
  spdlog::debug("{}", btnstr);
  // 3. Ask the SDK; with adverts off the answer (none) comes at once.
  if (!ADManager::_instance) {
    spdlog::debug("Native_Selfad on {}: no ad manager in this run; no advert is requested", object().path());
    return;
  }
  ADManager::_instance->showNativeImageId(
      [life = lifeToken(), self = this](const std::optional<std::string>& content) {
        if (life->alive) self->showContent(content);
      },
      posid, adstr, btnstr, adIndex);
}

std::string Native_Selfad::tran(SceneObject& go) const {
  const UiRect* rt = go.get<UiRect>();
  if (!rt) {
    spdlog::error("Native_Selfad on {}: {} has no UiRect, so it has no screen rectangle", object().path(), go.path());
    return {};
  }
  const auto corners = rt->worldCorners();
  const glm::vec3 topLeft = corners[1];
  const float screenW = float(Screen::width()), screenH = float(Screen::height());
  const Rect r = rt->rect();
  const float w = sw > 0 ? screenW / sw * r.width : 0.f;
  const float h = sh > 0 ? screenH / sh * r.height : 0.f;
  return floatText(topLeft.x) + ";" + floatText(screenH - topLeft.y) + ";" + floatText(w) + ";" + floatText(h);
}

// ---------------------------------------------------------------------------
// The content.

void Native_Selfad::showContent(const std::optional<std::string>& content) {
  // 1. No advert: stay hidden.
  if (!content || content->empty()) return;
  // 2. Shown, with the content read.
  setShown(bg, true);
  const NativeContent c = NativeContent::parse(*content);
  // 3. One native advert on screen: hide the others.
  for (const auto& [go, ad] : allAd) {
    if (!go || !ad || ad.get() == this) continue;
    if (ad->bg && ad->bg->object().isActive()) ad->bg->object().setActive(false);
  }
  // 4. The texts and pictures.
  if (adtext) adtext->text = c["clickBnText"];
  if (const std::string& l = c["logo"]; !l.empty()) {
    spdlog::debug("{}", l);
    if (logo) startRoutine(loadImg(logo, l));
  }
  const std::string& img = c["img"];
  const std::string& icon = c["icon"];
  if (!img.empty()) {
    spdlog::debug("img：{}", img);
    if (bg) startRoutine(loadImg(bg, img));
  } else if (!icon.empty()) {
    spdlog::debug("icon:{}", icon);
    if (bg) startRoutine(loadImg(bg, icon));
  }
}

// ---------------------------------------------------------------------------
// The tap.

void Native_Selfad::onAdClick() {
  if (ADManager::_instance) ADManager::_instance->nativeImageBtnClicked();
  setShown(bg, false);
}

// ---------------------------------------------------------------------------
// Pictures.

Routine Native_Selfad::loadBtnbg(Ref<Image> image, std::string name) {
  co_await nextFrame();
  auto& store = object().scene().engine().system<PictureStore>();
  if (auto sprite = store.loadPackaged(name); sprite && image) image->sprite = *sprite;
}

Routine Native_Selfad::loadImg(Ref<Image> image, std::string address) {
  Engine& engine = object().scene().engine();
  // The answer outlives this routine if the element is hidden first; it is then simply dropped.
  auto answer = std::make_shared<std::optional<std::optional<Picture>>>();
  engine.system<WebImages>().request(address, [answer](std::optional<Picture> p) { *answer = std::move(p); });
  // A named condition that borrows the answer: the routine's frame keeps `answer` alive meanwhile.
  const auto* pending = answer.get();
  std::function<bool()> arrived = [pending] { return pending->has_value(); };
  co_await until(arrived);
  std::optional<Picture>& picture = **answer;
  if (!picture || !image) co_return;  // failed (logged by the download): the picture stays as it was
  const int w = picture->width, h = picture->height;
  PictureStore& store = engine.system<PictureStore>();
  const std::string sprite = store.add(std::move(*picture));
  spdlog::debug("sprite {} ({} × {}) from {}", sprite, w, h, address);
  // The advert's previous picture goes, so that a long run of adverts does not pile them up.
  store.release(image->sprite);
  image->sprite = sprite;
}

}  // namespace cb
