"""What the audio output costs and how soon a tone sounds.

Runs the trainer in the end-to-end harness's private desktop (Xvfb and a
PulseAudio server with a null sink and a pipe source) and prints, per run:

- idle listening: the CPU of the trainer's process (all its threads) and of
  the sound server, in per cent of one core, from /proc, over a window of
  the first exercise's listening after its tone has ended (no voice);
- tone start: for each of the following exercises, the delay from the
  exercise's announcement (its first tone is due then) to the tone's first
  sample at the null sink's monitor; the learner sings each target, so the
  exercises follow each other quickly and every tone starts after the
  feedback and the pause of the exercise before.

Several binaries are measured in alternating runs (a build from before a
change and one from after it); medians per binary and their ratios close
the output. Run with /usr/bin/python3:

  /usr/bin/python3 bench/audio_output.py --binary OLD --binary NEW [--rounds 2]
"""

import argparse
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import harness as h  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime, every thread


def thread_ticks(pid):
    """{thread name: CPU ticks} of every thread of the process."""
    found = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
                text = f.read()
        except OSError:
            continue
        name = text[text.index("(") + 1:text.rindex(")")]
        fields = text.rsplit(")", 1)[1].split()
        key = "%s[%s]" % (name, tid)
        found[key] = int(fields[11]) + int(fields[12])
    return found


def one_run(binary, exercises, idle_seconds):
    hx = h.Harness("bench", binary, tempfile.mkdtemp(prefix="tralindo-bench-"))
    try:
        hx.start_x()
        hx.start_pulse()
        trainer = hx.start_trainer()
        first = trainer.wait_for_exercise(60)
        # The first tone rings out, then the exercise listens in silence.
        time.sleep(max(0.0, first.lines[-1].time + 4.0 - time.monotonic()))
        pulse_pid = hx.pulse.process.pid
        t0 = time.monotonic()
        trainer0, pulse0 = cpu_ticks(trainer.pid), cpu_ticks(pulse_pid)
        threads0 = thread_ticks(trainer.pid)
        time.sleep(idle_seconds)
        seconds = time.monotonic() - t0
        trainer_cpu = 100.0 * (cpu_ticks(trainer.pid) - trainer0) / TICKS / seconds
        pulse_cpu = 100.0 * (cpu_ticks(pulse_pid) - pulse0) / TICKS / seconds
        threads = {k: 100.0 * (v - threads0.get(k, 0)) / TICKS / seconds
                   for k, v in thread_ticks(trainer.pid).items()}
        busy = sorted(((v, k) for k, v in threads.items() if v >= 0.05), reverse=True)
        print("  %s: threads while idle listening: %s" % (
            binary, ", ".join("%s %.2f %%" % (k, v) for v, k in busy) or "none above 0.05 %"),
            flush=True)

        hx.start_recorder()
        delays = []
        pos = first.lines[-1].index
        for _ in range(exercises):
            exercise = trainer.wait_for_exercise(60, pos)
            t = exercise.lines[-1].time
            heard = hx.recorder.first_note(t - 0.1, t + 1.5)
            if heard is not None:
                delays.append(1000.0 * (heard[0] - t))
            h.sing_target(hx, exercise)
            result = h.wait_for_result(trainer, exercise, 40)
            hx.feeder.silence()
            pos = result.line.index
        return trainer_cpu, pulse_cpu, delays
    finally:
        hx.stop_processes()
        hx.finish(keep=False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", action="append", required=True)
    parser.add_argument("--rounds", type=int, default=2)
    parser.add_argument("--exercises", type=int, default=8)
    parser.add_argument("--idle-seconds", type=float, default=15.0)
    args = parser.parse_args()

    figures = {b: {"trainer": [], "pulse": [], "delays": []} for b in args.binary}
    for r in range(args.rounds):
        for binary in args.binary:
            trainer_cpu, pulse_cpu, delays = one_run(binary, args.exercises, args.idle_seconds)
            f = figures[binary]
            f["trainer"].append(trainer_cpu)
            f["pulse"].append(pulse_cpu)
            f["delays"].extend(delays)
            print("round %d %s: idle listening trainer %.2f %% + sound server %.2f %% = %.2f %%; "
                  "tone start %s ms" % (r + 1, binary, trainer_cpu, pulse_cpu, trainer_cpu + pulse_cpu,
                                        " ".join("%.0f" % d for d in delays)), flush=True)

    print()
    print("%-50s %9s %9s %9s %11s %9s %9s %5s" % ("binary", "trainer%", "server%", "sum%",
                                                  "tone med ms", "p90 ms", "max ms", "tones"))
    medians = {}
    for binary in args.binary:
        f = figures[binary]
        t = statistics.median(f["trainer"])
        p = statistics.median(f["pulse"])
        d = statistics.median(f["delays"]) if f["delays"] else float("nan")
        m = max(f["delays"]) if f["delays"] else float("nan")
        ranked = sorted(f["delays"])
        p90 = ranked[min(len(ranked) - 1, int(0.9 * len(ranked)))] if ranked else float("nan")
        medians[binary] = (t, p, t + p, d)
        print("%-50s %9.2f %9.2f %9.2f %11.0f %9.0f %9.0f %5d" % (
            binary[-50:], t, p, t + p, d, p90, m, len(f["delays"])))
    if len(args.binary) > 1:
        base = medians[args.binary[0]]
        for binary in args.binary[1:]:
            m = medians[binary]
            print("%s / %s: trainer %.2fx, server %.2fx, sum %.2fx, tone start %+.0f ms" % (
                binary[-30:], args.binary[0][-30:], m[0] / base[0] if base[0] else float("nan"),
                m[1] / base[1] if base[1] else float("nan"), m[2] / base[2] if base[2] else float("nan"),
                m[3] - base[3]))


if __name__ == "__main__":
    main()
