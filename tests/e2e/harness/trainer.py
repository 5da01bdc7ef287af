"""The running trainer: its process, and its standard output and standard
error read line by line as they come."""

import os
import re
import subprocess
import threading
import time

from .common import CaseFailure, log
from .output import Exercise
from .processes import Process


class Line:
    def __init__(self, index, time_, text):
        self.index = index
        self.time = time_
        self.text = text

    def __repr__(self):
        return "Line(%d, %r)" % (self.index, self.text)


class Trainer:
    def __init__(self, harness, argv, env, cwd):
        self.harness = harness
        self.lines = []
        self.errors = []
        self.lock = threading.Lock()
        self.changed = threading.Condition(self.lock)
        self.started = time.monotonic()
        self.process = Process("trainer", argv, env=env, cwd=cwd, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
        self.pid = self.process.pid
        self.readers = [
            threading.Thread(target=self._read, args=(self.process.popen.stdout, self.lines),
                             daemon=True),
            threading.Thread(target=self._read, args=(self.process.popen.stderr, self.errors),
                             daemon=True)]
        for r in self.readers:
            r.start()

    def _read(self, stream, target):
        for raw in iter(stream.readline, b""):
            text = raw.decode("utf-8", errors="replace").rstrip("\r\n")
            with self.changed:
                target.append(Line(len(target), time.monotonic(), text))
                self.changed.notify_all()
        with self.changed:
            self.changed.notify_all()

    # Output -----------------------------------------------------------------

    def line_count(self):
        with self.lock:
            return len(self.lines)

    def find_lines(self, pattern, start=0, stream="stdout"):
        regex = re.compile(pattern)
        with self.lock:
            lines = list(self.lines if stream == "stdout" else self.errors)
        return [l for l in lines[start:] if regex.search(l.text)]

    def wait_for_line(self, pattern, timeout, start=0, stream="stdout"):
        """The first line from index `start` on that matches the regular
        expression; fails the case after `timeout` seconds."""
        regex = re.compile(pattern)
        deadline = time.monotonic() + timeout
        target = self.lines if stream == "stdout" else self.errors
        with self.changed:
            pos = start
            while True:
                while pos < len(target):
                    line = target[pos]
                    m = regex.search(line.text)
                    if m:
                        line.match = m
                        return line
                    pos += 1
                left = deadline - time.monotonic()
                if left <= 0:
                    raise CaseFailure("no %s line matching %r within %.0f s" % (stream, pattern, timeout))
                if self.process.popen.poll() is not None and all(not r.is_alive() for r in self.readers):
                    raise CaseFailure("the trainer ended (status %s) before a %s line matching %r"
                                      % (self.process.popen.returncode, stream, pattern))
                self.changed.wait(min(left, 0.2))

    def stdout_text(self):
        with self.lock:
            return "\n".join(l.text for l in self.lines)

    def stderr_text(self):
        with self.lock:
            return "\n".join(l.text for l in self.errors)

    # Exercises ----------------------------------------------------------------

    def wait_for_exercise(self, timeout, start=0):
        """Waits for the next announced exercise and returns it."""
        head = self.wait_for_line(r"^-{37}$", timeout, start)
        last = self.wait_for_line(r"^Intervall : ", 5, head.index)
        with self.lock:
            block = self.lines[head.index:last.index + 1]
        return Exercise(block)

    # Process ------------------------------------------------------------------

    def running(self):
        return self.process.running()

    def wait_exit(self, timeout):
        status = self.process.wait(timeout)
        if status is not None:
            for r in self.readers:
                r.join(5)
        return status

    def scheduling(self):
        """How the trainer's threads fared, from /proc: [(thread name,
        seconds on a processor, seconds waiting for one)] since the start.
        Time spent runnable but waiting shows a machine too busy for it."""
        found = []
        base = "/proc/%d/task" % self.pid
        try:
            tasks = sorted(os.listdir(base), key=int)
        except OSError:
            return found
        for tid in tasks:
            try:
                with open(os.path.join(base, tid, "comm")) as f:
                    name = f.read().strip()
                with open(os.path.join(base, tid, "schedstat")) as f:
                    ran, waited = [int(v) for v in f.read().split()[:2]]
            except (OSError, ValueError):
                continue
            found.append((name, ran / 1e9, waited / 1e9))
        return found

    def scheduling_report(self):
        threads = self.scheduling()
        if not threads:
            return "trainer threads: not readable"
        seconds = time.monotonic() - self.started
        ran = sum(t[1] for t in threads)
        waited = sum(t[2] for t in threads)
        main = threads[0]
        busiest = sorted(threads[1:], key=lambda t: -t[1])[:3]
        return ("trainer threads over %.1f s: %.1f s on a processor, %.2f s runnable but waiting "
                "(%.0f ms a second); main thread %.1f s, waited %.2f s; %s" % (
                    seconds, ran, waited, 1000 * waited / max(seconds, 0.001), main[1], main[2],
                    ", ".join("%s %.1f s, waited %.2f s" % t for t in busiest)))

    def stop(self):
        if self.process.running():
            log(self.scheduling_report())
        self.process.stop()
        for r in self.readers:
            r.join(2)
