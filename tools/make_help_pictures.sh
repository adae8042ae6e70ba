#!/bin/sh
# Makes the help page's four pictures from the program itself, on the
# bundled example dump, into viewer/help/ (commit them afterwards).
# usage: tools/make_help_pictures.sh [BUILD_DIR]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target kelvox_help_pictures
"$build/app/kelvox_help_pictures" examples/example.vcd viewer/help
echo "pictures written to viewer/help/"
