/*
 * Converts between Key values and their text names. A fixed table indexed by the enum value serves
 * both directions, and a short alias list adds other spellings for reading only, so a key read
 * through an alias is written back under its canonical name.
 */
#include "platform/input/Key.h"

#include <array>
#include <cctype>

namespace cb {

namespace {

// The order must match the Key enum exactly. A list that is too short still compiles and leaves
// the last names empty.
constexpr std::array<std::string_view, std::size_t(Key::Count)> kNames = {
    "none",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "space", "return", "escape", "tab", "backspace", "delete", "insert", "home", "end", "page up", "page down",
    "up", "down", "left", "right",
    "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",
    "-", "=", ",", ".", "/",
    "keypad 0", "keypad 1", "keypad 2", "keypad 3", "keypad 4",
    "keypad 5", "keypad 6", "keypad 7", "keypad 8", "keypad 9",
    "keypad enter",
};

struct Alias {
  std::string_view name;
  Key key;
};
// Names here must be lowercase, because keyFromName lowers its input before comparing.
constexpr Alias kAliases[] = {
    {"enter", Key::Return},        {"esc", Key::Escape},          {"shift", Key::LeftShift},
    {"ctrl", Key::LeftControl},    {"control", Key::LeftControl}, {"alt", Key::LeftAlt},
    {"up arrow", Key::UpArrow},    {"down arrow", Key::DownArrow}, {"left arrow", Key::LeftArrow},
    {"right arrow", Key::RightArrow}, {"left control", Key::LeftControl}, {"right control", Key::RightControl},
};

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast matters: tolower is undefined for negative char values.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string_view keyName(Key key) {
  const auto i = std::size_t(key);
  // Key::Count and out-of-range values give "none".
  return i < kNames.size() ? kNames[i] : "none";
}

std::optional<Key> keyFromName(std::string_view name) {
  const std::string n = lower(name);
  // Starting at 1 makes "none" an unknown name.
  for (std::size_t i = 1; i < kNames.size(); ++i)
    if (kNames[i] == n) return Key(i);
  for (const Alias& a : kAliases)
    if (a.name == n) return a.key;
  return std::nullopt;
}

std::vector<std::string> allKeyNames() {
  std::vector<std::string> out;
  for (std::size_t i = 1; i < kNames.size(); ++i) out.emplace_back(kNames[i]);
  return out;
}

}  // namespace cb
