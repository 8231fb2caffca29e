#!/usr/bin/env bash
# Runs the game: in a window when a display is there, otherwise offscreen for a few seconds.
set -euo pipefail
exe=$1
shift || true
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$exe" "$@"
fi
echo "play: no display found; rendering the game offscreen"
exec "$exe" --offscreen --frames 600 "$@"
