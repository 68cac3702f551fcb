#pragma once
// The native advert's content as the channel SDK sends it: entries joined by
// ";", each a key and a value joined by the first ",":
//
//   clickBnText,Install;logo,https://.../logo.png;img,https://.../main.jpg.short.webp;icon,
//
// Keys the advert reads: "clickBnText" (button text), "logo", "img" and
// "icon" (picture addresses; "icon" stands in when "img" is empty). A value
// ending in ".short.webp" has every ".short.webp" taken out. An entry with an
// empty key is skipped; an entry without "," has an empty value; a later entry
// replaces an earlier one with the same key; a key the content lacks reads as
// empty. Plain code with no engine in it, so that the fuzzer can drive it alone.

#include <map>
#include <string>
#include <string_view>

namespace cb {

struct NativeContent {
  std::map<std::string, std::string, std::less<>> values;

  static NativeContent parse(std::string_view content);
  /// The value of `key`, empty when absent.
  const std::string& operator[](std::string_view key) const;
};

}  // namespace cb
