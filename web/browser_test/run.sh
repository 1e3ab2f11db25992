#!/usr/bin/env bash
# The browser build in a real browser: writes two weeks of demo use, starts
# dwb-serve over it serving the built dist/, and runs panel.test.mjs with
# node's test runner against Debian's Chromium (the server's browser-test
# setup: same playwright-core version and node, and a missing tool fails it
# the same way).
#
#   run.sh WORK_DIR DWB_SERVE DWB_DEMO_HOME DIST DWB_CORE_REPLAY [SHOTS_DIR]
#
# SHOTS_DIR, when given, receives screenshots of the page (light and dark
# dashboard, categories screen).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$1"
serve="$2"
demo_home="$3"
dist="$4"
replay="$5"
shots="${6:-}"
source "$here/../../Dwellbook/server/browser_test/common.sh"
browser_setup "$work"
cp "$here/panel.test.mjs" "$work/panel.test.mjs"
[ -f "$dist/dwb_core.wasm" ] || { echo "browser test: no browser build in $dist" >&2; exit 1; }

# The pages read their clock from the instant the home's use ends.
end="$(date +%s)"
"$demo_home" "$run/home" --weeks 2 --phones 1 --end "$end" >/dev/null
start_server panel "$dist"

cd "$work"
SERVER_PORT="$port" DATA_DIR="$run/data-panel" CORE_REPLAY="$replay" SHOTS_DIR="$shots" DIST="$dist" \
  DEMO_END_MS="${end}000" CHROMIUM="$chromium" "$DWB_NODE" --test panel.test.mjs
