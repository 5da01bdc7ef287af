"""Signals for the microphone: each fills a list with 16-bit samples at
RATE, going on where its last fill ended."""

import math
import random

from .common import RATE
from .notes import frequency_to_midi, midi_name


class Silence:
    def describe(self):
        return "silence"

    def fill(self, out, count):
        out.extend([0] * count)


class Voice:
    """A voice-like tone: a fundamental with a few weaker harmonics, a slight
    vibrato and some breath noise."""

    TABLE_SIZE = 4096

    def __init__(self, hz, level=0.35, harmonics=(1.0, 0.45, 0.25, 0.12, 0.06),
                 vibrato_depth=0.002, vibrato_rate=5.3, noise=0.02, seed=1):
        self.hz = float(hz)
        self.level = level
        self.vibrato_depth = vibrato_depth
        self.vibrato_rate = vibrato_rate
        self.noise = noise
        self.random = random.Random(seed)
        total = sum(harmonics)
        peak = 0.0
        table = []
        for i in range(self.TABLE_SIZE):
            x = 2 * math.pi * i / self.TABLE_SIZE
            v = sum(a * math.sin((k + 1) * x + 0.3 * k) for k, a in enumerate(harmonics)) / total
            table.append(v)
            peak = max(peak, abs(v))
        scale = level * 32767.0 / peak
        self.table = [v * scale for v in table]
        self.phase = 0.0
        self.vibrato_phase = 0.0

    def describe(self):
        return "voice %.2f Hz (%s)" % (self.hz, midi_name(frequency_to_midi(self.hz)))

    def fill(self, out, count):
        table = self.table
        size = self.TABLE_SIZE
        base = self.hz * size / RATE
        phase = self.phase
        vib_step = 2 * math.pi * self.vibrato_rate / RATE
        vib = self.vibrato_phase
        noise_amp = self.noise * 32767.0
        rnd = self.random.random
        depth = self.vibrato_depth
        sin = math.sin
        for _ in range(count):
            phase += base * (1.0 + depth * sin(vib))
            vib += vib_step
            if phase >= size:
                phase -= size
            v = table[int(phase)] + noise_amp * (rnd() - 0.5)
            out.append(int(v))
        self.phase = phase
        self.vibrato_phase = vib % (2 * math.pi)


class NoiseBurst:
    """Loud white noise, near full scale."""

    def __init__(self, level=0.95, seed=7):
        self.level = level
        self.random = random.Random(seed)

    def describe(self):
        return "noise burst"

    def fill(self, out, count):
        a = self.level * 32767.0
        rnd = self.random.random
        for _ in range(count):
            out.append(int(a * (2.0 * rnd() - 1.0)))


class Clipped:
    """A tone driven far beyond full scale and clipped to the rails."""

    def __init__(self, hz, drive=6.0):
        self.hz = float(hz)
        self.drive = drive
        self.phase = 0.0

    def describe(self):
        return "clipped tone %.2f Hz" % self.hz

    def fill(self, out, count):
        step = 2 * math.pi * self.hz / RATE
        phase = self.phase
        drive = self.drive * 32767.0
        sin = math.sin
        for _ in range(count):
            v = drive * sin(phase)
            phase += step
            out.append(32767 if v > 32767 else (-32768 if v < -32768 else int(v)))
        self.phase = phase % (2 * math.pi)


class Constant:
    """A microphone stuck at one value (a rail, for a saturated input)."""

    def __init__(self, value):
        self.value = int(value)

    def describe(self):
        return "constant %d" % self.value

    def fill(self, out, count):
        out.extend([self.value] * count)
