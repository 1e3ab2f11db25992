#!/usr/bin/env bash
# Installs the official MCP clients the client scripts use, at the exact
# versions of package.json, into DEST (a folder of the build tree), and puts
# the scripts beside them so their imports resolve there:
#
#   install.sh DEST
#
# Needs Node 20 or later and npm; says plainly what is missing. Installs only
# when package.json changed since the last install. No lock file is written:
# one would record registry addresses.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
dest="${1:?usage: install.sh DEST}"

missing=()
command -v node >/dev/null || missing+=("node (Node.js 20 or later)")
command -v npm >/dev/null || missing+=("npm")
if ((${#missing[@]})); then
  (IFS=,; echo "MCP client tests: missing${missing[*]/#/ }; install Node.js 20 or later with npm" >&2)
  exit 1
fi
major="$(node -p 'process.versions.node.split(".")[0]')"
if ((major < 20)); then
  echo "MCP client tests: Node.js $(node --version) is too old; the v2 client needs Node.js 20 or later" >&2
  exit 1
fi

mkdir -p "$dest"
if ! cmp -s "$here/package.json" "$dest/package.json" || [[ ! -d "$dest/node_modules/@modelcontextprotocol" ]]; then
  cp "$here/package.json" "$dest/package.json"
  rm -rf "$dest/node_modules"
  (cd "$dest" && npm install --no-package-lock --no-audit --no-fund --ignore-scripts --loglevel=error)
fi
cp "$here"/*.mjs "$dest/"
echo "MCP clients ready in $dest"
