"""Listening benchmark: what the Release trainer costs while it listens.

Runs the trainer (and lingot, Debian's tuner, when it is installed) in a
private test desktop (Xvfb and a PulseAudio server with a null sink and a
pipe source, as the end-to-end harness sets them up) while a steady 220 Hz
tone is fed at the microphone, and prints in one run, per program:

- exec to first drawn screen: from just before exec to the first frame of the
  program's window that is not one flat colour (the window's MapNotify is
  watched with the harness's Xlib client, then the window is read with
  XGetImage every few milliseconds until it holds a drawing);
- tone-start delay: from the first sample of the tone written into the
  microphone's FIFO (the pipe source takes what is written at once) to the
  first change of the program's display of the tone (read with XGetImage
  every few milliseconds; for the trainer the frequency window, where the
  deviation marker appears, for lingot its whole window);
- CPU over an 18 s listening window, as a share of one core, from the kernel's
  per-process counters (all threads): the program, the sound server, the X
  server, and their sum. For the trainer the window lies inside one
  exercise's 25 s of listening (a longer one would take in the feedback and
  the scale figure it plays after a missed exercise); lingot listens all the
  time and gets a window of the same length;
- at the end of that window: RSS, its high-water mark (VmHWM) and private
  memory (Private_Clean + Private_Dirty of smaps_rollup; Private_Clean holds
  the pages of files that no other process maps, such as libraries that only
  this program loads, so Private_Dirty is printed too).

Each run gets a fresh desktop; the programs' runs alternate. The medians are
printed with the trainer-to-lingot ratios. Run with the system's Python:

  /usr/bin/python3 bench/listening_bench.py --binary build/release/tralindo [--runs 3]
      [--before OLD-BINARY] [--no-lingot]

Only the Python standard library and libX11 (through ctypes) are used.
"""

import argparse
import math
import os
import shutil
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

import harness as h  # noqa: E402

TONE_HZ = 220.0
CLK_TCK = os.sysconf("SC_CLK_TCK")
PAGE_KB = os.sysconf("SC_PAGE_SIZE") // 1024

# Where the trainer's frequency window shows the deviation marker.
TRAINER_TONE_AREA = (230, 182, 60, 396)
TRAINER_SIZE = (660, 760)
# How long an exercise listens before it gives up.
LISTENING_S = 25.0


# --------------------------------------------------------------------------
# The window, through the harness's Xlib client (h.WindowGrabber)


def grab(client, window, area):
    """The pixels of the area (x, y, width, height) of the window as RGB
    bytes, or None while it cannot be read: a window that goes away while it
    is read must not end the benchmark."""
    try:
        return client.grab(window, area)[2]
    except h.CaseFailure:
        return None


def flat(pixels):
    """True when every pixel (3 bytes) has the colour of the first one."""
    if not pixels:
        return True
    return pixels == pixels[0:3] * (len(pixels) // 3)


# --------------------------------------------------------------------------
# The microphone


class Tone:
    """A steady sine; notes when its first samples were generated."""

    def __init__(self, hz, level=0.3):
        self.hz = hz
        self.level = level
        self.phase = 0.0
        self.first_fill = None

    def describe(self):
        return "sine %.1f Hz" % self.hz

    def fill(self, out, count):
        if self.first_fill is None:
            self.first_fill = time.monotonic()
        step = 2 * math.pi * self.hz / h.RATE
        a = self.level * 32767.0
        phase = self.phase
        sin = math.sin
        for _ in range(count):
            out.append(int(a * sin(phase)))
            phase += step
        self.phase = phase % (2 * math.pi)


class FineFeeder(h.Feeder):
    """The harness's feeder with 5 ms chunks written 20 ms ahead while the
    tone start is timed: a change of the signal is in the FIFO within 5 ms of
    its first samples being made, with room for a busy machine's delays."""

    CHUNK = 220
    LEAD = 0.02


# --------------------------------------------------------------------------
# Measurements of a process


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime of all threads


def cpu_shares(pids, window_s):
    """Each process's CPU (all its threads) over the next window_s seconds,
    as a percentage of one core; pids maps names to process ids."""
    before = {k: cpu_ticks(p) for k, p in pids.items()}
    t0 = time.monotonic()
    time.sleep(window_s)
    after = {k: cpu_ticks(p) for k, p in pids.items()}
    elapsed = time.monotonic() - t0
    return {k: 100.0 * (after[k] - before[k]) / CLK_TCK / elapsed for k in pids}


def memory_kb(pid):
    values = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(rest.split()[0])
    private = 0
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("Private_Clean", "Private_Dirty"):
                private += int(rest.split()[0])
            if key == "Private_Dirty":
                values["Dirty"] = int(rest.split()[0])
    values["Private"] = private
    return values


def process_pid(process):
    return process.process.pid if hasattr(process, "process") else process.pid


# --------------------------------------------------------------------------
# One run


class Program:
    name = ""

    def prepare(self, harness, env):
        pass

    def argv(self):
        raise NotImplementedError

    def is_main_window(self, size):
        raise NotImplementedError

    def tone_area(self, size):
        raise NotImplementedError

    def ready_to_listen(self, trainer):
        """Waits until the program listens to the microphone."""


class TrainerProgram(Program):
    def __init__(self, binary, name="trainer"):
        self.name = name
        self.binary = os.path.abspath(binary)
        self.exercise = None
        self.listen_end = None

    def argv(self):
        return [self.binary]

    def is_main_window(self, size):
        return size == TRAINER_SIZE

    def tone_area(self, size):
        return TRAINER_TONE_AREA

    def ready_to_listen(self, trainer):
        # The exercise's first tone plays first; the tone is fed once it has
        # died away and the screen listens (a piano tone at the speaker does
        # not reach the pipe-source microphone).
        self.exercise = trainer.wait_for_exercise(30)
        # Listening starts right after the announcement and lasts 25 s.
        self.listen_end = time.monotonic() + LISTENING_S
        time.sleep(2.0)


class LingotProgram(Program):
    name = "lingot"

    def prepare(self, harness, env):
        folder = os.path.join(env["HOME"], ".config", "lingot")
        os.makedirs(folder, exist_ok=True)
        # PulseAudio instead of ALSA (there is no sound card), and the UI
        # settings of this version, so that no welcome dialog opens.
        with open(os.path.join(folder, "lingot.conf"), "w") as f:
            f.write('{\n  "VERSION":"1.1.1",\n  "AUDIO_SYSTEM":"PulseAudio",\n'
                    '  "AUDIO_DEV.PulseAudio":"default"\n}\n')
        with open(os.path.join(folder, "ui-settings.json"), "w") as f:
            f.write('{\n  "appVersion":"1.1.1"\n}\n')

    def argv(self):
        return ["lingot"]

    def is_main_window(self, size):
        return size[0] >= 200 and size[1] >= 200

    def tone_area(self, size):
        return (0, 0, size[0], size[1])

    def ready_to_listen(self, trainer):
        time.sleep(2.0)


def watch_first_frame(client, program, t_exec, timeout=20):
    """(ms to map, ms to the first drawn frame, window) of the program's
    main window."""
    deadline = time.monotonic() + timeout
    while True:
        left = deadline - time.monotonic()
        h.check(left > 0, "%s mapped no main window" % program.name)
        mapped = client.next_map(left)
        h.check(mapped is not None, "%s mapped no main window" % program.name)
        t_map, window = mapped
        size = client.size(window) or (0, 0)
        if program.is_main_window(size):
            break
    # A band across the middle: the whole window read every few milliseconds
    # would load the X server that the program is waiting for.
    area = (0, size[1] // 2 - 12, size[0], 24)
    while True:
        pixels = grab(client, window, area)
        now = time.monotonic()
        if pixels is not None and not flat(pixels):
            return (t_map - t_exec) * 1000.0, (now - t_exec) * 1000.0, window, size
        h.check(now < deadline, "%s never drew its window" % program.name)
        time.sleep(0.002)


def wait_for_change(client, window, area, reference, timeout):
    """Monotonic time of the first grab that differs from the reference."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        pixels = grab(client, window, area)
        if pixels is not None and pixels != reference:
            return time.monotonic()
        time.sleep(0.005)
    return None


def one_run(program, window_s, log_dir):
    harness = h.Harness("listening-" + program.name, "/bin/true",
                        os.path.join(log_dir, program.name))
    figures = {}
    client = None
    try:
        harness.start_x()
        harness.pulse = h.PulseServer(harness.workdir, harness.artifacts)
        harness.feeder = FineFeeder(harness.pulse.fifo)
        env = harness.trainer_env()
        program.prepare(harness, env)
        client = h.WindowGrabber(harness.x.display)
        client.watch_maps()
        cwd = os.path.join(harness.workdir, "trainer-cwd")
        os.makedirs(cwd, exist_ok=True)
        t_exec = time.monotonic()
        process = h.Trainer(harness, program.argv(), env, cwd)
        harness.trainers.append(process)
        figures["map_ms"], figures["first_frame_ms"], window, size = watch_first_frame(
            client, program, t_exec)

        program.ready_to_listen(process)
        area = program.tone_area(size)
        # The display in silence, and that it stands still: a display that
        # changes by itself cannot time the tone.
        reference = grab(client, window, area)
        moved = wait_for_change(client, window, area, reference, 1.0)
        if moved is not None:
            reference = grab(client, window, area)
            figures["note"] = "display moved in silence"
        tone = Tone(TONE_HZ)
        harness.feeder.sing(tone)
        shown = wait_for_change(client, window, area, reference, 10.0)
        while tone.first_fill is None:
            time.sleep(0.001)
        figures["tone_ms"] = (shown - tone.first_fill) * 1000.0 if shown is not None else None
        if shown is None:
            figures["note"] = "tone not shown within 10 s (%s)" % harness.feeder.stats()
        if isinstance(program, TrainerProgram):
            figures["target"] = h.NOTE_NAMES[program.exercise.target_pitch_class]

        # The listening window, from two seconds into the tone on, with the
        # harness's 20 ms chunks again (fine chunks cost the sound server).
        harness.feeder.CHUNK = h.Feeder.CHUNK
        harness.feeder.LEAD = h.Feeder.LEAD
        time.sleep(2.0)
        pids = {"proc": process.pid, "pulse": harness.pulse.process.pid,
                "x": harness.x.process.pid}
        window_end = time.monotonic() + window_s
        listen_end = getattr(program, "listen_end", None)
        h.check(listen_end is None or window_end <= listen_end,
                "the CPU window would outlast the exercise's listening by %.1f s: shorten --window"
                % (window_end - (listen_end or 0)))
        for k, share in cpu_shares(pids, window_s).items():
            figures["cpu_" + k] = share
        figures["cpu_sum"] = figures["cpu_proc"] + figures["cpu_pulse"] + figures["cpu_x"]
        mem = memory_kb(process.pid)
        figures["rss_mb"] = mem["VmRSS"] / 1024.0
        figures["hwm_mb"] = mem["VmHWM"] / 1024.0
        figures["private_mb"] = mem["Private"] / 1024.0
        figures["dirty_mb"] = mem["Dirty"] / 1024.0
        h.check(process.running(), "%s ended during the run" % program.name)
    finally:
        if client is not None:
            client.close()
        harness.stop_processes()
        harness.finish(keep=False)
    return figures


# --------------------------------------------------------------------------
# Report

ROWS = [
    ("first_frame_ms", "exec to first drawn screen (ms)", "%.0f"),
    ("map_ms", "exec to window mapped (ms)", "%.0f"),
    ("tone_ms", "tone-start delay (ms)", "%.0f"),
    ("cpu_proc", "process CPU, all threads (% core)", "%.2f"),
    ("cpu_pulse", "sound server CPU (% core)", "%.2f"),
    ("cpu_x", "X server CPU (% core)", "%.2f"),
    ("cpu_sum", "process + sound + X (% core)", "%.2f"),
    ("rss_mb", "RSS (MB)", "%.1f"),
    ("hwm_mb", "RSS high-water mark, VmHWM (MB)", "%.1f"),
    ("private_mb", "private memory (MB)", "%.1f"),
    ("dirty_mb", "  of it Private_Dirty (MB)", "%.1f"),
]


def median(runs, key):
    values = [r[key] for r in runs if r.get(key) is not None]
    return statistics.median(values) if values else None


def report(results, window_s):
    names = [n for n in ("before", "trainer", "lingot") if results.get(n)]
    print()
    print("listening benchmark: %.0f Hz tone, %.0f s CPU window, medians of %s" % (
        TONE_HZ, window_s, ", ".join("%d %s runs" % (len(results[n]), n) for n in names)))
    header = "%-38s" % "" + "".join("%12s" % n for n in names)
    lingot = "lingot" in names
    if lingot:
        header += "%12s" % "vs lingot"
    print(header)
    for key, label, fmt in ROWS:
        line = "%-38s" % label
        values = [median(results[n], key) for n in names]
        for v in values:
            line += "%12s" % (fmt % v if v is not None else "-")
        if lingot:
            a, b = values[names.index("trainer")], values[-1]
            line += "%12s" % ("%.2fx" % (a / b) if a is not None and b else "-")
        print(line)
    for n in names:
        for i, r in enumerate(results[n]):
            extra = ", ".join("%s %s" % (k, r[k]) for k in ("target", "note") if k in r)
            print("  %s run %d: %s%s" % (n, i + 1, ", ".join(
                "%s %s" % (k, (f % r[k]) if r.get(k) is not None else "-")
                for k, _, f in ROWS), "; " + extra if extra else ""))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--binary", required=True, help="the Release trainer")
    parser.add_argument("--before", help="an earlier trainer, measured as \"before\"")
    parser.add_argument("--runs", type=int, default=3, help="runs of each program")
    parser.add_argument("--window", type=float, default=18.0,
                        help="seconds of the CPU window (at most about 19 s: it must lie inside "
                        "one exercise's listening)")
    parser.add_argument("--no-lingot", action="store_true", help="measure the trainer alone")
    args = parser.parse_args()
    programs = [TrainerProgram(args.before, "before")] if args.before else []
    programs.append(TrainerProgram(args.binary))
    if not args.no_lingot and shutil.which("lingot"):
        programs.append(LingotProgram())
    elif not args.no_lingot:
        print("lingot is not installed (apt-get install lingot): the trainer alone")
    log_dir = os.path.join(os.environ.get("TMPDIR", "/tmp"), "listening-bench-%d" % os.getpid())
    # The pages of a file written moments ago count as dirty in smaps until
    # they are written back: write them back before the programs map them.
    os.sync()
    results = {p.name: [] for p in programs}
    try:
        for i in range(args.runs):
            for p in programs:
                h.log("run %d of %s" % (i + 1, p.name))
                results[p.name].append(one_run(p, args.window, log_dir))
    finally:
        shutil.rmtree(log_dir, ignore_errors=True)
    report(results, args.window)


if __name__ == "__main__":
    main()
