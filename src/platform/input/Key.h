#pragma once
// Keyboard keys, and the names scripts and settings use for them
// ("w", "space", "left shift", "up", "f1", ...).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cb {

enum class Key {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Minus, Equals, Comma, Period, Slash,
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadEnter,
  Count  ///< Number of keys; not a key.
};

/// The canonical name of a key ("a", "space", "left shift", "up", "keypad 4").
std::string_view keyName(Key key);
/// The key with that name (canonical names and a few aliases such as "enter"
/// and "ctrl"), case-insensitive; nullopt for an unknown name.
std::optional<Key> keyFromName(std::string_view name);
/// Every canonical key name, for error messages.
std::vector<std::string> allKeyNames();

}  // namespace cb
