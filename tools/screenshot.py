#!/usr/bin/env python3
"""Takes a screenshot of the running trainer, for judging the pictures of the
archive in place.

It starts the trainer in the private desktop of the end-to-end tests (an Xvfb
server and a PulseAudio server whose microphone is a pipe; see
tests/e2e/harness/) and sings every exercise right into the pipe, so that
the quality rises and the second is offered; it clicks the second's button as
soon as that is active, waits for an exercise with an interval, sings its
target tone a little sharp, and saves the window while the arrow, the marker,
the trail and the progress bars show. With --language=N the language
flag is clicked N times first.

Needs: xvfb, pulseaudio, xdotool, imagemagick (the test packages).
Usage: screenshot.py BINARY OUTPUT.png [--language=N]
"""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness as h  # noqa: E402


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    binary, output = args
    clicks = 0
    for a in sys.argv[1:]:
        if a.startswith("--language="):
            clicks = int(a.split("=", 1)[1])
    artifacts = tempfile.mkdtemp(prefix="tralindo-shot-")
    hx = h.Harness("screenshot", binary, artifacts)
    try:
        hx.start_all(recorder=False)
        trainer = hx.start_trainer()
        win = hx.find_window(trainer=trainer)
        exercise = trainer.wait_for_exercise(30)
        for _ in range(clicks):
            hx.click(win, 620, 30)
            time.sleep(0.5)
        start = exercise.start.index
        for _ in range(40):
            exercise = trainer.wait_for_exercise(40, start)
            start = exercise.start.index + 1
            if exercise.interval > 0:
                break
            if exercise.max_interval == 0:
                # The second's button answers only once it is offered; a
                # click on it ends this exercise and starts the new lesson.
                time.sleep(0.4)
                hx.click(win, 413, 460)
            hx.feeder.sing(h.Voice(exercise.target_frequency()))
        hx.feeder.silence()
        time.sleep(0.8)
        hx.feeder.sing(h.Voice(exercise.target_frequency(cents=12.0)))
        time.sleep(1.3)
        shot = hx.screenshot(win, "screen")
        hx.feeder.silence()
        shutil.copyfile(shot.path if hasattr(shot, "path") else
                        os.path.join(artifacts, "01-screen.png"), output)
        print(f"{output}: {exercise!r}")
        return 0
    finally:
        if hasattr(hx, "stop_processes"):
            hx.stop_processes()
            hx.finish(keep=False)
        else:
            hx.close(keep=False)


if __name__ == "__main__":
    sys.exit(main())
