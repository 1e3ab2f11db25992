#!/usr/bin/env bash
# Runs the JavaScript tests' node: run-node.sh NODE [ARGUMENTS...]
#
# The launcher cmake/Node.cmake writes into the build tree (the DWB_NODE every
# test runs) comes here, so that a node that scripts/node.sh fetched into the
# cache is checked against its pinned hash before every run: one planted or
# damaged after configuring is refused (status 1), never run. Any other node
# (the machine's, or the one DWB_NODE named) runs as it is.
set -euo pipefail
[ $# -ge 1 ] || {
  echo "usage: scripts/run-node.sh NODE [ARGUMENTS...]" >&2
  exit 2
}
source "$(dirname "$0")/node-pins.sh"
node="$1"
shift
case "$node" in
  */"$node_entry"/bin/node)
    node_is_pinned "$node" || {
      echo "run-node.sh: $node is not the pinned Node $node_version (another hash, or no plain file): it is not run; scripts/node.sh fetches it anew (configure again, or run scripts/install-deps.sh)" >&2
      exit 1
    }
    ;;
esac
exec "$node" "$@"
