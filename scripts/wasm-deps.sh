#!/usr/bin/env bash
# Builds the browser build's C++ dependencies with em++: Abseil's time
# library (with the few base, numeric and strings parts it uses), ICU's common
# library (with the stub data library: root and Turkish case mapping need no
# data file) and fmt. All come from Debian's source packages of the versions
# installed for the native build, so the two builds share their code.
#
#   wasm-deps.sh            prints the folder holding include/ and lib/
#   wasm-deps.sh --mirrors  prints the mirrors the sources would be fetched
#                           from, in the order they are tried, one try a line
#                           (main, -updates and -security suites), and exits
#
# The result is cached outside the clone, in $DWB_WASM_CACHE (default
# dwellbook/wasm-deps below $XDG_CACHE_HOME or ~/.cache), keyed by the
# emscripten, Abseil, ICU and fmt versions and this script's revision; a
# cached build is reused at once. The
# sources are fetched with `apt-get source` through a temporary deb-src list
# given on the command line, from Debian's archive only: first the machine's
# own Debian mirrors, then Debian's default ones (see candidates below). The
# machine's apt configuration stays untouched ($APT_CONFIG, if set, is the one
# read).
set -euo pipefail

suite="$(. /etc/os-release && echo "$VERSION_CODENAME")"
default_mirror=http://deb.debian.org/debian
default_security=http://deb.debian.org/debian-security

# The mirrors the machine's apt sources (in either format) name for SUITE, as
# lines "debian URI" then "unknown URI", each in the machine's order: first
# those whose Release, as apt keeps it in its lists, says Origin Debian, then
# those apt has no Release of yet (added since the last `apt-get update`, or
# the lists were removed, as container images do). Those of another origin
# (a vendor's repository for the same suite, whatever its address) are left
# out. (apt lists a source with its release fields only once its Release and
# one of its index files are in the lists.) Reads what read_sources listed.
read_sources() {
  local tab=$'\t'
  known_sources="$(apt-get indextargets \
    --format "known${tab}\$(RELEASE)${tab}\$(REPO_URI)${tab}\$(ORIGIN)" 2>/dev/null)" || known_sources=""
  all_sources="$(apt-get indextargets --no-release-info \
    --format "all${tab}\$(RELEASE)${tab}\$(REPO_URI)" 2>/dev/null)" || all_sources=""
}
mirrors_of() {  # mirrors_of SUITE
  printf '%s\n%s\n' "$known_sources" "$all_sources" | awk -F '\t' -v suite="$1" '
    function add(uri, group) {
      sub(/\/+$/, "", uri)
      if (!(uri in listed)) { listed[uri]; found[group] = found[group] group " " uri "\n" }
    }
    $1 == "known" && NF == 4 {
      has_release[$2, $3]
      if ($2 == suite && $4 == "Debian") add($3, "debian")
    }
    $1 == "all" && NF == 3 && $2 == suite && !(($2, $3) in has_release) { add($3, "unknown") }
    END { printf "%s%s", found["debian"], found["unknown"] }'
}

# The tries, one a line: the mirrors for the main, -updates and -security
# suites. First each of the machine's Debian mirrors for the main suite, with
# the same mirror for -updates where the machine names it for that too, else
# the machine's first for -updates, else the same; -security from the
# machine's first for it, else Debian's default. Then Debian's default
# mirrors (unless a try above was just those). Then, the same way, the
# machine's mirrors apt has no Release of: they may well be Debian's (a
# machine may reach no other), but nothing says so, and a vendor's should be
# asked nothing while Debian's default may still have the sources.
candidates() {
  local group main updates security first_updates
  local defaults="$default_mirror $default_mirror $default_security"
  read_sources
  updates="$(mirrors_of "$suite-updates" | cut -d ' ' -f 2)"
  first_updates="$(head -n 1 <<<"$updates")"
  security="$(mirrors_of "$suite-security" | cut -d ' ' -f 2 | head -n 1)"
  {
    while read -r group main; do
      [ "$group" = debian ] || echo "$defaults"
      if grep -qxF -- "$main" <<<"$updates"; then
        echo "$main $main ${security:-$default_security}"
      else
        echo "$main ${first_updates:-$main} ${security:-$default_security}"
      fi
    done < <(mirrors_of "$suite")
    echo "$defaults"
  } | awk '!seen[$0]++'  # (each try once, where it first comes)
}

case "${1-}" in
  "") ;;
  --mirrors) candidates; exit 0 ;;
  *) echo "usage: wasm-deps.sh [--mirrors]" >&2; exit 2 ;;
esac

revision=2
jobs="${DWB_WASM_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-3}}"
cache="${DWB_WASM_CACHE:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/dwellbook/wasm-deps}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

version_of() { dpkg-query -W -f='${Version}' "$1"; }
em_version="$(version_of emscripten)"
absl_version="$(version_of libabsl-dev)"
icu_version="$(version_of libicu-dev)"
fmt_version="$(version_of libfmt-dev)"
key="r${revision}-em${em_version}-absl${absl_version}-icu${icu_version}-fmt${fmt_version}"
key="${key//[^A-Za-z0-9._+-]/_}"
prefix="$cache/$key"
if [ -f "$prefix/done" ]; then
  echo "$prefix"
  exit 0
fi
# One build at a time (two build trees may configure at once); the second
# finds the first's result.
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [ -f "$prefix/done" ]; then
  echo "$prefix"
  exit 0
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/dwb-wasm-deps-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# Debian's sources of exactly the installed versions, from the first of the
# tries above that has them all; each gets apt folders of its own.
mapfile -t tries < <(candidates)
fetched=""
for i in "${!tries[@]}"; do
  read -r main_mirror updates_mirror security_mirror <<<"${tries[$i]}"
  apt_dir="$work/apt$i"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$work/src$i"
  cat >"$apt_dir/sources.list" <<EOF
deb-src $main_mirror $suite main
deb-src $updates_mirror $suite-updates main
deb-src $security_mirror $suite-security main
EOF
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/none"
            -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -q)
  if (cd "$work/src$i" && apt-get "${apt_opts[@]}" update >"$apt_dir/log" 2>&1 &&
    apt-get "${apt_opts[@]}" source "abseil=$absl_version" "icu=$icu_version" "fmtlib=$fmt_version" \
      >>"$apt_dir/log" 2>&1); then
    fetched="$work/src$i"
    break
  fi
done
if [ -z "$fetched" ]; then
  for i in "${!tries[@]}"; do
    echo "wasm-deps: apt's log, from ${tries[$i]}:" >&2
    cat "$work/apt$i/log" >&2
  done
  echo "wasm-deps: could not fetch the sources from any of:" >&2
  printf '  %s\n' "${tries[@]}" >&2
  exit 1
fi
absl_src="$(ls -d "$fetched"/abseil-*/)"
icu_src="$(ls -d "$fetched"/icu-*/)source"
fmt_src="$(ls -d "$fetched"/fmtlib-*/)"

stage="$work/stage"
mkdir -p "$stage/include" "$stage/lib" "$work/obj/absl" "$work/obj/icu" "$work/obj/fmt"

# Compiles each listed source (one per line on stdin) into OUT_DIR with the
# given flags, JOBS at a time.
compile_all() {
  local out_dir="$1"
  shift
  xargs -P "$jobs" -I{} sh -c 'em++ "$@" -c "$0" -o "'"$out_dir"'/$(echo "$0" | tr / _).o"' {} "$@"
}

cflags=(-std=c++17 -O2 -DNDEBUG -Wno-deprecated-declarations)

# Abseil: time and the parts it calls into.
(cd "$absl_src" && {
  ls absl/time/*.cc absl/time/internal/cctz/src/*.cc absl/numeric/int128.cc \
     absl/base/internal/raw_logging.cc absl/base/internal/throw_delegate.cc \
     absl/base/internal/cycleclock.cc absl/base/internal/spinlock.cc absl/base/internal/spinlock_wait.cc \
     absl/base/internal/sysinfo.cc absl/base/internal/thread_identity.cc absl/base/internal/unscaledcycleclock.cc \
     absl/strings/ascii.cc absl/strings/charconv.cc absl/strings/numbers.cc absl/strings/str_cat.cc \
     absl/strings/string_view.cc absl/strings/match.cc absl/strings/internal/memutil.cc \
     absl/strings/internal/charconv_bigint.cc absl/strings/internal/charconv_parse.cc \
     absl/strings/internal/escaping.cc absl/strings/internal/ostringstream.cc absl/strings/internal/utf8.cc \
     absl/strings/escaping.cc
} | grep -Ev '_(test|benchmark|testing)\.cc$' | compile_all "$work/obj/absl" "${cflags[@]}" -I.)
emar rcs "$stage/lib/libabsl_time.a" "$work"/obj/absl/*.o
(cd "$absl_src" && find absl \( -name '*.h' -o -name '*.inc' \) -print | tar -cf - -T - | tar -xf - -C "$stage/include")

# ICU common, with the stub data library.
(cd "$icu_src" && { ls common/*.cpp; echo stubdata/stubdata.cpp; } |
  compile_all "$work/obj/icu" "${cflags[@]}" -Icommon -DU_COMMON_IMPLEMENTATION -DU_STATIC_IMPLEMENTATION \
    -DU_CHARSET_IS_UTF8=1 -DU_HAVE_ATOMIC=1)
emar rcs "$stage/lib/libicuuc.a" "$work"/obj/icu/*.o
mkdir -p "$stage/include/unicode"
cp "$icu_src"/common/unicode/*.h "$stage/include/unicode/"

# fmt: its one compiled source (the rest is headers).
(cd "$fmt_src" && echo src/format.cc | compile_all "$work/obj/fmt" "${cflags[@]}" -Iinclude)
emar rcs "$stage/lib/libfmt.a" "$work"/obj/fmt/*.o
cp -r "$fmt_src/include/fmt" "$stage/include/fmt"

rm -rf "$prefix"
mv "$stage" "$prefix"
touch "$prefix/done"
echo "$prefix"
