#pragma once
// Reading JSON that comes from outside the program (content files, input scripts, profile
// imports) within fixed bounds, and showing a piece of it in a message.
//
// - readTextFile takes regular files only (not a folder, a device or a pipe such as /dev/zero)
//   and at most `maxBytes` of them.
// - parseJsonText refuses nesting deeper than kMaxJsonDepth (the parsed value is later walked
//   recursively: printed, copied, built into objects) and numbers beyond the range of a double,
//   each as a JsonTextError naming the byte or the number.
// - jsonExcerpt prints at most a short piece of a value, whatever its size or depth.

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace cb {

/// Levels of arrays and objects a JSON text may nest. The game's own files use about 20.
inline constexpr int kMaxJsonDepth = 128;

/// A text that is not JSON within the bounds above, or a file that cannot be read; the message
/// says what is wrong and where (the caller adds the file name).
class JsonTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The whole file, when it is a regular file of at most `maxBytes` bytes.
std::string readTextFile(const std::filesystem::path& file, std::size_t maxBytes);

nlohmann::json parseJsonText(std::string_view text);

/// The value as JSON text, cut to about `maxChars` characters ("..." marks a cut).
std::string jsonExcerpt(const nlohmann::json& value, std::size_t maxChars = 60);

}  // namespace cb
