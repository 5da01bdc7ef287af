"""The trainer's audio driver screen, seen on the desktop: when it waits
for a typed character."""

import time

from .common import check
from .images import DRIVER_PANEL


def wait_until_driver_screen_waits(hx, win, timeout=5.0):
    """Returns once the driver screen waits for a typed character: its panel
    shows (switching the driver, which comes before, can take a while on a
    busy machine), and a moment more for the frame's pacing. A key typed
    earlier would be dropped with the characters typed before the wait."""
    deadline = time.monotonic() + timeout
    while hx.screenshot(win, "driver-screen").pixel(100, 100) != DRIVER_PANEL:
        check(time.monotonic() < deadline, "the driver screen's panel did not show")
        time.sleep(0.05)
    time.sleep(0.3)
