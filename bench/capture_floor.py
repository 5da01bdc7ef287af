"""Capture floor: what listening costs with this OpenAL Soft and this sound
server, whatever the program does with the samples.

Runs bench/capture_floor_bench (built with -DTRALINDO_BENCH=ON) in the
private PulseAudio desktop of the end-to-end harness, with the same steady
220 Hz tone fed at the pipe-source microphone as the listening benchmark,
and prints for each way of running it the process's CPU (all threads), the
sound server's CPU and the process's private memory, as medians over the
runs (the ways alternate):

- "capture": the capture device open and read five times a second, nothing else;
- "capture, 60 turns": the same with a loop waking 60 times a second;
- "capture, 60 turns, output context": and the default playback device open
  with a context, resting.

As a reference, the sound server's CPU while `parec` (PulseAudio's own
recorder, 50 ms fragments) records the same microphone. Run with the
system's Python:

  /usr/bin/python3 bench/capture_floor.py --binary build/release/bench/capture_floor_bench [--runs 3]
"""

import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)

import harness as h  # noqa: E402
import listening_bench as lb  # noqa: E402

WAYS = [
    ("capture", []),
    ("capture, 60 turns", ["--turns", "60"]),
    ("capture, 60 turns, output context", ["--turns", "60", "--context"]),
]


def one_run(argv, window_s, settle_s=3.0):
    workdir = tempfile.mkdtemp(prefix="tralindo-floor-")
    pulse = h.PulseServer(workdir, workdir)
    feeder = h.Feeder(pulse.fifo, pulse)
    process = None
    try:
        feeder.sing(lb.Tone(lb.TONE_HZ))
        env = pulse.client_env(dict(os.environ))
        # In a process group of its own, ended by its id below and killed by
        # the kernel should this script die without tearing down.
        process = h.Process(os.path.basename(argv[0]), argv, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)
        line = process.popen.stdout.readline().decode(errors="replace").strip()
        h.check(line == "listening", "%s did not start listening: %r" % (argv[0], line))
        time.sleep(settle_s)
        pids = {"proc": process.pid, "pulse": pulse.process.pid}
        figures = {"cpu_" + k: share for k, share in lb.cpu_shares(pids, window_s).items()}
        memory = lb.memory_kb(process.pid)
        figures["private_mb"] = memory["Private"] / 1024.0
        figures["dirty_mb"] = memory["Dirty"] / 1024.0
        return figures
    finally:
        if process is not None:
            process.stop()
            process.popen.stdout.close()
        feeder.stop()
        pulse.stop()


def _end_on_term(signum, frame):
    # Python's own action on SIGTERM ends the script at once; raising here
    # runs the tear-downs instead, as Ctrl-C (KeyboardInterrupt) does.
    raise SystemExit("capture floor: stopped by signal %d" % signum)


def main():
    signal.signal(signal.SIGTERM, _end_on_term)
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--binary", required=True, help="capture_floor_bench")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--window", type=float, default=18.0, help="CPU window in seconds")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)

    results = {name: [] for name, _ in WAYS}
    results["parec (reference)"] = []
    for run in range(args.runs):
        for name, flags in WAYS:
            h.log("run %d of %s" % (run + 1, name))
            results[name].append(one_run([binary] + flags, args.window))
        h.log("run %d of parec" % (run + 1))
        # parec prints nothing before it records: the wrapper says when it runs.
        parec = ["sh", "-c", "echo listening; exec parec --latency-msec=50 --raw "
                 "--format=s16le --rate=44100 --channels=1 >/dev/null"]
        results["parec (reference)"].append(one_run(parec, args.window))

    print()
    print("capture floor: %.0f Hz tone, %.0f s CPU window, medians of %d runs"
          % (lb.TONE_HZ, args.window, args.runs))
    print("%-36s %12s %12s %12s %12s" % ("", "process %", "server %", "private MB", "dirty MB"))
    for name, runs in results.items():
        print("%-36s %12.2f %12.2f %12.1f %12.1f" % (
            name, statistics.median(r["cpu_proc"] for r in runs),
            statistics.median(r["cpu_pulse"] for r in runs),
            statistics.median(r["private_mb"] for r in runs),
            statistics.median(r["dirty_mb"] for r in runs)))
    print("(the shell that starts parec execs it: the process figures are parec's own)")


if __name__ == "__main__":
    main()
