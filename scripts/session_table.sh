#!/usr/bin/env bash
# The whole table of bot sessions of tests/e2e/session_table_test.cpp, split over JOBS shards
# run side by side. Fails when any session breaks a rule; each failing shard's output is kept.
# Usage: scripts/session_table.sh TEST_E2E_PROGRAM [JOBS]
set -euo pipefail
program=$1
jobs=${2:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUORVEL_SESSION_TABLE=full
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
start=$(date +%s)
pids=()
for ((i = 0; i < jobs; i++)); do
  GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$i "$program" --gtest_filter='*SessionTable.*' \
    >"$work/shard-$i.log" 2>&1 &
  pids+=($!)
done
failed=0
for ((i = 0; i < jobs; i++)); do
  if ! wait "${pids[$i]}"; then
    failed=1
    cp "$work/shard-$i.log" "/tmp/quorvel-session-table-shard-$i.log"
  fi
done
sessions=$(cat "$work"/shard-*.log | grep -c '^\[       OK \]' || true)
broken=$(cat "$work"/shard-*.log | grep -c '^\[  FAILED  \].*SessionTable.*ms)$' || true)
echo "session table: $sessions sessions kept their rules, $broken broke one, in" \
  "$(($(date +%s) - start)) s on $jobs shards"
if ((failed)); then
  grep -h '^\[  FAILED  \].*ms)$' /tmp/quorvel-session-table-shard-*.log >&2 || true
  echo "session table: FAILED; shard output in /tmp/quorvel-session-table-shard-*.log" >&2
fi
exit "$failed"
