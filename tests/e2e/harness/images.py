"""Screenshots as RGB pixels, read from image files or written as PNG
files."""

import struct
import subprocess
import zlib

from .common import check
CONVERT = "/usr/bin/convert"  # ImageMagick's own convert, by its full path

# Colours of the screen that several cases check.
CLEAR_COLOUR = (109, 184, 203)
SUCCESS_GREEN = (155, 255, 155)
FAILURE_RED = (255, 155, 155)
LISTENING_WHITE = (255, 255, 255)
DRIVER_PANEL = (255, 255, 155)


class Image:
    """A screenshot as RGB pixels: read from an image file, or (with
    `width`, `height` and `data`, 3 bytes a pixel, rows top down) taken
    from pixels in memory and written to `path` as a PNG file."""

    def __init__(self, path, width=None, height=None, data=None):
        self.path = path
        if data is not None:
            self.width, self.height, self.data = width, height, bytes(data)
            write_png(path, width, height, self.data)
            return
        ppm = subprocess.run([CONVERT, path, "-depth", "8", "ppm:-"], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, timeout=30).stdout
        # P6 header: magic, width, height, maxval, each ended by white space.
        fields = []
        pos = 0
        while len(fields) < 4:
            while ppm[pos:pos + 1].isspace():
                pos += 1
            if ppm[pos:pos + 1] == b"#":
                while ppm[pos:pos + 1] != b"\n":
                    pos += 1
                continue
            start = pos
            while not ppm[pos:pos + 1].isspace():
                pos += 1
            fields.append(ppm[start:pos])
        check(fields[0] == b"P6", "screenshot %s did not convert to a PPM" % path)
        self.width = int(fields[1])
        self.height = int(fields[2])
        self.data = ppm[pos + 1:]

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def region(self, x, y, w, h):
        rows = []
        for yy in range(y, y + h):
            i = 3 * (yy * self.width + x)
            rows.append(self.data[i:i + 3 * w])
        return b"".join(rows)

    def count_colour(self, colour, x, y, w, h, tolerance=0):
        n = 0
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                p = self.pixel(xx, yy)
                if all(abs(p[k] - colour[k]) <= tolerance for k in range(3)):
                    n += 1
        return n


def write_png(path, width, height, rgb):
    """Writes 8-bit RGB pixels (rows top down) as a PNG file."""

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    stride = 3 * width
    raw = b"".join(b"\0" + rgb[y * stride:(y + 1) * stride] for y in range(height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 1)))
        f.write(chunk(b"IEND", b""))
