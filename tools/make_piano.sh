#!/bin/sh
# Renders the 37 piano samples assets/Piano0.ogg .. Piano36.ogg from Debian's
# MuseScore General soundfont (see tools/piano/make_piano.py for the steps).
# Needs the Debian packages fluidsynth, musescore-general-soundfont, sox,
# vorbis-tools and python3-numpy. The output is byte-stable.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
for tool in fluidsynth sox oggenc oggdec; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "make_piano.sh: $tool missing (apt-get install --no-install-recommends fluidsynth musescore-general-soundfont sox vorbis-tools python3-numpy)" >&2
        exit 1
    }
done
/usr/bin/python3 "$here/piano/make_piano.py" "$here/../assets"
cp /usr/share/doc/musescore-general-soundfont/copyright "$here/../assets/licenses/Piano.ogg.copyright"
