#!/usr/bin/env bash
# Builds the Debian package from the default build, unpacks it into a temporary root and runs the
# unpacked program from another folder: it must find its own content and play, and its window
# front end must load and draw.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$DRONERUN_ROOT/build"

rm -f dronerun_*.deb
cpack -G DEB >/dev/null || dronerun_fail "cpack could not make the package"
package="$(ls dronerun_*.deb)"
root="$(mktemp -d)"
elsewhere="$(mktemp -d)"
trap 'rm -rf "$root" "$elsewhere"' EXIT
dpkg -x "$package" "$root"
echo "Package $package: $(dpkg-deb -f "$package" Depends)"
frontEnd="$(find "$root/usr/lib" -name dronerun-desktop.so -print -quit)"
[[ -n "$frontEnd" ]] || dronerun_fail "the package has no dronerun-desktop.so under /usr/lib"
for file in usr/bin/dronerun usr/share/dronerun/content/scenes/index.json usr/share/applications/dronerun.desktop \
    usr/share/icons/hicolor/256x256/apps/dronerun.png; do
    [[ -e "$root/$file" ]] || dronerun_fail "the package has no /$file"
done
cd "$elsewhere"
"$root/usr/bin/dronerun" validate | grep -q "$root/usr/share/dronerun/content is sound" ||
    dronerun_fail "the unpacked validate does not check its own content"
"$root/usr/bin/dronerun" sim --level 1 --bot auto --json --save :memory: | grep -q '"outcome":"success"' ||
    dronerun_fail "the unpacked sim does not win level 1"
SDL_VIDEODRIVER=offscreen "$root/usr/bin/dronerun" shot --level 1 --at 0 --out shot.png >/dev/null ||
    dronerun_fail "the unpacked shot does not draw through ${frontEnd#"$root"}"
[[ -s shot.png ]] || dronerun_fail "the unpacked shot wrote no picture"
echo "package: the unpacked program finds its content and front end, plays and draws from another folder"
