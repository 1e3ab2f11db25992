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
  # scripts/node.sh checks the hash of the node it fetches
  openssl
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

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# apt-get, waiting while another apt or dpkg holds the package lock: a fresh
# machine often runs its first automatic upgrade just after boot, and apt-get
# gives up at once (status 100) where the lock is held. It is asked again
# every 5 s for up to lock_wait seconds, saying so once; any other failure,
# or a lock still held then, ends the script with apt-get's own messages.
lock_wait=300
apt_get() {
  local deadline=$((SECONDS + lock_wait)) said="" errors status
  errors="$(mktemp)"
  while :; do
    status=0
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>"$errors" || status=$?
    if ((status != 0)) && ((SECONDS < deadline)) && grep -q "Could not get lock" "$errors"; then
      if [ -z "$said" ]; then
        echo "install-deps.sh: the package lock is $(grep -m1 -o "held by .*" "$errors" || echo "held by another apt or dpkg"); waiting for it, at most $lock_wait s" >&2
        said=1
      fi
      sleep 5
      continue
    fi
    cat "$errors" >&2
    rm -f "$errors"
    return "$status"
  done
}

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi

node="$(bash "$(dirname "$0")/node.sh")"
echo "node for the JavaScript tests: $node ($("$node" --version))"
