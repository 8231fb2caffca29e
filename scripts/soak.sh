#!/usr/bin/env bash
# Soak: the autoplay bot wins LEVELS levels in one headless process on a fresh data folder.
# Reports the resident memory (VmRSS) and the CPU time a level costs (each per-level summary
# line of the bot ends with both: "resident memory N kB; cpu time M ms", the process's CPU time
# so far) at levels 1, 100, 1000, 2000 and the last, the error lines (any "[error]" log line
# or sanitizer report), the runs the bot had to retry, the wall time, and the level a new
# process finds in the store afterwards (LEVELS + 1, read back by a one-level run).
# Fails when the bot does not win every level, on any error line, when the store does not hold
# LEVELS + 1, when memory grows by more than SOAK_RSS_GROWTH_KB (default 1024) from level
# 100 to the last (SOAK_RSS_GROWTH_KB=off skips that check, for sanitizer builds whose
# allocators hold freed memory back on purpose), or when the last 10 % of the levels cost (as
# a median) more than SOAK_CPU_GROWTH (default 1.2) times the CPU of the first 10 % (after the
# first 5 levels, which also pay for start-up and first-time work; off skips the check).
# Usage: scripts/soak.sh PROGRAM [LEVELS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$1
levels=${2:-1000}
limit=${SOAK_RSS_GROWTH_KB:-1024}
cpu_limit=${SOAK_CPU_GROWTH:-1.2}
warmup=100
cpu_warmup=5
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
cpu=()  # CPU milliseconds of each won level (a retried run counts to the level it retried)
cpu_before=0
# The median CPU of the levels from $1 to $2: steady growth moves it, a burst of load on a
# shared machine does not.
cpu_median() {
  printf '%s\n' "${cpu[@]:$(($1 - 1)):$(($2 - $1 + 1))}" | sort -n |
    awk '{v[NR] = $1} END {printf "%.1f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
# The mean CPU of the levels from $1 to $2.
cpu_mean() { printf '%s\n' "${cpu[@]:$(($1 - 1)):$(($2 - $1 + 1))}" | awk '{s += $1} END {printf "%.1f", s / NR}'; }
while IFS= read -r line; do
  printf '%s\n' "$line" >>"$log"
  if [[ $line == "autoplay: level "*", level reached "* ]]; then
    won=$((won + 1))
    now=${line##*resident memory }
    now=${now%% kB*}
    cpu_now=${line##*cpu time }
    cpu_now=${cpu_now%% ms*}
    cpu+=($((cpu_now - cpu_before)))
    cpu_before=$cpu_now
    rss[$won]=$now
    if ((won == 1 || won % 100 == 0 || won == levels)); then
      echo "soak: level $won won, VmRSS $now kB, cpu $(cpu_mean $((won > 10 ? won - 9 : won)) "$won") ms a level"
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
# The first and last tenth of the levels, the first one after the warm-up levels.
tenth=$((levels / 10))
first_from=$((cpu_warmup + 1)) first_to=$((cpu_warmup + tenth)) last_from=$((levels - tenth + 1))
cpu_first=? cpu_last=? cpu_ratio=?
if ((won == levels)); then
  cpu_first=$(cpu_median "$first_from" "$first_to")
  cpu_last=$(cpu_median "$last_from" "$levels")
  cpu_ratio=$(awk -v a="$cpu_first" -v b="$cpu_last" 'BEGIN {printf "%.2f", (a > 0 ? b / a : 0)}')
fi

echo "soak: $won of $levels levels won in ${seconds} s (exit status $status), $retries retries"
at=()
for l in 1 100 1000 2000 "$levels"; do
  if ((l <= won)) && [[ " ${at[*]} " != *" $l "* ]]; then at+=("$l"); fi
done
for l in "${at[@]}"; do
  echo "soak: level $l: VmRSS ${rss[$l]} kB, cpu ${cpu[$((l - 1))]} ms" \
    "(mean of the 10 levels to it: $(cpu_mean $((l > 10 ? l - 9 : 1)) "$l") ms)"
done
echo "soak: VmRSS growth after warm-up (level $warmup to $levels): $growth kB"
echo "soak: median cpu a level: $cpu_first ms over levels $first_from-$first_to," \
  "$cpu_last ms over levels $last_from-$levels (ratio $cpu_ratio)"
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
if [[ $cpu_limit != off && $cpu_ratio != "?" ]] &&
  awk -v r="$cpu_ratio" -v l="$cpu_limit" 'BEGIN {exit !(r > l)}'; then
  echo "soak: FAILED: the last levels cost $cpu_ratio times the CPU of the first (limit $cpu_limit)" >&2
  failed=1
fi
if ((failed)); then
  cp "$log" "${SOAK_LOG:-/tmp/quorvel-soak.log}"
  echo "soak: full output in ${SOAK_LOG:-/tmp/quorvel-soak.log}" >&2
fi
exit "$failed"
