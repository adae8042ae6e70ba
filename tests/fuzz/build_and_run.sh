#!/bin/sh
# Builds a fuzzer with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) outside the CMake build, and runs it.
#
#   tests/fuzz/build_and_run.sh build            build only
#   tests/fuzz/build_and_run.sh run [seconds]    build, then fuzz (default 600 s)
#   tests/fuzz/build_and_run.sh repro FILE...    build, then run the given inputs once
#
# Environment: FUZZ_TARGET (vcd_reader, the default; fst_reader; signal_list;
# config_file; value_names: translate files and enum tables; view_file;
# gtkw_file), FUZZ_OUT (work folder, default build-fuzz-clang in the
# repository), FUZZ_JOBS (parallel fuzzing jobs, default 4), FUZZ_BUILD_JOBS
# (compilers at a time, default 6), CXX (clang++).
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
out=${FUZZ_OUT:-$root/build-fuzz-clang}
jobs=${FUZZ_JOBS:-4}
build_jobs=${FUZZ_BUILD_JOBS:-6}
cxx=${CXX:-clang++}
target=${FUZZ_TARGET:-vcd_reader}
# The FST library's sources, as Debian's verilator package installs them.
fstapi=${KELVOX_FSTAPI_DIR:-/usr/share/verilator/include/gtkwave}
flags="-std=c++20 -g -O1 -fno-omit-frame-pointer -Wall -Wextra -I$root -I$fstapi
       -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
# The library runs only in the decoding process of its own, whose coverage
# and faults the fuzzer does not see: it is built plainly.
c_sources=""
libs=""

# The viewer's file readers need only their own few sources.
files="viewer/model/kx_text_file.cpp viewer/model/kx_line_fields.cpp viewer/model/kx_file_header.cpp"
case "$target" in
  vcd_reader)
    sources="$(cd "$root" && find kernel -name '*.cpp' | sort)"
    c_sources="fstapi.c fastlz.c lz4.c"
    libs="-lz -lpthread"
    dict=vcd.dict
    corpus=$out/corpus
    crashes=$out/crashes
    ;;
  fst_reader)
    sources="$(cd "$root" && find kernel -name '*.cpp' | sort)"
    c_sources="fstapi.c fastlz.c lz4.c"
    libs="-lz -lpthread"
    dict=fst.dict
    corpus=$out/fst_corpus
    crashes=$out/fst_crashes
    ;;
  signal_list)
    sources="$files viewer/model/kx_signal_list_file.cpp kernel/text/kx_path_text.cpp"
    dict=viewer_files.dict
    corpus=$out/signal_list_corpus
    crashes=$out/signal_list_crashes
    ;;
  value_names)
    sources="$files viewer/model/kx_translate_file.cpp viewer/model/kx_value_names.cpp viewer/model/kx_dump_enums.cpp"
    dict=viewer_files.dict
    corpus=$out/value_names_corpus
    crashes=$out/value_names_crashes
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
    sources="viewer/model/kx_text_file.cpp viewer/model/kx_gtkw_file.cpp viewer/waveform/model/kx_row_formats.cpp viewer/waveform/model/kx_wave_wire.cpp viewer/model/kx_value_names.cpp"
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

fst_seeds() {
  # The example dump and the hand-written VCD inputs through vcd2fst (gtkwave).
  command -v vcd2fst >/dev/null 2>&1 || { echo "fst_reader seeds need vcd2fst (apt-get install gtkwave)" >&2; exit 2; }
  n=0
  for vcd in "$root/examples/example.vcd" "$root"/tests/fuzz/seeds/*; do
    n=$((n + 1))
    vcd2fst "$vcd" "$corpus/seed_$n.fst" >/dev/null 2>&1 || rm -f "$corpus/seed_$n.fst"
  done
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
  cc=${CC:-clang}
  for src in $c_sources; do
    obj="$out/obj/fstapi_$src.o"
    objects="$objects $obj"
    [ -f "$obj" ] || "$cc" -O1 -g -w -DFST_CONFIG_INCLUDE='"fst_config.h"' -DHAVE_LIBPTHREAD -DFST_WRITER_PARALLEL \
      -include "$root/kernel/fst/kx_fstapi_exit.h" \
      -I"$fstapi" -c "$fstapi/$src" -o "$obj"
  done
  if [ -n "$c_sources" ]; then
    obj="$out/obj/kx_fstapi_exit.o"
    objects="$objects $obj"
    "$cc" -O1 -g -c "$root/kernel/fst/kx_fstapi_exit.c" -o "$obj"
  fi
  # shellcheck disable=SC2086
  $cxx -fsanitize=fuzzer,address,undefined $objects $libs -o "$program"
  # Seeds; the fuzzer adds what it finds to the corpus folder.
  if [ "$target" = vcd_reader ]; then
    vcd_seeds
  elif [ "$target" = fst_reader ]; then
    fst_seeds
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
    max_len=16384 malloc_limit=2048
    # The FST library may ask for gigabytes on a damaged length, in the
    # decoding process of its own, which that ends; the fuzzer's limit on
    # single allocations would take it for a fault of the reader.
    [ "$target" = fst_reader ] && max_len=65536 malloc_limit=65536
    "$program" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb="$malloc_limit" \
      -max_len="$max_len" -dict="$root/tests/fuzz/$dict" -jobs="$jobs" -workers="$jobs" -print_final_stats=1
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
