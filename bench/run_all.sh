#!/usr/bin/env bash
# Every benchmark of bench/ on a release build: each Google Benchmark program (three
# repetitions, aggregates only), the whole-frame program (three sessions), start-up and peak
# memory (bench/startup.sh), then the side by side with Godot (bench/peer/run.sh), the web
# build in headless Chromium (bench/web_bench.mjs, when build/web exists), and a
# closing table: the medians, the frame figures, then Godot's and our cost per frame.
#
#   bash bench/run_all.sh [build dir]     (default build/release)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
results=$(mktemp -d /tmp/quorvel-bench-XXXXXX)
trap 'rm -rf "$results"' EXIT
failed=()

shopt -s nullglob
programs=()
for program in "$build"/bench/*_bench; do
  [[ $(basename "$program") == frame_bench ]] || programs+=("$program")
done
[[ ${#programs[@]} -gt 0 ]] || { echo "bench: no benchmark programs in $build/bench" >&2; exit 1; }
for program in "${programs[@]}"; do
  name=$(basename "$program")
  echo "== $name"
  if ! "$program" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    --benchmark_color=false | tee "$results/$name.txt"; then
    failed+=("$name")
  fi
done

# The walk of L5 at 1080x1920 once more with four cores kept busy (stress-ng, when installed):
# the machine idle above, loaded here, both in the closing table.
if [[ -x "$build/bench/render_bench" ]]; then
  echo "== render_bench, 1080x1920 walk under stress-ng --cpu 4"
  if command -v stress-ng >/dev/null; then
    stress-ng --cpu 4 --quiet --timeout 900 &
    stress=$!
    "$build/bench/render_bench" --benchmark_filter='GameFrame/WalkL5/1080/1920' \
      --benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_color=false \
      | tee "$results/render_loaded.txt" || failed+=(render_loaded)
    kill "$stress" 2>/dev/null
    wait "$stress" 2>/dev/null
  else
    echo "bench: stress-ng is not installed (apt-get install stress-ng); the loaded run is left out"
  fi
fi

echo "== frame_bench"
"$build/bench/frame_bench" --repeat 3 | tee "$results/frame_bench.txt" || failed+=(frame_bench)

echo "== start-up and peak memory (bench/startup.sh)"
bash "$here/startup.sh" "$build/src/quorvel" | tee "$results/startup.txt" || failed+=(startup)

echo "== peer (bench/peer/run.sh)"
bash "$here/peer/run.sh" "$build/bench/peer_workload_bench" | tee "$results/peer.txt" || failed+=(peer)

# The web build in headless Chromium, when there is one (make web writes it).
echo "== web (bench/web_bench.mjs)"
if [[ -f "$here/../build/web/quorvel.wasm" ]]; then
  { bash "$here/../scripts/web-browser.sh" &&
    QUORVEL_DESKTOP="$build/src/quorvel" node "$here/web_bench.mjs"; } |
    tee "$results/web.txt" || failed+=(web)
else
  echo "web: skipped, no build/web/quorvel.wasm (make web builds it)"
fi

echo
echo "== medians of three repetitions (time per iteration, then counters)"
for program in "${programs[@]}"; do
  name=$(basename "$program")
  grep -E "_median " "$results/$name.txt" | sed -e "s/^/$name  /" -e "s/_median / /"
done
[[ -f "$results/render_loaded.txt" ]] &&
  grep -E "_median " "$results/render_loaded.txt" | sed -e "s/^/render_bench under stress-ng --cpu 4  /" -e "s/_median / /"
[[ -f "$results/frame_bench.txt" ]] && grep -E "^ +(whole session|walk) " "$results/frame_bench.txt"
[[ -f "$results/frame_bench.txt" ]] && grep -iE "stress|allocations|frames? (laying|starts)|every other frame" "$results/frame_bench.txt"
[[ -f "$results/startup.txt" ]] && grep -vE "^(#|$)" "$results/startup.txt" | tail -6
[[ -f "$results/web.txt" ]] && grep -E "^(total|budget|first visit|return visit|L.? walk)" "$results/web.txt"
if [[ -f "$results/peer.txt" ]]; then grep -E "^peer: .*(goal|workload)|ratio to ours" "$results/peer.txt"; fi
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "bench: failed: ${failed[*]}" >&2
  exit 1
fi
