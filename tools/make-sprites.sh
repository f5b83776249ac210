#!/usr/bin/env bash
# Rasterises every SVG source in tools/sprites/ to content/sprites/<name>.png at the size the SVG
# declares. Run it again after editing or adding an SVG; the PNGs are committed, so the build never
# needs this script or rsvg-convert.
#   tools/make-sprites.sh            render all sprites
#   tools/make-sprites.sh gear coin  render only those
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sources="$root/tools/sprites"
out="$root/content/sprites"

if ! command -v rsvg-convert >/dev/null 2>&1; then
    echo "make-sprites: rsvg-convert is missing;" \
        "install it with: sudo apt-get install librsvg2-bin" >&2
    exit 1
fi

names=("$@")
if ((${#names[@]} == 0)); then
    for svg in "$sources"/*.svg; do
        names+=("$(basename "$svg" .svg)")
    done
fi

mkdir -p "$out"
for name in "${names[@]}"; do
    svg="$sources/$name.svg"
    if [[ ! -f "$svg" ]]; then
        echo "make-sprites: no source $svg for sprite '$name'" >&2
        exit 1
    fi
    # The size comes from the width and height attributes of the root element; a source without
    # them would render at some default size, so refuse it instead.
    if ! head -c 400 "$svg" | grep -Eq '<svg[^>]* width="[0-9]+" height="[0-9]+"'; then
        echo "make-sprites: $svg: the <svg> element needs integer width and height attributes" >&2
        exit 1
    fi
    rsvg-convert --format png --output "$out/$name.png" "$svg"
    printf '%-20s %6d bytes\n' "$name.png" "$(stat -c %s "$out/$name.png")"
done
