#!/usr/bin/env bash
# Runs the JavaScript tests' node: run-node.sh NODE [ARGUMENTS...]
#
# The launcher cmake/Node.cmake writes into the build tree (the DWB_NODE every
# test runs) reads this in (source run-node.sh NODE ARGUMENTS...), so that a
# node that scripts/node.sh fetched into the cache is checked before every
# run, as node.sh checks it (node_is_pinned):
# one planted, damaged or swapped after configuring is refused (status 1),
# never run. It runs by its resolved path, which nobody but the user and root
# can change. Any other node (the machine's, or the one DWB_NODE named) runs
# as it is.
set -euo pipefail
[ $# -ge 1 ] || {
  echo "usage: scripts/run-node.sh NODE [ARGUMENTS...]" >&2
  exit 2
}
source "${BASH_SOURCE[0]%/*}/node-pins.sh"
node="$1"
shift
case "$node" in
  */"$node_entry"/bin/node)
    node_is_pinned "$node" || {
      echo "run-node.sh: $node is not the pinned Node $node_version (another hash, no plain file, or a folder on its way others can change${node_refusal:+: $node_refusal}): it is not run; scripts/node.sh fetches it anew (configure again, or run scripts/install-deps.sh)" >&2
      exit 1
    }
    node="$node_path"
    ;;
esac
exec "$node" "$@"
