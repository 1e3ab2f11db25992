#!/usr/bin/env bash
# The bundle tool's test: installs @anthropic-ai/mcpb (the exact version in
# package.json) under WORK_DIR and runs extension.test.mjs with node's test
# runner against archives that dwb-mcpb builds around DWB_MCP.
#
#   run.sh WORK_DIR DWB_MCPB DWB_MCP
#
# Runs on the tests' node (DWB_NODE, scripts/npm-packages.sh); a missing node
# or npm fails saying so. Installs only when package.json or the node changed
# since the last install, and writes no lock file.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="${1:?usage: run.sh WORK_DIR DWB_MCPB DWB_MCP}"
mcpb_builder="${2:?usage: run.sh WORK_DIR DWB_MCPB DWB_MCP}"
server="${3:?usage: run.sh WORK_DIR DWB_MCPB DWB_MCP}"
source "$here/../../../scripts/npm-packages.sh"

npm_install "extension test" "$here/package.json" "$work"
# Copied, not linked: node resolves a link to the source tree, where there is
# no node_modules.
cp "$here/extension.test.mjs" "$work/extension.test.mjs"

cd "$work"
DWB_MCPB="$mcpb_builder" DWB_MCP="$server" "$DWB_NODE" --test extension.test.mjs
