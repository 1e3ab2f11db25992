#!/usr/bin/env bash
# Builds every fuzz/*_fuzz.cpp as a libFuzzer binary (clang 14, ASan + UBSan)
# and runs each for SECONDS seconds (default 20), starting from its committed
# seed corpus fuzz/corpus/<name>/ when there is one. Fails on any crash, leak,
# undefined behaviour or time-out.
#
# The first line of each target names the sources it needs, repo-relative:
#   // fuzz-sources: collector/segb.cpp util/utf8.cpp
# and an optional second line the libraries they link:
#   // fuzz-libs: -lz
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: scripts/fuzz.sh [SECONDS]   (each fuzz target's run, default 20)"
case "${1-}" in
  -h | --help) echo "$usage"; exit 0 ;;
esac
if (($# > 1)) || [[ -n "${1-}" && ! "$1" =~ ^[0-9]+$ ]]; then
  printf 'fuzz.sh: SECONDS must be a whole number, not %q\n%s\n' "$*" "$usage" >&2
  exit 2
fi
seconds="${1:-20}"
cxx="${DWB_FUZZ_CXX:-clang++-14}"
out=build/fuzz

shopt -s nullglob
targets=(fuzz/*_fuzz.cpp)
if ((${#targets[@]} == 0)); then
  echo "fuzz: no targets"
  exit 0
fi
if ! command -v "$cxx" >/dev/null; then
  echo "fuzz: $cxx not found (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
mkdir -p "$out"

# Builds every target first, as many at once as there are cores (each is one
# single-threaded compiler run), then runs them one after another.
build_one() {
  local src="$1" name="$2"
  local first_line second_line sources=() libs=()
  first_line="$(head -n 1 "$src")"
  if [[ ! "$first_line" =~ ^//[[:space:]]*fuzz-sources:(.*)$ ]]; then
    echo "fuzz: $src must start with '// fuzz-sources: <sources...>'"
    return 1
  fi
  read -r -a sources <<<"${BASH_REMATCH[1]}"
  second_line="$(sed -n 2p "$src")"
  if [[ "$second_line" =~ ^//[[:space:]]*fuzz-libs:(.*)$ ]]; then
    read -r -a libs <<<"${BASH_REMATCH[1]}"
  fi
  # compat/ stands in for headers clang 14 cannot compile with libstdc++ 12.
  "$cxx" -std=c++2b -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -isystem compat -I. "$src" "${sources[@]}" "${libs[@]}" -o "$out/$name"
}

parallel="$(nproc)"
declare -A build_pid
for src in "${targets[@]}"; do
  name="$(basename "$src" .cpp)"   # segb_fuzz
  # Polled rather than `wait -n`, which would take the exit status that the
  # wait for each build below reads.
  while (($(jobs -rp | wc -l) >= parallel)); do sleep 0.2; done
  echo "fuzz: building $name"
  build_one "$src" "$name" >"$out/$name.build.log" 2>&1 &
  build_pid[$name]=$!
done
failed=0
for src in "${targets[@]}"; do
  name="$(basename "$src" .cpp)"
  if ! wait "${build_pid[$name]}"; then
    cat "$out/$name.build.log" >&2
    echo "fuzz: building $name FAILED" >&2
    failed=1
  fi
done
((failed == 0)) || exit 1

for src in "${targets[@]}"; do
  name="$(basename "$src" .cpp)"   # segb_fuzz
  short="${name%_fuzz}"            # segb

  # New inputs go to a scratch corpus; the committed seeds stay as they are.
  scratch="$out/corpus/$short"
  mkdir -p "$scratch"
  corpora=("$scratch")
  [ -d "fuzz/corpus/$short" ] && corpora+=("fuzz/corpus/$short")

  echo "fuzz: running $name for ${seconds}s"
  log="$out/$name.log"
  if ! "$out/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix="$out/$name-" -print_final_stats=1 "${corpora[@]}" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz: $name FAILED (log: $log, crashing input: $out/$name-*)" >&2
    exit 1
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$log" | sed "s/^/fuzz: $name /" || true
done
echo "fuzz: all targets passed"
