#!/usr/bin/env python3
"""Packs every file below a folder into a zip archive (deflate).

The archive is byte-identical from run to run: entries are sorted by name and
carry a fixed time stamp and fixed permissions.
Usage: pack_archive.py ASSET_DIR OUTPUT_ZIP
"""
import os
import sys
import zipfile

FIXED_TIME = (2026, 1, 1, 0, 0, 0)


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    source, output = sys.argv[1], sys.argv[2]
    names = []
    for root, _dirs, files in os.walk(source):
        for name in files:
            path = os.path.join(root, name)
            names.append(os.path.relpath(path, source).replace(os.sep, "/"))
    names.sort()
    tmp = output + ".tmp"
    with zipfile.ZipFile(tmp, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for name in names:
            info = zipfile.ZipInfo(name, date_time=FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            info.create_system = 3
            with open(os.path.join(source, name), "rb") as handle:
                archive.writestr(info, handle.read(), compress_type=zipfile.ZIP_DEFLATED,
                                 compresslevel=9)
    os.replace(tmp, output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
