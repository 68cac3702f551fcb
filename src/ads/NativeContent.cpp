/*
 * Splits the advert's content string into a map in one pass and cleans each value on the way in,
 * so that lookups return finished text.
 */
#include "ads/NativeContent.h"

namespace cb {

namespace {

constexpr std::string_view kShortWebp = ".short.webp";

std::string dropShortWebp(std::string_view value) {
  if (value.size() < kShortWebp.size() || value.substr(value.size() - kShortWebp.size()) != kShortWebp)
    return std::string(value);
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size();) {
    // Near the end compare() sees a shorter piece, which cannot match. "a.short.webp.short.webp"
    // becomes "a".
    if (value.compare(i, kShortWebp.size(), kShortWebp) == 0) {
      i += kShortWebp.size();
    } else {
      out += value[i++];
    }
  }
  return out;
}

}  // namespace

NativeContent NativeContent::parse(std::string_view content) {
  NativeContent c;
  std::size_t start = 0;
  while (start <= content.size()) {
    // Capping at size() ends the loop after the last entry; npos + 1 would wrap to 0 and start
    // over.
    const std::size_t end = std::min(content.find(';', start), content.size());
    const std::string_view entry = content.substr(start, end - start);
    const std::size_t comma = entry.find(',');
    const std::string_view key = entry.substr(0, comma);
    if (!key.empty()) {
      const std::string_view value = comma == std::string_view::npos ? std::string_view() : entry.substr(comma + 1);
      c.values.insert_or_assign(std::string(key), dropShortWebp(value));
    }
    start = end + 1;
  }
  return c;
}

// The reference belongs to the map or to a static empty string, so it must not outlive this
// object.
const std::string& NativeContent::operator[](std::string_view key) const {
  static const std::string kEmpty;
  const auto it = values.find(key);
  return it == values.end() ? kEmpty : it->second;
}

}  // namespace cb
