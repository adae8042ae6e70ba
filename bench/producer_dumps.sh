#!/bin/sh
# Makes big dumps of the real simulators for the load benchmark: the
# testbenches of tests/data/producers run for CYCLES clock cycles instead of
# their usual 40, and each installed simulator writes OUT/P.vcd (P one of
# icarus, verilator, ghdl). About 2 KB of dump per cycle: 150000 cycles give
# a few hundred MB each. For the FST load benchmark: OUT/icarus.fst, the
# Icarus dump converted by vcd2fst (gtkwave), and OUT/verilator.fst from a
# Verilator --trace-fst run of the same design.
#
# usage: producer_dumps.sh OUT CYCLES
set -eu
here=$(cd "$(dirname "$0")/../tests/data/producers" && pwd)
out=${1:?usage: producer_dumps.sh OUT CYCLES}
cycles=${2:?usage: producer_dumps.sh OUT CYCLES}
mkdir -p "$out"
out=$(cd "$out" && pwd)

if command -v iverilog >/dev/null 2>&1; then
  iverilog -g2005 -DKX_CYCLES="$cycles" -DDUMPFILE="\"$out/icarus.vcd\"" -o "$out/icarus.vvp" "$here/kx_design.v"
  vvp -n "$out/icarus.vvp" >/dev/null
  if command -v vcd2fst >/dev/null 2>&1; then vcd2fst "$out/icarus.vcd" "$out/icarus.fst" >/dev/null; fi
fi

if command -v verilator >/dev/null 2>&1; then
  verilator --binary --trace -j 2 -Wno-fatal -Wno-lint -Wno-style --top-module top \
    -DKX_CYCLES="$cycles" -DDUMPFILE="\"$out/verilator.vcd\"" -Mdir "$out/verilator.obj" -o vsim \
    "$here/kx_design.v" >"$out/verilator.log" 2>&1
  "$out/verilator.obj/vsim" >/dev/null
  verilator --binary --trace-fst -j 2 -Wno-fatal -Wno-lint -Wno-style --top-module top \
    -DKX_CYCLES="$cycles" -DDUMPFILE="\"$out/verilator.fst\"" -Mdir "$out/verilator_fst.obj" -o vsim \
    "$here/kx_design.v" >>"$out/verilator.log" 2>&1
  "$out/verilator_fst.obj/vsim" >/dev/null
fi

if command -v ghdl >/dev/null 2>&1; then
  work="$out/ghdl.work"
  mkdir -p "$work"
  ghdl -a --std=08 --workdir="$work" "$here/kx_design.vhd"
  ghdl -e --std=08 --workdir="$work" -o "$work/top" top
  # 10 ns a cycle, and the 5 us wait at the end.
  stop=$((cycles * 10 + 6000))
  (cd "$work" && ghdl -r --std=08 --workdir="$work" top -gcycles="$cycles" --vcd="$out/ghdl.vcd" \
    --stop-time="${stop}ns") >/dev/null
fi

ls -l "$out"/*.vcd "$out"/*.fst
