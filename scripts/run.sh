#!/usr/bin/env bash
# Installs what is missing, builds the optimised tools and runs the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target dwb-demo
./build/release/tools/dwb-demo "$@"

# What a person sees in their assistant: dwb-mcp, asked through JSON-RPC lines
# on its standard input as an MCP host asks it, for this week's screen time
# and for one app over the demo history.
if [[ "${1:-}" != "--streams" ]]; then
  demo="${1:-demo}"
  cmake --build --preset release --target dwb-mcp dwb-mcp-texts
  echo
  echo "dwb-mcp over $demo/data, asked for this week's screen time on all devices and for Safari:"
  echo
  printf '%s\n' \
    '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"run.sh","version":"1"}}}' \
    '{"jsonrpc":"2.0","method":"notifications/initialized"}' \
    '{"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"get_screen_time","arguments":{"device":"all","period":"week"}}}' \
    '{"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"get_app_usage","arguments":{"app":"Safari","device":"all","period":"week"}}}' |
    HOME="$demo/home" DWB_DATA_DIR="$demo/data" ./build/release/dwbkit/mcp/dwb-mcp |
    ./build/release/dwbkit/mcp/dwb-mcp-texts
fi
