#!/bin/sh
# Checks the #include lines of the layered folders against the order that
# CONTRIBUTING.md writes down: a file includes files of its own layer and of
# the layers below it, never of a layer above, except where a file is listed
# below as a known exception. Folders that stay free of Qt include no Qt
# header. Prints every offending line and exits 1; exits 0 when all is well.
#
#   tools/check_includes.sh [ROOT]    ROOT: the repository (default: the
#                                     folder above this script)
set -eu

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# The layers from the bottom up, one a line: a name, then what makes it. A
# path ending in / is a folder with everything below it; any other path is
# a file name without its extension (kernel/kelvox: kelvox.h, kelvox.cpp).
# A file of a scanned folder that no line names is an error, so that a new
# file gets its place. A new layer is one more line, in its place.
layers='
memory   kernel/memory/
report   kernel/kx_output kernel/kx_exception kernel/kx_codes kernel/kx_target_file
text     kernel/text/
values   kernel/values/
design   kernel/design/
sim      kernel/sim/
history  kernel/history/
vcd      kernel/vcd/ kernel/fst/
facade   kernel/kelvox
console  console/
host     host/
viewer_model viewer/model/ viewer/waveform/model/
viewer   viewer/
app      app/
'

# Includes against the order that the design makes mutual: a file and the
# layer above its own that it may include, and why.
exceptions='
kernel/values/kx_sim_data.cpp  sim      a value makes, wakes and deletes the processes attached to it
kernel/design/kx_assign.cpp    sim      assignments go to the scheduler as update records
kernel/design/kx_eval.cpp      sim      evaluation runs outside the running process
kernel/design/kx_module.cpp    sim      modules own and reset their processes
kernel/design/kx_kelvox_module.cpp sim  the tree initialises its processes, runs its global nets, tells the interpreter it was emptied
kernel/design/kx_parameter.cpp sim      parameters and port links start their processes
kernel/design/kx_pools.cpp     sim      update records are kept by the pools and point at processes
kernel/design/kx_var.cpp       sim      variables wake the processes that wait on them
kernel/sim/kx_sim.h            history  the simulator owns its value history
kernel/sim/kx_sim.h            vcd      the simulator owns its VCD writer
'

# Folders whose files never include Qt.
no_qt='kernel/ console/ host/ viewer/model/ viewer/waveform/model/'

# The top folders the layers lie in (those that exist so far).
folders=$(printf '%s\n' "$layers" | awk 'NF { for (i = 2; i <= NF; ++i) { split($i, p, "/"); print p[1] } }' |
  sort -u | while read -r folder; do if [ -d "$folder" ]; then echo "$folder"; fi; done)

# One line per include: "file<TAB>line<TAB>included path or <system header>".
includes() {
  # shellcheck disable=SC2086
  find $folders -type f \( -name '*.h' -o -name '*.cpp' \) | sort | while read -r file; do
    awk -v file="$file" '
      /^[ \t]*#[ \t]*include[ \t]*"/ { split($0, q, "\""); print file "\t" FNR "\t" q[2]; next }
      /^[ \t]*#[ \t]*include[ \t]*</ { split($0, q, "[<>]"); print file "\t" FNR "\t<" q[2] ">" }
    ' "$file"
    # A file without includes still needs its layer.
    printf '%s\t0\t\n' "$file"
  done
}

includes | LAYERS=$layers EXCEPTIONS=$exceptions NO_QT=$no_qt awk -F '\t' '
  BEGIN {
    n = split(ENVIRON["LAYERS"], lines, "\n")
    for (i = 1; i <= n; ++i) {
      if (split(lines[i], f, " ") < 2) continue
      ++levels
      name[levels] = f[1]
      for (j = 2; j in f; ++j) { ++paths; path[paths] = f[j]; path_level[paths] = levels }
    }
    n = split(ENVIRON["EXCEPTIONS"], lines, "\n")
    for (i = 1; i <= n; ++i)
      if (split(lines[i], f, " ") >= 2) allowed[f[1] SUBSEP f[2]] = 1
    split(ENVIRON["NO_QT"], qt_free, " ")
    failed = 0
  }
  # The level of a file: the longest path that names it; 0 when none.
  function level(file,    k, p, best, best_length, rest) {
    best = 0; best_length = 0
    for (k = 1; k <= paths; ++k) {
      p = path[k]
      if (substr(p, length(p)) == "/") {
        if (substr(file, 1, length(p)) != p) continue
      } else {
        if (substr(file, 1, length(p) + 1) != p ".") continue
        rest = substr(file, length(p) + 2)
        if (rest ~ /\//) continue
      }
      if (length(p) > best_length) { best = path_level[k]; best_length = length(p) }
    }
    return best
  }
  function report(message) { print message; failed = 1 }
  {
    file = $1; line = $2; target = $3
    if (!(file in seen)) {
      seen[file] = 1
      if (level(file) == 0) report(file ": no layer names this file (tools/check_includes.sh)")
    }
    if (line == 0) next
    if (target ~ /^</) {
      for (k = 1; k in qt_free; ++k)
        if (substr(file, 1, length(qt_free[k])) == qt_free[k] && target ~ /^<(Q|q[a-z]*\/|qt)/)
          report(file ":" line ": includes Qt (" target "), which " qt_free[k] " never does")
      next
    }
    own = level(file); other = level(target)
    if (own == 0 || other == 0 || other <= own) next
    if ((file SUBSEP name[other]) in allowed) next
    report(file ":" line ": " name[own] " includes " target " of " name[other] ", a layer above it")
  }
  END {
    if (failed) print "include order: see the layers in CONTRIBUTING.md and the exceptions in tools/check_includes.sh"
    exit failed
  }
'
