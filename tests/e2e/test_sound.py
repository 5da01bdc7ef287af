"""What the running trainer plays: each exercise's first tone at the pitch
that its announcement gives, and the scale figure after a failed exercise."""

import harness as h

FIGURE_STEPS = h.FIGURE_STEPS


@h.case("sound_silent_lesson", timeout=120, processors=3)
def silent_lesson(hx):
    """Without a voice: the first exercise's tone, its time-out after 25 s
    as a failure with the scale figure, and the second exercise's tone."""
    hx.start_all()
    trainer = hx.start_trainer()
    first = trainer.wait_for_exercise(30)
    h.check_first_tone(hx, first)
    start = first.lines[-1]
    before = h.matrices(trainer)
    h.check(before, "no lesson matrix was printed at start-up")
    # The failure: the cell drops, then the scale figure is queued (its
    # first tone prints the slot line "0 0").
    queued = trainer.wait_for_line(r"^0 0$", 40, start.index)
    took = queued.time - start.time
    h.log("the exercise ended %.1f s after its announcement" % took)
    h.check(24.5 < took < 28, "the silent exercise ended after %.1f s, not by its 25 s deadline" % took)
    after = [m for i, m in h.matrices(trainer, start.index) if i < queued.index]
    h.check(after, "no lesson matrix was printed for the failure")
    row, column = first.lower_step(), first.interval_class()
    h.check(after[-1][row][column] == before[-1][1][row][column] - 1,
            "the failure did not lower cell [%d, %d]: %r -> %r"
            % (row, column, before[-1][1][row], after[-1][row]))
    h.check_scale_figure(hx, queued.time)
    second = trainer.wait_for_exercise(15, queued.index)
    pause = second.start.time - queued.time
    h.check(7.5 < pause < 10, "the next exercise came %.1f s after the failure, not after 7 s of "
            "feedback and 1 s of pause" % pause)
    h.check_first_tone(hx, second)


if __name__ == "__main__":
    h.main()
