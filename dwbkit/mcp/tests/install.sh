#!/usr/bin/env bash
# Installs the official MCP clients the client scripts use, at the exact
# versions of package.json, into DEST (a folder of the build tree), and puts
# the scripts beside them so their imports resolve there:
#
#   install.sh DEST
#
# Runs on the tests' node (DWB_NODE, scripts/npm-packages.sh), which npm holds
# to every client's `engines`; a missing node or npm fails saying so.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
dest="${1:?usage: install.sh DEST}"
source "$here/../../../scripts/npm-packages.sh"

npm_install "MCP client tests" "$here/package.json" "$dest"
cp "$here"/*.mjs "$dest/"
echo "MCP clients ready in $dest (node $("$DWB_NODE" --version))"
