#pragma once
// A decoded picture: 8-bit RGBA pixels, top row first. Made from the bytes of
// a PNG, JPEG or WebP file (what the web and the packaged data folder hold).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cb {

struct Picture {
  int width = 0;   ///< Pixels. [Limit: > 0 for a decoded picture]
  int height = 0;  ///< Pixels. [Limit: > 0 for a decoded picture]
  std::vector<std::uint8_t> rgba;  ///< width × height × 4 bytes.

  /// Pictures larger than this on either side are refused (a hostile file could claim 65535 × 65535).
  static constexpr int kMaxSide = 8192;

  /// Decodes PNG, JPEG or WebP bytes (told apart by their signature). nullopt with `error` saying why.
  static std::optional<Picture> decode(std::span<const std::uint8_t> bytes, std::string& error);
  /// Reads and decodes a file. nullopt with `error` naming the file and the reason.
  static std::optional<Picture> load(const std::filesystem::path& file, std::string& error);
  /// "PNG", "JPEG", "WebP", or nullptr when the bytes are none of them.
  static const char* format(std::span<const std::uint8_t> bytes);
};

}  // namespace cb
