/*
 * Turns the bytes of an image file into RGBA pixels. load() reads a file whole and hands it to
 * decode(), which picks a decoder by the signature that format() finds: libwebp for WebP,
 * stb_image for PNG and JPEG. Both decoders read the size from the header and check it before they
 * decode any pixels, and failures come back as nullopt with the reason in error.
 */
#include "platform/device/Picture.h"

#include <cstring>
#include <fstream>

#include <stb_image.h>
#include <webp/decode.h>

namespace cb {

namespace {

bool startsWith(std::span<const std::uint8_t> b, std::size_t at, const char* sig, std::size_t n) {
  return b.size() >= at + n && std::memcmp(b.data() + at, sig, n) == 0;
}

bool sideOk(int w, int h, std::string& error) {
  // Two sides of 8192 at 4 bytes a pixel make 268,435,456 bytes, so this check bounds the pixel
  // buffer and must run before it is allocated.
  if (w <= 0 || h <= 0 || w > Picture::kMaxSide || h > Picture::kMaxSide) {
    error = "a picture of " + std::to_string(w) + " × " + std::to_string(h) + " pixels is refused (1 to " +
            std::to_string(Picture::kMaxSide) + " a side)";
    return false;
  }
  return true;
}

std::optional<Picture> decodeWebP(std::span<const std::uint8_t> bytes, std::string& error) {
  int w = 0, h = 0;
  if (!WebPGetInfo(bytes.data(), bytes.size(), &w, &h)) {
    error = "the WebP data is damaged";
    return std::nullopt;
  }
  if (!sideOk(w, h, error)) return std::nullopt;
  Picture p;
  p.width = w;
  p.height = h;
  p.rgba.resize(std::size_t(w) * std::size_t(h) * 4);
  if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), p.rgba.data(), p.rgba.size(), w * 4)) {
    error = "the WebP data is damaged";
    return std::nullopt;
  }
  return p;
}

std::optional<Picture> decodeStb(std::span<const std::uint8_t> bytes, std::string& error) {
  // stb_image takes the length as an int; 1 << 30 is 1,073,741,824, which still fits, so the casts
  // below keep the value.
  if (bytes.size() > std::size_t(1) << 30) {
    error = "the file is too large to decode";
    return std::nullopt;
  }
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels)) {
    error = std::string("the picture is damaged (") + stbi_failure_reason() + ")";
    return std::nullopt;
  }
  if (!sideOk(w, h, error)) return std::nullopt;
  // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count and
  // must not be used for the buffer size.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
  if (!pixels) {
    error = std::string("the picture is damaged (") + stbi_failure_reason() + ")";
    return std::nullopt;
  }
  Picture p;
  p.width = w;
  p.height = h;
  p.rgba.assign(pixels, pixels + std::size_t(w) * std::size_t(h) * 4);
  stbi_image_free(pixels);
  return p;
}

}  // namespace

const char* Picture::format(std::span<const std::uint8_t> b) {
  if (startsWith(b, 0, "\x89PNG\r\n\x1a\n", 8)) return "PNG";
  if (startsWith(b, 0, "\xff\xd8\xff", 3)) return "JPEG";
  // RIFF is a container shared with other formats such as WAV, so the type at byte 8, after the
  // 4-byte length, must match too.
  if (startsWith(b, 0, "RIFF", 4) && startsWith(b, 8, "WEBP", 4)) return "WebP";
  return nullptr;
}

std::optional<Picture> Picture::decode(std::span<const std::uint8_t> bytes, std::string& error) {
  const char* f = format(bytes);
  if (!f) {
    error = bytes.empty() ? "the body is empty" : "the bytes are not a PNG, JPEG or WebP picture";
    return std::nullopt;
  }
  if (std::strcmp(f, "WebP") == 0) return decodeWebP(bytes, error);
  return decodeStb(bytes, error);
}

std::optional<Picture> Picture::load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open " + file.string();
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto p = decode(bytes, error);
  if (!p) error = file.string() + ": " + error;
  return p;
}

}  // namespace cb
