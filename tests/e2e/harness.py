"""End-to-end harness for the trainer.

Every case gets its own desktop and sound system:

- an Xvfb server on a free display (no window manager);
- a private PulseAudio server with a null sink as the default output (the
  speaker) and a pipe source as the default input (the microphone);
- a microphone feeder that writes 16-bit mono 44,100 Hz samples into the pipe
  source's FIFO in real time (silence when nothing is sung);
- a recorder of the null sink's monitor, with a pitch estimate of what the
  trainer played;
- the trainer itself, its standard output read line by line as it comes.

Every helper process runs in a process group of its own and is ended by its
process id when the case ends, also when it fails. Only the Python standard
library is used.
"""

import argparse
import array
import ctypes
import ctypes.util
import fcntl
import math
import os
import random
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback

RATE = 44100
CONVERT = "/usr/bin/convert"  # ImageMagick's own convert, by its full path
OPENAL_LIBRARY = "/usr/lib/x86_64-linux-gnu/libopenal.so.1"

# Colours of the screen that several cases check.
CLEAR_COLOUR = (109, 184, 203)
SUCCESS_GREEN = (155, 255, 155)
FAILURE_RED = (255, 155, 155)
LISTENING_WHITE = (255, 255, 255)
DRIVER_PANEL = (255, 255, 155)

# Interval class of 0 to 12 semitones: the lesson matrix's column (and, for
# the lower tones of a lesson, its row).
INTERVAL_CLASS = [0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 6, 6, 7]

NOTE_NAMES = ["c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "h"]


class CaseFailure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise CaseFailure(message)


def log(*parts):
    print("[e2e %7.2f]" % (time.monotonic() - _T0), *parts, flush=True)


_T0 = time.monotonic()


ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")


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


# --------------------------------------------------------------------------
# Notes and frequencies

SAMPLE0_HZ = 65.40639  # piano sample 0 is the c two octaves below c'' (C2)
SAMPLE0_MIDI = 36


def note_index_frequency(index):
    """Frequency of the piano's note index (sample i is i semitones above C2)."""
    return SAMPLE0_HZ * 2.0 ** (index / 12.0)


def frequency_to_midi(hz):
    return 69.0 + 12.0 * math.log2(hz / 440.0)


def midi_name(midi):
    m = int(round(midi))
    return "%s%d" % (NOTE_NAMES[m % 12], m // 12 - 1)


# --------------------------------------------------------------------------
# Processes


def _set_parent_death_signal():
    # Runs in the child before exec: the child dies with the harness, even
    # when the harness itself is killed without a chance to tear down.
    try:
        libc = ctypes.CDLL(None)
        libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except Exception:
        pass


class Process:
    """A helper process in a process group of its own, ended by its id."""

    def __init__(self, name, argv, env=None, cwd=None, stdout=None, stderr=None,
                 stdin=subprocess.DEVNULL, pass_fds=()):
        self.name = name
        self.argv = argv
        self.popen = subprocess.Popen(
            argv, env=env, cwd=cwd, stdout=stdout, stderr=stderr, stdin=stdin,
            pass_fds=pass_fds, start_new_session=True,
            preexec_fn=_set_parent_death_signal)
        self.pid = self.popen.pid

    def running(self):
        return self.popen.poll() is None

    def wait(self, timeout):
        try:
            return self.popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self, grace=2.0):
        """Ends the process group by the process's id: TERM, then KILL."""
        if self.popen.poll() is None:
            try:
                os.killpg(self.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            if self.wait(grace) is None:
                try:
                    os.killpg(self.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                self.wait(grace)
        else:
            # The leader is gone; members of its group may still be there.
            try:
                os.killpg(self.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass


def run_tool(argv, env, timeout=10, check_status=True):
    """Runs a short-lived tool and returns its completed process."""
    result = subprocess.run(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=timeout, start_new_session=True)
    if check_status and result.returncode != 0:
        raise CaseFailure("%s failed (%d): %s" % (" ".join(argv), result.returncode,
                                                   result.stderr.decode(errors="replace").strip()))
    return result


# --------------------------------------------------------------------------
# X server


class XServer:
    def __init__(self, workdir, log_dir):
        self.workdir = workdir
        read_fd, write_fd = os.pipe()
        self.log = open(os.path.join(log_dir, "xvfb.log"), "wb")
        self.process = Process(
            "Xvfb", ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp", "-noreset"],
            stdout=self.log, stderr=self.log, pass_fds=(write_fd,))
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            check(left > 0 and self.process.running(), "Xvfb did not report its display")
            ready, _, _ = select.select([read_fd], [], [], left)
            if ready:
                chunk = os.read(read_fd, 64)
                check(chunk, "Xvfb closed its display pipe")
                number += chunk
        os.close(read_fd)
        self.display = ":" + number.decode().strip()
        env = dict(os.environ, DISPLAY=self.display)
        while True:
            if subprocess.run(["xdpyinfo"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=10).returncode == 0:
                break
            check(time.monotonic() < deadline, "Xvfb display %s never answered" % self.display)
            time.sleep(0.05)
        log("Xvfb on display", self.display)

    def stop(self):
        self.process.stop()
        self.log.close()


# --------------------------------------------------------------------------
# PulseAudio


class PulseServer:
    SINK = "speaker"
    SOURCE = "microphone"

    def __init__(self, workdir, log_dir):
        self.home = os.path.join(workdir, "pulse-home")
        self.runtime = os.path.join(workdir, "pulse-run")
        os.makedirs(self.home)
        os.makedirs(self.runtime, mode=0o700)
        os.chmod(self.runtime, 0o700)
        self.socket = os.path.join(self.runtime, "native")
        self.fifo = os.path.join(self.runtime, "microphone.fifo")
        config = os.path.join(workdir, "pulse.pa")
        with open(config, "w") as f:
            f.write("load-module module-native-protocol-unix auth-anonymous=1 socket=%s\n" % self.socket)
            f.write("load-module module-null-sink sink_name=%s\n" % self.SINK)
            f.write("load-module module-pipe-source source_name=%s file=%s "
                    "format=s16le rate=%d channels=1\n" % (self.SOURCE, self.fifo, RATE))
            f.write("set-default-sink %s\n" % self.SINK)
            f.write("set-default-source %s\n" % self.SOURCE)
        self.server = "unix:" + self.socket
        self.config = config
        self.log = None
        self.start("pulseaudio.log", log_dir)
        log("PulseAudio at", self.server)

    def start(self, log_name, log_dir):
        """Starts the server on its configuration (again, after it was
        killed) and waits until it answers."""
        if self.log:
            self.log.close()
        self.log = open(os.path.join(log_dir, log_name), "wb")
        self.process = Process(
            "pulseaudio", ["pulseaudio", "-n", "-F", self.config, "--daemonize=no", "--system=false",
                           "--exit-idle-time=-1", "--use-pid-file=no", "--realtime=no",
                           "--high-priority=no", "--log-target=stderr"],
            env=self._env(os.environ), stdout=self.log, stderr=self.log)
        deadline = time.monotonic() + 15
        while True:
            check(self.process.running(), "pulseaudio ended at start (see %s)" % log_name)
            if subprocess.run(["pactl", "info"], env=self.client_env(os.environ),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=10).returncode == 0:
                break
            check(time.monotonic() < deadline, "pulseaudio never answered")
            time.sleep(0.05)

    def _env(self, base):
        env = dict(base)
        env.update(HOME=self.home, XDG_RUNTIME_DIR=self.runtime, PULSE_RUNTIME_PATH=self.runtime)
        for name in ("PULSE_SERVER", "PULSE_SINK", "PULSE_SOURCE", "DISPLAY"):
            env.pop(name, None)
        return env

    def client_env(self, base):
        env = dict(base)
        env["PULSE_SERVER"] = self.server
        env.pop("PULSE_SINK", None)
        env.pop("PULSE_SOURCE", None)
        return env

    def stop(self):
        self.process.stop()
        self.log.close()


# --------------------------------------------------------------------------
# Signals for the microphone


class Silence:
    def describe(self):
        return "silence"

    def fill(self, out, count):
        out.extend([0] * count)


class Voice:
    """A voice-like tone: a fundamental with a few weaker harmonics, a slight
    vibrato and some breath noise."""

    TABLE_SIZE = 4096

    def __init__(self, hz, level=0.35, harmonics=(1.0, 0.45, 0.25, 0.12, 0.06),
                 vibrato_depth=0.002, vibrato_rate=5.3, noise=0.02, seed=1):
        self.hz = float(hz)
        self.level = level
        self.vibrato_depth = vibrato_depth
        self.vibrato_rate = vibrato_rate
        self.noise = noise
        self.random = random.Random(seed)
        total = sum(harmonics)
        peak = 0.0
        table = []
        for i in range(self.TABLE_SIZE):
            x = 2 * math.pi * i / self.TABLE_SIZE
            v = sum(a * math.sin((k + 1) * x + 0.3 * k) for k, a in enumerate(harmonics)) / total
            table.append(v)
            peak = max(peak, abs(v))
        scale = level * 32767.0 / peak
        self.table = [v * scale for v in table]
        self.phase = 0.0
        self.vibrato_phase = 0.0

    def describe(self):
        return "voice %.2f Hz (%s)" % (self.hz, midi_name(frequency_to_midi(self.hz)))

    def fill(self, out, count):
        table = self.table
        size = self.TABLE_SIZE
        base = self.hz * size / RATE
        phase = self.phase
        vib_step = 2 * math.pi * self.vibrato_rate / RATE
        vib = self.vibrato_phase
        noise_amp = self.noise * 32767.0
        rnd = self.random.random
        depth = self.vibrato_depth
        sin = math.sin
        for _ in range(count):
            phase += base * (1.0 + depth * sin(vib))
            vib += vib_step
            if phase >= size:
                phase -= size
            v = table[int(phase)] + noise_amp * (rnd() - 0.5)
            out.append(int(v))
        self.phase = phase
        self.vibrato_phase = vib % (2 * math.pi)


class NoiseBurst:
    """Loud white noise, near full scale."""

    def __init__(self, level=0.95, seed=7):
        self.level = level
        self.random = random.Random(seed)

    def describe(self):
        return "noise burst"

    def fill(self, out, count):
        a = self.level * 32767.0
        rnd = self.random.random
        for _ in range(count):
            out.append(int(a * (2.0 * rnd() - 1.0)))


class Clipped:
    """A tone driven far beyond full scale and clipped to the rails."""

    def __init__(self, hz, drive=6.0):
        self.hz = float(hz)
        self.drive = drive
        self.phase = 0.0

    def describe(self):
        return "clipped tone %.2f Hz" % self.hz

    def fill(self, out, count):
        step = 2 * math.pi * self.hz / RATE
        phase = self.phase
        drive = self.drive * 32767.0
        sin = math.sin
        for _ in range(count):
            v = drive * sin(phase)
            phase += step
            out.append(32767 if v > 32767 else (-32768 if v < -32768 else int(v)))
        self.phase = phase % (2 * math.pi)


class Constant:
    """A microphone stuck at one value (a rail, for a saturated input)."""

    def __init__(self, value):
        self.value = int(value)

    def describe(self):
        return "constant %d" % self.value

    def fill(self, out, count):
        out.extend([self.value] * count)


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


# --------------------------------------------------------------------------
# Recorder of what the trainer played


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
    import wave
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(samples.tobytes())


def rms(samples):
    if not samples:
        return 0.0
    return math.sqrt(sum(s * s for s in samples) / len(samples))


def find_onsets(samples, threshold, window=441, gap=0.25):
    """Sample positions where the level rises above the threshold after at
    least `gap` seconds below it (or from the start)."""
    onsets = []
    quiet_since = 0
    quiet = True
    for start in range(0, len(samples) - window, window):
        level = rms(samples[start:start + window])
        if level > threshold:
            if quiet and (not onsets or start - quiet_since >= gap * RATE):
                onsets.append(start)
            quiet = False
        else:
            if not quiet:
                quiet_since = start
            quiet = True
    return onsets


def estimate_pitch(samples, low=50.0, high=1500.0):
    """Fundamental frequency of a short slice (YIN on a 22,050 Hz copy), or
    None when the slice holds no clear periodic sound."""
    if len(samples) < 4096:
        return None
    x = [(samples[i] + samples[i + 1]) * 0.5 for i in range(0, len(samples) - 1, 2)]
    rate = RATE / 2.0
    mean = sum(x) / len(x)
    x = [v - mean for v in x]
    max_lag = int(rate / low) + 2
    min_lag = max(2, int(rate / high))
    width = min(len(x) - max_lag - 1, 2048)
    if width < 512:
        return None
    head = x[:width]
    d = [0.0] * (max_lag + 1)
    for lag in range(1, max_lag + 1):
        seg = x[lag:lag + width]
        d[lag] = sum((a - b) * (a - b) for a, b in zip(head, seg))
    # Cumulative mean normalised difference.
    cmnd = [1.0] * (max_lag + 1)
    running = 0.0
    for lag in range(1, max_lag + 1):
        running += d[lag]
        cmnd[lag] = d[lag] * lag / running if running > 0 else 1.0
    chosen = None
    for lag in range(min_lag, max_lag):
        if cmnd[lag] < 0.15:
            while lag + 1 < max_lag and cmnd[lag + 1] < cmnd[lag]:
                lag += 1
            chosen = lag
            break
    if chosen is None:
        best = min(range(min_lag, max_lag), key=lambda k: cmnd[k])
        if cmnd[best] > 0.35:
            return None
        chosen = best
    # Parabolic interpolation around the minimum of d.
    a, b, c = d[chosen - 1], d[chosen], d[chosen + 1]
    denom = a - 2 * b + c
    shift = 0.5 * (a - c) / denom if denom != 0 else 0.0
    return rate / (chosen + shift)


_TWIDDLES = {}


def _twiddles(size):
    """The twiddle factors of one stage of a transform, made once a size."""
    found = _TWIDDLES.get(size)
    if found is None:
        step = -2j * math.pi / size
        found = [complex(math.cos(step.imag * k), math.sin(step.imag * k)) for k in range(size // 2)]
        _TWIDDLES[size] = found
    return found


def _fft(values):
    """In-place iterative radix-2 FFT of a list of complex numbers."""
    n = len(values)
    j = 0
    for i in range(1, n):
        bit = n >> 1
        while j & bit:
            j ^= bit
            bit >>= 1
        j |= bit
        if i < j:
            values[i], values[j] = values[j], values[i]
    size = 2
    while size <= n:
        half = size // 2
        twiddles = _twiddles(size)
        for start in range(0, n, size):
            for k in range(half):
                a = values[start + k]
                b = values[start + k + half] * twiddles[k]
                values[start + k] = a + b
                values[start + k + half] = a - b
        size *= 2
    return values


class Spectrum:
    """Magnitude spectrum of a slice (Hann window, 22,050 Hz copy, zero
    padded to 8,192 points: 2.7 Hz a bin)."""

    SIZE = 8192

    def __init__(self, samples):
        x = [(samples[i] + samples[i + 1]) * 0.5 for i in range(0, len(samples) - 1, 2)]
        x = x[:self.SIZE]
        n = len(x)
        self.rate = RATE / 2.0
        values = [0j] * self.SIZE
        for i, v in enumerate(x):
            values[i] = complex(v * (0.5 - 0.5 * math.cos(2 * math.pi * i / max(1, n - 1))), 0)
        self.magnitude = [abs(v) for v in _fft(values)[:self.SIZE // 2]]

    def peak_near(self, hz, tolerance=0.015):
        lo = max(1, int(hz * (1 - tolerance) * self.SIZE / self.rate))
        hi = min(len(self.magnitude) - 1, int(math.ceil(hz * (1 + tolerance) * self.SIZE / self.rate)))
        if hi < lo:
            return 0.0
        return max(self.magnitude[lo:hi + 1])

    def note_strength(self, midi, harmonics=(1.0, 1.0, 0.5)):
        f0 = 440.0 * 2.0 ** ((midi - 69) / 12.0)
        return sum(w * self.peak_near(f0 * (k + 1)) for k, w in enumerate(harmonics)
                   if f0 * (k + 1) < self.rate / 2)


def onset_strength(samples, size=2048, hop=441, low=1000.0, high=8000.0, lag=3):
    """The onset strength of every frame (46 ms frames every 10 ms; frame n
    is centred on sample n * hop + size / 2): how much the logarithmic
    magnitudes between `low` and `high` Hz rose against the frame `lag`
    frames before, each bin compared with the loudest of itself and its two
    neighbours there. Tones that ring on together make their high partials
    beat, which moves single bins up and down from frame to frame; the
    comparison with the neighbours' maximum some 30 ms earlier lets that
    pass and keeps the broad burst of a newly struck string."""
    window = [0.5 - 0.5 * math.cos(2 * math.pi * i / (size - 1)) for i in range(size)]
    lo, hi = int(low * size / RATE), int(high * size / RATE)
    frames = []
    for start in range(0, len(samples) - size, hop):
        values = [complex(samples[start + i] * window[i], 0) for i in range(size)]
        mags = [math.log1p(abs(v) / 100.0) for v in _fft(values)[lo - 1:hi + 1]]
        frames.append([max(mags[k - 1], mags[k], mags[k + 1]) for k in range(1, len(mags) - 1)])
    flux = []
    for n, current in enumerate(frames):
        if n < lag:
            # The first frames have no earlier frame to compare with: a tone
            # that sounds from the slice's start is no onset in it.
            flux.append(0.0)
            continue
        reference = frames[n - lag]
        flux.append(sum(c - r for c, r in zip(current, reference) if c > r))
    return flux


def dropouts(samples, least=0.002, most=0.5, quiet=2, loud=50.0):
    """[(position, length)] of the breaks in a sound: runs of `least` to
    `most` seconds of digital silence between sounds. A playing stream
    that runs dry (its program fell behind) is filled with silence by the
    sound server; where the stream goes on, the sound comes back at once,
    which is no new tone."""
    found = []
    n = len(samples)
    shortest = int(least * RATE)
    i = 0
    while i < n:
        if -quiet <= samples[i] <= quiet:
            j = i
            while j < n and -quiet <= samples[j] <= quiet:
                j += 1
            if (shortest <= j - i <= most * RATE and i >= 441 and j < n
                    and rms(samples[i - 441:i]) > loud):
                found.append((i, j - i))
            i = j
        else:
            i += 1
    return found


def note_onsets(samples, relative=0.04, refractory=0.1, low=1000.0, high=8000.0, contrast=2.0,
                hop=441, size=2048):
    """Sample positions where new notes start: the peaks of the onset
    strength that reach `relative` of the slice's strongest peak and
    `contrast` times the median strength of the half second around them.
    Of two peaks closer than `refractory` seconds the stronger one stays."""
    flux = onset_strength(samples, size=size, hop=hop, low=low, high=high)
    if not flux:
        return []
    top = max(flux)
    if top <= 0:
        return []
    reach = int(0.25 * RATE / hop)
    peaks = []
    for i in range(1, len(flux) - 1):
        v = flux[i]
        if v < relative * top or v < flux[i - 1] or v < flux[i + 1]:
            continue
        around = sorted(flux[max(0, i - reach):i + reach + 1])
        if v < contrast * around[len(around) // 2]:
            continue
        peaks.append(i)
    # The sound's return after a break is left out: the tones go on. Frames
    # reach the return from half a frame before it until their comparison
    # frame (`lag` frames back) has passed it.
    breaks = [p + length for p, length in dropouts(samples)]
    reach_after = size // 2 + 3 * hop
    peaks = [i for i in peaks
             if not any(-size // 2 <= i * hop + size // 2 - end <= reach_after for end in breaks)]
    kept = []
    for i in peaks:
        if kept and (i - kept[-1]) * hop < refractory * RATE:
            if flux[i] > flux[kept[-1]]:
                kept[-1] = i
            continue
        kept.append(i)
    return [i * hop + size // 2 for i in kept]


def note_sequence(samples, **kwargs):
    """[(seconds from the slice's start, MIDI note)] of the notes that start
    in the slice; onsets where no note gains are left out. Each note is
    named from the sound up to the next onset or break (at most 170 ms)."""
    found = []
    onsets = note_onsets(samples, **kwargs)
    # A break in the sound (a player that fell behind) ends what names a note.
    ends = onsets[1:] + [p for p, _ in dropouts(samples)]
    for pos in onsets:
        length = 0.17
        later = [e for e in ends if e > pos]
        if later:
            length = min(length, (min(later) - pos) / RATE - 0.01)
        note = note_at_onset(samples, pos, length=length)
        if note is not None:
            found.append((pos / RATE, note))
    return found


def note_at_onset(samples, onset, length=0.17, candidates=range(28, 88), least_share=0.2):
    """The note (MIDI number) that starts at the onset: the candidate whose
    harmonics gain the most against the slice just before the onset; None
    when no candidate gains at least `least_share` of the strongest note of
    the slice after the onset (a fading sound is no new note)."""
    n = int(length * RATE)
    after = Spectrum(samples[onset + int(0.01 * RATE):onset + int(0.01 * RATE) + n])
    before_start = max(0, onset - n)
    before = Spectrum(samples[before_start:onset]) if onset - before_start > 2048 else None
    best, best_gain, strongest = None, 0.0, 0.0
    for midi in candidates:
        strength = after.note_strength(midi)
        strongest = max(strongest, strength)
        gain = strength - (before.note_strength(midi) if before is not None else 0.0)
        if gain > best_gain:
            best, best_gain = midi, gain
    if best is None or best_gain < least_share * strongest:
        return None
    return best


# --------------------------------------------------------------------------
# Judging a recorded figure by the figure the trainer must play

# The scale figure: the first, second, third, fourth, fifth, third and first
# steps of the key's major scale, each tone queued 200 ms after the moment
# its predecessor was played.
FIGURE_STEPS = [0, 2, 4, 5, 7, 4, 0]
FIGURE_LEAST_GAP = 0.2

# How much earlier than its due time a tone can be heard: OpenAL Soft starts
# a source at its next mixing period (1,024 frames), so two tones played
# 200 ms apart can sound up to one period less apart; the onsets are found
# to one analysis step (441 samples).
GAP_TOLERANCE = (1024 + 441) / RATE


def merge_octave_doubles(heard, least_gap=FIGURE_LEAST_GAP):
    """The tones of a list of heard notes [(time, MIDI note)]: a note of the
    same pitch class as the one before, in another octave and closer than
    `least_gap` to it, is that tone again with its octave misjudged at one
    of the two onsets, not a tone of its own."""
    tones = []
    for when, midi in heard:
        if tones:
            last_when, last_midi = tones[-1]
            if (midi != last_midi and (midi - last_midi) % 12 == 0
                    and when - last_when < least_gap):
                continue
        tones.append((when, midi))
    return tones


def judge_figure(heard, expected_classes, least_gap=FIGURE_LEAST_GAP, most_gap=0.4,
                 tolerance=GAP_TOLERANCE):
    """Judges heard notes [(time, MIDI note)] against the pitch classes the
    trainer must play, each at least `least_gap` seconds after the one
    before. Returns (tones, faults): the tones heard and a list of what is
    wrong (empty when the figure is right). A wrong pitch class, a missing
    or an extra tone, and a tone closer than `least_gap` (less the
    tolerance of the playing and the analysis) to its predecessor are
    faults; a gap above `most_gap` too."""
    tones = merge_octave_doubles(heard, least_gap)
    faults = []
    classes = [m % 12 for _, m in tones]
    expected = list(expected_classes)
    if classes != expected:
        faults.append("heard the pitch classes %s, not %s"
                      % (" ".join(NOTE_NAMES[c] for c in classes),
                         " ".join(NOTE_NAMES[c] for c in expected)))
    for k in range(1, len(tones)):
        gap = tones[k][0] - tones[k - 1][0]
        if gap < least_gap - tolerance:
            faults.append("tone %d (%s) came %.3f s after its predecessor, closer than %.1f s"
                          % (k + 1, midi_name(tones[k][1]), gap, least_gap))
        elif gap > most_gap:
            faults.append("tone %d (%s) came %.3f s after its predecessor, later than %.1f s"
                          % (k + 1, midi_name(tones[k][1]), gap, most_gap))
    return tones, faults


def judge_repeated_tone(pitches, expected_midi):
    """Judges the pitches (Hz, or None) measured just after the onsets of
    tones that must all be the note `expected_midi`, each starting while the
    one before still rings. Returns the faults (empty when all is right).
    Every tone must have a pitch of the right pitch class. Where the ringing
    tone and the new one meet in opposite phase, their fundamentals cancel
    and the measurement lands an octave off; such a slip is the recorder's
    at a minority of the onsets, but a player of the wrong octave moves the
    majority."""
    faults = []
    slips = 0
    for k, hz in enumerate(pitches):
        midi = round(frequency_to_midi(hz)) if hz is not None else None
        if midi is None or (midi - expected_midi) % 12:
            faults.append("tone %d sounded at %s Hz, not %s" % (k, hz, midi_name(expected_midi)))
        elif midi != expected_midi:
            slips += 1
    if slips * 2 >= len(pitches) > 0:
        faults.append("%d of %d tones an octave away from %s"
                      % (slips, len(pitches), midi_name(expected_midi)))
    return faults


def figure_classes(key_note, steps=FIGURE_STEPS):
    return [(key_note + step) % 12 for step in steps]


# --------------------------------------------------------------------------
# Screenshots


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
    import struct
    import zlib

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


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
                ("blue_mask", ctypes.c_ulong)]


_X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


class WindowGrabber:
    """Reads a window's pixels straight from the X server (XGetImage), in a
    few milliseconds and without starting a process, so a screenshot of a
    feedback that shows for two seconds comes in time on a busy machine."""

    def __init__(self, display):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XGetImage.restype = ctypes.POINTER(_XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                     ctypes.POINTER(ctypes.c_ulong)] + [
                                         ctypes.POINTER(ctypes.c_int)] * 2 + [
                                         ctypes.POINTER(ctypes.c_uint)] * 4
        x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x11.XSetErrorHandler.argtypes = [_X_ERROR_HANDLER]
        x11.XSetErrorHandler.restype = ctypes.c_void_p
        self.x11 = x11
        self.errors = 0

        def on_error(dpy, event):
            # Xlib's own handler would end the whole process (a window that
            # went away); count the error instead.
            self.errors += 1
            return 0

        self._handler = _X_ERROR_HANDLER(on_error)
        x11.XSetErrorHandler(self._handler)
        self.dpy = x11.XOpenDisplay(display.encode())
        check(self.dpy, "cannot open display %s" % display)
        self.lock = threading.Lock()

    def grab(self, window):
        """(width, height, RGB bytes) of the window's contents."""
        x11 = self.x11
        with self.lock:
            errors = self.errors
            root = ctypes.c_ulong()
            x, y = ctypes.c_int(), ctypes.c_int()
            w, h, border, depth = (ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(),
                                   ctypes.c_uint())
            ok = x11.XGetGeometry(self.dpy, window, ctypes.byref(root), ctypes.byref(x),
                                  ctypes.byref(y), ctypes.byref(w), ctypes.byref(h),
                                  ctypes.byref(border), ctypes.byref(depth))
            check(ok and self.errors == errors, "window %d has no geometry" % window)
            image = x11.XGetImage(self.dpy, window, 0, 0, w.value, h.value, 0xFFFFFFFF, 2)
            x11.XSync(self.dpy, 0)
            check(bool(image) and self.errors == errors, "window %d could not be read" % window)
            try:
                im = image.contents
                check(im.bits_per_pixel == 32 and im.byte_order == 0
                      and im.red_mask == 0xFF0000 and im.blue_mask == 0xFF,
                      "unexpected pixel layout (%d bits)" % im.bits_per_pixel)
                width, height, stride = im.width, im.height, im.bytes_per_line
                raw = ctypes.string_at(im.data, stride * height)
            finally:
                x11.XDestroyImage(image)
        if stride != 4 * width:
            raw = b"".join(raw[r * stride:r * stride + 4 * width] for r in range(height))
        rgb = bytearray(3 * width * height)
        rgb[0::3] = raw[2::4]
        rgb[1::3] = raw[1::4]
        rgb[2::3] = raw[0::4]
        return width, height, rgb

    def close(self):
        with self.lock:
            if self.dpy:
                self.x11.XCloseDisplay(self.dpy)
                self.dpy = None


# --------------------------------------------------------------------------
# X11 close request through libX11 (there is no window manager)


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("l", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def send_close_request(display, window):
    """Sends WM_DELETE_WINDOW to the window, as a window manager does when
    the user closes it."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    check(dpy, "cannot open display %s" % display)
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.l[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        event.xclient.l[1] = 0  # CurrentTime
        check(x11.XSendEvent(dpy, window, 0, 0, ctypes.byref(event)) != 0, "XSendEvent failed")
        x11.XFlush(dpy)
    finally:
        x11.XCloseDisplay(dpy)


# --------------------------------------------------------------------------
# The trainer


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


class Exercise:
    """An exercise as the trainer announced it on standard output."""

    def __init__(self, block):
        self.lines = block
        self.start = block[0]
        values = {}
        for line in block:
            for key in ("MaxTon", "richtung", "Scala Oben", "Scala Unten", "VorspielTon", "Intervall "):
                prefix = key + ": "
                if line.text.startswith(prefix):
                    rest = line.text[len(prefix):]
                    if key == "MaxTon":
                        m = re.match(r"(-?\d+)\s+max-inter: (-?\d+)$", rest)
                        check(m, "unexpected MaxTon line %r" % line.text)
                        values["MaxTon"] = int(m.group(1))
                        values["max-inter"] = int(m.group(2))
                    else:
                        values[key.strip()] = int(rest)
        for key in ("MaxTon", "richtung", "Scala Oben", "Scala Unten", "VorspielTon", "Intervall"):
            check(key in values, "exercise block lacks %r: %r" % (key, [l.text for l in block]))
        self.tone_count = values["MaxTon"]
        self.max_interval = values["max-inter"]
        self.direction = values["richtung"]
        self.upper = values["Scala Oben"]
        self.lower = values["Scala Unten"]
        self.first_line_tone = values["VorspielTon"]
        self.interval = values["Intervall"]
        self.key_note = self.first_line_tone - self.lower
        if self.direction == 1:
            self.played = self.key_note + self.lower
            self.target_pitch_class = (self.key_note + self.upper) % 12
            self.other = self.played + self.interval
        else:
            self.played = self.key_note + self.upper
            self.target_pitch_class = (self.key_note + self.lower) % 12
            self.other = self.played - self.interval

    def lower_step(self):
        """The exercise's row of the lesson matrix."""
        return INTERVAL_CLASS[self.lower]

    def interval_class(self):
        """The exercise's column of the lesson matrix."""
        return INTERVAL_CLASS[self.interval]

    def played_frequency(self, octave_offset=12):
        return note_index_frequency(self.played + octave_offset)

    def target_frequency(self, octave_offset=12, cents=0.0):
        """The tone to sing: the exercise's other tone, in the octave of the
        played one, shifted by `cents`."""
        return note_index_frequency(self.other + octave_offset) * 2.0 ** (cents / 1200.0)

    def __repr__(self):
        return ("Exercise(dir=%d lower=%d upper=%d key=%d played=%d target=%s interval=%d)"
                % (self.direction, self.lower, self.upper, self.key_note, self.played,
                   NOTE_NAMES[self.target_pitch_class], self.interval))


class Result:
    def __init__(self, exercise, delta, line, before, after):
        self.exercise = exercise
        self.delta = delta
        self.line = line
        self.before = before
        self.after = after
        self.seconds = line.time - exercise.lines[-1].time

    def __repr__(self):
        return "Result(%+d after %.1f s)" % (self.delta, self.seconds)


def wait_for_result(trainer, exercise, timeout=40):
    """Waits for the lesson matrix that the exercise's result prints and
    returns how the exercise's cell changed (+1 a success, -1 a failure,
    0 a failure on a cell at the floor of -2)."""
    start = exercise.lines[-1].index
    before = matrices(trainer, 0)
    before = [m for i, m in before if i < exercise.start.index]
    check(before, "no lesson matrix was printed before the exercise")
    last_row = trainer.wait_for_line(r"^9: ", timeout, start)
    after = [m for i, m in matrices(trainer, start) if i <= last_row.index]
    check(after, "the result's lesson matrix did not parse")
    row, column = exercise.lower_step(), exercise.interval_class()
    delta = after[0][row][column] - before[-1][row][column]
    return Result(exercise, delta, last_row, before[-1], after[0])


def matrices(trainer, start=0):
    """Every complete matrix printed from line `start` on, with the index of
    its last row line: [(index, rows)]."""
    with trainer.lock:
        lines = list(trainer.lines[start:])
    found = []
    rows = []
    for line in lines:
        m = re.match(r"^(\d): ((?: -?\d+){10})$", line.text)
        if not m:
            rows = []
            continue
        row = int(m.group(1))
        if row != len(rows):
            rows = []
            if row != 0:
                continue
        rows.append([int(v) for v in m.group(2).split()])
        if len(rows) == 10:
            found.append((line.index, rows))
            rows = []
    return found


# --------------------------------------------------------------------------
# The harness of one case


class Harness:
    def __init__(self, name, binary, artifacts):
        self.name = name
        self.binary = os.path.abspath(binary)
        self.artifacts = artifacts
        shutil.rmtree(artifacts, ignore_errors=True)
        os.makedirs(artifacts)
        self.workdir = tempfile.mkdtemp(prefix="tralindo-e2e-")
        self.x = None
        self.pulse = None
        self.feeder = None
        self.recorder = None
        self.trainers = []
        self.extra = []
        self.watchers = []
        self._stop_watch = threading.Event()
        self.shot_count = 0
        self.grabber = None
        self.base_env = dict(os.environ)
        for name_ in ("DISPLAY", "PULSE_SERVER", "PULSE_SINK", "PULSE_SOURCE", "ALSOFT_DRIVERS",
                      "ALSOFT_CONF", "TEMP", "TMP", "TMPDIR", "WAYLAND_DISPLAY"):
            self.base_env.pop(name_, None)

    # Set-up -------------------------------------------------------------------

    def start_x(self):
        self.x = XServer(self.workdir, self.artifacts)
        self.base_env["DISPLAY"] = self.x.display
        return self.x

    def start_pulse(self, feeder=True):
        self.pulse = PulseServer(self.workdir, self.artifacts)
        if feeder:
            self.feeder = Feeder(self.pulse.fifo, self.pulse)
        return self.pulse

    def start_recorder(self):
        self.recorder = Recorder(self.pulse, self.base_env)
        return self.recorder

    def start_all(self, recorder=True):
        self.start_x()
        self.start_pulse()
        if recorder:
            self.start_recorder()

    def env(self):
        """Environment of a client of the private desktop and sound server."""
        env = dict(self.base_env)
        if self.pulse:
            env = self.pulse.client_env(env)
        return env

    def trainer_env(self, extra=None):
        home = os.path.join(self.workdir, "trainer-home")
        temp = os.path.join(self.workdir, "trainer-temp")
        runtime = os.path.join(self.workdir, "trainer-run")
        for d in (home, temp, runtime):
            os.makedirs(d, exist_ok=True)
        os.chmod(runtime, 0o700)
        env = self.env()
        env.update(HOME=home, TEMP=temp, XDG_RUNTIME_DIR=runtime)
        # Leak reports of the desktop libraries would end sanitizer runs with
        # a failure status; the trainer's own memory errors are still fatal.
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        if extra:
            for k, v in extra.items():
                if v is None:
                    env.pop(k, None)
                else:
                    env[k] = v
        return env

    def fake_desktop(self):
        """Puts recorders named xdg-open and pkexec first on the PATH: each
        copies its arguments (and xdg-open the file it is given) into a
        folder of the case. Returns that folder."""
        bin_dir = os.path.join(self.workdir, "fake-bin")
        record = os.path.join(self.workdir, "desktop-record")
        os.makedirs(bin_dir, exist_ok=True)
        os.makedirs(record, exist_ok=True)
        xdg_open = os.path.join(bin_dir, "xdg-open")
        with open(xdg_open, "w") as f:
            f.write("#!/bin/sh\n"
                    "# Records what the trainer hands to the desktop: a copy of\n"
                    "# the file first, then (atomically) the argument.\n"
                    "r=%s\n"
                    "n=$(date +%%s%%N)\n"
                    "for try in 1 2 3 4 5; do\n"
                    "  if cp -- \"$1\" \"$r/tmp-$n\" 2>>\"$r/open-$n.err\"; then\n"
                    "    mv \"$r/tmp-$n\" \"$r/open-$n.file\"; break\n"
                    "  fi\n"
                    "  ls -la \"$(dirname \"$1\")\" >>\"$r/open-$n.err\" 2>&1; sleep 0.1\n"
                    "done\n"
                    "printf '%%s\\n' \"$1\" > \"$r/tmp-$n.arg\"\n"
                    "mv \"$r/tmp-$n.arg\" \"$r/open-$n.arg\"\n"
                    "exit 0\n" % record)
        pkexec = os.path.join(bin_dir, "pkexec")
        with open(pkexec, "w") as f:
            f.write("#!/bin/sh\n"
                    "# Stands in for the privilege helper: records and refuses.\n"
                    "printf '%%s\\n' \"$@\" > \"%s/pkexec-$(date +%%s%%N).args\"\n"
                    "exit 127\n" % record)
        os.chmod(xdg_open, 0o755)
        os.chmod(pkexec, 0o755)
        self.base_env["PATH"] = bin_dir + os.pathsep + self.base_env.get("PATH", "/usr/bin:/bin")
        return record

    def opened_documents(self):
        """What the fake xdg-open received so far: [(path argument, copy of
        the file or None)], oldest first."""
        record = os.path.join(self.workdir, "desktop-record")
        found = []
        for name in sorted(os.listdir(record)) if os.path.isdir(record) else []:
            # Only finished records: the recorder writes each argument under
            # a temporary name first and renames it to open-N.arg.
            if name.startswith("open-") and name.endswith(".arg"):
                with open(os.path.join(record, name)) as f:
                    arg = f.read().rstrip("\n")
                copy = os.path.join(record, name[:-4] + ".file")
                found.append((arg, copy if os.path.exists(copy) else None))
        return found

    def wait_for_document(self, count_before, timeout=10):
        """Waits until the desktop was handed one more document than
        `count_before`; returns (path argument, copy of the file)."""
        deadline = time.monotonic() + timeout
        while True:
            docs = self.opened_documents()
            if len(docs) > count_before:
                arg, copy = docs[count_before]
                if copy is None:
                    record = os.path.join(self.workdir, "desktop-record")
                    notes = ""
                    for name in sorted(os.listdir(record)):
                        if name.endswith(".err"):
                            with open(os.path.join(record, name)) as f:
                                notes += f.read()
                    check(False, "the desktop was handed %r, which could not be read: %s" % (arg, notes))
                return arg, copy
            check(time.monotonic() < deadline, "no document was handed to the desktop within %d s"
                  % timeout)
            time.sleep(0.1)

    # The trainer ----------------------------------------------------------------

    def start_trainer(self, extra_env=None, wrapper=None):
        argv = [self.binary]
        if wrapper:
            argv = wrapper + argv
        env = self.trainer_env(extra_env)
        cwd = os.path.join(self.workdir, "trainer-cwd")
        os.makedirs(cwd, exist_ok=True)
        trainer = Trainer(self, argv, env, cwd)
        self.trainers.append(trainer)
        log("trainer started, pid", trainer.pid)
        return trainer

    # Desktop ----------------------------------------------------------------------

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

    def save_audio(self, label, samples):
        """Keeps a recording with the case's screenshots (a WAV file)."""
        path = os.path.join(self.artifacts, "%s.wav" % label)
        write_wav(path, samples)
        return path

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

    # Tear-down ---------------------------------------------------------------------

    def stop_processes(self):
        self._stop_watch.set()
        for w in self.watchers:
            w.join(5)
        for t in self.trainers:
            t.stop()
        if self.recorder:
            self.recorder.stop()
        if self.feeder:
            self.feeder.stop()
        if self.pulse:
            self.pulse.stop()
        if self.grabber:
            self.grabber.close()
        if self.x:
            self.x.stop()
        for p in self.extra:
            p.stop()

    def finish(self, keep):
        for i, t in enumerate(self.trainers):
            with open(os.path.join(self.artifacts, "trainer%d.stdout.txt" % i), "w") as f:
                f.write(t.stdout_text())
            with open(os.path.join(self.artifacts, "trainer%d.stderr.txt" % i), "w") as f:
                f.write(t.stderr_text())
        shutil.rmtree(self.workdir, ignore_errors=True)
        if keep:
            print("e2e: screenshots and logs of this case kept in %s" % self.artifacts, flush=True)
        else:
            shutil.rmtree(self.artifacts, ignore_errors=True)


class _Timeout(Exception):
    pass


def main(cases):
    """Command line of a case file: --binary PATH --artifacts DIR --case NAME."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--case", required=True, choices=sorted(cases))
    parser.add_argument("--time-limit", type=float, default=240,
                        help="seconds after which the case fails and tears down")
    parser.add_argument("--keep", action="store_true", help="keep the artifacts of a passing case")
    args = parser.parse_args()

    def on_alarm(signum, frame):
        raise _Timeout("the case ran longer than %.0f s" % args.time_limit)

    def on_term(signum, frame):
        raise _Timeout("the case was asked to stop (signal %d)" % signum)

    signal.signal(signal.SIGALRM, on_alarm)
    signal.signal(signal.SIGTERM, on_term)
    signal.alarm(int(args.time_limit))
    harness = Harness(args.case, args.binary, os.path.join(args.artifacts, args.case))
    failed = True
    try:
        cases[args.case](harness)
        failed = False
    except BaseException as e:  # noqa: B902 - the case's every failure is reported
        log("FAIL", args.case, "-", e)
        traceback.print_exc()
        for i, t in enumerate(harness.trainers):
            text = t.stdout_text().splitlines()
            print("---- trainer %d stdout (last 60 of %d lines) ----" % (i, len(text)))
            print("\n".join(text[-60:]))
            print("---- trainer %d stderr ----" % i)
            print(t.stderr_text()[-4000:])
    finally:
        signal.alarm(0)
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        # The figures of the sound path, on every run: a case that passed
        # with lost audio would hide a fault of the harness.
        if harness.feeder:
            log(harness.feeder.stats())
        if harness.recorder:
            log(harness.recorder.stats())
        harness.stop_processes()
    # Sound that the microphone owed a listener and never delivered changes
    # what the trainer heard: the case's result does not count.
    if harness.feeder and harness.feeder.samples_dropped:
        failed = True
        log("FAIL", args.case, "- the microphone lost %.2f s of sound that was listened to"
            % (harness.feeder.samples_dropped / RATE))
    # A sanitizer build reports memory errors and undefined behaviour on
    # standard error; such a report fails the case even when it passed.
    for t in harness.trainers:
        report = [l.text for l in t.errors if "AddressSanitizer" in l.text
                  or "runtime error:" in l.text or "LeakSanitizer" in l.text]
        if report:
            failed = True
            log("FAIL", args.case, "- sanitizer report:", report[:3])
            print(t.stderr_text()[-6000:])
    if not failed:
        log("PASS", args.case)
    harness.finish(keep=failed or args.keep)
    sys.exit(1 if failed else 0)
