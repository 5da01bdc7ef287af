"""Judging a recorded figure by the figure the trainer must play."""

from .common import RATE
from .notes import NOTE_NAMES, frequency_to_midi, midi_name
# The scale figure: the first, second, third, fourth, fifth, third and first
# steps of the key's major scale, each tone queued 200 ms after the moment
# its predecessor was played.
FIGURE_STEPS = [0, 2, 4, 5, 7, 4, 0]
FIGURE_LEAST_GAP = 0.2

# How much earlier than its due time a tone can be heard: OpenAL Soft starts
# a source at its next mixing period (1,024 frames), so two tones played
# 200 ms apart can sound up to one period less apart; the onsets are found
# to one analysis step (441 samples).
GAP_TOLERANCE = (1024 + 441) / RATE


def merge_octave_doubles(heard, least_gap=FIGURE_LEAST_GAP):
    """The tones of a list of heard notes [(time, MIDI note)]: a note of the
    same pitch class as the one before, in another octave and closer than
    `least_gap` to it, is that tone again with its octave misjudged at one
    of the two onsets, not a tone of its own."""
    tones = []
    for when, midi in heard:
        if tones:
            last_when, last_midi = tones[-1]
            if (midi != last_midi and (midi - last_midi) % 12 == 0
                    and when - last_when < least_gap):
                continue
        tones.append((when, midi))
    return tones


def judge_figure(heard, expected_classes, least_gap=FIGURE_LEAST_GAP, most_gap=0.4,
                 tolerance=GAP_TOLERANCE):
    """Judges heard notes [(time, MIDI note)] against the pitch classes the
    trainer must play, each at least `least_gap` seconds after the one
    before. Returns (tones, faults): the tones heard and a list of what is
    wrong (empty when the figure is right). A wrong pitch class, a missing
    or an extra tone, and a tone closer than `least_gap` (less the
    tolerance of the playing and the analysis) to its predecessor are
    faults; a gap above `most_gap` too."""
    tones = merge_octave_doubles(heard, least_gap)
    faults = []
    classes = [m % 12 for _, m in tones]
    expected = list(expected_classes)
    if classes != expected:
        faults.append("heard the pitch classes %s, not %s"
                      % (" ".join(NOTE_NAMES[c] for c in classes),
                         " ".join(NOTE_NAMES[c] for c in expected)))
    for k in range(1, len(tones)):
        gap = tones[k][0] - tones[k - 1][0]
        if gap < least_gap - tolerance:
            faults.append("tone %d (%s) came %.3f s after its predecessor, closer than %.1f s"
                          % (k + 1, midi_name(tones[k][1]), gap, least_gap))
        elif gap > most_gap:
            faults.append("tone %d (%s) came %.3f s after its predecessor, later than %.1f s"
                          % (k + 1, midi_name(tones[k][1]), gap, most_gap))
    return tones, faults


def judge_repeated_tone(pitches, expected_midi):
    """Judges the pitches (Hz, or None) measured just after the onsets of
    tones that must all be the note `expected_midi`, each starting while the
    one before still rings. Returns the faults (empty when all is right).
    Every tone must have a pitch of the right pitch class. Where the ringing
    tone and the new one meet in opposite phase, their fundamentals cancel
    and the measurement lands an octave off; such a slip is the recorder's
    at a minority of the onsets, but a player of the wrong octave moves the
    majority."""
    faults = []
    slips = 0
    for k, hz in enumerate(pitches):
        midi = round(frequency_to_midi(hz)) if hz is not None else None
        if midi is None or (midi - expected_midi) % 12:
            faults.append("tone %d sounded at %s Hz, not %s" % (k, hz, midi_name(expected_midi)))
        elif midi != expected_midi:
            slips += 1
    if slips * 2 >= len(pitches) > 0:
        faults.append("%d of %d tones an octave away from %s"
                      % (slips, len(pitches), midi_name(expected_midi)))
    return faults


def figure_classes(key_note, steps=FIGURE_STEPS):
    return [(key_note + step) % 12 for step in steps]
