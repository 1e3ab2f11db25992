#!/usr/bin/env bash
# The browser test: installs playwright-core (the exact version in
# package.json) under WORK_DIR, writes a week of demo use, starts dwb-serve
# twice (the served start page, and a page of another origin), and runs
# browser.test.mjs with node's test runner against Debian's Chromium.
#
#   run.sh WORK_DIR DWB_SERVE DWB_DEMO_HOME
#
# Without node, npm or chromium it skips (exit 77), unless CI is set.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$1"
serve="$2"
demo_home="$3"
chromium="${CHROMIUM:-/usr/bin/chromium}"

missing() {
  echo "browser test: $1" >&2
  if [ -n "${CI:-}" ]; then exit 1; fi
  exit 77
}
command -v node >/dev/null || missing "node not found"
command -v npm >/dev/null || missing "npm not found"
[ -x "$chromium" ] || missing "$chromium not found (scripts/install-deps.sh installs it)"

# playwright-core, once per build tree and again when package.json changes.
mkdir -p "$work"
if ! cmp -s "$here/package.json" "$work/package.json" || [ ! -d "$work/node_modules/playwright-core" ]; then
  cp "$here/package.json" "$work/package.json"
  (cd "$work" && npm install --no-package-lock --no-audit --no-fund --loglevel=error)
fi
# Copied, not linked: node resolves a link to the source tree, where there is
# no node_modules.
cp "$here/browser.test.mjs" "$work/browser.test.mjs"

run="$(mktemp -d "${TMPDIR:-/tmp}/dwb-browser-XXXXXX")"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$run"
}
trap cleanup EXIT

"$demo_home" "$run/home" --weeks 1 --phones 1 >/dev/null

# Starts dwb-serve on DIST and sets `port` to the port it listens on.
start_server() {
  local name="$1" dist="$2"
  HOME="$run/home" "$serve" --dist "$dist" --data "$run/data-$name" >"$run/$name.out" 2>"$run/$name.err" &
  pids+=($!)
  for _ in $(seq 200); do
    port="$(sed -n 's/^listening on //p' "$run/$name.out")"
    [ -n "$port" ] && return
    sleep 0.1
  done
  echo "browser test: dwb-serve did not start" >&2
  cat "$run/$name.err" >&2
  exit 1
}
start_server served "$here/dist"
server_port="$port"
start_server other "$here/other"
other_port="$port"

cd "$work"
SERVER_PORT="$server_port" OTHER_PORT="$other_port" CHROMIUM="$chromium" \
  node --test browser.test.mjs
