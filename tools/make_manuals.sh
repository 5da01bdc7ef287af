#!/bin/sh
# Makes the manuals assets/Deutsch.pdf, English.pdf and Czech.pdf from the
# Markdown sources in tools/manual/ and checks them with pdftotext.
# Needs the Debian packages weasyprint, python3-markdown, poppler-utils,
# librsvg2-bin, fonts-liberation and fonts-dejavu-core.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
for tool in weasyprint pdftotext rsvg-convert; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "make_manuals.sh: $tool missing (apt-get install --no-install-recommends weasyprint python3-markdown poppler-utils librsvg2-bin)" >&2
        exit 1
    }
done
exec /usr/bin/python3 "$here/manual/make_manuals.py" "$here/../assets"
