"""Start-up and shut-down of the running trainer: its window, its title and
clear colour, the ways it ends, and the fatal errors without audio devices."""

import fcntl
import os
import threading
import time

import harness as h

TITLE_BANNER = "Quillon Music Education Software"


@h.case("startup_window", timeout=90)
def window(hx):
    """The window has a client area of 660 by 760 pixels, the 97-character
    title, and shows the clear colour where nothing covers it."""
    hx.start_all(recorder=False)
    trainer = hx.start_trainer()
    win = hx.find_window(trainer=trainer)
    width, height = hx.window_geometry(win)
    h.check((width, height) == (660, 760), "client area is %dx%d, not 660x760" % (width, height))
    title = hx.window_title(win)
    h.log("title %r" % title)
    h.check(len(title) == 97, "the title has %d characters, not 97: %r" % (len(title), title))
    h.check(title.startswith(TITLE_BANNER), "the title does not begin with the banner: %r" % title)
    h.check(title[len(TITLE_BANNER)] == " " and not title.endswith(" "),
            "banner, spaces and notice line are not laid out as expected: %r" % title)
    # The first redraw comes 200 ms after the exercise starts.
    trainer.wait_for_line(r"^VorspielTon: ", 30)
    time.sleep(1.0)
    shot = hx.screenshot(win, "window")
    h.check((shot.width, shot.height) == (660, 760), "screenshot is %dx%d" % (shot.width, shot.height))
    # Left of the background picture (x 17 on) and right of the history
    # mark (x 0 to 9), and right of the background picture (up to x 631).
    for x, y in ((12, 400), (13, 200), (645, 400), (650, 700)):
        h.check(shot.pixel(x, y) == h.CLEAR_COLOUR,
                "pixel (%d, %d) is %r, not the clear colour" % (x, y, shot.pixel(x, y)))
    h.check(trainer.running(), "the trainer ended by itself")


@h.case("startup_escape", timeout=120)
def escape(hx):
    """Escape during an exercise ends the program with status 0 once the
    exercise, its feedback and its pause are over, before another exercise
    is announced."""
    hx.start_all(recorder=False)
    trainer = hx.start_trainer()
    win = hx.find_window(trainer=trainer)
    first = trainer.wait_for_line(r"^-{37}$", 30)
    trainer.wait_for_line(r"^VorspielTon: ", 10, first.index)
    time.sleep(1.0)
    hx.key(win, "Escape")
    pressed = time.monotonic()
    time.sleep(3.0)
    h.check(trainer.running(), "Escape ended the program during the exercise")
    status = trainer.wait_exit(45)
    h.check(status is not None, "the program did not end within 45 s of Escape")
    took = time.monotonic() - pressed
    h.log("ended %.1f s after Escape with status %s" % (took, status))
    h.check(status == 0, "exit status %s after Escape, not 0" % status)
    # A silent exercise listens 25 s, fails with 7 s of feedback and pauses
    # 1 s; Escape came about a second after the start.
    h.check(took > 25, "the program ended %.1f s after Escape, before the exercise was over" % took)
    h.check(len(trainer.find_lines(r"^-{37}$")) == 1, "another exercise was announced after Escape")
    h.check(not hx.top_level_windows_named("Quillon"), "the window stayed open")


F_SETPIPE_SZ = 1031  # fcntl.F_SETPIPE_SZ, which Python has only from 3.10 on
HELD_PIPE_BYTES = 4096


def _table_lines():
    with open(h.asset_path("translation.ini"), "rb") as f:
        return f.read().decode("utf-16").split("\r\n")


def _relay(trainer, stream):
    """Hands what the trainer writes to `stream` on to its lines, as its own
    standard output reader would."""
    with stream:
        trainer._read(stream, trainer.lines)


@h.case("startup_escape_while_table_loads", timeout=120)
def escape_while_table_loads(hx):
    """Escape pressed while the translation table loads stops the loading at
    the line being read and is used up there: the run goes on past the first
    exercise. The trainer's standard output goes to a pipe that is full from
    the start, so the trainer stands still at its first line, with its window
    open and the table still to be read, until the pipe is drained."""
    hx.start_all(recorder=False)
    fifo = os.path.join(hx.workdir, "held-stdout")
    os.mkfifo(fifo)
    held = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    filler = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
    fcntl.fcntl(held, F_SETPIPE_SZ, HELD_PIPE_BYTES)
    os.write(filler, b"#" * (HELD_PIPE_BYTES - 1) + b"\n")
    os.close(filler)
    trainer = hx.start_trainer(wrapper=["sh", "-c", 'exec "$0" >"%s"' % fifo])
    win = hx.find_window(trainer=trainer)
    time.sleep(1.0)
    h.check(trainer.running(), "the trainer ended while its output was held")
    hx.key(win, "Escape")
    time.sleep(0.5)
    os.set_blocking(held, True)
    stream = os.fdopen(held, "rb")
    h.check(stream.read(HELD_PIPE_BYTES) == b"#" * (HELD_PIPE_BYTES - 1) + b"\n",
            "the pipe held something besides the filler")
    relay = threading.Thread(target=_relay, args=(trainer, stream), daemon=True)
    trainer.readers.append(relay)
    relay.start()

    first = trainer.wait_for_exercise(30)
    table = _table_lines()
    header = trainer.wait_for_line(r"^\[Deutsch\]$", 1)
    with trainer.lock:
        printed = [l.text for l in trainer.lines[header.index:first.start.index]]
    read = 0
    while read < min(len(printed), len(table)) and printed[read] == table[read]:
        read += 1
    h.log("%d of the table's %d lines printed before the first exercise; then %r"
          % (read, len(table), printed[read:read + 3]))
    h.check(read < len(table), "the whole table was read although Escape was pressed")
    h.check(read > 0, "the table's first line was not printed")
    h.check(not any(line in printed[read:] for line in table[read:] if line.startswith("[")),
            "the table's later sections were printed after the stop")
    # The press was the loader's: the first exercise (silent: 25 s of
    # listening, 7 s of feedback, 1 s of pause) is followed by the next.
    nxt = trainer.wait_for_line(r"^-{37}$", 50, first.start.index + 1)
    h.log("the next exercise was announced %.1f s after the first" % (nxt.time - first.start.time))
    h.check(trainer.running(), "the trainer ended")


@h.case("startup_f4", timeout=90)
def f4(hx):
    """F4 ends the program at once, in the middle of an exercise."""
    hx.start_all(recorder=False)
    trainer = hx.start_trainer()
    win = hx.find_window(trainer=trainer)
    trainer.wait_for_line(r"^VorspielTon: ", 30)
    time.sleep(1.5)
    hx.key(win, "F4")
    pressed = time.monotonic()
    status = trainer.wait_exit(10)
    h.check(status is not None, "the program did not end within 10 s of F4")
    h.log("ended %.2f s after F4" % (time.monotonic() - pressed))
    h.check(status == 0, "exit status %s after F4, not 0" % status)
    h.check(not hx.top_level_windows_named("Quillon"), "the window stayed open")


@h.case("startup_close_request", timeout=90)
def close_request(hx):
    """Closing the window (the close request a window manager sends) ends
    the program at once with status 0."""
    hx.start_all(recorder=False)
    trainer = hx.start_trainer()
    win = hx.find_window(trainer=trainer)
    trainer.wait_for_line(r"^VorspielTon: ", 30)
    time.sleep(1.5)
    hx.close_window(win)
    status = trainer.wait_exit(10)
    h.check(status is not None, "the program did not end within 10 s of the close request")
    h.check(status == 0, "exit status %s after the close request, not 0" % status)
    h.check(not hx.top_level_windows_named("Quillon"), "the window stayed open")


def _fatal(hx, extra_env, message):
    hx.start_all(recorder=False)
    trainer = hx.start_trainer(extra_env=extra_env)
    status, windows = hx.wait_exit_watching_windows(trainer, 30)
    h.check(status is not None, "the program did not end")
    stderr = trainer.stderr_text()
    h.log("status %s, stderr %r" % (status, stderr[-300:]))
    h.check(status == 255, "exit status %s, not 255" % status)
    h.check(any(l.text.strip() == message for l in trainer.errors),
            "standard error lacks %r: %r" % (message, stderr))
    h.check(message not in trainer.stdout_text(), "the message went to standard output")
    h.check(not windows, "a window opened: %r" % (windows,))
    h.check(not trainer.find_lines(r"^-{37}$"), "an exercise was announced")


@h.case("startup_no_playback_device", timeout=60)
def no_playback_device(hx):
    """Without a playback device the program says so on standard error,
    ends with status 255 and opens no window."""
    _fatal(hx, {"PULSE_SINK": "bogus"}, "No access to OpenAL Device !")


@h.case("startup_no_capture_device", timeout=60)
def no_capture_device(hx):
    """Without a capture device the program says so on standard error, ends
    with status 255 and opens no window."""
    _fatal(hx, {"PULSE_SOURCE": "bogus"}, "No access to OpenAL capture Device !")


if __name__ == "__main__":
    h.main()
