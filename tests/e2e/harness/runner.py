"""The command line of a case file."""

import argparse
import os
import signal
import sys
import traceback

from .front import Harness
from .common import RATE, log
from .declaration import cases_of


class _Timeout(Exception):
    pass


def main():
    """Command line of a case file: --binary PATH --artifacts DIR --case NAME
    runs one of the cases the file declares (@h.case)."""
    cases = {c.name: c for c in cases_of(sys.modules["__main__"])}
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--case", required=True, choices=sorted(cases))
    parser.add_argument("--time-limit", type=float,
                        help="seconds after which the case fails and tears down (by default its "
                        "timeout less the tear-down's time)")
    parser.add_argument("--keep", action="store_true", help="keep the artifacts of a passing case")
    args = parser.parse_args()
    if args.time_limit is None:
        args.time_limit = cases[args.case].time_limit()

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
        cases[args.case].run(harness)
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
