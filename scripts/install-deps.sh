#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, and nothing
# that is already there; then the node the JavaScript tests run
# (scripts/node.sh). Safe to run again.
set -euo pipefail
source "$(dirname "$0")/no-arguments.sh"
no_arguments scripts/install-deps.sh "no arguments; installs the Debian packages the build needs, and the tests' node" "$@"

packages=(
  build-essential cmake ninja-build ccache pkg-config
  clang-14 libclang-rt-14-dev
  libsqlite3-dev sqlite3
  libabsl-dev tzdata
  libcurl4-openssl-dev zlib1g-dev
  libplist-dev libicu-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  util-linux
  # the panel and the desktop application
  qt6-base-dev qt6-declarative-dev qt6-svg-dev fonts-dejavu-core
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtquick-shapes
  qml6-module-qtqml-workerscript qml6-module-qtqml-models qml6-module-qttest
  # the panel's category and setup symbols (glyphs of the Material Icons font)
  fonts-material-design-icons-iconfont
  # the local web server; Chromium for its browser test, wrk for its load
  # benchmark
  libasio-dev chromium wrk
  # scripts/node.sh checks the hash of the node it fetches, and reads the ACL
  # of a folder on the node cache's way (getfacl; its test sets them)
  openssl acl
  # "Connect to Claude…" packs the extension archive with Info-ZIP's zip
  zip
  # the installed desktop entry's check (desktop-file-validate)
  desktop-file-utils
  # the browser build: the app core compiled to WebAssembly (its Abseil, ICU
  # and fmt come from Debian's sources, scripts/wasm-deps.sh; dpkg-dev unpacks
  # them), the zone database it embeds
  emscripten dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# Node.js and npm, which install the JavaScript tests' packages (and fetch
# their node when this one is too old), by the commands rather than by
# Debian's package names: a node of another vendor (NodeSource's bundles its
# npm) stays, and Debian's npm would conflict with it.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  # (waiting while another apt or dpkg holds the package lock)
  bash "$(dirname "$0")/apt-get.sh" update -qq
  bash "$(dirname "$0")/apt-get.sh" install -y -qq --no-install-recommends "${missing[@]}"
fi

node="$(bash "$(dirname "$0")/node.sh")"
echo "node for the JavaScript tests: $node ($("$node" --version))"
