#!/bin/sh
# Renders the 256-pixel PNG of the program icon from kelvox.svg. The PNG is
# committed, so a build needs no SVG renderer; run this after changing the
# SVG (rsvg-convert comes with Debian's librsvg2-bin).
set -eu
cd "$(dirname "$0")"
rsvg-convert --width 256 --height 256 --output kelvox-256.png kelvox.svg
