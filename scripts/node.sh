#!/usr/bin/env bash
# Prints the path of the node every JavaScript test runs, installing it first
# when the machine has none that is new enough. CMake runs it at configure
# time (cmake/Node.cmake, DWB_NODE) and scripts/install-deps.sh runs it too.
#
#   node.sh      prints the node's path; messages go to standard error
#
# The pinned test packages need the Node of `minimum` below or later (the MCP
# Inspector and its undici, dwbkit/mcp/tests/package.json; npm refuses to
# install them under an older one). The machine's `node` is used when it is
# that new. Otherwise (Debian 12's is 18.20) the Node of `version` comes from
# the npm registry's node-linux-<arch> package at that exact version: npm
# fetches it (checking the registry's integrity hash), the tarball must have
# the hash pinned here as well, and its node is unpacked once into
# $DWB_NODE_CACHE (default dwellbook/node below $XDG_CACHE_HOME or ~/.cache),
# outside the clone. That needs npm, and reaches nothing but the npm registry.
#
# DWB_NODE, when set, names the node to print instead, as it is: the tests
# then run on that Node (an older one fails where a package needs more).
set -euo pipefail
source "$(dirname "$0")/no-arguments.sh"
no_arguments scripts/node.sh "no arguments; prints the node the JavaScript tests run, installing it when needed" "$@"

minimum=22.19.0
version=24.24.0
case "$(uname -m)" in
  x86_64) arch=x64 integrity=sha512-xYN4A7XAcYxmqIBttSk7fqc+bJzsZoID7vOkRt0Q15P21Sjc9NdoOQWk94YYs8LQNaCUhN7P0Kz0quC7Q6+/TA== ;;
  aarch64) arch=arm64 integrity=sha512-pxQg6NSyNSbDkc/kp1M+AiVWL5piml+GwA7qVlho/cwdJ/7EHbxWGlyM4rnaDtsSN6opRIRQb3mt0tzoslDotQ== ;;
  *) arch="" integrity="" ;;
esac

fail() {
  echo "node.sh: $1" >&2
  exit 1
}
# at_least HAVE WANT: version HAVE is WANT or later.
at_least() { [ "$(printf '%s\n' "$2" "$1" | sort -V | head -n1)" = "$2" ]; }

if [ -n "${DWB_NODE:-}" ]; then
  chosen="$(command -v "$DWB_NODE" || true)"
  if [ -z "$chosen" ] || ! "$chosen" --version >/dev/null 2>&1; then
    fail "DWB_NODE=$DWB_NODE does not run"
  fi
  echo "$chosen"
  exit 0
fi

machine="$(command -v node || true)"
if [ -n "$machine" ]; then
  have="$("$machine" --version 2>/dev/null || true)"
  if [ -n "$have" ] && at_least "${have#v}" "$minimum"; then
    echo "$machine"
    exit 0
  fi
fi

[ -n "$arch" ] || fail "no Node package is pinned for $(uname -m); put node $minimum or later on PATH"
cache="${DWB_NODE_CACHE:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/dwellbook/node}"
dir="$cache/node-v$version-linux-$arch"
installed() { [ -x "$dir/bin/node" ] && [ "$("$dir/bin/node" --version 2>/dev/null)" = "v$version" ]; }
if installed; then
  echo "$dir/bin/node"
  exit 0
fi

command -v npm >/dev/null ||
  fail "npm not found (scripts/install-deps.sh installs it); it fetches Node $version for the JavaScript tests, which need $minimum or later"
# One install at a time (install-deps.sh and two build trees may ask at once);
# the second finds the first's result.
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if installed; then
  echo "$dir/bin/node"
  exit 0
fi

work="$(mktemp -d "$cache/.new-XXXXXX")"
trap 'rm -rf "$work"' EXIT
echo "node.sh: fetching Node $version (node-linux-$arch) from the npm registry into $cache" >&2
(cd "$work" && npm pack --silent --ignore-scripts "node-linux-$arch@$version" >/dev/null) ||
  fail "npm could not fetch node-linux-$arch@$version"
tarball="$work/node-linux-$arch-$version.tgz"
command -v openssl >/dev/null || fail "openssl not found (scripts/install-deps.sh installs it)"
got="sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
[ "$got" = "$integrity" ] || fail "node-linux-$arch@$version has the hash $got, not the pinned $integrity"
tar -xzf "$tarball" -C "$work" package/bin/node package/LICENSE
[ "$("$work/package/bin/node" --version 2>/dev/null)" = "v$version" ] ||
  fail "the node of node-linux-$arch@$version does not run here"
rm -rf "$dir"
mv "$work/package" "$dir"
echo "$dir/bin/node"
