#!/usr/bin/env bash
# The tests' node is never one that someone else put in its place: each case
# below lays out a node cache, runs scripts/node.sh (or scripts/run-node.sh)
# as configuring or a test would, with a machine node too old to be used and
# an npm that only notes that it was asked, and checks what ran, what was
# printed and what is left.
#
#   node_test.sh [PINNED_NODE]
#
# PINNED_NODE, when it is the pinned Node (the one CMake found in the cache),
# adds the cases of a good cache entry; without it they are left out, saying
# so.
set -uo pipefail
scripts="$(cd "$(dirname "$0")" && pwd)"
source "$scripts/node-pins.sh"
pinned="${1:-}"

# The caches are kept only where no one else can write on the way to them,
# which a folder below /tmp is not: the cases lay theirs out in the home.
mkdir -p "${HOME:?}/.cache"
work="$(mktemp -d "$HOME/.cache/dwellbook-node-test.XXXXXX")"
public="$(mktemp -d)"
trap 'rm -rf "$work" "$public"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The fakes: a machine node that is too old, and an npm that notes its call
# and fails, or (FAKE_NPM_PACK set) packs a node-linux tarball that is not
# the pinned one.
mkdir -p "$work/bin"
cat >"$work/bin/node" <<'EOF'
#!/bin/sh
echo v18.20.4
EOF
cat >"$work/bin/npm" <<'EOF'
#!/bin/sh
echo "npm $*" >>"$NPM_LOG"
[ -n "${FAKE_NPM_PACK:-}" ] || exit 1
mkdir -p package/bin
cp "$FAKE_NPM_PACK" package/bin/node
tar -czf "node-linux-$(uname -m | sed 's/x86_64/x64/;s/aarch64/arm64/')-24.24.0.tgz" package
rm -rf package
EOF
# A planted program: says it is the pinned version and leaves a mark.
cat >"$work/planted" <<EOF
#!/bin/sh
touch "$work/ran"
echo v$node_version
EOF
chmod 755 "$work/bin/node" "$work/bin/npm" "$work/planted"

# run_case NAME SCRIPT [ENV...]: runs SCRIPT (node.sh or run-node.sh ARGS)
# with the fakes first on PATH and only the environment given; sets status,
# out, err, npm_asked, ran.
run_case() {
  local name="$1" script="$2"
  shift 2
  rm -f "$work/ran" "$work/npm.log"
  (cd "$public" && env -i PATH="$work/bin:/usr/bin:/bin" NPM_LOG="$work/npm.log" "$@" \
    bash $script >"$work/out" 2>"$work/err")
  status=$?
  out="$(cat "$work/out")"
  err="$(cat "$work/err")"
  npm_asked=no
  [ -s "$work/npm.log" ] && npm_asked=yes
  ran=no
  [ -e "$work/ran" ] && ran=yes
  echo "-- $name: status $status, npm asked: $npm_asked, planted ran: $ran"
}

expect() {  # expect NAME WHAT GOT WANT
  [ "$3" = "$4" ] || fail "$1: $2 is '$3', not '$4' (stderr: $err)"
}
expect_err() {  # expect_err NAME TEXT
  [[ "$err" == *"$2"* ]] || fail "$1: stderr does not say '$2': $err"
}

cache="$work/cache"
entry="$cache/$node_entry"
fresh_cache() {
  rm -rf "$cache"
  mkdir -p -m 700 "$cache"
}

# --- a cache entry that is not the pinned node: never run, removed, fetched anew
for layout in planted truncated link license-only; do
  fresh_cache
  mkdir -p "$entry/bin"
  case "$layout" in
    planted) cp "$work/planted" "$entry/bin/node" ;;
    truncated) head -c 100 "$work/planted" >"$entry/bin/node" && chmod 755 "$entry/bin/node" ;;
    link) ln -s "$work/planted" "$entry/bin/node" ;;
    license-only) touch "$entry/LICENSE" ;;  # unpacked no further
  esac
  run_case "$layout entry" "$scripts/node.sh" DWB_NODE_CACHE="$cache"
  expect "$layout" status "$status" 1
  expect "$layout" "planted ran" "$ran" no
  expect "$layout" "npm asked" "$npm_asked" yes
  expect "$layout" "entry left" "$([ -e "$entry" ] && echo yes || echo no)" no
  expect_err "$layout" "does not hold the pinned Node $node_version"
  expect_err "$layout" "npm could not fetch"
done

# --- a fetched tarball that is not the pinned one: refused, nothing kept
fresh_cache
run_case "tarball of another node" "$scripts/node.sh" DWB_NODE_CACHE="$cache" FAKE_NPM_PACK="$work/planted"
expect tarball status "$status" 1
expect tarball "planted ran" "$ran" no
expect_err tarball "not the pinned $node_integrity"
expect tarball "cache holds" "$(ls -A "$cache" | grep -v '^\.lock$' | tr '\n' ' ')" ""

# --- run-node.sh, as every test starts the node: a planted cache entry is
# refused, any other node runs as it is
fresh_cache
mkdir -p "$entry/bin"
cp "$work/planted" "$entry/bin/node"
run_case "run-node.sh, planted entry" "$scripts/run-node.sh $entry/bin/node --version"
expect "run-node planted" status "$status" 1
expect "run-node planted" "planted ran" "$ran" no
expect_err "run-node planted" "is not the pinned Node $node_version"
run_case "run-node.sh, another node" "$scripts/run-node.sh $work/planted --version"
expect "run-node other" status "$status" 0
expect "run-node other" "planted ran" "$ran" yes

# --- caches that others can write to: refused before anything is looked at
mkdir -p -m 777 "$work/shared"
chmod 777 "$work/shared"
mkdir -p "$work/shared/$node_entry/bin"
cp "$work/planted" "$work/shared/$node_entry/bin/node"
for where in "DWB_NODE_CACHE=$work/shared" "DWB_NODE_CACHE=$work/shared/$node_entry" "XDG_CACHE_HOME=/tmp/dwb-node-test-$$"; do
  run_case "cache $where" "$scripts/node.sh" HOME="$work" "$where"
  expect "$where" status "$status" 1
  expect "$where" "planted ran" "$ran" no
  expect "$where" "npm asked" "$npm_asked" no
  expect_err "$where" "can be written by others"
done
rm -rf "/tmp/dwb-node-test-$$"

# --- no HOME: the account database's home, never a shared folder
home="$(getent passwd "$(id -u)" | cut -d: -f6)"
run_case "no HOME" "$scripts/node.sh"
case "$out$err" in
  *"$home/.cache/dwellbook/node"*) ;;
  *) fail "no HOME: neither output nor messages name $home/.cache/dwellbook/node: $out $err" ;;
esac
[[ "$out$err" != *"/tmp/"* ]] || fail "no HOME: a folder below /tmp was used: $out $err"
# A user whose account names no home folder that exists is refused.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  # (nobody cannot reach into the home: the scripts and fakes go to /tmp)
  cp -r "$scripts" "$work/bin" "$public/"
  chmod -R a+rX "$public"
  run_case "no HOME, no home folder" "$public/scripts/node.sh" \
    PATH="$public/bin:/usr/bin:/bin" setpriv --reuid=65534 --regid=65534 --clear-groups
  expect "no home folder" status "$status" 1
  expect "no home folder" "npm asked" "$npm_asked" no
  expect_err "no home folder" "HOME is not set and the account database names no home folder"
else
  echo "-- no HOME, no home folder: needs root to run as the user nobody; left out"
fi

# --- the pinned node itself: printed and run without a fetch
if [ -n "$pinned" ] && node_is_pinned "$pinned"; then
  fresh_cache
  mkdir -p "$entry/bin"
  cp "$pinned" "$entry/bin/node"
  run_case "pinned entry" "$scripts/node.sh" DWB_NODE_CACHE="$cache"
  expect pinned status "$status" 0
  expect pinned output "$out" "$entry/bin/node"
  expect pinned "npm asked" "$npm_asked" no
  run_case "run-node.sh, pinned entry" "$scripts/run-node.sh $entry/bin/node --version"
  expect "run-node pinned" status "$status" 0
  expect "run-node pinned" output "$out" "v$node_version"
else
  echo "-- pinned entry: no pinned node on this machine (its own node is new enough); left out"
fi

if ((failures)); then
  echo "node_test: $failures failed" >&2
  exit 1
fi
echo "node_test: every case passed"
