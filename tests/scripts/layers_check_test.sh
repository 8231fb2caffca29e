#!/usr/bin/env bash
# The layer check on small trees: it names every include against the order (upward, and
# between folders that stand side by side) and lets through includes within a layer and
# downward. Usage: layers_check_test.sh path/to/layers_check.sh
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

put() {  # put FILE LINE...
  mkdir -p "$(dirname "$tree/$1")"
  local file=$tree/$1
  shift
  printf '%s\n' "$@" >"$file"
}
fail() {
  echo "layers_check_test: $*"
  exit 1
}

# Allowed: downward, within a layer (flow + world, the engine's services), system headers.
put core/c.cpp '#include <vector>' '#include "platform/log/log.h"' '#include "core/c.h"'
put core/c.h '#pragma once'
put flow/f.cpp '#include "world/w.h"'
put world/w.h '#include "flow/f.h"'
put flow/f.h '#pragma once'
put platform/log/log.h '#pragma once'
put platform/render/r.cpp '#include "platform/tween/t.h"' '#include "platform/kernel/k.h"'
put platform/tween/t.h '#include "platform/render/r.h"'
put platform/render/r.h '#pragma once'
put platform/kernel/k.h '#include "platform/scene/s.h"'
put platform/scene/s.h '#pragma once'
put platform/shell/win.h '#include "platform/render/r.h"'
put app/main.cpp '#include "devtools/d.h"' '#include "platform/shell/win.h"'
put devtools/d.h '#include "runner/x.h"' '#include "windows/y.h"'
put runner/x.h '#pragma once'
put windows/y.h '#pragma once'
out=$(bash "$check" "$tree") || fail "a tree in order was refused: $out"

# Against the order: upward, sideways, and a folder with no place in it.
put platform/scene/bad.h '#pragma once' '#include "flow/f.h"'
put platform/render/bad.cpp '  #  include "platform/shell/win.h"'
put runner/bad.cpp '#include "windows/y.h"'
put core/bad.cpp '#include "ui/u.h"'
put ui/u.h '#pragma once'
put extras/e.cpp '#pragma once'
if out=$(bash "$check" "$tree"); then fail "includes against the order passed: $out"; fi
expect=(
  "platform/scene/bad.h:2: includes flow/f.h, but flow is above platform/scene"
  "platform/render/bad.cpp:1: includes platform/shell/win.h, but platform/shell is above platform/render"
  "runner/bad.cpp:1: includes windows/y.h, but windows stands beside runner, not below it"
  "core/bad.cpp:1: includes ui/u.h, but ui is above core"
  "extras/e.cpp: the folder 'extras' has no place in the layer order"
)
for line in "${expect[@]}"; do
  grep -qF "$line" <<<"$out" || fail "missing '$line' in: $out"
done
[ "$(grep -c . <<<"$out")" -eq "${#expect[@]}" ] || fail "more reports than expected: $out"
echo "layers_check_test: passed"
