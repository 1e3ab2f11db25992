#!/usr/bin/env bash
# Prints the path of the node every JavaScript test runs, installing it first
# when the machine has none that is new enough. CMake runs it at configure
# time (cmake/Node.cmake, DWB_NODE) and scripts/install-deps.sh runs it too.
#
#   node.sh      prints the node's path; messages go to standard error
#
# The pinned test packages need the Node of `node_minimum` or later
# (scripts/node-pins.sh: the MCP Inspector and its undici,
# dwbkit/mcp/tests/package.json; npm refuses to install them under an older
# one). The machine's `node` is used when it is that new. Otherwise (Debian
# 12's is 18.20) the Node of `node_version` comes from the npm registry's
# node-linux-<arch> package at that exact version: npm fetches it (checking
# the registry's integrity hash), the tarball and the node in it must have the
# hashes pinned there as well, and its node is unpacked once into the user's
# own cache (node_cache_dir), outside the clone. That needs npm, and reaches
# nothing but the npm registry. The kept node is checked before it is run, on
# every call (and by scripts/run-node.sh before every test runs it): nobody
# but the user and root can change it or a folder on its way, and its hash is
# the pinned one (hashed again whenever the file is not the very one last
# hashed).
#
# DWB_NODE, when set, names the node to print instead, as it is: the tests
# then run on that Node (an older one fails where a package needs more).
set -euo pipefail
source "$(dirname "$0")/no-arguments.sh"
no_arguments scripts/node.sh "no arguments; prints the node the JavaScript tests run, installing it when needed" "$@"

source "$(dirname "$0")/node-pins.sh"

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
  if [ -n "$have" ] && at_least "${have#v}" "$node_minimum"; then
    echo "$machine"
    exit 0
  fi
fi

[ -n "$node_arch" ] || fail "no Node package is pinned for $(uname -m); put node $node_minimum or later on PATH"
cache="$(node_cache_dir)" || exit 1
dir="$cache/$node_entry"
# The kept node is run only once it is the pinned one, checked on every call
# (its hash, or the stamp of the file last hashed): a planted, damaged or
# half-unpacked one is removed and fetched anew.
installed() { node_is_pinned "$dir/bin/node"; }
if installed; then
  echo "$node_path"
  exit 0
fi

if [ ! -w "$cache" ]; then
  fail "the node cache $cache belongs to $(stat -c '%U (user %u)' -- "$cache") and you cannot write to it; it does not hold the pinned Node $node_version, so its owner must fetch it (run scripts/node.sh as that user), or set DWB_NODE_CACHE to a folder of your own"
fi
command -v npm >/dev/null ||
  fail "npm not found (scripts/install-deps.sh installs it); it fetches Node $node_version for the JavaScript tests, which need $node_minimum or later"
# One install at a time (install-deps.sh and two build trees may ask at once);
# the second finds the first's result.
exec 9>"$cache/.lock"
flock 9
if installed; then
  echo "$node_path"
  exit 0
fi
if [ -e "$dir" ] || [ -L "$dir" ]; then
  echo "node.sh: $dir does not hold the pinned Node $node_version (its node is missing or has another hash); fetching it anew" >&2
  rm -rf -- "$dir"
fi
# What a fetch killed part way left behind (the lock is held: none is running).
rm -rf -- "$cache"/.new-*

work="$(mktemp -d "$cache/.new-XXXXXX")"
trap 'rm -rf "$work"' EXIT
echo "node.sh: fetching Node $node_version (node-linux-$node_arch) from the npm registry into $cache" >&2
(cd "$work" && npm pack --silent --ignore-scripts "node-linux-$node_arch@$node_version" >/dev/null) ||
  fail "npm could not fetch node-linux-$node_arch@$node_version"
tarball="$work/node-linux-$node_arch-$node_version.tgz"
[ -f "$tarball" ] || fail "npm left no node-linux-$node_arch-$node_version.tgz"
command -v openssl >/dev/null || fail "openssl not found (scripts/install-deps.sh installs it)"
got="sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
[ "$got" = "$node_integrity" ] ||
  fail "node-linux-$node_arch@$node_version has the hash $got, not the pinned $node_integrity"
tar -xzf "$tarball" -C "$work" --no-same-owner --no-same-permissions package/bin/node package/LICENSE
node_is_pinned "$work/package/bin/node" ||
  fail "the node in node-linux-$node_arch@$node_version does not have the pinned hash"
[ "$("$work/package/bin/node" --version 2>/dev/null)" = "v$node_version" ] ||
  fail "the node of node-linux-$node_arch@$node_version does not run here"
mv "$work/package" "$dir"
installed || fail "$dir/bin/node is not the pinned Node $node_version once unpacked"
echo "$node_path"
