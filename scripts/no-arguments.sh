# Sourced by the scripts that take no arguments, so that one given by mistake
# (a folder, a flag of another program) is refused instead of ignored:
#   no_arguments "scripts/test.sh" "what it does" "$@"
# --help or -h prints the usage and exits 0; anything else exits 2.
no_arguments() {
  local name=$1 about=$2
  shift 2
  local usage="usage: $name   ($about)"
  case "${1-}" in
    "") return 0 ;;
    -h | --help) echo "$usage"; exit 0 ;;
    *) printf '%s: unknown argument %q\n%s\n' "${name##*/}" "$1" "$usage" >&2; exit 2 ;;
  esac
}
