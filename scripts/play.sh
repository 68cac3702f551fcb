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
  echo "play: no display found (DISPLAY is unset), so no window can open; running a headless demo battle of level 1 instead (the bot deploys, then the armies fight)"
  # The demo plays on a throw-away profile, so it never touches the player's saved progress.
  exec build/castlebattle battle --level 0 --deploy auto --profile "$(mktemp -d)/demo-profile.sqlite3" "$@"
fi
