#!/bin/sh
# The Debian package as dpkg sees it: built by CPack from the current build,
# named and versioned after the project, with the shared libraries' packages
# as dependencies, holding the program and its desktop files under /usr
# only, and a program that runs from the unpacked tree.
# usage: deb_package_test.sh CPACK_CONFIG VERSION SCRATCH
set -eu
config=$1 version=$2 scratch=$3
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

rm -rf "$scratch"
mkdir -p "$scratch"
if ! cpack --config "$config" -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  echo "FAIL: cpack could not build the package" >&2
  exit 1
fi
set -- "$scratch"/kelvox_*.deb
[ $# = 1 ] && [ -f "$1" ] || { echo "FAIL: expected one kelvox_*.deb, found: $*" >&2; exit 1; }
deb=$1

[ "$(dpkg-deb -f "$deb" Package)" = kelvox ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
depended=$(printf '%s\n' "$depends" | tr ',|' '\n\n' | sed 's/^ *//; s/ .*//')
for library in libc6 libstdc++6 libqt6core6 libqt6widgets6; do
  printf '%s\n' "$depended" | grep -qxF "$library" || fail "Depends lacks $library: $depends"
done

listed=$(dpkg -c "$deb" | awk '{ print $6 }')
outside=$(printf '%s\n' "$listed" | grep -v -e '^\./$' -e '^\./usr/' || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
icon=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/applications/kelvox.desktop | sed -n 's/^Icon=//p')
for path in usr/bin/kelvox usr/share/applications/kelvox.desktop usr/share/mime/packages/kelvox.xml \
  "usr/share/icons/hicolor/scalable/apps/$icon.svg" "usr/share/icons/hicolor/256x256/apps/$icon.png" \
  usr/share/man/man1/kelvox.1.gz; do
  printf '%s\n' "$listed" | grep -qx "\./$path" || fail "the package lacks /$path"
done

root=$scratch/root
dpkg -x "$deb" "$root"
printed=$("$root/usr/bin/kelvox" --version) || fail "the unpacked kelvox --version failed"
case "$printed" in "kelvox $version "*) ;; *) false ;; esac || fail "the unpacked program says '$printed'"
file "$root/usr/share/icons/hicolor/256x256/apps/$icon.png" | grep -q 'PNG image data, 256 x 256' ||
  fail "the 256x256 icon is not a 256-pixel PNG"
gzip -dc "$root/usr/share/man/man1/kelvox.1.gz" | grep -q "^\.TH KELVOX 1 .*Kelvox $version" ||
  fail "the installed man page is not kelvox(1) of version $version"

[ "$failures" = 0 ] || exit 1
echo "Debian package $(basename "$deb"): all checks passed"
