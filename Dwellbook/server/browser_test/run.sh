#!/usr/bin/env bash
# The browser test: installs playwright-core (the exact version in
# package.json) under WORK_DIR, writes a week of demo use, starts dwb-serve
# twice (the served start page, and a page of another origin), and runs
# browser.test.mjs with node's test runner against Debian's Chromium.
#
#   run.sh WORK_DIR DWB_SERVE DWB_DEMO_HOME
#
# A missing node, npm or chromium fails the test, naming it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$1"
serve="$2"
demo_home="$3"
source "$here/common.sh"
browser_setup "$work"
# Copied, not linked: node resolves a link to the source tree, where there is
# no node_modules.
cp "$here/browser.test.mjs" "$work/browser.test.mjs"

end="$(date +%s)"
"$demo_home" "$run/home" --weeks 1 --phones 1 --end "$end" >/dev/null

start_server served "$here/dist"
server_port="$port"
start_server other "$here/other"
other_port="$port"

cd "$work"
SERVER_PORT="$server_port" OTHER_PORT="$other_port" DEMO_END_MS="${end}000" CHROMIUM="$chromium" \
  "$DWB_NODE" --test browser.test.mjs
