#!/usr/bin/env bash
# Runs tests many at once, to catch a test that races on a loaded machine: one
# that reads a state before it has settled, or waits a fixed time that a busy
# machine outlasts. Each chosen test runs as eight copies side by side, three
# rounds, each copy as ctest runs it with a runtime and a temporary folder of
# its own (scripts/load_tests.py). Not part of scripts/test.sh.
#
#   scripts/load-tests.sh           the application's, the panel's and the kit's suites
#   scripts/load-tests.sh REGEX     the tests whose names REGEX finds
#   taskset -c 0,1 scripts/load-tests.sh ...   the same load on two cores
# DWB_LOAD_COPIES and DWB_LOAD_ROUNDS change the eight and the three. Tests
# that write one fixed folder of the build tree (dwbkit_c_smoke, the fixture
# setups, dwellbook_app_desktop_entry) cannot run as copies of themselves;
# fixture setups run once first.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'
  exit 0
fi
[ "$#" -le 1 ] || { echo "usage: scripts/load-tests.sh [REGEX] (see --help)" >&2; exit 2; }
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset test >/dev/null
cmake --build --preset test
exec python3 scripts/load_tests.py --build build/test --copies "${DWB_LOAD_COPIES:-8}" \
  --rounds "${DWB_LOAD_ROUNDS:-3}" --tests "${1:-^(dwellbook_app\$|dwellbook_app_kit_|panel|dwbkit\$|dwbkit_mcp)}"
