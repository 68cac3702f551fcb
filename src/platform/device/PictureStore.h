#pragma once
// The pictures the game made at run time, by name, for images to show: web
// downloads, and files of the packaged data folder. An Image whose sprite is
// one of these names shows the picture (the renderer uploads it once).
//
//   auto& store = engine.system<PictureStore>();
//   image->sprite = store.add(std::move(picture));       // "picture/3"
//   image->sprite = store.loadPackaged("ads/btn_install");  // assets/ads/btn_install.png
//
// A sprite name that no one added is looked up once as a packaged PNG
// ("ads/house/dragon_keep" is assets/ads/house/dragon_keep.png), so scene files
// can name pictures that ship with the game.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Engine.h"
#include "platform/device/Picture.h"

namespace cb {

class PictureStore final : public Subsystem {
 public:
  static constexpr const char* kPrefix = "picture/";

  explicit PictureStore(Engine& engine);

  /// Keeps a picture under a new name and returns the name.
  std::string add(Picture picture);
  /// Loads `<data folder>/<name>.png` (once) and returns its sprite name, or nullopt with the
  /// reason logged as one warning. Names that climb out of the data folder are refused.
  std::optional<std::string> loadPackaged(const std::string& name);
  /// The picture of a sprite name: one added, or a packaged PNG of that name; nullptr when none.
  const Picture* find(const std::string& sprite);
  /// Forgets a picture made by add() (one that no image shows any more); packaged ones stay.
  void release(const std::string& sprite);
  /// Whether `sprite` names a picture made by add().
  static bool madeAtRunTime(const std::string& sprite) { return sprite.rfind(kPrefix, 0) == 0; }
  std::size_t size() const { return pictures_.size(); }

 private:
  std::optional<std::string> tryPackaged(const std::string& name, std::string& error);

  std::map<std::string, std::shared_ptr<const Picture>, std::less<>> pictures_;
  std::map<std::string, std::string, std::less<>> missing_;  // sprite names known not to be packaged, and why
  std::uint64_t next_ = 1;
};

}  // namespace cb
