/*
 * Fills an opaque RGBA buffer with one colour and encodes it in memory, so that a test can serve
 * the bytes and compare decoded pixels with known values.
 */
#pragma once
// Small pictures made in the test: a PNG (stb) and a WebP (libwebp) of a
// known size and colour.

#include <cstdint>
#include <string>
#include <vector>

#include <stb_image_write.h>
#include <webp/encode.h>

namespace cb::test {

inline std::vector<std::uint8_t> solidRgba(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
    px[i + 3] = 255;
  }
  return px;
}

inline std::string pngBytes(int w, int h, std::uint8_t r = 200, std::uint8_t g = 40, std::uint8_t b = 30) {
  const auto px = solidRgba(w, h, r, g, b);
  std::string out;
  // stb may deliver the data in several pieces, so the callback appends. It captures nothing, as a
  // C function pointer requires, and gets the string through ctx.
  stbi_write_png_to_func([](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), std::size_t(size)); },
                         &out, w, h, 4, px.data(), w * 4);
  return out;
}

inline std::string webpBytes(int w, int h, std::uint8_t r = 30, std::uint8_t g = 60, std::uint8_t b = 220) {
  const auto px = solidRgba(w, h, r, g, b);
  std::uint8_t* data = nullptr;
  // Lossless, so the colour survives exactly. The buffer belongs to libwebp and is copied before
  // WebPFree.
  const std::size_t n = WebPEncodeLosslessRGBA(px.data(), w, h, w * 4, &data);
  std::string out(reinterpret_cast<char*>(data), n);
  WebPFree(data);
  return out;
}

}  // namespace cb::test
