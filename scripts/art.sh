#!/usr/bin/env bash
# make art: runs every model script of tools/art (NAME.py; files starting with _ are their
# helpers) in Blender, headless, each writing OUT_DIR/NAME.glb. Usage: art.sh OUT_DIR.
# Exit 3 when Blender is not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: art.sh OUT_DIR}
if ! command -v blender >/dev/null 2>&1; then
  echo "art: blender is not installed (apt-get install blender); the models are not made" >&2
  exit 3
fi
mkdir -p "$out"
for script in tools/art/[!_]*.py; do
  name=$(basename "$script" .py)
  log=$(mktemp)
  if ! blender -b --factory-startup --python-exit-code 1 --python "$script" -- "$out/$name.glb" \
      >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "art: $script failed" >&2
    exit 1
  fi
  grep '^art: ' "$log" || true
  rm -f "$log"
done
