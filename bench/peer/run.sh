#!/usr/bin/env bash
# Side by side with a general-purpose engine: our engine on the peer's workload
# (bench/peer_workload_bench) against the same workload in Godot 3.2 headless (godot3-server,
# this folder's project), with each of Godot's two 3D physics back ends, and Godot's empty loop
# as its floor. Two workloads: L5's 73 pickup and coin anchors with 10 tweens, and 2,000
# triggers spread along L5's path with 50 tweens.
#
# Each side times every frame inside its own process (ours around each fixed step, Godot from
# one _physics_process to the next with OS.get_ticks_usec) and reports the median, 99th
# percentile and mean frame of a run. The programs run in turn, repetition by repetition, so a
# change in the machine's load falls on both; each figure is the median over repetitions of
# that repetition's ratio Godot / ours, printed with its range. Installs godot3-server
# (apt-get, through sudo when not root) when it is missing.
#
#   bash bench/peer/run.sh [path/to/peer_workload_bench]   (default build/release/bench/...)
#   PEER_FRAMES=F (3000)  PEER_RUNS=R (5)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
ours=${1:-$root/build/release/bench/peer_workload_bench}
frames=${PEER_FRAMES:-3000}
runs=${PEER_RUNS:-5}
# The standard level: our largest (73 pickup and coin anchors on a 221-unit path).
level=$root/assets/Levels/L5.json

[[ -x "$ours" ]] || { echo "peer: $ours is not built (cmake --build --preset release)" >&2; exit 1; }

if ! command -v godot3-server >/dev/null 2>&1; then
  echo "peer: installing godot3-server"
  if [[ $(id -u) -eq 0 ]]; then
    run=()
  elif command -v sudo >/dev/null 2>&1; then
    run=(sudo)
  else
    echo "peer: godot3-server is missing and neither root nor sudo is available" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${run[@]}" apt-get update -qq
  "${run[@]}" apt-get install -y -qq --no-install-recommends godot3-server >/dev/null
fi

work=$(mktemp -d /tmp/quorvel-peer-XXXXXX)
trap 'rm -rf "$work"' EXIT
# One copy of the project per physics back end (Godot writes its caches into the project).
for engine in GodotPhysics Bullet; do
  cp -r "$here" "$work/$engine"
  rm -f "$work/$engine/run.sh"
  printf '[physics]\n\n3d/physics_engine="%s"\n' "$engine" >"$work/$engine/override.cfg"
done

# Each prints "median p99 mean" in microseconds per frame.
figures() {  # the program's output on stdin
  awk '/^peer-frames:/ {print $2, $3, $4; found = 1} END {exit !found}'
}
run_ours() {  # $1 triggers (0: the level's anchors), $2 tweens
  "$ours" --frames "$frames" --triggers "$1" --tweens "$2" | figures ||
    { echo "peer: $ours printed no frame times" >&2; exit 1; }
}
run_godot() {  # $1 back end, $2 triggers, $3 tweens, $4 empty (1: build nothing)
  local out
  out=$(LANG=en_US.UTF-8 LC_ALL=C.UTF-8 PEER_LEVEL="$level" PEER_FRAMES="$frames" \
    PEER_TRIGGERS="$2" PEER_TWEENS="$3" PEER_EMPTY="$4" \
    godot3-server --path "$work/$1" --fixed-fps 60 2>&1 || true)
  figures <<<"$out" || { echo "peer: Godot ($1) did not finish:" >&2; tail -5 <<<"$out" >&2; exit 1; }
}

# Median and range of a column of numbers.
summary() {
  sort -g | awk '{a[NR] = $1} END {
    m = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2
    printf "%.2f (%.2f-%.2f)", m, a[1], a[NR]}'
}

declare -A goals=([median]=10 [p99]=5 [mean]=5)
workload() {  # $1 name, $2 triggers, $3 tweens
  local name=$1 triggers=$2 tweens=$3 r rows="$work/rows-$2"
  : >"$rows"
  for ((r = 0; r < runs; ++r)); do
    # One line per repetition: ours, Godot physics, Bullet, empty (median p99 mean each).
    echo "$(run_ours "$triggers" "$tweens") $(run_godot GodotPhysics "$triggers" "$tweens" 0)" \
      "$(run_godot Bullet "$triggers" "$tweens" 0) $(run_godot GodotPhysics 0 0 1)" >>"$rows"
  done
  echo
  echo "peer: $name, $frames frames a run, $runs interleaved repetitions"
  printf '  %-36s %-22s %-22s %-22s\n' "us per frame: median (range)" "median frame" "p99 frame" \
    "mean frame"
  local col label k
  for row in "0:quorvel engine" "3:godot3-server, Godot physics" "6:godot3-server, Bullet physics" \
    "9:godot3-server, empty loop (floor)"; do
    col=${row%%:*} label=${row#*:}
    printf '  %-36s' "$label"
    for k in 1 2 3; do
      printf ' %-22s' "$(awk -v c=$((col + k)) '{print $c}' "$rows" | summary)"
    done
    echo
  done
  for pair in "3:Godot physics" "6:Bullet physics"; do
    col=${pair%%:*} label=${pair#*:}
    printf '  %-36s' "ratio, $label / ours"
    for k in 1 2 3; do
      printf ' %-22s' "$(awk -v g=$((col + k)) -v o=$k '{printf "%.4f\n", $g / $o}' "$rows" | summary)"
    done
    echo
  done
  local what
  k=1
  for what in median p99 mean; do
    awk -v g=$((3 + k)) -v o=$k '{printf "%.4f\n", $g / $o}' "$rows" | sort -g |
      awk -v goal="${goals[$what]}" -v what="$what" -v name="$name" '{a[NR] = $1} END {
        m = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2
        printf "peer: %s, %s frame: our engine %.1fx cheaper than Godot with its own physics (goal: at least %dx): %s\n",
          name, what, m, goal, (m >= goal) ? "met" : "NOT met"}'
    k=$((k + 1))
  done
}

echo "peer: one body at 5 units/s with a sway along L5's path, each frame timed in its own process"
workload "L5's 73 anchors, 10 tweens" 0 10
workload "2,000 triggers, 50 tweens" 2000 50
