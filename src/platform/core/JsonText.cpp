#include "platform/core/JsonText.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace cb {

namespace {

constexpr std::size_t kMaxMessage = 240;

// The deepest nesting in the text, found without building anything: a parser that builds the
// value first would have built the very thing that is too deep to walk.
void checkNesting(std::string_view text) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) {
        throw JsonTextError("nests arrays and objects more than " + std::to_string(kMaxJsonDepth) +
                            " levels deep (at byte " + std::to_string(i) + ")");
      }
    } else if (c == ']' || c == '}') {
      --depth;  // unbalanced text is the parser's to report
    }
  }
}

// Appends `value` to `out` until `out` holds `budget` characters; false once it is cut. Each
// level of nesting writes at least one character, so the recursion is no deeper than the budget.
bool excerptInto(std::string& out, const nlohmann::json& value, std::size_t budget) {
  const auto room = [&] { return out.size() < budget; };
  if (value.is_array() || value.is_object()) {
    const bool object = value.is_object();
    out += object ? '{' : '[';
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (!room()) return false;
      if (!first) out += ", ";
      first = false;
      if (object) {
        out += nlohmann::json(it.key()).dump();
        out += ": ";
      }
      if (!excerptInto(out, it.value(), budget)) return false;
    }
    if (!room()) return false;
    out += object ? '}' : ']';
    return true;
  }
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    const std::size_t left = budget > out.size() ? budget - out.size() : 0;
    if (s.size() + 2 > left + 16) {
      // Dumped from a cut copy, so that a 50 MB string costs no 50 MB message.
      out += nlohmann::json(s.substr(0, left)).dump(-1, ' ', false,
                                                     nlohmann::json::error_handler_t::replace);
      return false;
    }
  }
  out += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return true;
}

}  // namespace

std::string readTextFile(const std::filesystem::path& file, std::size_t maxBytes) {
  struct stat info{};
  if (::stat(file.c_str(), &info) != 0) {
    throw JsonTextError(std::string("cannot open the file: ") + std::strerror(errno));
  }
  if (!S_ISREG(info.st_mode)) {
    throw JsonTextError(S_ISDIR(info.st_mode) ? "is a folder, not a file" : "is not a regular file");
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) throw JsonTextError(std::string("cannot open the file: ") + std::strerror(errno));
  // Read in pieces rather than by the size found above: the file may grow meanwhile.
  std::string text;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > maxBytes) {
      throw JsonTextError("is larger than " + std::to_string(maxBytes / (1024 * 1024)) +
                          " MB; that is not a file this game writes");
    }
  }
  if (in.bad()) throw JsonTextError(std::string("cannot read the file: ") + std::strerror(errno));
  return text;
}

nlohmann::json parseJsonText(std::string_view text) {
  checkNesting(text);
  // The parser's messages quote the token they stopped at, which may be megabytes long.
  const auto cut = [](const char* what) {
    std::string message = what;
    if (message.size() > kMaxMessage) message = message.substr(0, kMaxMessage) + "...";
    return message;
  };
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    throw JsonTextError("not valid JSON: " + cut(e.what()));
  } catch (const nlohmann::json::out_of_range& e) {
    // A number beyond the range of a double: 1e400, or an integer of hundreds of digits.
    throw JsonTextError("a number is out of range: " + cut(e.what()));
  } catch (const nlohmann::json::exception& e) {
    throw JsonTextError("not valid JSON: " + cut(e.what()));
  }
}

std::string jsonExcerpt(const nlohmann::json& value, std::size_t maxChars) {
  std::string out;
  if (!excerptInto(out, value, maxChars)) out += "...";
  return out;
}

}  // namespace cb
