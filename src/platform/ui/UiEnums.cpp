/*
 * Reads an enumerator's index from a scene file, given as a number or as a name matched exactly,
 * and reports anything else with the list of legal names.
 */
#include "platform/ui/UiEnums.h"

namespace cb::detail {

void readEnumName(int& index, const char* const* names, std::size_t count, const nlohmann::json& j, LoadContext& ctx,
                  const std::string& path) {
  std::vector<std::string> known(names, names + count);
  std::string list;
  for (const auto& n : known) list += (list.empty() ? "" : ", ") + n;
  if (j.is_number_integer()) {
    const long long i = j.get<long long>();
    // Checked before narrowing to int, so a huge number cannot wrap into range. With four names, 0
    // to 3 pass.
    if (i < 0 || i >= (long long)count)
      ctx.fail(path, "value " + j.dump() + " is out of range; use 0 to " + std::to_string(count - 1) + " or one of " + list);
    index = int(i);
    return;
  }
  if (!j.is_string()) ctx.fail(path, std::string("expected one of ") + list + ", got " + jsonKindName(j));
  const std::string s = j.get<std::string>();
  for (std::size_t i = 0; i < count; ++i)
    if (s == names[i]) {
      // The index is the name's place in the table, so names must be listed in the order of their
      // enumerators.
      index = int(i);
      return;
    }
  ctx.fail(path, "unknown value '" + s + "'" + suggestName(s, known) + " (one of " + list + ")");
}

}  // namespace cb::detail
