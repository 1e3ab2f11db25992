#!/usr/bin/env bash
# Installs what is missing, builds every test under AddressSanitizer and
# UndefinedBehaviorSanitizer, gives each fuzz target a short run, then runs the
# tests (last, so their summary closes the output).
set -euo pipefail
source "$(dirname "$0")/no-arguments.sh"
no_arguments scripts/test.sh "no arguments; DWB_FUZZ_SECONDS sets each fuzzer's run, default 15" "$@"
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset test >/dev/null
cmake --build --preset test
if [ -x scripts/fuzz.sh ]; then
  bash scripts/fuzz.sh "${DWB_FUZZ_SECONDS:-15}"
fi
ctest --preset test
