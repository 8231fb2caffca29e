#!/usr/bin/env bash
# Runs the game: in a window when a display is there, otherwise headless for a few seconds.
set -euo pipefail
exe=$1
shift || true
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$exe" "$@"
fi
echo "play: no display found; running the game headless"
exec "$exe" --headless --frames 600 "$@"
