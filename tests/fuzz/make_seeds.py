#!/usr/bin/python3
"""Makes the seed corpus of the fuzz targets from the archive's own entries
(assets/): small zips of real entries (stored, deflated, one inside another),
the translation table in its own encoding and in two others, the smallest
piano samples, the smallest pictures and the fonts.

Usage: make_seeds.py SOURCE_DIR OUT_DIR  (writes OUT_DIR/<target>/...)"""

import io
import os
import sys
import zipfile


def write(out, target, name, data):
    folder = os.path.join(out, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def zip_of(entries, method):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", compression=method) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2000, 1, 1, 0, 0, 0))
            info.compress_type = method
            z.writestr(info, data)
    return buffer.getvalue()


def smallest(assets, suffix, count):
    names = [n for n in os.listdir(assets) if n.lower().endswith(suffix)]
    names.sort(key=lambda n: (os.path.getsize(os.path.join(assets, n)), n))
    return names[:count]


def main():
    source, out = sys.argv[1], sys.argv[2]
    assets = os.path.join(source, "assets")

    def read(name):
        with open(os.path.join(assets, name), "rb") as f:
            return f.read()

    table = read("Translation.Ini")
    pngs = smallest(assets, ".png", 3)
    oggs = smallest(assets, ".ogg", 2)

    # Zips for the stream layer: small real entries, both methods, nested.
    small = [("Translation.Ini", table)] + [(n, read(n)) for n in pngs[:2]]
    stored = zip_of(small, zipfile.ZIP_STORED)
    write(out, "stream_layer", "stored.zip", stored)
    write(out, "stream_layer", "deflated.zip", zip_of(small, zipfile.ZIP_DEFLATED))
    write(out, "stream_layer", "nested.zip",
          zip_of([("inner.zip", zip_of(small[:1], zipfile.ZIP_DEFLATED))], zipfile.ZIP_STORED))

    # The table as shipped (UTF-16 LE with a mark), as UTF-8 with a mark and
    # as UTF-16 BE.
    text = table[2:].decode("utf-16-le")
    write(out, "ini_reader", "translation-utf16le.ini", table)
    write(out, "ini_reader", "translation-utf8.ini", b"\xef\xbb\xbf" + text.encode("utf-8"))
    write(out, "ini_reader", "translation-utf16be.ini", b"\xfe\xff" + text.encode("utf-16-be"))

    for name in oggs:
        write(out, "vorbis_decoder", name, read(name))
    for name in pngs:
        write(out, "png_loader", name, read(name))
    for name in ("arial.ttf", "trebuc.ttf"):
        write(out, "font_loader", name, read(name))


if __name__ == "__main__":
    main()
