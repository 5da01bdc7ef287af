#!/usr/bin/python3
"""Makes the seed corpus of the fuzz targets from the archive's own entries
(assets/): small zips of real entries (stored, deflated, one inside another),
the translation table in its own encoding and in two others, the smallest
piano samples, the smallest pictures, pictures at and beyond the largest size
the loader takes, and the fonts.

Usage: make_seeds.py SOURCE_DIR OUT_DIR  (writes OUT_DIR/<target>/...)"""

import io
import os
import struct
import sys
import zipfile
import zlib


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


def png_chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data)))


def grey_png(width, height, rows_present=None):
    """A one-bit grey PNG of that size, white. With rows_present, only that
    many rows are stored: a header that claims more than the file holds."""
    rows = height if rows_present is None else rows_present
    raw = (b"\x00" + b"\xff" * ((width + 7) // 8)) * rows
    header = struct.pack(">IIBBBBB", width, height, 1, 0, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
            png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b""))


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
    # Sizes about the loader's bound (8192 a side, 8192 x 4096 in all): one
    # wide picture that loads, one a pixel too wide, and a bare header that
    # claims 16384 x 16384, which is refused before its pixels are allocated.
    write(out, "png_loader", "widest.png", grey_png(8192, 1))
    write(out, "png_loader", "too-wide.png", grey_png(8193, 1))
    write(out, "png_loader", "huge-header.png", grey_png(16384, 16384, rows_present=1))
    for name in ("arial.ttf", "trebuc.ttf"):
        write(out, "font_loader", name, read(name))


if __name__ == "__main__":
    main()
