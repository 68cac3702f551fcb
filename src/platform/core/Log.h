#pragma once
// Logging set-up. Game code logs with spdlog directly; the game's own debug
// lines use spdlog::debug and show with --log-level debug.

#include <string>

namespace cb {

/// Sets the default logger's pattern and level ("trace", "debug", "info", "warn", "error", "off").
/// Returns false for an unknown level name.
bool setupLogging(const std::string& level);

}  // namespace cb
