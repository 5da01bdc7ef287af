"""The window and its input end to end: no display to show the window on, a
key typed inside the audio driver screen, and a screen that keeps showing
what is drawn while only the changed parts are handed to the X server."""

import time

import harness as h

NO_DISPLAY_MESSAGE = "no X11 or Wayland display can be reached"


@h.case("display_missing", timeout=60)
def no_display(hx):
    """With DISPLAY naming a display that does not exist, the trainer does not
    run unseen on SDL's off-screen driver: it says so on standard error and
    ends with exit status 255, at once."""
    hx.start_pulse(feeder=False)
    started = time.monotonic()
    trainer = hx.start_trainer(extra_env={"DISPLAY": ":999", "WAYLAND_DISPLAY": None})
    status = trainer.wait_exit(20)
    took = time.monotonic() - started
    h.log("exit status %r after %.2f s" % (status, took))
    h.check(status is not None, "the trainer still runs 20 s after its start without a display")
    h.check(status == 255, "exit status %r, not 255" % status)
    errors = trainer.stderr_text()
    h.log("stderr:", errors.strip()[-300:])
    h.check(NO_DISPLAY_MESSAGE in errors, "standard error does not say why: %r" % errors[-500:])
    h.check('":999"' in errors, "the message does not name the display asked for")
    h.check(took < 10.0, "the trainer took %.1f s to give up" % took)
    h.check(not trainer.find_lines(r"^-{37}$"), "an exercise was announced without a window")


def _listed(trainer, start):
    """Names the driver screen listed in its pass printed after line `start`."""
    end = trainer.wait_for_line(r"^Null$", 5, start)
    with trainer.lock:
        names = [l.text for l in trainer.lines[start:end.index]]
    listed = [n for n in names if n.startswith("OpenAL ")]
    return listed, end


@h.case("display_typed_digit_in_driver_screen", timeout=90)
def typed_digit_in_driver_screen(hx):
    """A digit typed inside the audio driver screen is the screen's own
    character: the digits of the last two listed drivers close the screen
    without a switch, and the exercise screen does not take the same key
    press again to open the screen once more."""
    hx.start_all(recorder=False)
    trainer = hx.start_trainer()
    win = hx.find_window(trainer=trainer)
    trainer.wait_for_exercise(30)
    time.sleep(0.5)
    start = trainer.line_count()
    hx.key(win, "1")
    listed, end = _listed(trainer, start)
    h.log("drivers listed:", listed)
    h.check(len(listed) >= 1, "no OpenAL driver was listed")
    # Inside the screen only the digits 0 to count - 3 are taken; this one
    # closes it.
    digit = max(0, len(listed) - 2)
    h.wait_until_driver_screen_waits(hx, win)
    typed_at = time.monotonic()
    hx.key(win, str(digit))
    taste = trainer.wait_for_line(r"^Taste \d+$", 4, end.index)
    h.log("%s %.2f s after the digit" % (taste.text, taste.time - typed_at))
    h.check(taste.text == "Taste %d" % (48 + digit), "the screen ended with %r" % taste.text)
    h.check(taste.time - typed_at < 2.0, "the typed digit did not close the screen")
    # Long enough for the next turns of the exercise loop to act on a key.
    time.sleep(1.5)
    reopened = trainer.find_lines(r"^Null$", taste.index)
    h.check(not reopened, "the driver screen opened again after it closed: %r"
            % [l.text for l in trainer.lines[taste.index:taste.index + 8]])
    shot = hx.screenshot(win, "after")
    h.check(shot.pixel(100, 100) != h.DRIVER_PANEL, "the panel still shows after the screen closed")
    h.check(trainer.running(), "the trainer ended")


@h.case("display_screen_follows_drawing", timeout=90)
def screen_follows_drawing(hx):
    """The window shows every redraw although only its changed parts are
    handed over: the driver screen's panel appears over the exercise screen
    and goes again when the screen closes, and the title, the flag and the
    frequency window's background are where the header and the window put
    them, before and after."""
    hx.start_all(recorder=False)
    trainer = hx.start_trainer()
    win = hx.find_window(trainer=trainer)
    trainer.wait_for_exercise(30)
    time.sleep(1.0)
    before = hx.screenshot(win, "before")
    start = trainer.line_count()
    hx.key(win, "1")
    trainer.wait_for_line(r"^Null$", 5, start)
    deadline = time.monotonic() + 2.5
    while True:
        panel = hx.screenshot(win, "panel")
        if panel.pixel(100, 100) == h.DRIVER_PANEL or time.monotonic() > deadline:
            break
        time.sleep(0.1)
    h.check(panel.pixel(100, 100) == h.DRIVER_PANEL, "the panel did not show")
    trainer.wait_for_line(r"^Taste \d+$", 6, start)
    time.sleep(0.8)  # a few redraws later
    after = hx.screenshot(win, "after")
    # Points the panel covered and the redraws give back as they were: the
    # header's background picture, the frequency window's white background
    # and the flag's corner outside the panel.
    points = [(100, 100), (150, 300), (25, 520), (312, 250), (470, 600), (620, 30)]
    for x, y in points:
        h.check(after.pixel(x, y) == before.pixel(x, y),
                "pixel (%d, %d) is %r after the driver screen, %r before" %
                (x, y, after.pixel(x, y), before.pixel(x, y)))
    h.check(after.pixel(25, 520) == (255, 255, 255), "the frequency window's background is not white")
    h.check(trainer.running(), "the trainer ended")


if __name__ == "__main__":
    h.main()
