#!/bin/sh
# The peak and final resident memory of a load, as fractions of the file,
# on one thread and on the default threads, beside the peaks of vcd2fst
# (its conversion to FST) and of GTKWave (loading the dump in its window,
# under Xvfb, until a Tcl script quits it), each dump measured by all of
# them one after the other in one run. Prints a Markdown table, a row a
# dump, and the load times and thread counts after it.
#
# usage: load_memory_table.sh BUILD DUMP.vcd...
#   BUILD: the build directory that holds bench/vcd_load_bench.
# The environment: PEERS=0 leaves vcd2fst and GTKWave out; PEER_TIMEOUT
# (seconds, 1800 by default) ends a peer that takes longer (said as
# "timeout" in its column). Kelvox's figures are VmHWM and VmRSS of
# vcd_load_bench; the peers' the maximum resident set that /usr/bin/time
# gives. The scratch FST files go to TMPDIR and are removed.
set -eu
build=${1:?usage: load_memory_table.sh BUILD DUMP.vcd...}
shift
[ $# -gt 0 ] || { echo "usage: load_memory_table.sh BUILD DUMP.vcd..." >&2; exit 2; }
bench="$build/bench/vcd_load_bench"
[ -x "$bench" ] || { echo "load_memory_table.sh: no $bench" >&2; exit 2; }
peers=${PEERS:-1}
limit=${PEER_TIMEOUT:-1800}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/load_memory_table.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
printf 'gtkwave::/File/Quit\n' >"$scratch/quit.tcl"

# A figure of the load's output: "resident peak", "resident after", "load"
# or "threads", the first number after the label.
figure() {
  awk -v label="$1" 'index($0, label) == 1 { sub("^" label " *", ""); split($0, w, " "); print w[1]; exit }' "$2"
}

# The maximum resident set in kB of a peer's command, "timeout" or
# "failed".
peer_peak() {
  rm -f "$scratch/time.txt"
  if timeout "$limit" /usr/bin/time -f %M -o "$scratch/time.txt" "$@" >"$scratch/peer.log" 2>&1; then
    tail -n 1 "$scratch/time.txt"
  elif [ $? -eq 124 ]; then
    echo timeout
  else
    echo failed
  fi
}

# kB or a word as a fraction of bytes, with the MB.
fraction() {
  case $1 in
    '' | *[!0-9]*) echo "$1" ;;
    *) awk -v kb="$1" -v bytes="$2" 'BEGIN { printf "%.2f (%.0f MB)", kb * 1024 / bytes, kb * 1024 / 1e6 }' ;;
  esac
}
mb_fraction() {
  awk -v mb="$1" -v bytes="$2" 'BEGIN { printf "%.3f (%.1f MB)", mb * 1e6 / bytes, mb }'
}

echo "| dump | size | 1 thread: peak | after | default threads: peak | after | vcd2fst peak | GTKWave peak |"
echo "|---|---|---|---|---|---|---|---|"
times=""
for dump in "$@"; do
  bytes=$(stat -c %s "$dump")
  "$bench" --threads 1 "$dump" >"$scratch/one.txt"
  "$bench" "$dump" >"$scratch/default.txt"
  gtk="-" fst="-"
  if [ "$peers" != 0 ]; then
    fst=$(peer_peak vcd2fst "$dump" "$scratch/out.fst")
    rm -f "$scratch/out.fst"
    gtk=$(peer_peak xvfb-run -a -s '-screen 0 1600x1000x24' /usr/bin/time -f %M -o "$scratch/gtkwave.txt" \
      gtkwave -S "$scratch/quit.tcl" "$dump")
    # The peak of GTKWave itself, not of Xvfb beside it.
    if [ -s "$scratch/gtkwave.txt" ] && [ "$gtk" != timeout ]; then gtk=$(tail -n 1 "$scratch/gtkwave.txt"); fi
    rm -f "$scratch/gtkwave.txt"
  fi
  printf '| %s | %.0f MB | %s | %s | %s | %s | %s | %s |\n' "$(basename "$dump")" "$(echo "$bytes" | awk '{ print $1 / 1e6 }')" \
    "$(mb_fraction "$(figure 'resident peak' "$scratch/one.txt")" "$bytes")" \
    "$(mb_fraction "$(figure 'resident after' "$scratch/one.txt")" "$bytes")" \
    "$(mb_fraction "$(figure 'resident peak' "$scratch/default.txt")" "$bytes")" \
    "$(mb_fraction "$(figure 'resident after' "$scratch/default.txt")" "$bytes")" \
    "$(fraction "$fst" "$bytes")" "$(fraction "$gtk" "$bytes")"
  times="$times$(basename "$dump"): $(figure load "$scratch/one.txt") s on 1 thread, $(figure load "$scratch/default.txt") s on $(figure threads "$scratch/default.txt")
"
done
echo
printf 'load times: %s' "$times"
