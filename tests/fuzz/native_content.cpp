// libFuzzer target: the native advert's content text comes from the channel
// SDK, i.e. from an advert server. Whatever it holds, reading it must not
// crash, and what comes out must follow the format's rules.
//
//   build/debug/fuzz/fuzz_native_content -max_total_time=600 -dict=tests/fuzz/native_content.dict

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ads/NativeContent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const cb::NativeContent c = cb::NativeContent::parse(text);
  for (const auto& [key, value] : c.values) {
    // Keys are never empty and never span an entry; neither do values.
    if (key.empty() || key.find(';') != std::string::npos || key.find(',') != std::string::npos) std::abort();
    if (value.find(';') != std::string::npos) std::abort();
    // Every key stands in the text; a value is never longer than the text.
    if (text.find(key) == std::string_view::npos || value.size() > text.size()) std::abort();
  }
  // Reading is a pure function of the text.
  if (cb::NativeContent::parse(text).values != c.values) std::abort();
  return 0;
}
