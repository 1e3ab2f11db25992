#!/usr/bin/env bash
# The tests' node is never one that someone else put in its place: each case
# below lays out a node cache, runs scripts/node.sh (or scripts/run-node.sh)
# as configuring or a test would, with a machine node too old to be used and
# an npm that only notes that it was asked, and checks what ran, what was
# printed and what is left.
#
# The set-up's wait for the package lock (scripts/apt-get.sh) is checked here
# too, against a lock held by a program of the test's own.
#
#   node_test.sh [PINNED_NODE]
#
# PINNED_NODE, when it is the pinned Node (the one CMake found in the cache),
# adds the cases of a good cache entry; without it they are left out, saying
# so. Cases that need another user's files (root's chown) are left out when
# not run as root, saying so. Every cache is the test's own, in a private
# folder below the temporary folder: the home's and the real node cache are
# never touched.
set -uo pipefail
scripts="$(cd "$(dirname "$0")" && pwd)"
source "$scripts/node-pins.sh"
pinned="${1:-}"

# (resolved, as the scripts print the paths they check)
work="$(realpath "$(mktemp -d)")"
public="$(realpath "$(mktemp -d)")"
trap 'rm -rf "$work" "$public"' EXIT
am_root=no
[ "$EUID" = 0 ] && am_root=yes
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The fakes: a machine node that is too old, an npm that notes its call and
# fails, or (FAKE_NPM_PACK set) packs a node-linux tarball that is not the
# pinned one, and an account database that gives this user the home
# FAKE_ACCOUNT_HOME when that is set.
mkdir -p "$work/bin"
cat >"$work/bin/getent" <<'EOF'
#!/bin/sh
if [ -n "${FAKE_ACCOUNT_HOME:-}" ] && [ "$1 $2" = "passwd $(id -u)" ]; then
  echo "me:x:$(id -u):$(id -g)::$FAKE_ACCOUNT_HOME:/bin/sh"
  exit 0
fi
exec /usr/bin/getent "$@"
EOF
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
chmod 755 "$work/bin/node" "$work/bin/npm" "$work/bin/getent" "$work/planted"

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

# --- where the cache may be: accepted (the fetch is asked for) or refused
# before anything is made or looked at
# expect_cache NAME accepted|refused [TEXT]: the last case's outcome.
expect_cache() {
  expect "$1" status "$status" 1
  expect "$1" "planted ran" "$ran" no
  if [ "$2" = accepted ]; then
    expect "$1" "npm asked" "$npm_asked" yes
    expect_err "$1" "npm could not fetch"
  else
    expect "$1" "npm asked" "$npm_asked" no
    expect_err "$1" "$3"
  fi
}
mkdir -p -m 777 "$work/shared"
chmod 777 "$work/shared"
mkdir -p "$work/shared/$node_entry/bin"
cp "$work/planted" "$work/shared/$node_entry/bin/node"
mkdir -p -m 1777 "$work/sticky"
chmod 1777 "$work/sticky"
mkdir -m 700 "$work/sticky/home"  # a home made with mktemp -d below /tmp
for where in "DWB_NODE_CACHE=$work/shared" "DWB_NODE_CACHE=$work/shared/$node_entry" "XDG_CACHE_HOME=$work/shared"; do
  run_case "cache $where" "$scripts/node.sh" HOME="$work" "$where"
  expect_cache "$where" refused "$work/shared can be written by others (mode 777); run chmod go-w $work/shared"
done
run_case "cache in a shared sticky folder" "$scripts/node.sh" DWB_NODE_CACHE="$work/sticky"
expect_cache "sticky cache" refused "$work/sticky can be written by others (mode 1777); make the node cache a folder of your own"
run_case "private home below a sticky folder" "$scripts/node.sh" HOME="$work/sticky/home"
expect_cache "home below sticky" accepted
expect "home below sticky" "cache made" "$(stat -c %a "$work/sticky/home/.cache/dwellbook/node" 2>&1)" 700

# A folder the user's own group can write to (umask 002 leaves ~/.cache so)
# is the user's alone when that group is a user-private one.
if [ "$(id -gn)" = "$(id -un)" ] && [ -z "$(getent group "$(id -g)" | cut -d: -f4 | sed "s/^$(id -un)\$//")" ]; then
  mkdir -p -m 775 "$work/grouphome/.cache"
  chmod 775 "$work/grouphome" "$work/grouphome/.cache"
  run_case "cache below the user-private group's folder" "$scripts/node.sh" HOME="$work/grouphome"
  expect_cache "user-private group" accepted
else
  echo "-- user-private group: $(id -un)'s primary group $(id -gn) is not one; left out"
fi

# A folder with an access ACL is judged by its entries (its mode's group bits
# are then the ACL's mask): write for another user or group is refused, a
# read-only grant (as given to a web server) is not.
# (acl verdict: what the refusal names)
acl_rows=(
  "u:65534:rwx refused: has the ACL entry user:65534:rwx"
  "g:65534:rwx refused: has the ACL entry group:65534:rwx"
  "u:65534:r-x accepted"
)
mkdir -p -m 700 "$work/aclprobe"
if command -v setfacl >/dev/null && setfacl -m u:65534:r-x "$work/aclprobe" 2>/dev/null; then
  for row in "${acl_rows[@]}"; do
    acl="${row%% *}" verdict="${row#* }"
    text="${verdict#*: }" verdict="${verdict%%:*}"
    rm -rf "$work/aclhome"
    mkdir -p -m 700 "$work/aclhome/.cache"
    setfacl -m "$acl" "$work/aclhome/.cache"
    run_case "home's .cache with the ACL $acl" "$scripts/node.sh" HOME="$work/aclhome"
    expect_cache "ACL $acl" "$verdict" "$work/aclhome/.cache $text"
  done
else
  echo "-- ACL: setfacl (Debian's acl package) is missing, or $work holds no ACL; left out"
fi

if [ "$am_root" = yes ]; then
  # A team's folder (another group, set-group-id as such folders are): the
  # cache in it, or the home's .cache a link to a folder of the user's own
  # in it (its members can rename that folder away and put theirs there).
  mkdir -p "$work/team/cache" "$work/team/mine" "$work/linkhome"
  chmod 700 "$work/team/mine"
  chgrp 65534 "$work/team"
  chmod 2775 "$work/team"
  ln -s "$work/team/mine" "$work/linkhome/.cache"
  run_case "cache in another group's folder" "$scripts/node.sh" DWB_NODE_CACHE="$work/team/cache"
  expect_cache "another group" refused "$work/team can be written by group"
  run_case "home's .cache a link into another group's folder" "$scripts/node.sh" HOME="$work/linkhome"
  expect_cache "linked into another group's" refused "$work/team can be written by group"
  expect "linked into another group's" "made there" "$(ls -A "$work/team/mine" | tr '\n' ' ')" ""

  # Root with another user's HOME (sudo -E): refused, and nothing is made
  # in that home.
  mkdir -p "$work/otherhome"
  chown 65534:65534 "$work/otherhome"
  run_case "root with another user's home" "$scripts/node.sh" HOME="$work/otherhome"
  expect_cache "another user's home" refused "$work/otherhome belongs to user 65534"
  expect "another user's home" "left in it" "$(ls -A "$work/otherhome" | tr '\n' ' ')" ""
else
  echo "-- another group's folder, another user's home: need root to lay out; left out"
fi

# --- no HOME: the account database's home, never a shared folder
mkdir -m 700 "$work/account"
run_case "no HOME" "$scripts/node.sh" FAKE_ACCOUNT_HOME="$work/account"
expect_cache "no HOME" accepted
expect_err "no HOME" "into $work/account/.cache/dwellbook/node"
# A user whose account names no home folder that exists is refused.
if [ "$am_root" = yes ] && command -v setpriv >/dev/null; then
  # (nobody cannot reach into the test's folder: the scripts and fakes go to
  # a public one)
  cp -r "$scripts" "$work/bin" "$public/"
  chmod -R a+rX "$public"
  chmod 755 "$public"
  run_case "no HOME, no home folder" "$public/scripts/node.sh" \
    PATH="$public/bin:/usr/bin:/bin" setpriv --reuid=65534 --regid=65534 --clear-groups
  expect "no home folder" status "$status" 1
  expect "no home folder" "npm asked" "$npm_asked" no
  expect_err "no home folder" "HOME is not set and the account database names no home folder"
  # A cache of root's that the user cannot write to, without the node.
  mkdir -m 755 "$public/rootcache"
  run_case "root's cache without the node" "$public/scripts/node.sh" \
    PATH="$public/bin:/usr/bin:/bin" DWB_NODE_CACHE="$public/rootcache" setpriv --reuid=65534 --regid=65534 --clear-groups
  expect_cache "root's cache" refused "belongs to root (user 0) and you cannot write to it"
  expect_err "root's cache" "its owner must fetch it"
else
  echo "-- no home folder, root's cache: need root to run as the user nobody; left out"
fi

# --- the pinned node itself: printed and run without a fetch; hashed once,
# and again whenever the file is not the one last hashed
if [ -n "$pinned" ] && [ -f "$pinned" ] && [ "$(sha512sum <"$pinned" | cut -d' ' -f1)" = "$node_sha512" ]; then
  fresh_cache
  mkdir -p "$entry/bin"
  cp "$pinned" "$entry/bin/node"
  run_case "pinned entry" "$scripts/node.sh" DWB_NODE_CACHE="$cache"
  expect pinned status "$status" 0
  expect pinned output "$out" "$entry/bin/node"
  expect pinned "npm asked" "$npm_asked" no
  # (read as the scripts read it, outside any faked clock of the test's)
  expect pinned "stamp kept" "$(cat "$entry/.verified" 2>&1)" \
    "$(env -i PATH=/usr/bin:/bin stat -c '%d %i %s %.9Y %.9Z' "$entry/bin/node")"
  run_case "run-node.sh, pinned entry" "$scripts/run-node.sh $entry/bin/node --version"
  expect "run-node pinned" status "$status" 0
  expect "run-node pinned" output "$out" "v$node_version"
  # A folder on the way opened to others after configuring: refused.
  chmod 777 "$cache"
  run_case "run-node.sh, cache opened to others" "$scripts/run-node.sh $entry/bin/node --version"
  expect "run-node opened cache" status "$status" 1
  expect_err "run-node opened cache" "$cache can be written by others"
  chmod 700 "$cache"
  # One byte changed in place, its size and modification time put back: the
  # stamp no longer matches (the change time moved), so it is hashed again.
  mtime="$(stat -c %.9Y "$entry/bin/node")"
  printf 'X' | dd of="$entry/bin/node" bs=1 seek=4096 conv=notrunc status=none
  touch -d "@$mtime" "$entry/bin/node"
  run_case "run-node.sh, changed in place" "$scripts/run-node.sh $entry/bin/node --version"
  expect "run-node changed" status "$status" 1
  expect "run-node changed" output "$out" ""
  expect_err "run-node changed" "is not the pinned Node $node_version"
else
  echo "-- pinned entry: no pinned node on this machine (its own node is new enough); left out"
fi

# --- the package lock held, apt speaking German: the set-up waits for it
# (apt-get.sh) instead of reading the message as a failure. The lock is that
# of a dpkg folder of the test's own, held by a program of the test's own.
if [ "$am_root" = yes ] && command -v python3 >/dev/null && command -v apt-get >/dev/null; then
  dpkg_dir="$work/dpkg"
  mkdir -p "$dpkg_dir" "$work/apt-cache/archives/partial"
  cp /var/lib/dpkg/status "$dpkg_dir/status"
  # (The holder waits for its end rather than sleeping: a sweep of the
  # suite under a faked clock breaks Python's sleep.)
  python3 -c '
import fcntl, signal, sys
lock = open(sys.argv[1], "w")
fcntl.lockf(lock, fcntl.LOCK_EX)
print("held", flush=True)
signal.pause()' "$dpkg_dir/lock-frontend" >"$work/holder.out" &
  holder=$!
  for _ in $(seq 300); do [ -s "$work/holder.out" ] && break; sleep 0.1; done
  # apt-get.sh asks while the lock is held, says it waits, and gets the lock
  # once the holder has ended.
  (cd "$public" && env -i PATH="/usr/bin:/bin" LANG=C.UTF-8 LANGUAGE=de DWB_APT_LOCK_WAIT=120 \
    bash "$scripts/apt-get.sh" -o "Dir::State::status=$dpkg_dir/status" -o "Dir::Cache=$work/apt-cache" \
    install -y -q >"$work/out" 2>"$work/err") &
  apt=$!
  for _ in $(seq 600); do grep -q "waiting for it" "$work/err" && break; sleep 0.1; done
  # With no time to wait, it gives up at once and says so.
  (cd "$public" && env -i PATH="/usr/bin:/bin" DWB_APT_LOCK_WAIT=0 \
    bash "$scripts/apt-get.sh" -o "Dir::State::status=$dpkg_dir/status" -o "Dir::Cache=$work/apt-cache" \
    install -y -q >/dev/null 2>"$work/err0")
  status=$?
  err="$(cat "$work/err0")"
  expect "lock wait ran out" status "$status" 100
  expect_err "lock wait ran out" "apt-get.sh: waited 0 s (DWB_APT_LOCK_WAIT) for the package lock and gave up"
  kill "$holder"
  wait "$holder"
  status=0
  wait "$apt" || status=$?
  err="$(cat "$work/err")"
  echo "-- package lock held, German messages: status $status"
  expect "lock in German" status "$status" 0
  expect_err "lock in German" "apt-get.sh: the package lock is held by process $holder"
  expect_err "lock in German" "waiting for it"
else
  echo "-- package lock: needs root, python3 and apt-get; left out"
fi

if ((failures)); then
  echo "node_test: $failures failed" >&2
  exit 1
fi
echo "node_test: every case passed"
