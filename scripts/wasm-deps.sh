#!/usr/bin/env bash
# Builds the browser build's C++ dependencies with em++: Abseil's time
# library (with the few base, numeric and strings parts it uses), ICU's common
# library (with the stub data library: root and Turkish case mapping need no
# data file) and fmt. All come from Debian's source packages of the versions
# installed for the native build, so the two builds share their code.
#
#   wasm-deps.sh            prints the folder holding include/ and lib/
#
# The result is cached outside the clone, in $DWB_WASM_CACHE (default
# dwellbook/wasm-deps below $XDG_CACHE_HOME or ~/.cache), keyed by the
# emscripten, Abseil, ICU and fmt versions and this script's revision; a
# cached build is reused at once. The
# sources are fetched with `apt-get source` through a temporary deb-src list
# given on the command line, from the machine's own Debian mirrors: the
# machine's apt configuration stays untouched.
set -euo pipefail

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

# Debian's sources of exactly the installed versions.
apt_dir="$work/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
suite="$(. /etc/os-release && echo "$VERSION_CODENAME")"
# From the mirrors the machine's own apt sources name for these suites (in
# either format; a machine may reach no other), else Debian's default ones.
mirror_of() {  # mirror_of SUITE DEFAULT
  local uri
  uri="$(apt-get indextargets --no-release-info --format '$(TARGET_OF) $(RELEASE) $(REPO_URI)' 2>/dev/null |
    awk -v suite="$1" '$1 == "deb" && $2 == suite { print $3; exit }')"
  echo "${uri:-$2}"
}
main_mirror="$(mirror_of "$suite" http://deb.debian.org/debian)"
cat >"$apt_dir/sources.list" <<EOF
deb-src $main_mirror $suite main
deb-src $(mirror_of "$suite-updates" "$main_mirror") $suite-updates main
deb-src $(mirror_of "$suite-security" http://deb.debian.org/debian-security) $suite-security main
EOF
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/none"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -q)
if ! (cd "$work" && apt-get "${apt_opts[@]}" update >"$work/apt.log" 2>&1 &&
  apt-get "${apt_opts[@]}" source "abseil=$absl_version" "icu=$icu_version" "fmtlib=$fmt_version" >>"$work/apt.log" 2>&1); then
  cat "$work/apt.log" >&2
  echo "wasm-deps: could not fetch the sources" >&2
  exit 1
fi
absl_src="$(ls -d "$work"/abseil-*/)"
icu_src="$(ls -d "$work"/icu-*/)source"
fmt_src="$(ls -d "$work"/fmtlib-*/)"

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
