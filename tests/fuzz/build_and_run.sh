#!/bin/sh
# Builds a fuzzer with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) outside the CMake build, and runs it.
#
#   tests/fuzz/build_and_run.sh build            build only
#   tests/fuzz/build_and_run.sh run [seconds]    build, then fuzz (default 600 s)
#   tests/fuzz/build_and_run.sh repro FILE...    build, then run the given inputs once
#
# Environment: FUZZ_TARGET (vcd_reader, the default; signal_list;
# config_file; view_file; gtkw_file), FUZZ_OUT (work folder, default build-fuzz-clang in the
# repository), FUZZ_JOBS (parallel fuzzing jobs, default 4), FUZZ_BUILD_JOBS
# (compilers at a time, default 6), CXX (clang++).
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
out=${FUZZ_OUT:-$root/build-fuzz-clang}
jobs=${FUZZ_JOBS:-4}
build_jobs=${FUZZ_BUILD_JOBS:-6}
cxx=${CXX:-clang++}
target=${FUZZ_TARGET:-vcd_reader}
flags="-std=c++20 -g -O1 -fno-omit-frame-pointer -Wall -Wextra -I$root
       -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"

# The viewer's file readers need only their own few sources.
files="viewer/model/kx_text_file.cpp viewer/model/kx_line_fields.cpp viewer/model/kx_file_header.cpp"
case "$target" in
  vcd_reader)
    sources="$(cd "$root" && find kernel -name '*.cpp' | sort)"
    dict=vcd.dict
    corpus=$out/corpus
    crashes=$out/crashes
    ;;
  signal_list)
    sources="$files viewer/model/kx_signal_list_file.cpp"
    dict=viewer_files.dict
    corpus=$out/signal_list_corpus
    crashes=$out/signal_list_crashes
    ;;
  config_file)
    sources="$files viewer/model/kx_config_file.cpp viewer/model/kx_font_description.cpp"
    dict=viewer_files.dict
    corpus=$out/config_file_corpus
    crashes=$out/config_file_crashes
    ;;
  view_file)
    sources="viewer/model/kx_text_file.cpp viewer/model/kx_view_file.cpp viewer/model/kx_view_attributes.cpp"
    dict=viewer_files.dict
    corpus=$out/view_file_corpus
    crashes=$out/view_file_crashes
    ;;
  gtkw_file)
    sources="viewer/model/kx_text_file.cpp viewer/model/kx_gtkw_file.cpp"
    dict=viewer_files.dict
    corpus=$out/gtkw_file_corpus
    crashes=$out/gtkw_file_crashes
    ;;
  *)
    echo "unknown FUZZ_TARGET: $target" >&2
    exit 2
    ;;
esac
sources="$sources tests/fuzz/${target}_fuzz.cpp"
program=$out/${target}_fuzz

vcd_seeds() {
  # The example dump, the hand-written inputs and the generated ones.
  $cxx -std=c++20 -O1 -I"$root" "$root/tests/fuzz/make_seeds.cpp" -o "$out/make_seeds"
  mkdir -p "$out/seeds"
  "$out/make_seeds" "$out/seeds"
  cp "$root/examples/example.vcd" "$root"/tests/fuzz/seeds/* "$out"/seeds/* "$corpus/"
}

build() {
  mkdir -p "$out/obj" "$corpus" "$crashes"
  objects=""
  pids=""
  running=0
  for src in $sources; do
    obj="$out/obj/$(echo "$src" | tr '/' '_').o"
    objects="$objects $obj"
    if [ ! -f "$obj" ] || [ "$root/$src" -nt "$obj" ] ||
       [ -n "$(find "$root/kernel" "$root/viewer/model" "$root/tests/fuzz" -name '*.h' -newer "$obj" 2>/dev/null | head -1)" ]; then
      $cxx $flags -c "$root/$src" -o "$obj" &
      pids="$pids $!"
      running=$((running + 1))
      if [ "$running" -ge "$build_jobs" ]; then
        for pid in $pids; do wait "$pid"; done
        pids=""
        running=0
      fi
    fi
  done
  for pid in $pids; do wait "$pid"; done
  $cxx -fsanitize=fuzzer,address,undefined $objects -o "$program"
  # Seeds; the fuzzer adds what it finds to the corpus folder.
  if [ "$target" = vcd_reader ]; then
    vcd_seeds
  else
    cp "$root/tests/fuzz/seeds_$target"/* "$corpus/"
  fi
}

build
case "${1:-build}" in
  build) ;;
  run)
    seconds=${2:-600}
    cd "$crashes"
    "$program" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=16384 -dict="$root/tests/fuzz/$dict" -jobs="$jobs" -workers="$jobs" -print_final_stats=1
    ;;
  repro)
    shift
    "$program" -timeout=10 -rss_limit_mb=2048 -runs=1 "$@"
    ;;
  *)
    echo "usage: [FUZZ_TARGET=name] $0 build | run [seconds] | repro FILE..." >&2
    exit 2
    ;;
esac
