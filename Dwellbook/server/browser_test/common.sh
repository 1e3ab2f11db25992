# Shared by the browser tests (sourced): Debian's Chromium driven by
# playwright-core at the version pinned in this folder's package.json, on
# the tests' node (DWB_NODE, scripts/npm-packages.sh), against dwb-serve over
# a demo history.
#
#   browser_setup WORK_DIR     checks chromium (a missing node, npm or
#                              chromium fails the test, naming it), installs
#                              playwright-core under WORK_DIR, makes $run
#   start_server NAME DIST     starts dwb-serve ($serve) on DIST over the
#                              demo home $run/home and the data folder
#                              $run/data-NAME; sets `port`
# Callers set `serve` and `demo_home` (the two programs) first.
here_common="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
chromium="${CHROMIUM:-/usr/bin/chromium}"
source "$here_common/../../../scripts/npm-packages.sh"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -n "${run:-}" ] && rm -rf "$run"
}

browser_setup() {
  local work="$1"
  if [ ! -x "$chromium" ]; then
    echo "browser test: chromium not found at $chromium (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
  npm_install "browser test" "$here_common/package.json" "$work"
  run="$(mktemp -d "${TMPDIR:-/tmp}/dwb-browser-XXXXXX")"
  trap cleanup EXIT
}

start_server() {
  local name="$1" dist="$2"
  # The output file exists before the server starts: the loop below may read
  # it before the background shell has opened it.
  : >"$run/$name.out"
  HOME="$run/home" "$serve" --dist "$dist" --data "$run/data-$name" >>"$run/$name.out" 2>"$run/$name.err" &
  local pid=$!
  pids+=("$pid")
  for _ in $(seq 200); do
    port="$(sed -n 's/^listening on //p' "$run/$name.out")"
    [ -n "$port" ] && return
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "browser test: dwb-serve did not start" >&2
  cat "$run/$name.err" >&2
  exit 1
}
