// Fuzz target: `castlebattle profile import`'s reader, on any bytes.
//
// Beyond not crashing: whatever it accepts must survive an export and a second import exactly,
// since that is how players move a profile between machines.

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <spdlog/spdlog.h>

#include "platform/store/ProfileJson.h"

namespace {

bool sameValue(const cb::ProfileValue& a, const cb::ProfileValue& b) {
  if (a.index() != b.index()) return false;
  if (const float* f = std::get_if<float>(&a)) {
    return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  }
  return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    spdlog::set_level(spdlog::level::off);
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<cb::ProfileEntry> entries;
  try {
    entries = cb::profileFromJson(text);
  } catch (const cb::ProfileJsonError&) {
    return 0;
  }
  const std::vector<cb::ProfileEntry> again = cb::profileFromJson(cb::profileToJson(entries));
  if (again.size() != entries.size()) std::abort();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (again[i].key != entries[i].key || !sameValue(again[i].value, entries[i].value)) std::abort();
  }
  return 0;
}
