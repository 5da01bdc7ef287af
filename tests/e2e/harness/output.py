"""What the trainer prints: its exercise announcements, the lesson matrix
and how an exercise's result changed it."""

import re

from .common import check
from .notes import NOTE_NAMES, note_index_frequency
# Interval class of 0 to 12 semitones: the lesson matrix's column (and, for
# the lower tones of a lesson, its row).
INTERVAL_CLASS = [0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 6, 6, 7]


class Exercise:
    """An exercise as the trainer announced it on standard output."""

    def __init__(self, block):
        self.lines = block
        self.start = block[0]
        values = {}
        for line in block:
            for key in ("MaxTon", "richtung", "Scala Oben", "Scala Unten", "VorspielTon", "Intervall "):
                prefix = key + ": "
                if line.text.startswith(prefix):
                    rest = line.text[len(prefix):]
                    if key == "MaxTon":
                        m = re.match(r"(-?\d+)\s+max-inter: (-?\d+)$", rest)
                        check(m, "unexpected MaxTon line %r" % line.text)
                        values["MaxTon"] = int(m.group(1))
                        values["max-inter"] = int(m.group(2))
                    else:
                        values[key.strip()] = int(rest)
        for key in ("MaxTon", "richtung", "Scala Oben", "Scala Unten", "VorspielTon", "Intervall"):
            check(key in values, "exercise block lacks %r: %r" % (key, [l.text for l in block]))
        self.tone_count = values["MaxTon"]
        self.max_interval = values["max-inter"]
        self.direction = values["richtung"]
        self.upper = values["Scala Oben"]
        self.lower = values["Scala Unten"]
        self.first_line_tone = values["VorspielTon"]
        self.interval = values["Intervall"]
        self.key_note = self.first_line_tone - self.lower
        if self.direction == 1:
            self.played = self.key_note + self.lower
            self.target_pitch_class = (self.key_note + self.upper) % 12
            self.other = self.played + self.interval
        else:
            self.played = self.key_note + self.upper
            self.target_pitch_class = (self.key_note + self.lower) % 12
            self.other = self.played - self.interval

    def lower_step(self):
        """The exercise's row of the lesson matrix."""
        return INTERVAL_CLASS[self.lower]

    def interval_class(self):
        """The exercise's column of the lesson matrix."""
        return INTERVAL_CLASS[self.interval]

    def played_frequency(self, octave_offset=12):
        return note_index_frequency(self.played + octave_offset)

    def target_frequency(self, octave_offset=12, cents=0.0):
        """The tone to sing: the exercise's other tone, in the octave of the
        played one, shifted by `cents`."""
        return note_index_frequency(self.other + octave_offset) * 2.0 ** (cents / 1200.0)

    def __repr__(self):
        return ("Exercise(dir=%d lower=%d upper=%d key=%d played=%d target=%s interval=%d)"
                % (self.direction, self.lower, self.upper, self.key_note, self.played,
                   NOTE_NAMES[self.target_pitch_class], self.interval))


class Result:
    def __init__(self, exercise, delta, line, before, after):
        self.exercise = exercise
        self.delta = delta
        self.line = line
        self.before = before
        self.after = after
        self.seconds = line.time - exercise.lines[-1].time

    def __repr__(self):
        return "Result(%+d after %.1f s)" % (self.delta, self.seconds)


def wait_for_result(trainer, exercise, timeout=40):
    """Waits for the lesson matrix that the exercise's result prints and
    returns how the exercise's cell changed (+1 a success, -1 a failure,
    0 a failure on a cell at the floor of -2)."""
    start = exercise.lines[-1].index
    before = matrices(trainer, 0)
    before = [m for i, m in before if i < exercise.start.index]
    check(before, "no lesson matrix was printed before the exercise")
    last_row = trainer.wait_for_line(r"^9: ", timeout, start)
    after = [m for i, m in matrices(trainer, start) if i <= last_row.index]
    check(after, "the result's lesson matrix did not parse")
    row, column = exercise.lower_step(), exercise.interval_class()
    delta = after[0][row][column] - before[-1][row][column]
    return Result(exercise, delta, last_row, before[-1], after[0])


def matrices(trainer, start=0):
    """Every complete matrix printed from line `start` on, with the index of
    its last row line: [(index, rows)]."""
    with trainer.lock:
        lines = list(trainer.lines[start:])
    found = []
    rows = []
    for line in lines:
        m = re.match(r"^(\d): ((?: -?\d+){10})$", line.text)
        if not m:
            rows = []
            continue
        row = int(m.group(1))
        if row != len(rows):
            rows = []
            if row != 0:
                continue
        rows.append([int(v) for v in m.group(2).split()])
        if len(rows) == 10:
            found.append((line.index, rows))
            rows = []
    return found
