"""What the running trainer plays: each exercise's first tone at the pitch
that its announcement gives, and the scale figure after a failed exercise."""

import harness as h

FIGURE_STEPS = h.FIGURE_STEPS


def check_first_tone(hx, exercise, octave_offset=12):
    """The tone that sounds right after the announcement is the exercise's
    first tone, in the slider's octave."""
    t = exercise.lines[-1].time
    # The line is stamped when the harness read it, which a busy machine
    # can delay: the slice begins well before, in the silence before the tone.
    heard = hx.recorder.first_note(t - 0.5, t + 1.5)
    h.check(heard is not None, "%r: no tone sounded after the announcement" % exercise)
    when, hz = heard
    expected = h.SAMPLE0_MIDI + exercise.played + octave_offset
    h.check(hz is not None, "%r: the tone has no clear pitch" % exercise)
    midi = h.frequency_to_midi(hz)
    h.log("%r: heard %.1f Hz (%s) %.0f ms after the announcement, expected %s"
          % (exercise, hz, h.midi_name(midi), 1000 * (when - t), h.midi_name(expected)))
    h.check(abs(midi - expected) < 0.5,
            "%r: the first tone sounded as %s (%.1f Hz), not %s"
            % (exercise, h.midi_name(midi), hz, h.midi_name(expected)))
    h.check(when - t < 0.6, "%r: the first tone came %.2f s late" % (exercise, when - t))


def check_scale_figure(hx, t, key_note=0, octave_offset=12):
    """The scale figure that starts after the time t: the first, second,
    third, fourth, fifth, third and first steps of the key's major scale,
    each at least 200 ms after the one before, the first in the slider's
    octave. Nothing else sounds until the figure has faded."""
    t_from, t_to = t - 0.1, t + 2.6
    notes = hx.recorder.notes(t_from, t_to)
    hx.save_audio("figure-%.1f" % t, hx.recorder.samples_between(t_from, t_to))
    h.check(notes, "no scale figure sounded")
    tones, faults = h.judge_figure(notes, h.figure_classes(key_note))
    h.log("scale figure heard:", [("%.3f" % (w - t), h.midi_name(m)) for w, m in notes],
          "gaps", ["%.3f" % (b[0] - a[0]) for a, b in zip(tones, tones[1:])])
    h.check(not faults, "the scale figure was wrong: %s (heard %r)"
            % ("; ".join(faults), [("%.3f" % (w - t), h.midi_name(m)) for w, m in notes]))
    first = tones[0][0]
    heard = hx.recorder.first_note(first - 0.05, first + 0.18, length=0.15)
    h.check(heard and heard[1], "the figure's first tone has no clear pitch")
    midi = h.frequency_to_midi(heard[1])
    tonic = h.SAMPLE0_MIDI + key_note + octave_offset
    h.check(abs(midi - tonic) < 0.5, "the figure began on %s, not %s"
            % (h.midi_name(midi), h.midi_name(tonic)))
    h.check(first - t < 0.5, "the figure started %.2f s late" % (first - t))


@h.case("sound_silent_lesson", timeout=120, processors=3)
def silent_lesson(hx):
    """Without a voice: the first exercise's tone, its time-out after 25 s
    as a failure with the scale figure, and the second exercise's tone."""
    hx.start_all()
    trainer = hx.start_trainer()
    first = trainer.wait_for_exercise(30)
    check_first_tone(hx, first)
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
    check_scale_figure(hx, queued.time)
    second = trainer.wait_for_exercise(15, queued.index)
    pause = second.start.time - queued.time
    h.check(7.5 < pause < 10, "the next exercise came %.1f s after the failure, not after 7 s of "
            "feedback and 1 s of pause" % pause)
    check_first_tone(hx, second)


if __name__ == "__main__":
    h.main()
