#!/usr/bin/env bash
# Installs what is missing, builds every test under AddressSanitizer and
# UndefinedBehaviorSanitizer, gives each fuzz target a short run, then runs the
# tests (last, so their summary closes the output) and checks that they left
# nothing in the temporary folder.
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
# The tests run with a temporary folder of this run's own, which must be
# empty again at the end: whatever a test leaves there is reported (and a run
# beside this one is not mistaken for it). It is open to all, as /tmp is, for
# the tests whose children run as another user. The runtime folder is the
# run's own too (Qt makes one in the temporary folder where there is none).
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
mkdir -m 1777 "$scratch/tmp"
mkdir -m 700 "$scratch/runtime"
status=0
TMPDIR="$scratch/tmp" XDG_RUNTIME_DIR="$scratch/runtime" ctest --preset test || status=$?
# (npm, which the tests run to install their pinned packages, keeps its
# module compile cache there on purpose)
left="$(find "$scratch/tmp" -mindepth 1 -maxdepth 1 ! -name node-compile-cache -printf '  %y %p\n')"
if [ -n "$left" ]; then
  echo "test.sh: the tests left this in their temporary folder:" >&2
  echo "$left" >&2
  status=1
fi
exit "$status"
