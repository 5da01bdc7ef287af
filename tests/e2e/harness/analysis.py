"""Sound analysis of recordings: level, pitch, spectra, note onsets, breaks
in the sound and the notes that start in a slice."""

import math

from .common import RATE


def rms(samples):
    if not samples:
        return 0.0
    return math.sqrt(sum(s * s for s in samples) / len(samples))


def find_onsets(samples, threshold, window=441, gap=0.25):
    """Sample positions where the level rises above the threshold after at
    least `gap` seconds below it (or from the start)."""
    onsets = []
    quiet_since = 0
    quiet = True
    for start in range(0, len(samples) - window, window):
        level = rms(samples[start:start + window])
        if level > threshold:
            if quiet and (not onsets or start - quiet_since >= gap * RATE):
                onsets.append(start)
            quiet = False
        else:
            if not quiet:
                quiet_since = start
            quiet = True
    return onsets


def estimate_pitch(samples, low=50.0, high=1500.0):
    """Fundamental frequency of a short slice (YIN on a 22,050 Hz copy), or
    None when the slice holds no clear periodic sound."""
    if len(samples) < 4096:
        return None
    x = [(samples[i] + samples[i + 1]) * 0.5 for i in range(0, len(samples) - 1, 2)]
    rate = RATE / 2.0
    mean = sum(x) / len(x)
    x = [v - mean for v in x]
    max_lag = int(rate / low) + 2
    min_lag = max(2, int(rate / high))
    width = min(len(x) - max_lag - 1, 2048)
    if width < 512:
        return None
    head = x[:width]
    d = [0.0] * (max_lag + 1)
    for lag in range(1, max_lag + 1):
        seg = x[lag:lag + width]
        d[lag] = sum((a - b) * (a - b) for a, b in zip(head, seg))
    # Cumulative mean normalised difference.
    cmnd = [1.0] * (max_lag + 1)
    running = 0.0
    for lag in range(1, max_lag + 1):
        running += d[lag]
        cmnd[lag] = d[lag] * lag / running if running > 0 else 1.0
    chosen = None
    for lag in range(min_lag, max_lag):
        if cmnd[lag] < 0.15:
            while lag + 1 < max_lag and cmnd[lag + 1] < cmnd[lag]:
                lag += 1
            chosen = lag
            break
    if chosen is None:
        best = min(range(min_lag, max_lag), key=lambda k: cmnd[k])
        if cmnd[best] > 0.35:
            return None
        chosen = best
    # Parabolic interpolation around the minimum of d.
    a, b, c = d[chosen - 1], d[chosen], d[chosen + 1]
    denom = a - 2 * b + c
    shift = 0.5 * (a - c) / denom if denom != 0 else 0.0
    return rate / (chosen + shift)


_TWIDDLES = {}


def _twiddles(size):
    """The twiddle factors of one stage of a transform, made once a size."""
    found = _TWIDDLES.get(size)
    if found is None:
        step = -2j * math.pi / size
        found = [complex(math.cos(step.imag * k), math.sin(step.imag * k)) for k in range(size // 2)]
        _TWIDDLES[size] = found
    return found


def _fft(values):
    """In-place iterative radix-2 FFT of a list of complex numbers."""
    n = len(values)
    j = 0
    for i in range(1, n):
        bit = n >> 1
        while j & bit:
            j ^= bit
            bit >>= 1
        j |= bit
        if i < j:
            values[i], values[j] = values[j], values[i]
    size = 2
    while size <= n:
        half = size // 2
        twiddles = _twiddles(size)
        for start in range(0, n, size):
            for k in range(half):
                a = values[start + k]
                b = values[start + k + half] * twiddles[k]
                values[start + k] = a + b
                values[start + k + half] = a - b
        size *= 2
    return values


class Spectrum:
    """Magnitude spectrum of a slice (Hann window, 22,050 Hz copy, zero
    padded to 8,192 points: 2.7 Hz a bin)."""

    SIZE = 8192

    def __init__(self, samples):
        x = [(samples[i] + samples[i + 1]) * 0.5 for i in range(0, len(samples) - 1, 2)]
        x = x[:self.SIZE]
        n = len(x)
        self.rate = RATE / 2.0
        values = [0j] * self.SIZE
        for i, v in enumerate(x):
            values[i] = complex(v * (0.5 - 0.5 * math.cos(2 * math.pi * i / max(1, n - 1))), 0)
        self.magnitude = [abs(v) for v in _fft(values)[:self.SIZE // 2]]

    def peak_near(self, hz, tolerance=0.015):
        lo = max(1, int(hz * (1 - tolerance) * self.SIZE / self.rate))
        hi = min(len(self.magnitude) - 1, int(math.ceil(hz * (1 + tolerance) * self.SIZE / self.rate)))
        if hi < lo:
            return 0.0
        return max(self.magnitude[lo:hi + 1])

    def note_strength(self, midi, harmonics=(1.0, 1.0, 0.5)):
        f0 = 440.0 * 2.0 ** ((midi - 69) / 12.0)
        return sum(w * self.peak_near(f0 * (k + 1)) for k, w in enumerate(harmonics)
                   if f0 * (k + 1) < self.rate / 2)


def onset_strength(samples, size=2048, hop=441, low=1000.0, high=8000.0, lag=3):
    """The onset strength of every frame (46 ms frames every 10 ms; frame n
    is centred on sample n * hop + size / 2): how much the logarithmic
    magnitudes between `low` and `high` Hz rose against the frame `lag`
    frames before, each bin compared with the loudest of itself and its two
    neighbours there. Tones that ring on together make their high partials
    beat, which moves single bins up and down from frame to frame; the
    comparison with the neighbours' maximum some 30 ms earlier lets that
    pass and keeps the broad burst of a newly struck string."""
    window = [0.5 - 0.5 * math.cos(2 * math.pi * i / (size - 1)) for i in range(size)]
    lo, hi = int(low * size / RATE), int(high * size / RATE)
    frames = []
    for start in range(0, len(samples) - size, hop):
        values = [complex(samples[start + i] * window[i], 0) for i in range(size)]
        mags = [math.log1p(abs(v) / 100.0) for v in _fft(values)[lo - 1:hi + 1]]
        frames.append([max(mags[k - 1], mags[k], mags[k + 1]) for k in range(1, len(mags) - 1)])
    flux = []
    for n, current in enumerate(frames):
        if n < lag:
            # The first frames have no earlier frame to compare with: a tone
            # that sounds from the slice's start is no onset in it.
            flux.append(0.0)
            continue
        reference = frames[n - lag]
        flux.append(sum(c - r for c, r in zip(current, reference) if c > r))
    return flux


def dropouts(samples, least=0.002, most=0.5, quiet=2, loud=50.0):
    """[(position, length)] of the breaks in a sound: runs of `least` to
    `most` seconds of digital silence between sounds. A playing stream
    that runs dry (its program fell behind) is filled with silence by the
    sound server; where the stream goes on, the sound comes back at once,
    which is no new tone."""
    found = []
    n = len(samples)
    shortest = int(least * RATE)
    i = 0
    while i < n:
        if -quiet <= samples[i] <= quiet:
            j = i
            while j < n and -quiet <= samples[j] <= quiet:
                j += 1
            if (shortest <= j - i <= most * RATE and i >= 441 and j < n
                    and rms(samples[i - 441:i]) > loud):
                found.append((i, j - i))
            i = j
        else:
            i += 1
    return found


def note_onsets(samples, relative=0.04, refractory=0.1, low=1000.0, high=8000.0, contrast=2.0,
                hop=441, size=2048):
    """Sample positions where new notes start: the peaks of the onset
    strength that reach `relative` of the slice's strongest peak and
    `contrast` times the median strength of the half second around them.
    Of two peaks closer than `refractory` seconds the stronger one stays."""
    flux = onset_strength(samples, size=size, hop=hop, low=low, high=high)
    if not flux:
        return []
    top = max(flux)
    if top <= 0:
        return []
    reach = int(0.25 * RATE / hop)
    peaks = []
    for i in range(1, len(flux) - 1):
        v = flux[i]
        if v < relative * top or v < flux[i - 1] or v < flux[i + 1]:
            continue
        around = sorted(flux[max(0, i - reach):i + reach + 1])
        if v < contrast * around[len(around) // 2]:
            continue
        peaks.append(i)
    # The sound's return after a break is left out: the tones go on. Frames
    # reach the return from half a frame before it until their comparison
    # frame (`lag` frames back) has passed it.
    breaks = [p + length for p, length in dropouts(samples)]
    reach_after = size // 2 + 3 * hop
    peaks = [i for i in peaks
             if not any(-size // 2 <= i * hop + size // 2 - end <= reach_after for end in breaks)]
    kept = []
    for i in peaks:
        if kept and (i - kept[-1]) * hop < refractory * RATE:
            if flux[i] > flux[kept[-1]]:
                kept[-1] = i
            continue
        kept.append(i)
    return [i * hop + size // 2 for i in kept]


def note_sequence(samples, **kwargs):
    """[(seconds from the slice's start, MIDI note)] of the notes that start
    in the slice; onsets where no note gains are left out. Each note is
    named from the sound up to the next onset or break (at most 170 ms)."""
    found = []
    onsets = note_onsets(samples, **kwargs)
    # A break in the sound (a player that fell behind) ends what names a note.
    ends = onsets[1:] + [p for p, _ in dropouts(samples)]
    for pos in onsets:
        length = 0.17
        later = [e for e in ends if e > pos]
        if later:
            length = min(length, (min(later) - pos) / RATE - 0.01)
        note = note_at_onset(samples, pos, length=length)
        if note is not None:
            found.append((pos / RATE, note))
    return found


def note_at_onset(samples, onset, length=0.17, candidates=range(28, 88), least_share=0.2):
    """The note (MIDI number) that starts at the onset: the candidate whose
    harmonics gain the most against the slice just before the onset; None
    when no candidate gains at least `least_share` of the strongest note of
    the slice after the onset (a fading sound is no new note)."""
    n = int(length * RATE)
    after = Spectrum(samples[onset + int(0.01 * RATE):onset + int(0.01 * RATE) + n])
    before_start = max(0, onset - n)
    before = Spectrum(samples[before_start:onset]) if onset - before_start > 2048 else None
    best, best_gain, strongest = None, 0.0, 0.0
    for midi in candidates:
        strength = after.note_strength(midi)
        strongest = max(strongest, strength)
        gain = strength - (before.note_strength(midi) if before is not None else 0.0)
        if gain > best_gain:
            best, best_gain = midi, gain
    if best is None or best_gain < least_share * strongest:
        return None
    return best
