# shellcheck shell=bash
# Sourced by the JavaScript tests' scripts: the node they run and the npm
# packages they pin.
#
#   DWB_NODE        the node: CMake hands every test the one scripts/node.sh
#                   names; a script run by hand asks scripts/node.sh here
#   npm_install WHO PACKAGE_JSON WORK_DIR
#                   installs the exact versions PACKAGE_JSON pins under
#                   WORK_DIR/node_modules, again only when PACKAGE_JSON or the
#                   node changed since the last install (or node_modules has
#                   gone); WHO starts its messages
#
# A missing node or npm fails (status 1) with a message naming it: the tests
# are never skipped for what scripts/install-deps.sh installs.
npm_packages_scripts="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [ -z "${DWB_NODE:-}" ]; then
  DWB_NODE="$(bash "$npm_packages_scripts/node.sh")" || exit 1
fi
if [ ! -x "$DWB_NODE" ]; then
  echo "node $DWB_NODE not found (scripts/install-deps.sh installs the tests' node; configure again after it)" >&2
  exit 1
fi

npm_install() {
  local who="$1" package_json="$2" work="$3"
  local node_version stamp
  node_version="$("$DWB_NODE" --version)"
  stamp="$(cat "$package_json")
node $node_version"
  mkdir -p "$work"
  if [ -d "$work/node_modules" ] && [ -f "$work/.installed" ] && [ "$(cat "$work/.installed")" = "$stamp" ]; then
    return 0
  fi
  if ! command -v npm >/dev/null; then
    echo "$who: npm not found (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
  rm -rf "$work/node_modules" "$work/.installed"
  cp "$package_json" "$work/package.json"
  # npm runs on the tests' node and holds every package to its `engines`
  # there; Debian's npm 9 calls url.parse, which newer Nodes warn of on every
  # run. No lock file: one would record registry addresses. No install
  # scripts: none of the pinned packages needs one.
  (cd "$work" && PATH="$(dirname "$DWB_NODE"):$PATH" NODE_OPTIONS="${NODE_OPTIONS:+$NODE_OPTIONS }--no-deprecation" \
    npm install --engine-strict --node-version="$node_version" \
    --no-package-lock --no-audit --no-fund --ignore-scripts --loglevel=error) || {
    echo "$who: npm could not install the packages of $package_json under node $node_version" >&2
    exit 1
  }
  printf '%s' "$stamp" >"$work/.installed"
}
