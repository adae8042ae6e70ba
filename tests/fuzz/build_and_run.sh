#!/bin/sh
# Builds the VCD reader fuzzer with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) outside the CMake build, and runs it.
#
#   tests/fuzz/build_and_run.sh build            build only
#   tests/fuzz/build_and_run.sh run [seconds]    build, then fuzz (default 600 s)
#   tests/fuzz/build_and_run.sh repro FILE...    build, then run the given inputs once
#
# Environment: FUZZ_OUT (work folder, default build-fuzz-clang in the
# repository), FUZZ_JOBS (parallel fuzzing jobs, default 4), CXX (clang++).
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
out=${FUZZ_OUT:-$root/build-fuzz-clang}
jobs=${FUZZ_JOBS:-4}
cxx=${CXX:-clang++}
flags="-std=c++20 -g -O1 -fno-omit-frame-pointer -Wall -Wextra -I$root
       -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"

build() {
  mkdir -p "$out/obj" "$out/corpus" "$out/crashes"
  objects=""
  pids=""
  for src in $(cd "$root" && find kernel -name '*.cpp' | sort) tests/fuzz/vcd_reader_fuzz.cpp; do
    obj="$out/obj/$(echo "$src" | tr '/' '_').o"
    objects="$objects $obj"
    if [ ! -f "$obj" ] || [ "$root/$src" -nt "$obj" ] || [ -n "$(find "$root/kernel" "$root/tests/fuzz" -name '*.h' -newer "$obj" 2>/dev/null | head -1)" ]; then
      $cxx $flags -c "$root/$src" -o "$obj" &
      pids="$pids $!"
    fi
  done
  for pid in $pids; do wait "$pid"; done
  $cxx -fsanitize=fuzzer,address,undefined $objects -o "$out/vcd_reader_fuzz"
  # Seeds: the example dump, the hand-written inputs and the generated
  # ones; the fuzzer adds what it finds to the corpus folder.
  $cxx -std=c++20 -O1 -I"$root" "$root/tests/fuzz/make_seeds.cpp" -o "$out/make_seeds"
  mkdir -p "$out/seeds"
  "$out/make_seeds" "$out/seeds"
  cp "$root/examples/example.vcd" "$root"/tests/fuzz/seeds/* "$out"/seeds/* "$out/corpus/"
}

build
case "${1:-build}" in
  build) ;;
  run)
    seconds=${2:-600}
    cd "$out/crashes"
    "$out/vcd_reader_fuzz" "$out/corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=16384 -dict="$root/tests/fuzz/vcd.dict" -jobs="$jobs" -workers="$jobs" -print_final_stats=1
    ;;
  repro)
    shift
    "$out/vcd_reader_fuzz" -timeout=10 -rss_limit_mb=2048 -runs=1 "$@"
    ;;
  *)
    echo "usage: $0 build | run [seconds] | repro FILE..." >&2
    exit 2
    ;;
esac
