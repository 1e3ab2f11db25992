#!/usr/bin/env bash
# Builds the browser build (the wasm preset's settings) in BUILD_DIR and puts
# its dist/ at DIST. The native build's `dist` target runs this, so dist/ is
# built by the project's own build; by hand it is the same as
#   cmake --preset wasm && cmake --build --preset wasm
#
#   wasm-build.sh SOURCE_DIR BUILD_DIR DIST
set -euo pipefail
source_dir="$1"
build_dir="$2"
dist="$3"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

if ! command -v em++ >/dev/null; then
  echo "wasm-build: em++ not found (scripts/install-deps.sh installs emscripten)" >&2
  exit 1
fi
if [ ! -f "$build_dir/build.ninja" ]; then
  (cd "$source_dir" && cmake --preset wasm -B "$build_dir" >/dev/null)
fi
cmake --build "$build_dir" --target dist
# Replaced whole, so a file dropped from the shell does not linger.
rm -rf "$dist.tmp"
cp -r "$build_dir/dist" "$dist.tmp"
rm -rf "$dist"
mv "$dist.tmp" "$dist"
