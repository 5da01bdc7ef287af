"""What the running trainer plays, heard at the speaker: an exercise's
first tone and the scale figure after a failed exercise."""

from .common import check, log
from .figures import figure_classes, judge_figure
from .notes import SAMPLE0_MIDI, frequency_to_midi, midi_name


def check_first_tone(hx, exercise, octave_offset=12):
    """The tone that sounds right after the announcement is the exercise's
    first tone, in the slider's octave."""
    t = exercise.lines[-1].time
    # The line is stamped when the harness read it, which a busy machine
    # can delay: the slice begins well before, in the silence before the tone.
    heard = hx.recorder.first_note(t - 0.5, t + 1.5)
    check(heard is not None, "%r: no tone sounded after the announcement" % exercise)
    when, hz = heard
    expected = SAMPLE0_MIDI + exercise.played + octave_offset
    check(hz is not None, "%r: the tone has no clear pitch" % exercise)
    midi = frequency_to_midi(hz)
    log("%r: heard %.1f Hz (%s) %.0f ms after the announcement, expected %s"
        % (exercise, hz, midi_name(midi), 1000 * (when - t), midi_name(expected)))
    check(abs(midi - expected) < 0.5,
          "%r: the first tone sounded as %s (%.1f Hz), not %s"
          % (exercise, midi_name(midi), hz, midi_name(expected)))
    check(when - t < 0.6, "%r: the first tone came %.2f s late" % (exercise, when - t))


def check_scale_figure(hx, t, key_note=0, octave_offset=12):
    """The scale figure that starts after the time t: the first, second,
    third, fourth, fifth, third and first steps of the key's major scale,
    each at least 200 ms after the one before, the first in the slider's
    octave. Nothing else sounds until the figure has faded."""
    t_from, t_to = t - 0.1, t + 2.6
    notes = hx.recorder.notes(t_from, t_to)
    hx.save_audio("figure-%.1f" % t, hx.recorder.samples_between(t_from, t_to))
    check(notes, "no scale figure sounded")
    tones, faults = judge_figure(notes, figure_classes(key_note))
    log("scale figure heard:", [("%.3f" % (w - t), midi_name(m)) for w, m in notes],
        "gaps", ["%.3f" % (b[0] - a[0]) for a, b in zip(tones, tones[1:])])
    check(not faults, "the scale figure was wrong: %s (heard %r)"
          % ("; ".join(faults), [("%.3f" % (w - t), midi_name(m)) for w, m in notes]))
    first = tones[0][0]
    heard = hx.recorder.first_note(first - 0.05, first + 0.18, length=0.15)
    check(heard and heard[1], "the figure's first tone has no clear pitch")
    midi = frequency_to_midi(heard[1])
    tonic = SAMPLE0_MIDI + key_note + octave_offset
    check(abs(midi - tonic) < 0.5, "the figure began on %s, not %s"
          % (midi_name(midi), midi_name(tonic)))
    check(first - t < 0.5, "the figure started %.2f s late" % (first - t))
