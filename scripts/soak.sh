#!/usr/bin/env bash
# Soak: the autoplay bot wins LEVELS levels in one headless process on a fresh data folder.
# Reports the resident memory (VmRSS, which each per-level summary line of the bot ends with)
# after level 1, level 100 and the last level, the error lines (any "[error]" log line or
# sanitizer report), the runs the bot had to retry, the wall time, and the level a new
# process finds in the store afterwards (LEVELS + 1, read back by a one-level run).
# Fails when the bot does not win every level, on any error line, when the store does not hold
# LEVELS + 1, or when memory grows by more than SOAK_RSS_GROWTH_KB (default 1024) from level
# 100 to the last (SOAK_RSS_GROWTH_KB=off skips that check, for sanitizer builds whose
# allocators hold freed memory back on purpose).
# Usage: scripts/soak.sh PROGRAM [LEVELS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$1
levels=${2:-1000}
limit=${SOAK_RSS_GROWTH_KB:-1024}
warmup=100
((levels > warmup)) || { echo "soak: LEVELS must be over $warmup" >&2; exit 2; }

# Sanitizer builds: leaks and undefined behaviour are reports too (no effect on other builds).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/data"
mkdir -p "$data"
log="$work/soak.log"
mkfifo "$work/out"

start=$(date +%s)
"$program" --headless --assets "$root/assets" --autoplay fly --levels "$levels" --seed 1 \
  --data-dir "$data" >"$work/out" 2>&1 &
pid=$!
won=0
declare -A rss
while IFS= read -r line; do
  printf '%s\n' "$line" >>"$log"
  if [[ $line == "autoplay: level "*", level reached "* ]]; then
    won=$((won + 1))
    now=${line##*resident memory }
    now=${now%% kB*}
    if ((won == 1 || won == warmup || won == levels)); then rss[$won]=$now; fi
    if ((won == 1 || won % 100 == 0 || won == levels)); then
      echo "soak: level $won won, VmRSS $now kB"
    fi
  fi
done <"$work/out"
status=0
wait "$pid" || status=$?
seconds=$(($(date +%s) - start))

# A new process on the same store starts where the soak ended.
"$program" --headless --assets "$root/assets" --autoplay fly --levels 1 --seed 2 \
  --data-dir "$data" >"$work/resume.log" 2>&1 || true
cat "$work/resume.log" >>"$log"
resumed=$(sed -n 's/^autoplay: level \([0-9]*\) .*/\1/p' "$work/resume.log" | head -n 1)

report='\[error\]|ERROR: (Address|Leak)Sanitizer|runtime error:'
errors=$(grep -cE "$report" "$log" || true)
retries=$(grep -c '^autoplay: level .*: failed' "$log" || true)
growth=$((${rss[$levels]:-0} - ${rss[$warmup]:-0}))

echo "soak: $won of $levels levels won in ${seconds} s (exit status $status), $retries retries"
echo "soak: VmRSS at level 1: ${rss[1]:-?} kB, level $warmup: ${rss[$warmup]:-?} kB," \
  "level $levels: ${rss[$levels]:-?} kB (growth after warm-up: $growth kB)"
echo "soak: error lines: $errors"
echo "soak: stored level: ${resumed:-none} (expected $((levels + 1)))"

failed=0
if ((status != 0 || won != levels)); then
  echo "soak: FAILED: exit status $status, $won of $levels levels won" >&2
  failed=1
fi
if ((errors > 0)); then
  echo "soak: FAILED: error lines:" >&2
  grep -E "$report" "$log" | head -n 20 >&2
  failed=1
fi
if [[ ${resumed:-} != "$((levels + 1))" ]]; then
  echo "soak: FAILED: the store holds level ${resumed:-none}" >&2
  failed=1
fi
if [[ $limit != off ]] && ((growth >= limit)); then
  echo "soak: FAILED: memory grew by $growth kB after warm-up (limit $limit kB)" >&2
  failed=1
fi
if ((failed)); then
  cp "$log" "${SOAK_LOG:-/tmp/quorvel-soak.log}"
  echo "soak: full output in ${SOAK_LOG:-/tmp/quorvel-soak.log}" >&2
fi
exit "$failed"
