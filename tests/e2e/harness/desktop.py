"""Driving the private X desktop: finding, listing and watching windows,
reading their size and title, photographing them, and the mouse, the keys
and the close request that reach them."""

import os
import re
import threading
import time

from .common import CaseFailure, check
from .images import Image
from .processes import run_tool
from .xlib import WindowGrabber, send_close_request


class DesktopActions:
    """Methods of the Harness (mixed into it) that work on its X server.
    They use the harness's env(), x, artifacts, and the screenshot and
    window-watch state that its tear-down ends."""

    def xdotool(self, *args, check_status=True):
        return run_tool(["xdotool"] + [str(a) for a in args], self.env(),
                        check_status=check_status)

    def find_window(self, name="Quillon", timeout=20, trainer=None):
        deadline = time.monotonic() + timeout
        while True:
            r = self.xdotool("search", "--name", name, check_status=False)
            ids = [int(v) for v in r.stdout.split()]
            if ids:
                return ids[0]
            if trainer is not None and not trainer.running():
                raise CaseFailure("the trainer ended (status %s) before its window opened"
                                  % trainer.process.popen.returncode)
            check(time.monotonic() < deadline, "no window named %r within %d s" % (name, timeout))
            time.sleep(0.1)

    def top_level_windows(self, sizes=False):
        """(id, title) of every window listed by xwininfo -root -tree that
        has a name; with sizes, (id, title, width, height). A window that
        goes away while the tree is listed makes xwininfo fail; what it
        listed up to then still counts."""
        out = run_tool(["xwininfo", "-root", "-tree"], self.env(),
                       check_status=False).stdout.decode("utf-8", "replace")
        found = []
        for line in out.splitlines():
            m = re.match(r'\s+(0x[0-9a-f]+) "(.*)":.*?\s(\d+)x(\d+)\+', line)
            if m:
                entry = (int(m.group(1), 16), m.group(2))
                if sizes:
                    entry += (int(m.group(3)), int(m.group(4)))
                found.append(entry)
        return found

    def watch_windows(self):
        """Starts recording every named window that appears, until the case
        ends: returns the set of (id, title, width, height) it fills."""
        seen = set()

        def run():
            while not self._stop_watch.is_set():
                try:
                    seen.update(self.top_level_windows(sizes=True))
                except Exception:
                    pass
                self._stop_watch.wait(0.1)

        self._stop_watch = threading.Event()
        thread = threading.Thread(target=run, daemon=True)
        thread.start()
        self.watchers.append(thread)
        return seen

    def top_level_windows_named(self, part):
        return [w for w in self.top_level_windows() if part in w[1]]

    def wait_exit_watching_windows(self, trainer, timeout, part="Quillon"):
        """Waits for the trainer's end while watching for a window whose name
        holds `part`; returns (status, windows seen)."""
        seen = set()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for w in self.top_level_windows_named(part):
                seen.add(w)
            status = trainer.wait_exit(0.05)
            if status is not None:
                return status, seen
        return None, seen

    def window_geometry(self, window):
        out = run_tool(["xwininfo", "-id", str(window)], self.env()).stdout.decode()
        width = int(re.search(r"Width: (\d+)", out).group(1))
        height = int(re.search(r"Height: (\d+)", out).group(1))
        return width, height

    def window_title(self, window):
        out = run_tool(["xprop", "-id", str(window), "_NET_WM_NAME"], self.env(),
                       check_status=False).stdout.decode("utf-8", "replace")
        m = re.search(r'= "(.*)"$', out.strip())
        if not m:
            out = run_tool(["xprop", "-id", str(window), "WM_NAME"], self.env()).stdout.decode(
                "utf-8", "replace")
            m = re.search(r'= "(.*)"$', out.strip())
        check(m, "window %d has no title: %r" % (window, out))
        return m.group(1).replace('\\"', '"').replace("\\\\", "\\")

    def screenshot(self, window, label):
        """The window's pixels now, kept as a PNG file with the case's
        artifacts."""
        self.shot_count += 1
        path = os.path.join(self.artifacts, "%02d-%s.png" % (self.shot_count, label))
        if self.grabber is None:
            self.grabber = WindowGrabber(self.x.display)
        width, height, rgb = self.grabber.grab(window)
        return Image(path, width, height, rgb)

    def click(self, window, x, y, hold=0.15):
        self.xdotool("mousemove", "--window", window, x, y)
        time.sleep(0.05)
        self.xdotool("mousedown", "1")
        time.sleep(hold)
        self.xdotool("mouseup", "1")

    def drag(self, window, x1, y1, x2, y2, steps=8, step_time=0.06):
        self.xdotool("mousemove", "--window", window, x1, y1)
        time.sleep(0.05)
        self.xdotool("mousedown", "1")
        time.sleep(0.3)
        for i in range(1, steps + 1):
            x = x1 + (x2 - x1) * i // steps
            y = y1 + (y2 - y1) * i // steps
            self.xdotool("mousemove", "--window", window, x, y)
            time.sleep(step_time)
        time.sleep(0.3)
        self.xdotool("mouseup", "1")

    def key(self, window, name):
        # Keyboard focus follows the pointer: keep the pointer over the window.
        self.xdotool("mousemove", "--window", window, 5, 5)
        self.xdotool("key", "--window", window, name)

    def close_window(self, window):
        send_close_request(self.x.display, window)
