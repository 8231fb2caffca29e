#!/usr/bin/env bash
# Runs every fuzz program of a QUORVEL_FUZZ tree (the asan preset's) for a fixed time each, on a
# working corpus seeded from the real files (the game's and the fixtures' JSON assets for the
# asset reader, the seed files in fuzz/seeds/NAME/ for the others). Fails on any crash, leak,
# sanitizer report, uncaught exception or hang; what the fuzzer found is kept in
# BUILD_DIR/fuzz-work/artifacts.
# Usage: scripts/fuzz.sh BUILD_DIR SECONDS
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
seconds=$2
work="$build/fuzz-work"

seed_files() {
  case "$1" in
    prefab_reader_fuzz) find "$root/assets" "$root/tests/fixtures" -name '*.json' ;;
    *) find "$root/fuzz/seeds/${1%_fuzz}" -type f 2>/dev/null || true ;;
  esac
}

mapfile -t programs < <(find "$build/fuzz" -maxdepth 1 -name '*_fuzz' -type f -perm -u+x | sort)
if [[ ${#programs[@]} -eq 0 ]]; then
  echo "fuzz: no fuzz programs in $build/fuzz" >&2
  exit 1
fi

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# One program a core (FUZZ_JOBS, default nproc): each still fuzzes for the whole time on a core
# of its own, and the run takes a fraction of the wall time.
jobs=${FUZZ_JOBS:-$(nproc)}

# Fuzzes program $1; its verdict goes to NAME.log.result beside its log.
fuzz_one() {
  local program=$1 name corpus artifacts log dict status=0 runs speed files
  name=$(basename "$program")
  corpus="$work/corpus/$name"
  artifacts="$work/artifacts/$name"
  log="$work/$name.log"
  rm -f "$log.result"
  mkdir -p "$corpus" "$artifacts"
  while IFS= read -r seed; do
    cp "$seed" "$corpus/seed-$(sha1sum "$seed" | cut -c1-16)"
  done < <(seed_files "$name")
  dict=()
  [[ -f "$root/fuzz/${name%_fuzz}.dict" ]] && dict=("-dict=$root/fuzz/${name%_fuzz}.dict")
  "$program" "${dict[@]}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  files=$(find "$corpus" -type f | wc -l)
  if [[ $status -ne 0 ]] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$log"; then
    { echo "fuzz: $name FAILED (exit $status); the end of $log:"; tail -60 "$log"; } >"$log.result"
    return 1
  fi
  echo "fuzz: $name: ${seconds} s, ${runs:-?} runs, ${speed:-?} runs/s, corpus of $files inputs" \
    >"$log.result"
}

mkdir -p "$work"
running=0
for program in "${programs[@]}"; do
  if [[ $running -ge $jobs ]]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$program" &
  running=$((running + 1))
done
wait || true
failed=()
for program in "${programs[@]}"; do
  name=$(basename "$program")
  result="$work/$name.log.result"
  if [[ -f $result ]]; then cat "$result"; else echo "fuzz: $name FAILED: it left no verdict"; fi
  [[ -f $result ]] && ! grep -q "^fuzz: $name FAILED" "$result" || failed+=("$name")
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz: ${#failed[@]} of ${#programs[@]} fuzz programs failed: ${failed[*]}"
  exit 1
fi
echo "fuzz: ${#programs[@]} fuzz programs ran ${seconds} s each without a finding"
