/*
 * Checks the pixel buffer and the target folder, then hands the rows to stb_image_write and turns
 * a failure into an exception.
 */
#include "platform/render/Screenshot.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <stb_image_write.h>

namespace cb {

void writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb) {
  // Widening before multiplying avoids int overflow. A 2 x 2 image needs exactly 12 bytes.
  if (width <= 0 || height <= 0 || rgb.size() != std::size_t(width) * std::size_t(height) * 3)
    throw std::runtime_error("screenshot " + path + ": " + std::to_string(rgb.size()) + " bytes do not make a " +
                             std::to_string(width) + " x " + std::to_string(height) + " RGB image");
  const std::filesystem::path p(path);
  // A bare file name has no parent path and goes to the working directory.
  if (p.has_parent_path() && !std::filesystem::is_directory(p.parent_path()))
    throw std::runtime_error("screenshot " + path + ": the folder " + p.parent_path().string() +
                             " does not exist; create it or choose another path");
  // Cleared so that an older error is not reported as the cause.
  errno = 0;
  if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3))
    throw std::runtime_error("screenshot " + path + ": the file could not be written" +
                             (errno ? std::string(" (") + std::strerror(errno) + ")" : std::string()));
}

}  // namespace cb
