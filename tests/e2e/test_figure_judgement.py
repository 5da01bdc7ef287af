"""The judgement of a recorded scale figure, without the trainer: a figure
recorded from the running trainer's sink passes; the same recording with
one tone a semitone off, with a tone cut out or with a tone moved too close
to its predecessor fails; an octave misjudged at one onset is one tone.
Also the judgement of a replay's repeated tone."""

import array
import os
import sys
import unittest
import wave

import harness as h

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures",
                       "scale_figure_c3.wav")
C_MAJOR = h.figure_classes(0)
FADE = int(0.005 * h.RATE)


def load_fixture():
    with wave.open(FIXTURE) as w:
        assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (1, 2, h.RATE)
        samples = array.array("h")
        samples.frombytes(w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        samples.byteswap()
    return samples


def splice(head, tail):
    """head followed by tail, joined by a 5 ms cross-fade so that the join
    itself is no onset."""
    out = array.array("h", head[:len(head) - FADE])
    for i in range(FADE):
        a = i / FADE
        out.append(int((1 - a) * head[len(head) - FADE + i] + a * tail[i]))
    out.extend(tail[FADE:])
    return out


def shifted(segment, semitones):
    """The segment played faster by `semitones` (linear interpolation): its
    pitch moves, and it gets shorter."""
    step = 2.0 ** (semitones / 12.0)
    out = array.array("h")
    pos = 0.0
    while pos < len(segment) - 1:
        i = int(pos)
        frac = pos - i
        out.append(int((1 - frac) * segment[i] + frac * segment[i + 1]))
        pos += step
    return out


class Figure:
    """The real recording and the sample positions of its tones' onsets."""

    samples = None
    onsets = None

    @classmethod
    def get(cls):
        if cls.samples is None:
            cls.samples = load_fixture()
            cls.onsets = h.note_onsets(cls.samples)
        return cls.samples, cls.onsets


def wrong_tone(k, semitones=1):
    """The recording with tone k (0-based) played `semitones` higher, up to
    the next tone's onset, which keeps its place."""
    s, onsets = Figure.get()
    a, b = onsets[k] - 800, onsets[k + 1] - 800
    middle = shifted(s[a:b], semitones)
    # Pad the shortened tone with its own end, so the next onset stays put.
    while len(middle) < b - a:
        middle.extend(middle[-(b - a - len(middle)):])
    return splice(splice(s[:a], middle[:b - a]), s[b:])


def missing_tone(k):
    s, onsets = Figure.get()
    a, b = onsets[k] - 800, onsets[k + 1] - 800
    return splice(s[:a], s[b:])


def early_tone(k, seconds):
    """The recording with everything from tone k on moved `seconds` earlier:
    a stretch of tone k - 1's ringing is cut out."""
    s, onsets = Figure.get()
    a = onsets[k - 1] + int(0.06 * h.RATE)
    return splice(s[:a], s[a + int(seconds * h.RATE):])


class RecordedFigureTest(unittest.TestCase):
    def test_the_recorded_figure_passes(self):
        samples, onsets = Figure.get()
        self.assertEqual(len(onsets), 7, "the fixture's onsets: %r" % onsets)
        tones, faults = h.judge_figure(h.note_sequence(samples), C_MAJOR)
        self.assertEqual(faults, [])
        self.assertEqual([m % 12 for _, m in tones], C_MAJOR)

    def test_a_break_in_the_sound_is_no_tone(self):
        # A player that falls behind leaves digital silence in the ringing
        # (81 ms once on a busy machine); the sound's return is no tone.
        samples, onsets = Figure.get()
        broken = array.array("h", samples)
        at, length = onsets[4] + int(0.11 * h.RATE), int(0.03 * h.RATE)
        broken[at:at + length] = array.array("h", [0] * length)
        self.assertEqual(h.dropouts(broken), [(at, length)])
        self.assertEqual(h.dropouts(samples), [])
        _, faults = h.judge_figure(h.note_sequence(broken), C_MAJOR)
        self.assertEqual(faults, [])

    def test_changed_recordings_fail(self):
        cases = [
            ("the fourth tone a semitone high", wrong_tone(3), "pitch classes"),
            ("the second tone a semitone low", wrong_tone(1, -1), "pitch classes"),
            ("the fifth tone missing", missing_tone(4), "pitch classes"),
            ("the fourth tone 70 ms early", early_tone(3, 0.07), "closer than 0.2 s"),
        ]
        for name, samples, fault in cases:
            with self.subTest(name):
                heard = h.note_sequence(samples)
                _, faults = h.judge_figure(heard, C_MAJOR)
                self.assertTrue(any(fault in f for f in faults),
                                "%s: heard %r, faults %r" % (name, heard, faults))


class JudgementTest(unittest.TestCase):
    """judge_figure on lists of heard notes [(seconds, MIDI note)]."""

    @staticmethod
    def figure(midis, gaps=None):
        gaps = gaps or [0.21] * (len(midis) - 1)
        times = [0.1]
        for g in gaps:
            times.append(times[-1] + g)
        return list(zip(times, midis))

    RIGHT = [48, 50, 52, 53, 55, 52, 48]

    def test_judgements(self):
        cases = [
            # name, heard, number of tones, fault (None: the figure passes)
            ("the figure as played", self.figure(self.RIGHT), 7, None),
            ("gaps from 0.17 to 0.4 s", self.figure(self.RIGHT, [0.17, 0.4, 0.2, 0.3, 0.19, 0.25]),
             7, None),
            ("an octave misjudged at a second onset of the f",
             [(0.1, 48), (0.31, 50), (0.52, 52), (0.73, 65), (0.88, 53), (0.94, 55), (1.15, 52),
              (1.36, 48)], 7, None),
            ("the fifth an octave high all through", self.figure([48, 50, 52, 53, 67, 52, 48]), 7,
             None),
            ("a wrong pitch class", self.figure([48, 50, 52, 54, 55, 52, 48]), 7, "pitch classes"),
            ("a missing tone", self.figure([48, 50, 52, 55, 52, 48]), 6, "pitch classes"),
            ("an extra tone", self.figure([48, 50, 52, 53, 55, 57, 52, 48]), 8, "pitch classes"),
            ("the same note twice", [(0.1, 48), (0.31, 50), (0.52, 52), (0.6, 52), (0.73, 53),
                                     (0.94, 55), (1.15, 52), (1.36, 48)], 8, "pitch classes"),
            ("a tone 150 ms after its predecessor",
             self.figure(self.RIGHT, [0.21, 0.21, 0.15, 0.21, 0.21, 0.21]), 7, "closer than"),
            ("tones 160 ms apart", self.figure(self.RIGHT, [0.16] * 6), 7, "closer than"),
            ("a tone 450 ms late", self.figure(self.RIGHT, [0.21, 0.45, 0.21, 0.21, 0.21, 0.21]),
             7, "later than"),
        ]
        for name, heard, count, fault in cases:
            with self.subTest(name):
                tones, faults = h.judge_figure(heard, C_MAJOR)
                self.assertEqual(len(tones), count, "%s: %r" % (name, tones))
                if fault is None:
                    self.assertEqual(faults, [], name)
                else:
                    self.assertTrue(any(fault in f for f in faults), "%s: %r" % (name, faults))

    def test_other_keys(self):
        f_major = [53, 55, 57, 58, 60, 57, 53]
        self.assertEqual(h.judge_figure(self.figure(f_major), h.figure_classes(5))[1], [])
        self.assertNotEqual(h.judge_figure(self.figure(self.RIGHT), h.figure_classes(5))[1], [])


class RepeatedToneTest(unittest.TestCase):
    """judge_repeated_tone on pitches measured after the onsets of a replay
    of e3 (MIDI 52, 164.8 Hz)."""

    E3 = 164.81

    def test_judgements(self):
        e3, e4, f3, e2 = self.E3, 2 * self.E3, self.E3 * 2 ** (1 / 12), self.E3 / 2
        cases = [
            # name, pitches, fault (None: the replay passes)
            ("every tone e3", [e3] * 6, None),
            ("e3 a few cents sharp and flat", [e3 * 1.02, e3 / 1.02] + [e3] * 4, None),
            ("one onset heard an octave high", [e3, e3, e4, e3, e3, e3], None),
            ("two onsets heard an octave off", [e3, e4, e3, e2, e3, e3], None),
            ("half the tones an octave high", [e3, e4, e3, e4, e3, e4], "an octave away"),
            ("the replay an octave high after its first tone", [e3] + [e4] * 5, "an octave away"),
            ("one tone a semitone high", [e3, e3, f3, e3, e3, e3], "tone 2 sounded"),
            ("a tone a quarter tone off", [e3, e3 * 2 ** (0.6 / 12), e3, e3, e3, e3],
             "tone 1 sounded"),
            ("a tone without a pitch", [e3, e3, e3, None, e3, e3], "tone 3 sounded"),
        ]
        for name, pitches, fault in cases:
            with self.subTest(name):
                faults = h.judge_repeated_tone(pitches, 52)
                if fault is None:
                    self.assertEqual(faults, [], name)
                else:
                    self.assertTrue(any(fault in f for f in faults), "%s: %r" % (name, faults))


if __name__ == "__main__":
    unittest.main()
