"""The recorder of what the trainer played: the null sink's monitor."""

import array
import subprocess
import sys
import threading
import time
import wave

from .analysis import dropouts, estimate_pitch, note_onsets, note_sequence, rms
from .common import RATE, check
from .processes import Process
from .servers import PulseServer


class Recorder:
    """Records the null sink's monitor and keeps the recording's own clock.

    The null sink plays by the system's monotonic clock, the clock of the
    case: sample i of the recording sounded at `anchor` + i / RATE. The
    anchor is the earliest of (arrival time - samples received so far /
    RATE) over all arrivals, the arrival that came with the least delay;
    later arrivals may be late by any amount (a busy machine, a reader held
    up) without moving a sample's time. Slices are taken by sample position,
    never by the time the bytes happened to arrive."""

    LATENCY_MS = 20

    def __init__(self, pulse, env):
        self.chunks = []  # (arrival time, array of samples)
        self.samples = array.array("h")
        self.anchor = None  # monotonic time of sample 0
        self.most_late = 0.0  # latest arrival against the anchor, seconds
        self.late_now = 0.0
        self.lock = threading.Lock()
        self.arrived = threading.Condition(self.lock)
        self.process = Process(
            "parec", ["parec", "-d", PulseServer.SINK + ".monitor",
                      "--latency-msec=%d" % self.LATENCY_MS, "--raw",
                      "--format=s16le", "--rate=%d" % RATE, "--channels=1"],
            env=pulse.client_env(env), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.thread = threading.Thread(target=self._run, name="recorder", daemon=True)
        self.thread.start()
        # An idle sink delivers its first samples late: wait until they flow.
        deadline = time.monotonic() + 10
        while not self.chunks:
            check(time.monotonic() < deadline, "the recorder received nothing from the sink monitor")
            time.sleep(0.05)

    def _run(self):
        stream = self.process.popen.stdout
        rest = b""
        while True:
            data = stream.read1(8192) if hasattr(stream, "read1") else stream.read(8192)
            if not data:
                break
            now = time.monotonic()
            data = rest + data
            usable = len(data) - len(data) % 2
            rest = data[usable:]
            samples = array.array("h")
            samples.frombytes(data[:usable])
            if sys.byteorder == "big":
                samples.byteswap()
            with self.arrived:
                self.chunks.append((now, samples))
                self.samples.extend(samples)
                start = now - len(self.samples) / RATE
                if self.anchor is None or start < self.anchor:
                    self.anchor = start
                self.late_now = start - self.anchor
                self.most_late = max(self.most_late, self.late_now)
                self.arrived.notify_all()
        with self.arrived:
            self.arrived.notify_all()

    def position(self, t):
        """The sample position of the monotonic time t."""
        with self.lock:
            return int(round((t - self.anchor) * RATE))

    def time_of(self, position):
        with self.lock:
            return self.anchor + position / RATE

    def slice(self, t_from, t_to):
        """(the time of its first sample, the samples) of what sounded
        between two monotonic times, as far as it is recorded."""
        with self.lock:
            count = len(self.samples)
            i0 = max(0, min(count, int(round((t_from - self.anchor) * RATE))))
            i1 = max(i0, min(count, int(round((t_to - self.anchor) * RATE))))
            return self.anchor + i0 / RATE, self.samples[i0:i1]

    def samples_between(self, t_from, t_to):
        """The samples that sounded between two monotonic times (those
        recorded so far)."""
        return self.slice(t_from, t_to)[1]

    def wait_until(self, t, timeout=15):
        """Waits until the samples up to the time t have been recorded."""
        deadline = time.monotonic() + max(0.0, t - time.monotonic()) + timeout
        with self.arrived:
            while len(self.samples) < (t - self.anchor) * RATE:
                left = deadline - time.monotonic()
                check(left > 0, "the recorder is %.1f s behind: %s"
                      % ((t - self.anchor) - len(self.samples) / RATE, self._stats()))
                check(self.thread.is_alive(), "the recorder ended: %s" % self._stats())
                self.arrived.wait(min(left, 0.2))

    def _stats(self):
        return ("recorder: %.1f s recorded in %.1f s, arrivals up to %.2f s late (now %.2f s)"
                % (len(self.samples) / RATE, time.monotonic() - self.anchor, self.most_late,
                   self.late_now))

    def stats(self):
        """The recording's figures, with the breaks in what was played (a
        player that fell behind)."""
        with self.lock:
            text = self._stats()
            samples = self.samples[:]
        breaks = dropouts(samples)
        return "%s; %d breaks in the sound%s" % (
            text, len(breaks), " (%s)" % ", ".join(
                "%.1f ms at %.2f s" % (1000.0 * n / RATE, p / RATE) for p, n in breaks[:8])
            if breaks else "")

    def first_note(self, t_from, t_to, threshold=100.0, length=0.25):
        """The first note that starts between two times: (its time, its
        fundamental in Hz), or None when nothing starts there. The slice
        must begin in silence or in a fading sound."""
        self.wait_until(t_to)
        t0, samples = self.slice(t_from, t_to)
        onsets = [p for p in note_onsets(samples) if rms(samples[p:p + 2205]) > threshold]
        if not onsets:
            return None
        onset = onsets[0]
        start = onset + int(0.03 * RATE)
        hz = estimate_pitch(samples[start:start + int(length * RATE)])
        return t0 + onset / RATE, hz

    def notes(self, t_from, t_to):
        """[(time, MIDI note)] of the notes that start between two times."""
        self.wait_until(t_to)
        t0, samples = self.slice(t_from, t_to)
        return [(t0 + t, m) for t, m in note_sequence(samples)]

    def save(self, path, t_from=None, t_to=None):
        samples = self.samples_between(t_from or 0, t_to or time.monotonic())
        write_wav(path, samples)

    def stop(self):
        self.process.stop()
        self.thread.join(5)


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(samples.tobytes())
