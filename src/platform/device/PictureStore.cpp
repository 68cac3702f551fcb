/*
 * Keeps decoded pictures by sprite name and loads packaged PNGs on first use. find() and
 * loadPackaged() both go through tryPackaged(), which records the result in pictures_ or missing_,
 * so later lookups of the name do not go back to disk.
 */
#include "platform/device/PictureStore.h"

#include <spdlog/spdlog.h>

#include "platform/scene/Assets.h"

namespace cb {

PictureStore::PictureStore(Engine&) {}

std::string PictureStore::add(Picture picture) {
  std::string name = kPrefix + std::to_string(next_++);
  pictures_[name] = std::make_shared<const Picture>(std::move(picture));
  return name;
}

std::optional<std::string> PictureStore::tryPackaged(const std::string& name, std::string& error) {
  if (pictures_.count(name)) return name;
  if (auto m = missing_.find(name); m != missing_.end()) {
    error = m->second;
    return std::nullopt;
  }
  std::optional<Picture> p;
  // An exception while resolving the path or loading becomes an ordinary failure, remembered like
  // the rest.
  try {
    p = Picture::load(Assets::resolve(name + ".png"), error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!p) {
    missing_[name] = error;
    return std::nullopt;
  }
  pictures_[name] = std::make_shared<const Picture>(std::move(*p));
  return name;
}

std::optional<std::string> PictureStore::loadPackaged(const std::string& name) {
  std::string error;
  // Read before tryPackaged(), which adds a failing name to missing_ and would make a first
  // failure look known.
  const bool known = missing_.count(name) != 0;
  auto got = tryPackaged(name, error);
  if (!got && !known) spdlog::warn("picture '{}': {}", name, error);
  return got;
}

void PictureStore::release(const std::string& sprite) {
  if (madeAtRunTime(sprite)) pictures_.erase(sprite);
}

const Picture* PictureStore::find(const std::string& sprite) {
  if (sprite.empty()) return nullptr;
  if (auto it = pictures_.find(sprite); it != pictures_.end()) return it->second.get();
  std::string error;
  if (!tryPackaged(sprite, error)) return nullptr;
  // The pointer is borrowed from the store; do not keep it past a release() of the name.
  return pictures_.find(sprite)->second.get();
}

}  // namespace cb
