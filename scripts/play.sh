#!/usr/bin/env bash
# Installs what is missing, builds the release game at build/castlebattle and starts it:
# in a window when a display is available, otherwise as a headless demo battle.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build build -j"$(nproc)" --target castlebattle
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/castlebattle "$@"
else
  echo "play: no display found (DISPLAY is unset); running a headless demo battle instead"
  exec build/castlebattle --headless --frames 600 "$@"
fi
