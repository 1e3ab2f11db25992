# Shared by the browser tests (sourced): Debian's Chromium driven by
# playwright-core at the version pinned in this folder's package.json,
# against dwb-serve over a demo history.
#
#   browser_setup WORK_DIR     checks node, npm and chromium (skips with 77
#                              when missing, unless CI is set), installs
#                              playwright-core under WORK_DIR, makes $run
#   start_server NAME DIST     starts dwb-serve ($serve) on DIST over the
#                              demo home $run/home and the data folder
#                              $run/data-NAME; sets `port`
# Callers set `serve` and `demo_home` (the two programs) first.
here_common="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
chromium="${CHROMIUM:-/usr/bin/chromium}"

missing() {
  echo "browser test: $1" >&2
  if [ -n "${CI:-}" ]; then exit 1; fi
  exit 77
}

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -n "${run:-}" ] && rm -rf "$run"
}

browser_setup() {
  local work="$1"
  command -v node >/dev/null || missing "node not found"
  command -v npm >/dev/null || missing "npm not found"
  [ -x "$chromium" ] || missing "$chromium not found (scripts/install-deps.sh installs it)"
  # playwright-core, once per work folder and again when package.json changes.
  mkdir -p "$work"
  if ! cmp -s "$here_common/package.json" "$work/package.json" || [ ! -d "$work/node_modules/playwright-core" ]; then
    cp "$here_common/package.json" "$work/package.json"
    (cd "$work" && npm install --no-package-lock --no-audit --no-fund --loglevel=error)
  fi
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
