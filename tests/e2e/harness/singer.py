"""The virtual singer: an exercise's target tone, or one off it by the
given interval, sung into the microphone."""

from .signals import Voice


def sing_target(hx, exercise, semitones=0, cents=0.0, octaves=0):
    hz = exercise.target_frequency(cents=cents + 100.0 * semitones + 1200.0 * octaves)
    hx.feeder.sing(Voice(hz, seed=exercise.start.index))
