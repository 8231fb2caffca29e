#!/usr/bin/env bash
# make assets-check: every asset generator of tools/ (tools/*.py, each taking the assets folder
# to write into as its argument) and, when Blender is installed, every model script of
# tools/art (scripts/art.sh) is run into a scratch folder, and what they write must be the
# committed assets byte for byte. In every folder a generator writes to, a committed file of a
# kind it writes there that no generator made any more is stale and fails the check too.
set -euo pipefail
cd "$(dirname "$0")/.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

generators=(tools/*.py)
for generator in "${generators[@]}"; do
  python3 "$generator" "$scratch/assets"
done
models=0
if command -v blender >/dev/null 2>&1; then
  bash scripts/art.sh "$scratch/assets/Models" >/dev/null
  models=$(find tools/art -maxdepth 1 -name '[!_]*.py' | wc -l)
else
  echo "assets-check: blender is not installed: the models of assets/Models are not checked" \
    "(apt-get install blender to check them)"
fi

status=0
count=0
while IFS= read -r -d '' file; do
  rel=${file#"$scratch/"}
  count=$((count + 1))
  if [ ! -f "$rel" ]; then
    echo "assets-check: $rel is generated but not committed" >&2
    status=1
  elif ! cmp -s "$file" "$rel"; then
    echo "assets-check: $rel differs from what its generator writes" >&2
    status=1
  fi
done < <(find "$scratch/assets" -type f -print0)

# Stale files: the folders written to, and the extensions written in each.
while IFS=$'\t' read -r dir ext; do
  for committed in "$dir"/*."$ext"; do
    [ -e "$committed" ] || continue
    if [ ! -f "$scratch/$committed" ]; then
      echo "assets-check: $committed is committed but no generator writes it" >&2
      status=1
    fi
  done
done < <(cd "$scratch" && find assets -type f | sed -E 's|^(.*)/[^/]*\.([^./]+)$|\1\t\2|' | sort -u)

if [ "$status" -ne 0 ]; then
  echo "assets-check: run the generators (python3 tools/NAME.py) and commit what they write" >&2
  exit 1
fi
echo "assets-check: ${#generators[@]} generators and $models model scripts wrote $count files," \
  "all as committed"
