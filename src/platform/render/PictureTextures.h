#pragma once
// The GPU copies of run-time pictures (PictureStore): uploaded the first time
// a sprite name is drawn, kept until the renderer is detached.

#include <string>
#include <unordered_map>

namespace cb {

struct Picture;

class PictureTextures {
 public:
  PictureTextures() = default;
  ~PictureTextures();  ///< Needs the GL context still current.
  PictureTextures(const PictureTextures&) = delete;
  PictureTextures& operator=(const PictureTextures&) = delete;

  /// The texture of `picture`, shown under the sprite name `name`.
  unsigned texture(const std::string& name, const Picture& picture);
  std::size_t size() const { return textures_.size(); }
  /// Frees the textures of sprite names for which `keep` is false.
  template <class Keep>
  void prune(Keep keep) {
    for (auto it = textures_.begin(); it != textures_.end();)
      if (keep(it->first)) {
        ++it;
      } else {
        free(it->second.id);
        it = textures_.erase(it);
      }
  }

 private:
  static void free(unsigned id);
  struct Entry {
    const Picture* picture = nullptr;
    unsigned id = 0;
  };
  std::unordered_map<std::string, Entry> textures_;
};

}  // namespace cb
