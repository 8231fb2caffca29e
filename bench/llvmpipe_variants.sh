#!/usr/bin/env bash
# The shader variants Mesa's llvmpipe builds while the program runs offscreen: it names the LLVM
# module of each one (fsN_variantM: fragment shader N's M-th pipeline state; draw_llvm_vs_variantM:
# a vertex shader's, per vertex layout; setup_variant_M: triangle set-up, per fragment inputs),
# so a preloaded library that logs the module names counts them. Prints the count of each kind,
# then with --list every module in order with the milliseconds to the next one.
#
#   bench/llvmpipe_variants.sh [--list] PROGRAM ARGUMENTS...
#   e.g. bench/llvmpipe_variants.sh build/release/src/quorvel --offscreen --frames 1 --seed 7
set -euo pipefail
list=0
if [[ ${1:-} == --list ]]; then
  list=1
  shift
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/names.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <time.h>
void* LLVMModuleCreateWithNameInContext(const char* name, void* context) {
  static void* (*next)(const char*, void*);
  if (!next) next = (void* (*)(const char*, void*))dlsym(RTLD_NEXT, __func__);
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  fprintf(stderr, "llvmpipe-module %.6f %s\n", t.tv_sec + t.tv_nsec * 1e-9, name);
  return next(name, context);
}
C
cc -shared -fPIC -O2 -o "$work/names.so" "$work/names.c" -ldl
LD_PRELOAD="$work/names.so" "$@" --data-dir "$work" 2>"$work/log" >/dev/null || true
grep '^llvmpipe-module ' "$work/log" >"$work/modules" || true
echo "variants built: $(wc -l <"$work/modules")"
awk '{n = $3; sub(/[0-9]+$/, "", n); sub(/^fs[0-9]+_/, "fs_", n); c[n]++} END {for (k in c) printf "  %-22s %d\n", k, c[k]}' \
  "$work/modules" | sort
if ((list)); then
  awk '{if (name != "") printf "  %7.1f ms  %s\n", ($2 - t) * 1000, name; t = $2; name = $3}
       END {if (name != "") printf "        -     %s\n", name}' "$work/modules"
fi
