# shellcheck shell=bash
# Sourced by scripts/node.sh and scripts/run-node.sh: the Node the JavaScript
# tests need, the one fetched when the machine's is older, where it is kept,
# and the checks that keep anything else from running in its place.
#
#   node_minimum, node_version, node_arch
#   node_integrity      the npm registry's hash of node-linux-<arch>@<version>
#   node_sha512         the hash of that package's bin/node
#   node_entry          the folder name a fetched node is kept under
#   node_is_pinned PATH the file at PATH is a plain file with the hash of the
#                       pinned node (a link, a planted or damaged one is not)
#   node_cache_dir      prints the cache folder, or fails saying why there is
#                       none that is the user's alone
#
# The cache is $DWB_NODE_CACHE, else dwellbook/node below $XDG_CACHE_HOME or
# the home folder's .cache. Without HOME the home comes from the account
# database, never a shared folder: whoever can write to a folder on the way
# could put another program where the node is looked for.

node_minimum=22.19.0
node_version=24.24.0
case "$(uname -m)" in
  x86_64)
    node_arch=x64
    node_integrity=sha512-xYN4A7XAcYxmqIBttSk7fqc+bJzsZoID7vOkRt0Q15P21Sjc9NdoOQWk94YYs8LQNaCUhN7P0Kz0quC7Q6+/TA==
    node_sha512=113844a56bac8c552c5c341a28aa10e636e28d415a57f57e898b75e3114f8a20687138e866b637d381976b3b9d7df140e86f6499746bf86305e98815a9ad8d4b
    ;;
  aarch64)
    node_arch=arm64
    node_integrity=sha512-pxQg6NSyNSbDkc/kp1M+AiVWL5piml+GwA7qVlho/cwdJ/7EHbxWGlyM4rnaDtsSN6opRIRQb3mt0tzoslDotQ==
    node_sha512=fe0da5bc13a03a4b22d2f36d0301332b6b466f8fe82550d360896f540d4ebe0e44a29a6059ae7816e4a69155659db1a65c5c5a8f2acf7f49fd81228ff2f85574
    ;;
  *) node_arch="" node_integrity="" node_sha512="" ;;
esac
node_entry="node-v$node_version-linux-$node_arch"

node_is_pinned() {
  [ -n "$node_sha512" ] && [ -f "$1" ] && [ ! -L "$1" ] || return 1
  local sum
  sum="$(sha512sum <"$1")" || return 1
  [ "${sum%% *}" = "$node_sha512" ]
}

# node_private_path DIR: DIR and every folder above it belong to this user or
# to root, and none can be written by anyone else.
node_private_path() {
  local dir="$1" me owner mode
  me="$(id -u)"
  while :; do
    read -r owner mode < <(stat -L -c '%u %a' -- "$dir") || return 1
    if [ "$owner" != "$me" ] && [ "$owner" != 0 ]; then
      echo "$dir belongs to user $owner"
      return 1
    fi
    if (((8#$mode & 8#022) != 0)); then
      echo "$dir can be written by others (mode $mode)"
      return 1
    fi
    [ "$dir" = / ] && return 0
    dir="$(dirname -- "$dir")"
  done
}

node_cache_dir() {
  local cache="${DWB_NODE_CACHE:-}" home="${HOME:-}" why
  if [ -z "$cache" ]; then
    if [ -z "${XDG_CACHE_HOME:-}" ] && [ -z "$home" ]; then
      home="$(getent passwd "$(id -u)" | cut -d: -f6)" || home=""
      if [ -z "$home" ] || [ ! -d "$home" ]; then
        echo "HOME is not set and the account database names no home folder for user $(id -u) (\"$home\"): set HOME or DWB_NODE_CACHE to a folder of your own" >&2
        return 1
      fi
    fi
    cache="${XDG_CACHE_HOME:-$home/.cache}/dwellbook/node"
  fi
  case "$cache" in /*) ;; *) cache="$PWD/$cache" ;; esac
  (umask 077 && mkdir -p -- "$cache") || {
    echo "cannot make the node cache $cache" >&2
    return 1
  }
  if ! why="$(node_private_path "$cache")"; then
    echo "the node cache $cache is not yours alone: ${why:-it cannot be looked at}; set DWB_NODE_CACHE to a folder of your own" >&2
    return 1
  fi
  echo "$cache"
}
