#pragma once
// Writing what the window shows to a PNG file.

#include <cstdint>
#include <string>
#include <vector>

namespace cb {

/// Writes 8-bit RGB rows (top row first) as a PNG. Throws std::runtime_error
/// naming the file when the size does not match the pixels or the file cannot be written.
void writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);

}  // namespace cb
