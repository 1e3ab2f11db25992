#!/usr/bin/env bash
# Regenerates the README's pictures of the panel from the demo history:
# a fresh demo home (three weeks ending now) is collected into a demo data
# folder, and dwb-panel-snapshot draws three still snapshots of it at the
# panel window's smallest width (520 points), and the window of a first run
# in the dark palette:
#   docs/pictures/mac-day.png         this Mac, today
#   docs/pictures/iphone-week.png     the iPhones, this week
#   docs/pictures/categories.png      the categories screen
#   docs/pictures/preparing-dark.png  the preparing sheet over the screen
# Nothing here is edited by hand; run it again to bring them up to date.
set -euo pipefail
source "$(dirname "$0")/no-arguments.sh"
no_arguments scripts/panel-pictures.sh "no arguments; writes the pictures in docs/pictures" "$@"
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target dwb-demo dwb-panel-snapshot

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
./build/release/tools/dwb-demo "$work" >/dev/null
snapshot() {
  local out=$1
  shift
  HOME="$work/home" ./build/release/Panel/snapshot/dwb-panel-snapshot --data "$work/data" --width 520 --out "$out" "$@"
}
mkdir -p docs/pictures
snapshot docs/pictures/mac-day.png --device mac --mode day
snapshot docs/pictures/iphone-week.png --device ios --mode week
snapshot docs/pictures/categories.png --device all --mode week --categories
snapshot docs/pictures/preparing-dark.png --preparing --height 640 --dark
