#!/bin/sh
# Runs each installed simulator on our own testbenches and writes, for each
# producer P, the dump OUT/P.vcd and the final values it printed, one
# "path=value" a line, to OUT/P.values (paths as they appear in the dump),
# and the same run's dump as FST, OUT/P.fst.
# A producer that is not installed is left out; its files are removed.
# Builds are kept in OUT and redone only when a design source is newer.
#
# usage: run_producers.sh OUT
set -u
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?usage: run_producers.sh OUT}
mkdir -p "$out"
out=$(cd "$out" && pwd)
status=0

# True when $1 exists and is newer than every file after it.
fresh() {
  target=$1
  shift
  [ -f "$target" ] || return 1
  for source in "$@"; do
    [ "$target" -nt "$source" ] || return 1
  done
  return 0
}

fail() {
  echo "run_producers: $1 failed; see $out/$2" >&2
  rm -f "$out/$1.vcd" "$out/$1.values" "$out/$1.fst"
  status=1
}

run_icarus() {
  command -v iverilog >/dev/null 2>&1 && command -v vvp >/dev/null 2>&1 || { rm -f "$out/icarus.vcd" "$out/icarus.values" "$out/icarus.fst"; return; }
  fresh "$out/icarus.values" "$here/kx_design.v" "$0" && return
  if iverilog -g2005 -DDUMPFILE="\"$out/icarus.vcd\"" -o "$out/icarus.vvp" "$here/kx_design.v" >"$out/icarus.log" 2>&1 &&
     vvp -n "$out/icarus.vvp" >"$out/icarus.txt" 2>>"$out/icarus.log" &&
     iverilog -g2005 -DDUMPFILE="\"$out/icarus.fst\"" -o "$out/icarus_fst.vvp" "$here/kx_design.v" >>"$out/icarus.log" 2>&1 &&
     vvp -n "$out/icarus_fst.vvp" -fst >/dev/null 2>>"$out/icarus.log"; then
    # Icarus does not dump parameters.
    grep '^top\.' "$out/icarus.txt" | grep -v '^top\.DEPTH=' >"$out/icarus.values"
  else
    fail icarus icarus.log
  fi
}

run_verilator() {
  command -v verilator >/dev/null 2>&1 || { rm -f "$out/verilator.vcd" "$out/verilator.values" "$out/verilator.fst"; return; }
  fresh "$out/verilator.values" "$here/kx_design.v" "$0" && return
  # An unoptimised build of a small model keeps the compile to seconds.
  if verilator --binary --trace -j 2 -Wno-fatal -Wno-lint -Wno-style --top-module top \
       -DDUMPFILE="\"$out/verilator.vcd\"" -Mdir "$out/verilator.obj" -o vsim \
       -CFLAGS -O0 -OPT_FAST -O0 -OPT_SLOW -O0 "$here/kx_design.v" >"$out/verilator.log" 2>&1 &&
     "$out/verilator.obj/vsim" >"$out/verilator.txt" 2>>"$out/verilator.log" &&
     verilator --binary --trace-fst -j 2 -Wno-fatal -Wno-lint -Wno-style --top-module top \
       -DDUMPFILE="\"$out/verilator.fst\"" -Mdir "$out/verilator_fst.obj" -o vsim \
       -CFLAGS -O0 -OPT_FAST -O0 -OPT_SLOW -O0 "$here/kx_design.v" >>"$out/verilator.log" 2>&1 &&
     "$out/verilator_fst.obj/vsim" >/dev/null 2>>"$out/verilator.log"; then
    # Verilator puts its own scope TOP above the design's top module.
    grep '^top\.' "$out/verilator.txt" | sed 's/^top\./TOP.top./' >"$out/verilator.values"
  else
    fail verilator verilator.log
  fi
}

run_ghdl() {
  command -v ghdl >/dev/null 2>&1 || { rm -f "$out/ghdl.vcd" "$out/ghdl.values" "$out/ghdl.fst"; return; }
  fresh "$out/ghdl.values" "$here/kx_design.vhd" "$0" && return
  work="$out/ghdl.work"
  mkdir -p "$work"
  if ghdl -a --std=08 --workdir="$work" "$here/kx_design.vhd" >"$out/ghdl.log" 2>&1 &&
     ghdl -e --std=08 --workdir="$work" -o "$work/top" top >>"$out/ghdl.log" 2>&1 &&
     (cd "$work" && ghdl -r --std=08 --workdir="$work" top --vcd="$out/ghdl.vcd" --stop-time=10us) >"$out/ghdl.txt" 2>>"$out/ghdl.log" &&
     (cd "$work" && ghdl -r --std=08 --workdir="$work" top --fst="$out/ghdl.fst" --stop-time=10us) >/dev/null 2>>"$out/ghdl.log"; then
    sed -n 's/^.*(report note): //p' "$out/ghdl.txt" >"$out/ghdl.values"
  else
    fail ghdl ghdl.log
  fi
}

run_icarus
run_verilator
run_ghdl
exit $status
