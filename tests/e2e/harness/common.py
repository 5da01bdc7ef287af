"""What every part of the harness shares: the sample rate of the sound
system, how a case fails, the log, and the files of the source tree."""

import os
import time
RATE = 44100
OPENAL_LIBRARY = "/usr/lib/x86_64-linux-gnu/libopenal.so.1"


class CaseFailure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise CaseFailure(message)


def log(*parts):
    print("[e2e %7.2f]" % (time.monotonic() - _T0), *parts, flush=True)


_T0 = time.monotonic()


# The source tree's assets/ folder.
ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "assets")


def asset_path(name):
    """The file of assets/ (packed into the archive) with this name, matched
    without regard to case as the archive matches entry names."""
    for entry in os.listdir(ASSETS):
        if entry.lower() == name.lower():
            return os.path.join(ASSETS, entry)
    raise CaseFailure("assets/ holds no %s" % name)


def same_file(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()
