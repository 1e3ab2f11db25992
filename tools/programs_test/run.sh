#!/usr/bin/env bash
# Every program of the project run as a person would, in an empty folder of
# its own, with a home and a data folder that start empty:
#
#   PROGRAM --help    status 0, its usage ("usage: NAME") on standard output
#   PROGRAM --bogus   status 2, "NAME: unknown option '--bogus'" and the usage
#                     on standard error, nothing on standard output
#
# and in neither case anything written to the current folder, the home or the
# data folder. dwb-mcp, which an MCP host starts, ignores what it does not
# know and says so; Dwellbook leaves Qt's own options to Qt. A folder or file
# given empty ("") is refused the same way (status 2, the usage, nothing
# written).
#
#   run.sh PROGRAM...
set -uo pipefail

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" DWB_DATA_DIR="$work/data" XDG_CONFIG_HOME="$work/home/.config"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CACHE_HOME="$work/cache" QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# run NAME PROGRAM ARGS...: runs PROGRAM in a fresh current folder with no
# input; sets status, out and err.
run() {
  local name="$1"
  shift
  rm -rf "$work/cwd" "$HOME" "$DWB_DATA_DIR"
  mkdir -p "$work/cwd" "$HOME"
  (cd "$work/cwd" && timeout 120 "$@" </dev/null >"$work/out" 2>"$work/err")
  status=$?
  out="$(cat "$work/out")"
  err="$(cat "$work/err")"
  echo "== $name $(printf '%q ' "$@")(status $status)"
  [ -n "$out" ] && printf '%s\n' "$out" | sed 's/^/  out: /'
  [ -n "$err" ] && printf '%s\n' "$err" | sed 's/^/  err: /'
}

# wrote_nothing NAME: the current folder and the home are as empty as they
# were, and there is no data folder.
wrote_nothing() {
  [ -z "$(ls -A "$work/cwd")" ] || fail "$1 wrote into the current folder: $(ls -A "$work/cwd")"
  [ -z "$(ls -A "$HOME")" ] || fail "$1 wrote into the home: $(ls -A "$HOME")"
  [ ! -e "$DWB_DATA_DIR" ] || fail "$1 made the data folder"
}

for program in "$@"; do
  name="$(basename "$program")"

  run "$name" "$program" --help
  [ "$status" -eq 0 ] || fail "$name --help: status $status, not 0"
  [[ "$out" == "usage: $name"* ]] || fail "$name --help: no usage on standard output"
  wrote_nothing "$name --help"

  run "$name" "$program" -h
  [ "$status" -eq 0 ] && [[ "$out" == "usage: $name"* ]] || fail "$name -h: not the help"
  wrote_nothing "$name -h"

  run "$name" "$program" --bogus
  if [ "$name" = dwb-mcp ]; then
    # Serves its (empty) input over the data folder, the option set aside.
    [ "$status" -eq 0 ] || fail "$name --bogus: status $status, not 0"
    [[ "$err" == *"dwb-mcp: ignoring '--bogus'"* ]] || fail "$name --bogus: not said to be ignored"
    [ -z "$(ls -A "$work/cwd")" ] || fail "$name --bogus wrote into the current folder"
    continue
  fi
  [ "$status" -eq 2 ] || fail "$name --bogus: status $status, not 2"
  [[ "$err" == *"$name: unknown option '--bogus'"* ]] || fail "$name --bogus: no message naming it"
  [[ "$err" == *"usage: $name"* ]] || fail "$name --bogus: no usage on standard error"
  [ -z "$out" ] || fail "$name --bogus: wrote to standard output"
  wrote_nothing "$name --bogus"

  if [ "$name" = Dwellbook ]; then
    # Qt takes its own options first: the refusal names what is left.
    run "$name" "$program" -platform offscreen -style Fusion --bogus
    [ "$status" -eq 2 ] && [[ "$err" == *"unknown option '--bogus'"* ]] || fail "$name: Qt's options not left to Qt"
    wrote_nothing "$name -platform offscreen -style Fusion --bogus"
    # Qt's options, --replace and an address a desktop passes are all taken:
    # the launch goes on to the data folder, which an empty DWB_DATA_DIR
    # refuses before anything is written.
    DWB_DATA_DIR='' run "$name" "$program" -platform offscreen -style Fusion --replace file:///tmp/a.txt
    [ "$status" -eq 2 ] && [[ "$err" == *"DWB_DATA_DIR is set but empty"* ]] ||
      fail "$name: a desktop's launch line refused"
    [[ "$err" != *"unknown option"* ]] || fail "$name: a desktop's launch line refused"
    wrote_nothing "$name with a desktop's launch line"
  fi
done

# A number an option takes is checked, and a value that looks like an option
# is not taken for a folder.
for program in "$@"; do
  case "$(basename "$program")" in
    dwb-demo-home)
      run dwb-demo-home "$program" home --weeks many
      [ "$status" -eq 2 ] && [[ "$err" == *"--weeks must be a whole number from 1 to 520, not 'many'"* ]] ||
        fail "dwb-demo-home --weeks many: not refused"
      wrote_nothing "dwb-demo-home --weeks many"
      ;;
    dwb-serve)
      run dwb-serve "$program" --data --bogus
      [ "$status" -eq 2 ] && [[ "$err" == *"option '--data' needs a value (--data DIR)"* ]] ||
        fail "dwb-serve --data --bogus: not refused"
      wrote_nothing "dwb-serve --data --bogus"
      ;;
  esac
done

# An empty folder or file ("" where a variable was unset) is refused with the
# usage before anything is written, given as an argument or as an option's
# value. Each line: the program, what it is refused for, its command line.
while IFS='|' read -r name message line; do
  for program in "$@"; do
    [ "$(basename "$program")" = "$name" ] || continue
    eval "args=($line)"
    run "$name" "$program" "${args[@]}"
    [ "$status" -eq 2 ] && [[ "$err" == *"$name: $message"* ]] && [[ "$err" == *"usage: $name"* ]] ||
      fail "$name $line: not refused for its $message"
    [ -z "$out" ] || fail "$name $line: wrote to standard output"
    wrote_nothing "$name $line"
  done
done <<'EOF'
dwb-demo|empty argument for DEMO_DIR|""
dwb-demo-home|empty argument for HOME|""
dwb-demo-home|empty argument for HOME|-- ""
dwb-demo-home|empty value for option '--samples'|home --samples ""
dwb-mcp-fixture|empty argument for ROOT|""
dwb-sips|empty argument for INPUT|"" --out out.png
dwb-sips|empty value for option '--out'|icon.icns --out=
dwb-serve|empty value for option '--data'|--data ""
dwb-serve|empty value for option '--dist'|--dist "" --data data
dwb-panel-snapshot|empty value for option '--out'|--data data --out ""
dwb-mcpb|empty value for option '--out'|--server dwb-mcp --out ""
dwb-cloud-sync|empty value for option '--records'|--data data --records "" --settings s.conf --machine-id id
EOF

if [ "$failures" -ne 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
