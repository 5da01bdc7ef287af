"""The microphone feeder: the test signal into the pipe source's FIFO."""

import array
import fcntl
import os
import select
import subprocess
import sys
import threading
import time

from .common import RATE, check, log
from .servers import PulseServer
from .signals import Silence


class Feeder:
    """Writes the microphone signal into the pipe source's FIFO in real time.

    The pipe source has no clock: it reads whatever the FIFO holds as soon
    as it can, and reads nothing while no client records from it (the
    trainer stops its capture during the feedback and the pause). So the
    feeder keeps its own schedule, RATE samples a second and LEAD seconds
    ahead of real time, and writes without blocking:

    - a server that is only slow (a busy machine) gets every sample, late:
      the feeder holds what the FIFO cannot take and writes it when it can,
      as a sound card's buffer would;
    - a server that takes nothing for STALL seconds is asked whether its
      microphone has a listener. While nobody listens, real time goes on
      and nothing is owed: the samples of that time are "unheard", and the
      schedule starts again from now once the server reads again, so the
      next listener gets no burst of old sound;
    - samples that were due while somebody listened but that the feeder
      could not deliver within CATCH_UP seconds (the feeder or the server
      held up for that long) are "dropped": a loss that falsifies what the
      trainer hears, reported by stats().

    The feeder never blocks, so it can never hold up the case."""

    CHUNK = 441  # 10 ms
    LEAD = 0.1  # seconds written ahead of real time
    STALL = 0.3  # seconds without a read before the server is asked why
    CATCH_UP = 1.0  # seconds of delay that are still delivered late
    PIPE_SIZE = 8192  # bytes: after a stall the FIFO holds at most 93 ms of old sound

    def __init__(self, fifo, pulse=None):
        self.fifo = fifo
        self.pulse = pulse
        self.signal = Silence()
        self.lock = threading.Lock()
        self.stopping = threading.Event()
        self.samples_written = 0  # generated on the schedule
        self.samples_dropped = 0  # due while somebody listened, never delivered
        self.samples_delivered = 0  # taken by the FIFO
        self.samples_unheard = 0  # due while nobody listened
        self.write_errors = 0
        self.last_write_error = ""
        self.late_restarts = 0  # schedule restarts after a loss
        self.stalls = 0  # times the server took nothing for STALL seconds
        self.stalls_here = 0
        self.unheard_restarts = 0  # schedule restarts after nobody listened
        self.longest_wait = 0.0  # longest time the FIFO stayed full, seconds
        self.most_behind = 0.0  # most the delivery lagged behind its schedule, seconds
        self.error = None
        self.changes = []  # (monotonic time, description)
        deadline = time.monotonic() + 10
        while True:
            try:
                self.fd = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
                break
            except OSError:
                check(time.monotonic() < deadline, "the microphone FIFO has no reader")
                time.sleep(0.05)
        # A small pipe keeps what the server has not read yet short: a
        # change of the signal reaches the microphone within a few
        # milliseconds even after the server stopped reading for a while.
        try:
            fcntl.fcntl(self.fd, 1031, self.PIPE_SIZE)  # F_SETPIPE_SZ
        except OSError:
            pass
        self.thread = threading.Thread(target=self._run, name="feeder", daemon=True)
        self.thread.start()

    def sing(self, sig):
        with self.lock:
            self.signal = sig
            self.changes.append((time.monotonic(), sig.describe()))
        log("microphone:", sig.describe())

    def silence(self):
        self.sing(Silence())

    def _run(self):
        try:
            self._feed()
        except BaseException as e:  # noqa: B902 - reported by stats()
            self.error = "%s: %s" % (type(e).__name__, e)
            log("microphone feeder failed:", self.error)

    def _source_listened(self):
        """Whether the microphone source has a recording client now
        (PulseAudio names its state RUNNING); True when it cannot be told,
        so that a loss is never hidden."""
        if self.pulse is None:
            return True
        try:
            out = subprocess.run(["pactl", "list", "sources", "short"],
                                 env=self.pulse.client_env(os.environ), stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL, timeout=5).stdout.decode()
        except (OSError, subprocess.TimeoutExpired):
            return True
        for line in out.splitlines():
            fields = line.split()
            if len(fields) >= 2 and fields[1] == PulseServer.SOURCE:
                return fields[-1] == "RUNNING"
        return True

    def _restart(self, now):
        """Starts the schedule again from now: the samples due are those
        generated from here on."""
        self.start = now
        self.base = self.samples_written

    def _due(self, now):
        return self.base + int((now - self.start + self.LEAD) * RATE)

    def _feed(self):
        self._restart(time.monotonic())
        pending = b""
        full_since = None  # when the FIFO began to refuse writes
        nobody_listens = False
        while not self.stopping.is_set():
            now = time.monotonic()
            if nobody_listens:
                # Wait until the server reads again; what was due meanwhile
                # is owed to nobody, and the schedule starts from now.
                if not select.select([], [self.fd], [], 0)[1]:
                    self.stopping.wait(0.01)
                    continue
                self.samples_unheard += max(0, self._due(now) - self.samples_written)
                self.unheard_restarts += 1
                self.longest_wait = max(self.longest_wait, now - full_since)
                self._restart(now)
                nobody_listens = False
                full_since = None
            if pending:
                try:
                    n = os.write(self.fd, pending)
                except BlockingIOError:
                    n = 0
                except OSError as e:
                    # No reader at all (the server is gone): nobody hears.
                    self.write_errors += 1
                    self.last_write_error = str(e)
                    self.samples_unheard += len(pending) // 2
                    pending = b""
                    self.stopping.wait(0.05)
                    continue
                if n:
                    pending = pending[n:]
                    self.samples_delivered += n // 2
                    if full_since is not None:
                        self.longest_wait = max(self.longest_wait, now - full_since)
                        full_since = None
                elif full_since is None:
                    full_since = now
                elif now - full_since > self.STALL * (1 + self.stalls_here):
                    # Asked once per STALL of this stall; a slow server that
                    # listens is made good by delivering late (below).
                    self.stalls_here += 1
                    if self.stalls_here == 1:
                        self.stalls += 1
                    listened = self._source_listened()
                    if listened and select.select([], [self.fd], [], 0)[1]:
                        # The server reads again: a client began to record
                        # while it was asked. A server that had a listener
                        # all along but could not read would not have
                        # answered first, so the stall was nobody's.
                        listened = False
                    if not listened:
                        # What waits for the FIFO is old sound nobody heard.
                        self.samples_unheard += len(pending) // 2
                        pending = b""
                        nobody_listens = True
                        continue
            if full_since is None:
                self.stalls_here = 0
            if not pending:
                due = self._due(now)
                behind = (due - self.samples_written) / RATE - self.LEAD
                self.most_behind = max(self.most_behind, behind)
                if behind > self.CATCH_UP:
                    # The feeder or a listening server was held up for longer
                    # than a late delivery can make good.
                    self.samples_dropped += due - self.samples_written
                    self.late_restarts += 1
                    log("microphone feeder: %.2f s behind its schedule, restarts it" % behind)
                    self._restart(now)
                    due = self._due(now)
                if self.samples_written < due:
                    count = min(due - self.samples_written, self.PIPE_SIZE // 2)
                    out = array.array("h")
                    with self.lock:
                        self.signal.fill(out, count)
                    if sys.byteorder == "big":
                        out.byteswap()
                    self.samples_written += count
                    pending = out.tobytes()
                    continue
            self.stopping.wait(0.005)

    def stats(self):
        return ("feeder: %.1f s generated, %.1f s delivered, %.1f s dropped, %.1f s unheard "
                "(%d stalls, %d restarts after nobody listened), %d restarts after a loss, "
                "longest wait %.2f s, most behind %.2f s, %d write errors %s, %s" % (
                    self.samples_written / RATE, self.samples_delivered / RATE,
                    self.samples_dropped / RATE, self.samples_unheard / RATE, self.stalls,
                    self.unheard_restarts, self.late_restarts, self.longest_wait,
                    self.most_behind, self.write_errors, self.last_write_error,
                    "running" if self.thread.is_alive() else "ended (%s)" % self.error))

    def stop(self):
        self.stopping.set()
        self.thread.join(5)
        try:
            os.close(self.fd)
        except OSError:
            pass
