"""Notes and frequencies: the piano's note indices, MIDI numbers and the
note names the trainer prints."""

import math
NOTE_NAMES = ["c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "h"]

SAMPLE0_HZ = 65.40639  # piano sample 0 is the c two octaves below c'' (C2)
SAMPLE0_MIDI = 36


def note_index_frequency(index):
    """Frequency of the piano's note index (sample i is i semitones above C2)."""
    return SAMPLE0_HZ * 2.0 ** (index / 12.0)


def frequency_to_midi(hz):
    return 69.0 + 12.0 * math.log2(hz / 440.0)


def midi_name(midi):
    m = int(round(midi))
    return "%s%d" % (NOTE_NAMES[m % 12], m // 12 - 1)
