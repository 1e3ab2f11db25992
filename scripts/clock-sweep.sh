#!/usr/bin/env bash
# Runs the whole test suite at other instants of the clock, to catch a test
# whose outcome depends on when it runs: the hour, the weekday, the first day
# of a week, month or year, a day that changes during the run, the time zone
# and its daylight-saving changes. Each test starts as if the clock read the
# instant, under libfaketime (scripts/clock_sweep.py says how); the tests are
# built without sanitizers (the `sweep` preset), which refuse a preloaded
# library. Not part of scripts/test.sh: it runs the suite once per instant
# (the ten below take about 14 minutes on 8 cores).
#
#   scripts/clock-sweep.sh                  every instant below
#   scripts/clock-sweep.sh 'ZONE|WHEN' ...  those instants; WHEN as `date -d` reads it in ZONE
# DWB_SWEEP_TESTS narrows the tests (a ctest regular expression); DWB_SWEEP_JOBS
# sets how many run at once (default 4).
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'
  exit 0
fi
for spec in "$@"; do
  case "$spec" in
    *"|"*) ;;
    *) echo "clock-sweep.sh: '$spec' is not ZONE|WHEN (see --help)" >&2; exit 2 ;;
  esac
done
cd "$(dirname "$0")/.."

instants=(
  "UTC|next thursday 06:30"              # the phones asleep since the night
  "UTC|next monday 07:00"                # the Mac untouched since Friday
  "Europe/Berlin|next sunday 12:00"      # a weekend noon
  "America/New_York|next monday 00:10"   # a week ten minutes old, local midnight not UTC's
  "Europe/Berlin|next saturday 23:58"    # the day changes during each test
  "UTC|2026-12-14 00:10"                 # a Monday before the files' own times
  "UTC|2027-03-01 00:05"                 # the first of a month, a Monday, months ahead
  "Asia/Kolkata|2027-01-01 00:02"        # a new year, half an hour off UTC
  "America/New_York|2027-03-14 03:05"    # an hour after the clocks went forward
  "Europe/Berlin|2027-10-31 02:30"       # the hour the clocks go back
)
[ "$#" -gt 0 ] && instants=("$@")

need=()
[ -e /usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 ] || need+=(libfaketime)
command -v python3 >/dev/null || need+=(python3)
if ((${#need[@]})); then
  bash scripts/apt-get.sh update -qq
  bash scripts/apt-get.sh install -y -qq --no-install-recommends "${need[@]}"
fi
bash scripts/install-deps.sh
cmake --preset sweep >/dev/null
cmake --build --preset sweep
cc -O2 -shared -fPIC -Wall -Wextra -o build/sweep/clock_sweep_stat.so scripts/clock_sweep_stat.c -ldl
exec python3 scripts/clock_sweep.py --build build/sweep --stat-shim build/sweep/clock_sweep_stat.so \
  --jobs "${DWB_SWEEP_JOBS:-4}" --tests "${DWB_SWEEP_TESTS:-.}" "${instants[@]}"
