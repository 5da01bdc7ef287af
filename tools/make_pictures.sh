#!/bin/sh
# Renders the screen pictures of the embedded archive from their SVG sources in
# tools/pictures/ into assets/, each at its exact pixel size, with alpha.
# Needs rsvg-convert (Debian package librsvg2-bin). The output is byte-stable.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
src="$here/pictures"
out="$here/../assets"
command -v rsvg-convert >/dev/null 2>&1 || {
    echo "make_pictures.sh: rsvg-convert missing (apt-get install librsvg2-bin)" >&2
    exit 1
}
render() { # name width height
    rsvg-convert --width "$2" --height "$3" --format png \
        --output "$out/$1.png" "$src/$1.svg"
    echo "assets/$1.png: $2 x $3"
}
render ButtonN 126 69
render Regler 16 36
render Scala 600 6
render Hinter 615 629
render Land 40 40
render TitelE 328 115
render PfeilAb 79 52
render PfeilAuf 81 43
