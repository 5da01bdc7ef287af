"""The live exercise screen while a virtual singer sings: the deviation
marker and the frequency window's background by the exercise's result."""

import time

import harness as h

# Points of the frequency window's background that neither the grid, the
# labels, the progress bars, the marker nor the trail cover.
BACKGROUND_POINTS = [(25, 250), (25, 520), (200, 560), (312, 250), (312, 520)]

MARKER_X = 260
ZERO_LINE_Y = 380


def marker_rows(shot):
    """The rows of column x 260 (below the progress bars) in a marker colour:
    green to red through yellow, with no blue."""
    rows = []
    for y in range(230, 576):
        r, g, b = shot.pixel(MARKER_X, y)
        if b == 0 and (g == 255 or r == 255):
            rows.append(y)
    return rows


def background(shot):
    return [shot.pixel(x, y) for x, y in BACKGROUND_POINTS]


def check_background(shot, colour, what):
    seen = background(shot)
    h.check(all(p == colour for p in seen),
            "%s: the frequency window's background is %r, not %r (%s)"
            % (what, seen, colour, shot.path))


@h.case("screen_feedback_colours", timeout=120, processors=3)
def feedback_colours(hx):
    """Singing a little sharp puts the marker above the zero line; the
    success's feedback shows the window green, a failure's red."""
    hx.start_all(recorder=False)
    trainer = hx.start_trainer()
    win = hx.find_window(trainer=trainer)
    exercise = trainer.wait_for_exercise(30)
    # 35 cents sharp, two octaves up (a soprano): still the target's pitch
    # class, about 20 deviation steps above it. The detection joins pieces
    # of the signal that do not meet in time, which moves a detected
    # frequency by up to some 5 Hz: high in the voice that is a few cents.
    h.sing_target(hx, exercise, cents=35.0, octaves=2)
    marker = None
    listening = None
    deadline = time.monotonic() + 20
    while marker is None and time.monotonic() < deadline:
        time.sleep(0.25)
        if h.matrices(trainer, exercise.lines[-1].index):
            break  # the exercise is over
        shot = hx.screenshot(win, "listening")
        rows = marker_rows(shot)
        if rows:
            marker, listening = rows, shot
    h.check(marker is not None, "no marker was seen at x %d while the exercise listened" % MARKER_X)
    centre = sum(marker) / len(marker)
    h.log("marker rows %d..%d, centre %.1f (%s)" % (marker[0], marker[-1], centre, listening.path))
    h.check(centre < ZERO_LINE_Y - 2, "singing sharp drew the marker centred at y %.1f, not above "
            "the zero line at y %d" % (centre, ZERO_LINE_Y))
    h.check(len(marker) >= 15, "the marker covers only %d rows at x %d" % (len(marker), MARKER_X))
    check_background(listening, h.LISTENING_WHITE, "while listening")
    result = h.wait_for_result(trainer, exercise, 25)
    hx.feeder.silence()
    h.check(result.delta == 1, "singing 35 cents sharp did not succeed: %r" % result)
    time.sleep(0.4)  # the feedback's first redraw comes within 200 ms
    shot = hx.screenshot(win, "success")
    h.check(time.monotonic() - result.line.time < 1.6, "the success screenshot came too late")
    check_background(shot, h.SUCCESS_GREEN, "after a success")
    # The next exercise stays silent and fails by its deadline.
    second = trainer.wait_for_exercise(10, result.line.index)
    time.sleep(1.0)
    check_background(hx.screenshot(win, "second-listening"), h.LISTENING_WHITE,
                     "while the second exercise listens")
    result = h.wait_for_result(trainer, second, 40)
    h.check(result.delta <= 0, "the silent exercise did not fail: %r" % result)
    time.sleep(0.5)
    shot = hx.screenshot(win, "failure")
    h.check(time.monotonic() - result.line.time < 6, "the failure screenshot came too late")
    check_background(shot, h.FAILURE_RED, "after a failure")
    h.check(not marker_rows(shot), "a marker shows after a silent exercise")


if __name__ == "__main__":
    h.main()
