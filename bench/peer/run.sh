#!/usr/bin/env bash
# Side by side with a general-purpose engine: our whole game headless (the autoplay bot playing)
# against the same per-frame workload in Godot 3.2 headless (godot3-server, this folder's
# project), with each of Godot's two 3D physics back ends, and Godot's empty loop as its floor.
#
# Each program's cost per frame is timed the same way, from outside: the wall time of a run of
# 2F frames minus that of a run of F frames, over F (start-up and shutdown cancel out); the
# median of RUNS such pairs. Installs godot3-server (apt-get, through sudo when not root) when
# it is missing.
#
#   bash bench/peer/run.sh [path/to/quorvel]     (default build/release/src/quorvel)
#   PEER_FRAMES=F (10000)  PEER_RUNS=R (5)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
game=${1:-$root/build/release/src/quorvel}
frames=${PEER_FRAMES:-10000}
runs=${PEER_RUNS:-5}
# The standard level: our largest (73 pickup and coin anchors on a 221-unit path).
level=$root/assets/Levels/L5.json
# Tweens running in our game during a walk (render_bench's WalkL5 "tweens" counter).
tweens=${PEER_TWEENS:-10}

[[ -x "$game" ]] || { echo "peer: $game is not built (cmake --build --preset release)" >&2; exit 1; }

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

now_us() { echo $(($(date +%s%N) / 1000)); }

# Wall time in microseconds of one run of the named program for $2 frames.
run_ours() {
  local n=$1 data="$work/data-$RANDOM$RANDOM" t0 t1 out
  t0=$(now_us)
  # The bot is asked for more levels than fit in the frames, so the run ends on --frames (and
  # the program says the bot did not finish: that is expected here).
  out=$("$game" --headless --autoplay fly --levels 100 --seed 1 --data-dir "$data" \
    --frames "$n" 2>&1 || true)
  t1=$(now_us)
  grep -q "stepped $n frames headless" <<<"$out" || {
    echo "peer: our game did not run $n frames:" >&2
    echo "$out" | tail -5 >&2
    exit 1
  }
  echo $((t1 - t0))
}
run_godot() {  # $1 back end, $2 frames, $3 tweens, $4 empty (1: build nothing)
  local t0 t1 out
  t0=$(now_us)
  out=$(LANG=en_US.UTF-8 LC_ALL=C.UTF-8 PEER_LEVEL="$level" PEER_FRAMES="$2" PEER_TWEENS="$3" \
    PEER_EMPTY="$4" godot3-server --path "$work/$1" --fixed-fps 60 2>&1 || true)
  t1=$(now_us)
  grep -q "peer: ran $2 frames" <<<"$out" || {
    echo "peer: Godot ($1) did not run $2 frames:" >&2
    echo "$out" | tail -5 >&2
    exit 1
  }
  echo $((t1 - t0))
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

# Microseconds per frame: median over $runs of (T(2F) - T(F)) / F.
per_frame() {
  local i a b
  for ((i = 0; i < runs; ++i)); do
    a=$("$@" "$frames")
    b=$("$@" $((2 * frames)))
    awk -v a="$a" -v b="$b" -v f="$frames" 'BEGIN {printf "%.3f\n", (b - a) / f}'
  done | median
}

godot_physics() { run_godot GodotPhysics "$1" "$tweens" 0; }
godot_bullet() { run_godot Bullet "$1" "$tweens" 0; }
godot_empty() { run_godot GodotPhysics "$1" 0 1; }

echo "peer: $frames and $((2 * frames)) frames per run, median of $runs runs; workload of $(basename "$level"):"
echo "peer: a trigger area on every pickup and coin of the level, $tweens tweens, one body at 5 units/s with a sway"
ours=$(per_frame run_ours)
# Our engine on exactly the peer's workload, without the game around it (the like-for-like
# row): bench/peer_workload_bench, median of $runs repetitions.
workload_bench=$(dirname "$game")/../bench/peer_workload_bench
engine=0
if [[ -x "$workload_bench" ]]; then
  engine=$("$workload_bench" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
    --benchmark_color=false 2>/dev/null | awk '/_median/ {v = $2; if ($3 == "ns") v /= 1000; if ($3 == "ms") v *= 1000; print v}')
fi
gp=$(per_frame godot_physics)
gb=$(per_frame godot_bullet)
ge=$(per_frame godot_empty)
printf '%-44s %10s %8s\n' "program" "us/frame" "ratio"
printf '%-44s %10.2f %8s\n' "quorvel --headless --autoplay fly (whole game)" "$ours" "1.0"
[[ $engine != 0 ]] && printf '%-44s %10.2f %8s\n' "quorvel engine, the peer's workload" "$engine" \
  "$(awk -v e="$engine" -v o="$ours" 'BEGIN {printf "%.1fx", e / o}')"
for row in "godot3-server, Godot physics:$gp" "godot3-server, Bullet physics:$gb" \
  "godot3-server, empty loop (floor):$ge"; do
  name=${row%:*} value=${row##*:}
  printf '%-44s %10.2f %8s\n' "$name" "$value" \
    "$(awk -v g="$value" -v o="$ours" 'BEGIN {printf (o > 0) ? "%.1fx" : "-", g / o}')"
done
best=$(awk -v a="$gp" -v b="$gb" 'BEGIN {print (a < b) ? a : b}')
awk -v g="$best" -v o="$ours" -v e="$engine" 'BEGIN {
  r = (o > 0) ? g / o : 0
  printf "peer: our whole game is %.1fx cheaper per frame than Godot with its faster back end on the workload (goal: at least 5x): %s\n",
    r, (r >= 5) ? "met" : "NOT met"
  if (e > 0) {
    r = g / e
    printf "peer: our engine on the same workload is %.1fx cheaper than Godot with its faster back end (goal: at least 5x): %s\n",
      r, (r >= 5) ? "met" : "NOT met"
  }
}'
