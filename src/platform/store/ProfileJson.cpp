/*
 * Turns profile entries into an indented JSON document and parses such a document back into
 * entries. Writing picks text or hex for each key and string value by whether its bytes are valid
 * UTF-8; reading takes either form. The reader checks from the outside in: syntax, format and
 * version, top-level fields, then one entry after another. The first problem throws, so the caller
 * gets the whole list or nothing.
 */
#include "platform/store/ProfileJson.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/core/JsonText.h"
#include "platform/store/ProfileText.h"

namespace cb {

namespace {

using Json = nlohmann::json;

// profileToJson writes both constants and profileFromJson demands them, so changing either makes
// exports saved earlier unreadable.
constexpr const char* kFormat = "castlebattle-profile";
constexpr int kVersion = 1;

std::string toHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  // Unsigned, so that bytes from 0x80 up give a digit index of 8 to 15 where a signed char would
  // give a negative one. Byte 0xC3 becomes "c3": the shift gives 12, the mask 3.
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 0xF];
  }
  return hex;
}

// Inverse of toHex that also takes uppercase digits: "c328" gives the bytes 0xC3 (12 * 16 + 3) and
// 0x28. An odd length or a non-digit gives nullopt, while empty text gives an empty string, which
// is a valid result.
std::optional<std::string> fromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

// The JSON number for a float: the double nearest to the float's shortest decimal text when
// that double rounds back to the same float (so 0.1f is written 0.1, not 0.10000000149011612),
// else the float's exact value as a double.
nlohmann::ordered_json floatToJson(float value) {
  // JSON has no literal for NaN or infinity and the library would dump them as null, so they
  // travel as strings that the float case of profileFromJson accepts.
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  const double shortest = std::strtod(formatFloat(value).c_str(), nullptr);
  return static_cast<float>(shortest) == value ? shortest : static_cast<double>(value);
}

}  // namespace

std::string profileToJson(const std::vector<ProfileEntry>& entries) {
  // Ordered, so that the file reads format, version, entries and key, kind, value.
  using OrderedJson = nlohmann::ordered_json;
  // Entries keep the order of the argument. Repeated keys are not checked here, though
  // profileFromJson refuses them.
  OrderedJson list = OrderedJson::array();
  for (const ProfileEntry& entry : entries) {
    OrderedJson item = OrderedJson::object();
    // dump() throws on strings that are not valid UTF-8, so such bytes must be turned into hex
    // before they enter the document; string values get the same test below.
    if (isValidUtf8(entry.key)) {
      item["key"] = entry.key;
    } else {
      item["keyHex"] = toHex(entry.key);
    }
    item["kind"] = std::string(kindName(kindOf(entry.value)));
    if (const int* i = std::get_if<int>(&entry.value)) {
      item["value"] = *i;
    } else if (const float* f = std::get_if<float>(&entry.value)) {
      item["value"] = floatToJson(*f);
    } else {
      const auto& s = std::get<std::string>(entry.value);
      if (isValidUtf8(s)) {
        item["value"] = s;
      } else {
        item["valueHex"] = toHex(s);
      }
    }
    list.push_back(std::move(item));
  }
  OrderedJson document = OrderedJson::object();
  document["format"] = kFormat;
  document["version"] = kVersion;
  document["entries"] = std::move(list);
  return document.dump(2) + "\n";
}

std::vector<ProfileEntry> profileFromJson(std::string_view text) {
  Json document;
  try {
    document = parseJsonText(text);
  } catch (const JsonTextError& e) {
    // Rethrown so that syntax errors reach the caller as the same type as the checks below.
    throw ProfileJsonError(e.what());
  }
  if (!document.is_object()) {
    throw ProfileJsonError("the file must hold a JSON object with \"format\", \"version\" and "
                           "\"entries\", as written by 'castlebattle profile export'");
  }
  if (!document.contains("format") || document["format"] != kFormat) {
    throw ProfileJsonError(std::string("\"format\" must be \"") + kFormat +
                           "\"; this file is not a profile export");
  }
  if (!document.contains("version") || document["version"] != kVersion) {
    throw ProfileJsonError("\"version\" must be " + std::to_string(kVersion) +
                           "; this file was written by another version of the game");
  }
  // Runs after the version check, so a file of another version that has extra fields is reported
  // by its version and not by an unknown field.
  for (const auto& [name, value] : document.items()) {
    if (name != "format" && name != "version" && name != "entries") {
      throw ProfileJsonError("unknown field \"" + name + "\" at the top level");
    }
  }
  if (!document.contains("entries") || !document["entries"].is_array()) {
    throw ProfileJsonError("\"entries\" must be an array of entries");
  }

  std::vector<ProfileEntry> entries;
  std::map<std::string, size_t> seen;  // key -> index of the entry that holds it
  const Json& list = document["entries"];
  for (size_t index = 0; index < list.size(); ++index) {
    const Json& item = list[index];
    std::string where = "entries[" + std::to_string(index) + "]";
    // Always throws, so code after a check may rely on it, as when *bytes and *kind are read. It
    // captures where by reference: once the key is appended to it below, later messages name the
    // key too.
    const auto fail = [&](const std::string& what) { throw ProfileJsonError(where + ": " + what); };
    if (!item.is_object()) fail("must be an object with \"key\", \"kind\" and \"value\"");
    for (const auto& [name, value] : item.items()) {
      if (name != "key" && name != "keyHex" && name != "kind" && name != "value" &&
          name != "valueHex") {
        fail("unknown field \"" + name + "\"");
      }
    }

    std::string key;
    // Equal when both are present or both are missing, so one comparison refuses either case.
    if (item.contains("key") == item.contains("keyHex")) {
      fail("needs exactly one of \"key\" (text) and \"keyHex\" (hex bytes)");
    } else if (item.contains("key")) {
      if (!item["key"].is_string()) fail("\"key\" must be a string");
      key = item["key"].get<std::string>();
    } else {
      if (!item["keyHex"].is_string()) fail("\"keyHex\" must be a string of hex digits");
      auto bytes = fromHex(item["keyHex"].get<std::string>());
      if (!bytes) fail("\"keyHex\" must hold an even number of hex digits");
      key = std::move(*bytes);
    }
    where += " (key \"" + displayBytes(key) + "\")";

    if (!item.contains("kind") || !item["kind"].is_string()) {
      fail("\"kind\" must be \"int\", \"float\" or \"string\"");
    }
    const std::optional<ProfileKind> kind = kindFromName(item["kind"].get<std::string>());
    if (!kind) fail("\"kind\" must be \"int\", \"float\" or \"string\"");
    // Must come before the next check: an int or float entry can then fail that one only because
    // "value" is missing, as its message says.
    if (item.contains("valueHex") && *kind != ProfileKind::String) {
      fail("\"valueHex\" is only for string entries");
    }
    if (item.contains("value") == item.contains("valueHex")) {
      fail(*kind == ProfileKind::String ? "needs exactly one of \"value\" and \"valueHex\""
                                        : "needs a \"value\"");
    }

    ProfileValue value;
    const Json& v = item.contains("value") ? item["value"] : item["valueHex"];
    switch (*kind) {
      case ProfileKind::Int: {
        const bool whole = v.is_number_integer();
        // Read only when whole, since get would throw the library's own type error on text; 3.0 is
        // stored as a float and refused. Unsigned numbers need their own test:
        // 18446744073709551615 becomes -1 as int64_t and would pass the range check.
        const auto n = whole ? v.get<std::int64_t>() : 0;
        if (!whole || (v.is_number_unsigned() && v.get<std::uint64_t>() > INT32_MAX) ||
            n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
          fail("\"value\" " + jsonExcerpt(v) + " is not an int: int entries hold whole numbers from "
               "-2147483648 to 2147483647");
        }
        value = static_cast<int>(n);
        break;
      }
      case ProfileKind::Float: {
        if (v.is_number()) {
          const double d = v.get<double>();
          if (std::abs(d) > std::numeric_limits<float>::max()) {
            fail("\"value\" " + jsonExcerpt(v) + " is beyond the range of a float");
          }
          value = static_cast<float>(d);
        } else if (v.is_string() && (v == "nan" || v == "inf" || v == "-inf")) {
          // Dereferenced without a check, so parseFloatText must accept these three spellings.
          value = *parseFloatText(v.get<std::string>());
        } else {
          fail("\"value\" " + jsonExcerpt(v) + " is not a float: write a number, or \"nan\", \"inf\" "
               "or \"-inf\"");
        }
        break;
      }
      case ProfileKind::String: {
        if (!v.is_string()) fail("\"value\" of a string entry must be a JSON string");
        if (item.contains("valueHex")) {
          auto bytes = fromHex(v.get<std::string>());
          if (!bytes) fail("\"valueHex\" must hold an even number of hex digits");
          value = std::move(*bytes);
        } else {
          value = v.get<std::string>();
        }
        break;
      }
    }

    // Compares decoded bytes, so "key": "A" and "keyHex": "41" clash. emplace copies the key here,
    // before the push_back below moves it away.
    if (const auto [it, inserted] = seen.emplace(key, index); !inserted) {
      fail("the same key as entries[" + std::to_string(it->second) + "]; each key may appear once");
    }
    entries.push_back({std::move(key), std::move(value)});
  }
  return entries;
}

}  // namespace cb
