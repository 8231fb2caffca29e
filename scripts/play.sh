#!/usr/bin/env bash
# Runs the game: in a window when a display is there. Without one, the autoplay bot plays a
# few levels offscreen, prints a summary per level and saves a screenshot of each result
# window (into a fresh data folder next to the program, so the player's store is untouched).
set -euo pipefail
exe=$1
shift || true
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$exe" "$@"
fi
data="$(dirname "$exe")/play-data"
rm -rf "$data"
echo "play: no display found; the autoplay bot plays ${PLAY_LEVELS:-2} levels offscreen"
exec "$exe" --offscreen --autoplay random --levels "${PLAY_LEVELS:-2}" --data-dir "$data" "$@"
