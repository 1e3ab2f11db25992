#!/usr/bin/env bash
# scripts/wasm-deps.sh fetches Debian's sources from Debian's archive only,
# whatever else the machine's apt sources name for the same suite. Each case
# below gives it apt sources of its own (through APT_CONFIG), with the
# Release files apt would have kept for some of them, and checks the mirrors
# it would try, in order (wasm-deps.sh --mirrors: nothing is fetched).
set -uo pipefail
script="$(dirname "$0")/wasm-deps.sh"
suite="$(. /etc/os-release && echo "$VERSION_CODENAME")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

declare -A uri=(
  [D]=http://deb.debian.org/debian [S]=http://deb.debian.org/debian-security
  [M]=http://mirror.example.org/debian [MS]=http://mirror.example.org/debian-security
  [V]=https://download.docker.com/linux/debian)

# The machine's source files, by name. The vendor's is named as
# add-apt-repository names it, so that it sorts before Debian's.
write_sources() {  # write_sources FOLDER NAME
  case "$2" in
    vendor) echo "deb ${uri[V]} $suite stable" \
      >"$1/archive_uri-https_download_docker_com_linux_debian-$suite.list" ;;
    debian) cat >"$1/debian.sources" <<EOF
Types: deb
URIs: ${uri[D]} ${uri[M]}
Suites: $suite $suite-updates
Components: main

Types: deb
URIs: ${uri[S]}
Suites: $suite-security
Components: main
EOF
      ;;
    private) printf 'deb %s %s main\n' "${uri[M]}" "$suite" "${uri[M]}" "$suite-updates" \
      "${uri[MS]}" "$suite-security" >"$1/private.list" ;;
  esac
}

# What `apt-get update` leaves of ORIGIN@KEY/SUFFIX (suite $suite$SUFFIX at
# uri[KEY]): its Release and an index file (apt reads the Release only then).
write_release() {  # write_release LISTS ORIGIN@KEY/SUFFIX
  local origin="${2%%@*}" key="${2#*@}"
  local base="${uri[${key%%/*}]#*://}/dists/$suite${key#*/}"
  base="${base//\//_}"
  printf 'Origin: %s\nLabel: %s\nSuite: %s\n' "$origin" "$origin" "$suite${key#*/}" >"$1/${base}_InRelease"
  : >"$1/${base}_main_binary-amd64_Packages"
  : >"$1/${base}_stable_binary-amd64_Packages"
}

# name | the machine's source files | the Releases in its lists | the tries
# expected, one a ";" (mirrors for the main, -updates and -security suites)
cases="
a vendor's list sorts before Debian's | vendor debian | Docker@V/ Debian@D/ Debian@D/-updates Debian@M/ Debian@M/-updates Debian@S/-security | D D S; M M S
Debian's lists are missing, the vendor's are not | vendor debian | Docker@V/ | D D S; M M S
no lists: the default first, then the machine's in order | vendor debian | | D D S; V D S; M M S
no sources | | | D D S
a private Debian mirror | private | Debian@M/ Debian@M/-updates Debian@MS/-security | M M MS; D D S
a private mirror of another origin | private | Other@M/ Other@M/-updates Other@MS/-security | D D S
"
row=0
while IFS='|' read -r name files releases tries; do
  [ -n "$name" ] || continue
  row=$((row + 1))
  dir="$work/$row"
  mkdir -p "$dir/sources.list.d" "$dir/lists/partial" "$dir/cache"
  : >"$dir/status"
  cat >"$dir/apt.conf" <<EOF
Dir::Etc::main "$dir/none";
Dir::Etc::parts "$dir/none";
Dir::Etc::SourceList "$dir/sources.list";
Dir::Etc::SourceParts "$dir/sources.list.d";
Dir::State::Lists "$dir/lists";
Dir::State::status "$dir/status";
Dir::Cache "$dir/cache";
APT::Architecture "amd64";
APT::Architectures { "amd64"; };
EOF
  for f in $files; do write_sources "$dir/sources.list.d" "$f"; done
  for r in $releases; do write_release "$dir/lists" "$r"; done
  expected=()
  IFS=';' read -ra lines <<<"$tries"
  for line in "${lines[@]}"; do
    read -ra keys <<<"$line"
    expected+=("${uri[${keys[0]}]} ${uri[${keys[1]}]} ${uri[${keys[2]}]}")
  done
  mapfile -t actual < <(APT_CONFIG="$dir/apt.conf" bash "$script" --mirrors 2>&1; echo "exit $?")
  expected+=("exit 0")
  if [ "${actual[*]}" != "${expected[*]}" ]; then
    echo "FAIL: ${name% }: tried" >&2
    printf '    %s\n' "${actual[@]}" >&2
    echo "  instead of" >&2
    printf '    %s\n' "${expected[@]}" >&2
    failures=$((failures + 1))
  fi
done <<<"$cases"
echo "wasm_deps_test: $row cases, $failures failed"
[ "$failures" = 0 ]
