#!/bin/sh
# Build step: the content folder as the page preloads it. Usage: stage-content.sh CONTENT FONT OUT
# A copy of CONTENT without the designers' notes, with every sound as Ogg Vorbis instead of WAV
# (the game reads either; about a tenth of the bytes) and the interface font cut down to printable
# ASCII, all the text the game shows.
set -eu
content="$1" font="$2" out="$3"
rm -rf "$out"
cp -r "$content" "$out"
rm -f "$out/BALANCE.md"
for wav in "$out"/sounds/*.wav; do
    [ -f "$wav" ] || continue
    oggenc -Q -q 2 -o "${wav%.wav}.ogg" "$wav"
    rm "$wav"
done
mkdir -p "$out/fonts"
/usr/bin/python3 -m fontTools.subset "$font" --unicodes=U+0020-007E --output-file="$out/fonts/interface.ttf" 2>/dev/null
