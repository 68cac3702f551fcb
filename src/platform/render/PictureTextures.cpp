/*
 * Keeps one GL texture per sprite name and uploads pixels when a name is new or comes with another
 * Picture object. Calls need the current GL context.
 */
#include "platform/render/PictureTextures.h"

#include "platform/device/Picture.h"
#include "platform/render/GlApi.h"

namespace cb {

void PictureTextures::free(unsigned id) { glDeleteTextures(1, &id); }

PictureTextures::~PictureTextures() {
  for (auto& [name, e] : textures_) glDeleteTextures(1, &e.id);
}

unsigned PictureTextures::texture(const std::string& name, const Picture& picture) {
  Entry& e = textures_[name];
  // Pictures are compared by address, so pixels changed in place are not uploaded again.
  if (e.id && e.picture == &picture) return e.id;
  if (!e.id) glGenTextures(1, &e.id);
  e.picture = &picture;
  glBindTexture(GL_TEXTURE_2D, e.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               picture.rgba.data());
  // The default minifying filter expects mipmaps; with a single level the texture would be
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
  return e.id;
}

}  // namespace cb
