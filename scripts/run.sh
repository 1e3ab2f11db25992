#!/usr/bin/env bash
# Installs what is missing, builds the optimised tools and runs the demo.
#
#   scripts/run.sh [DEMO_DIR]    the demo over DEMO_DIR (demo/ unless given),
#                                then dwb-mcp and the application over it
#   scripts/run.sh --streams     dwb-demo's decoded usage streams alone
#   scripts/run.sh --help        dwb-demo's usage
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target dwb-demo
# The arguments are dwb-demo's: a wrong command line ends here, with its
# message and status.
./build/release/tools/dwb-demo "$@"
# What follows runs over a demo folder: any other form (--streams, --help)
# has done all it does.
if [[ $# -gt 1 || "${1:-}" == -* ]]; then
  exit 0
fi
demo="${1:-demo}"

# What a person sees in their assistant: dwb-mcp, asked through JSON-RPC lines
# on its standard input as an MCP host asks it, for this week's screen time
# and for one app over the demo history.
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

# The application itself over the demo history: its window where there is a
# display. Its settings and login item stay in the demo folder too.
demo="$(cd "$demo" && pwd)"
cmake --build --preset release --target Dwellbook
echo
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  echo "Dwellbook over $demo/data: it collects every minute and shows the panel in its window."
  echo "Closing the window keeps it running (in the tray, where the desktop has one; start it again to"
  echo "bring the window back); Ctrl+Q or \"Quit Dwellbook\" ends it."
  HOME="$demo/home" DWB_DATA_DIR="$demo/data" XDG_CONFIG_HOME="$demo/config" ./build/release/Dwellbook/app/Dwellbook
else
  echo "No display here, so Dwellbook was not started. Without a display it runs all the same (it"
  echo "collects every minute and keeps its panel in an offscreen window); Ctrl+C ends it:"
  echo
  echo "  QT_QPA_PLATFORM=offscreen HOME=\"$demo/home\" DWB_DATA_DIR=\"$demo/data\" XDG_CONFIG_HOME=\"$demo/config\" \\"
  echo "    ./build/release/Dwellbook/app/Dwellbook"
fi
