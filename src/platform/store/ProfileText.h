#pragma once

// Keys and string values of the profile are arbitrary bytes. These helpers show them safely in
// logs and on a terminal, where control bytes or broken UTF-8 would garble the output.

#include <optional>
#include <string>
#include <string_view>

namespace cb {

/// The bytes with printable ASCII and valid UTF-8 kept, and every control byte, backslash and
/// byte of broken UTF-8 written as \xNN (so the result names the bytes exactly).
std::string displayBytes(std::string_view bytes);

/// Whether `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

/// The shortest decimal text that reads back as exactly this float ("0.75", "1e+20", "nan").
std::string formatFloat(float value);
/// Whole-text parses: an optional '-', digits and nothing else for an int in 32-bit range; any
/// decimal or exponent form (and inf, nan) within float range for a float.
std::optional<int> parseIntText(std::string_view text);
std::optional<float> parseFloatText(std::string_view text);

}  // namespace cb
