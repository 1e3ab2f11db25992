#!/usr/bin/env bash
# The bundle tool's test: installs @anthropic-ai/mcpb (the exact version in
# package.json) under WORK_DIR and runs extension.test.mjs with node's test
# runner against archives that dwb-mcpb builds around DWB_MCP.
#
#   run.sh WORK_DIR DWB_MCPB DWB_MCP
#
# Needs Node.js 20 or later and npm; without them it says what is missing
# and skips (exit 77), unless CI is set. Installs only when package.json
# changed since the last install, and writes no lock file.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="${1:?usage: run.sh WORK_DIR DWB_MCPB DWB_MCP}"
mcpb_builder="${2:?usage: run.sh WORK_DIR DWB_MCPB DWB_MCP}"
server="${3:?usage: run.sh WORK_DIR DWB_MCPB DWB_MCP}"

skip() {
  echo "extension test: $1" >&2
  if [ -n "${CI:-}" ]; then exit 1; fi
  exit 77
}
missing=()
command -v node >/dev/null || missing+=("node (Node.js 20 or later)")
command -v npm >/dev/null || missing+=("npm")
if ((${#missing[@]})); then
  skip "missing ${missing[*]}"
fi
major="$(node -p 'process.versions.node.split(".")[0]')"
((major >= 20)) || skip "Node.js $(node --version) is too old; the test needs 20 or later"

mkdir -p "$work"
if ! cmp -s "$here/package.json" "$work/package.json" || [ ! -d "$work/node_modules/@anthropic-ai/mcpb" ]; then
  cp "$here/package.json" "$work/package.json"
  rm -rf "$work/node_modules"
  (cd "$work" && npm install --no-package-lock --no-audit --no-fund --ignore-scripts --loglevel=error)
fi
# Copied, not linked: node resolves a link to the source tree, where there is
# no node_modules.
cp "$here/extension.test.mjs" "$work/extension.test.mjs"

cd "$work"
DWB_MCPB="$mcpb_builder" DWB_MCP="$server" node --test extension.test.mjs
