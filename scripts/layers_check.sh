#!/usr/bin/env bash
# The layer check: every #include "folder/..." under src/ must point at the file's own layer
# or one below it. Usage: layers_check.sh [SRC_DIR] (default: src). Exit 1 on any include
# against the order, listing each one.
#
# The order, lowest first (ARCHITECTURE.md gives the reasons). On one line, "a + b" are one
# layer whose folders may include each other; "a, b" stand side by side and may not include
# each other. "platform/*" is every engine folder not named on another line: the engine's
# services, which sit on the kernel and may use each other.
read -r -d '' ORDER <<'EOF'
platform/log
platform/scene + platform/assets + platform/store
platform/kernel
platform/*
platform/shell + platform/devui
core
ui
flow + world
runner, windows
devtools
app
EOF
set -euo pipefail

src=${1:-src}
[ -d "$src" ] || { echo "layers: no source folder '$src'" >&2; exit 2; }

# A file's folder: platform/<sub> inside the engine, else the first folder under src/.
folder_of() {
  local rel=$1
  case $rel in
    platform/*/*) rel=${rel#platform/}; echo "platform/${rel%%/*}" ;;
    */*) echo "${rel%%/*}" ;;
    *) echo "" ;;
  esac
}

declare -A rank group
line_no=0
while IFS= read -r line; do
  line_no=$((line_no + 1))
  peer=0
  IFS=',' read -ra peers <<<"$line"
  for p in "${peers[@]}"; do
    peer=$((peer + 1))
    IFS='+' read -ra members <<<"$p"
    for m in "${members[@]}"; do
      m=$(echo "$m" | tr -d '[:space:]')
      rank[$m]=$line_no
      group[$m]="$line_no.$peer"
    done
  done
done <<<"$ORDER"

# The rank and group of a folder; "platform/*" stands for engine folders named nowhere else.
lookup() {
  local f=$1
  if [ -n "${rank[$f]+x}" ]; then
    echo "${rank[$f]} ${group[$f]}"
  elif [[ $f == platform/* ]]; then
    echo "${rank[platform/*]} ${group[platform/*]}"
  fi
}

status=0
while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  from=$(folder_of "$rel")
  [ -n "$from" ] || continue
  read -r from_rank from_group <<<"$(lookup "$from")" || true
  if [ -z "${from_rank:-}" ]; then
    echo "$file: the folder '$from' has no place in the layer order (scripts/layers_check.sh)"
    status=1
    continue
  fi
  while IFS=: read -r num inc; do
    to=$(folder_of "$inc")
    [ -n "$to" ] || continue
    [ -d "$src/$to" ] || continue  # not a folder of ours (a system or a local header)
    read -r to_rank to_group <<<"$(lookup "$to")" || true
    [ -n "${to_rank:-}" ] || continue  # reported as the file's own folder
    if [ "$to_group" = "$from_group" ] || [ "$to_rank" -lt "$from_rank" ]; then continue; fi
    if [ "$to_rank" -eq "$from_rank" ]; then
      echo "$file:$num: includes $inc, but $to stands beside $from, not below it"
    else
      echo "$file:$num: includes $inc, but $to is above $from"
    fi
    status=1
  done < <(grep -noE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$file" |
             sed -E 's/^([0-9]+):.*"([^"]+)"/\1:\2/')
  unset from_rank from_group to_rank to_group
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if [ "$status" -eq 0 ]; then echo "layers: every include of $src follows the order"; fi
exit "$status"
