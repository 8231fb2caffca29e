#!/usr/bin/env bash
# What the browser tests and the web bench need, installed when missing: Debian's chromium
# (unless QUORVEL_CHROMIUM names another), Node.js with npm, and playwright-core from
# tests/web/package-lock.json (no browser download: the tests drive the system's chromium).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
web_tests="$here/../tests/web"

missing=()
if [[ -z "${QUORVEL_CHROMIUM:-}" ]] && ! command -v chromium >/dev/null 2>&1 &&
  ! command -v chromium-browser >/dev/null 2>&1; then
  missing+=(chromium)
fi
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "web-test: installing ${missing[*]}"
  if [[ $(id -u) -eq 0 ]]; then
    run=()
  elif command -v sudo >/dev/null 2>&1; then
    run=(sudo)
  else
    echo "web-test: missing ${missing[*]}, and neither root nor sudo is available" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${run[@]}" apt-get update -qq
  "${run[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm ci again only when the lock file changed since the last install.
stamp="$web_tests/node_modules/.quorvel-lock"
if ! cmp -s "$web_tests/package-lock.json" "$stamp" 2>/dev/null; then
  (cd "$web_tests" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  cp "$web_tests/package-lock.json" "$stamp"
fi
