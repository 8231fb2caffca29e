#!/usr/bin/env bash
# Start-up and peak memory of the program itself:
#  - process start to the first frame, offscreen (rendered into an offscreen buffer) and
#    headless, as `quorvel --frames 1` timed by hyperfine (median of the runs) or, without
#    hyperfine, by a loop of our own;
#  - peak resident memory (GNU time's %M) over a five-level autoplay session, headless and
#    rendering offscreen.
#
#   bench/startup.sh [build/release/src/quorvel] [runs]
set -euo pipefail
program=${1:-build/release/src/quorvel}
runs=${2:-10}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
common=(--data-dir "$data" --seed 7)

median_ms() {  # median of `runs` wall times of "$@", in milliseconds
  local times=()
  for ((i = 0; i < runs; ++i)); do
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s%N)
    times+=($(((t1 - t0) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]/1000}'
}

startup() {  # label, arguments
  local label=$1
  shift
  if command -v hyperfine >/dev/null; then
    local json="$data/hyperfine.json"
    hyperfine -N --warmup 2 --runs "$runs" --export-json "$json" "$program $* ${common[*]}" \
      >/dev/null 2>&1
    python3 -c "import json,sys; r=json.load(open(sys.argv[1]))['results'][0]; \
print(f\"start-up {sys.argv[2]:<10} median {r['median']*1000:7.1f} ms  (min {r['min']*1000:.1f}, max {r['max']*1000:.1f}, {len(r['times'])} runs, hyperfine)\")" \
      "$json" "$label"
  else
    echo "start-up $label median $(median_ms "$program" "$@" "${common[@]}") ms ($runs runs)"
  fi
}

peak() {  # label, arguments
  local label=$1
  shift
  rm -f "$data"/*.db
  local out
  out=$({ /usr/bin/time -f 'peak-kb %M' "$program" "$@" "${common[@]}" >"$data/session.log" 2>&1; } 2>&1 || true)
  local kb
  kb=$(grep -o 'peak-kb [0-9]*' <<<"$out$(cat "$data/session.log")" | tail -1 | cut -d' ' -f2)
  local won
  won=$(grep -o 'won [0-9]* of [0-9]* levels in [0-9]* frames' "$data/session.log" || echo "did not finish")
  echo "peak memory $label: $((kb / 1024)) MB ($kb kB; $won)"
}

startup offscreen --offscreen --frames 1
startup headless --headless --frames 1
peak headless --headless --autoplay random --levels 5
peak "offscreen 540x960" --offscreen --autoplay random --levels 5
