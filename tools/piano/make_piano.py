#!/usr/bin/python3
"""Renders the piano samples assets/Piano0.ogg .. assets/Piano36.ogg.

Sample i is the MIDI note 36 + i (sample 0 is the c two octaves below middle c,
65.41 Hz) played on the grand piano of Debian's MuseScore General soundfont.

1. A MIDI file holds all 37 notes, 3 s apart on one channel, each preceded by a
   pitch bend that corrects the soundfont's tuning of that note; fluidsynth
   renders it in one call at 22,050 Hz, stereo, without reverb or chorus.
2. The fundamental of every rendered note is measured (peak of a long, finely
   zero-padded spectrum). The first rendering has no bends; its measurements
   give the bends for the second one, which is measured again, and so on until
   every note lies within the tolerance of equal temperament.
3. Each note is cut with sox from just before its onset, 1.5 s long, brought to
   one common RMS level (the highest level at which no note clips), faded in
   over 2 ms and out over the last 0.35 s, and encoded with oggenc at a fixed
   serial number, so the output is byte-stable.
4. The encoded files are decoded again and checked: pitch, onset, peak, length.

Needs: fluidsynth, musescore-general-soundfont, sox, vorbis-tools, python3-numpy.
Usage: make_piano.py [OUTPUT_DIR]
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

import numpy as np

SOUNDFONT = "/usr/share/sounds/sf3/MuseScore_General_Full.sf3"
RATE = 22050
NOTES = 37
LOWEST_MIDI = 36          # c, 65.41 Hz
SLOT_SECONDS = 3.0        # distance between note starts in the rendering
HOLD_SECONDS = 1.7        # key held before note off
CUT_FRAMES = 33075        # 1.5 s
FADE_OUT = 0.35
TOLERANCE_CENTS = 1.0     # aim well inside the 3 cents allowed
VELOCITY = 100
PEAK_LIMIT = 0.89         # -1 dBFS
SERIAL_BASE = 20260100
HERE = os.path.dirname(os.path.abspath(__file__))


def expected_hz(i):
    return 440.0 * 2.0 ** ((LOWEST_MIDI + i - 69) / 12.0)


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def write_midi(path, bends_cents):
    """One track; 960 ticks a second (480 a quarter at 120 beats a minute)."""
    ticks = 960
    events = []  # (tick, order, bytes)
    events.append((0, 0, bytes([0xC0, 0])))                  # grand piano
    for cc, value in ((101, 0), (100, 0), (6, 2), (38, 0)):  # bend range 2 semitones
        events.append((0, 1, bytes([0xB0, cc, value])))
    events.append((0, 2, bytes([0xB0, 64, 0])))              # no sustain pedal
    for i, cents in enumerate(bends_cents):
        start = int(round((0.5 + i * SLOT_SECONDS) * ticks))
        bend = int(round(8192 + cents / 200.0 * 8192))
        bend = max(0, min(16383, bend))
        events.append((start - int(0.3 * ticks), 3, bytes([0xE0, bend & 0x7F, bend >> 7])))
        events.append((start, 4, bytes([0x90, LOWEST_MIDI + i, VELOCITY])))
        events.append((start + int(HOLD_SECONDS * ticks), 5, bytes([0x80, LOWEST_MIDI + i, 0])))
    events.sort(key=lambda e: (e[0], e[1]))
    track = bytearray(b"\x00\xFF\x51\x03\x07\xA1\x20")     # tempo 500,000 us a quarter
    now = 0
    for tick, _order, data in events:
        track += vlq(tick - now) + data
        now = tick
    track += b"\x00\xFF\x2F\x00"
    with open(path, "wb") as handle:
        handle.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480))
        handle.write(b"MTrk" + struct.pack(">I", len(track)) + bytes(track))


def render(midi, wav):
    subprocess.run(["fluidsynth", "-ni", "-q", "-R", "0", "-C", "0", "-g", "0.5",
                    "-r", str(RATE), "-O", "s16", "-T", "wav", "-F", wav, SOUNDFONT, midi],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def read_wav(path):
    with wave.open(path, "rb") as handle:
        assert handle.getframerate() == RATE, handle.getframerate()
        channels = handle.getnchannels()
        data = np.frombuffer(handle.readframes(handle.getnframes()), dtype="<i2")
    return data.reshape(-1, channels).astype(np.float64) / 32768.0


def fundamental_hz(mono, guess):
    """Frequency of the spectral peak within 60 cents of the guess."""
    seg = mono * np.hanning(len(mono))
    size = 1 << 20
    spectrum = np.abs(np.fft.rfft(seg, size))
    hz_per_bin = RATE / size
    lo = int(guess * 2 ** (-60 / 1200) / hz_per_bin)
    hi = int(guess * 2 ** (60 / 1200) / hz_per_bin) + 1
    k = lo + int(np.argmax(spectrum[lo:hi]))
    a, b, c = (math.log(spectrum[k - 1] + 1e-30), math.log(spectrum[k] + 1e-30),
               math.log(spectrum[k + 1] + 1e-30))
    offset = 0.5 * (a - c) / (a - 2 * b + c)
    return (k + offset) * hz_per_bin


def cents(measured, wanted):
    return 1200.0 * math.log2(measured / wanted)


def onset_frame(mono, start, length):
    region = np.abs(mono[start:start + length])
    threshold = 0.02 * region.max()
    return start + int(np.argmax(region > threshold))


def measure(stereo):
    """Per note: (cents off equal temperament, onset frame)."""
    mono = stereo.mean(axis=1)
    out = []
    for i in range(NOTES):
        start = int(round((0.5 + i * SLOT_SECONDS) * RATE))
        onset = onset_frame(mono, start, int(0.2 * RATE))
        seg = mono[onset + int(0.05 * RATE):onset + CUT_FRAMES]
        out.append((cents(fundamental_hz(seg, expected_hz(i)), expected_hz(i)), onset))
    return out


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "assets")
    bends = [0.0] * NOTES
    with tempfile.TemporaryDirectory() as tmp:
        midi = os.path.join(tmp, "piano.mid")
        wav = os.path.join(tmp, "piano.wav")
        for attempt in range(4):
            write_midi(midi, bends)
            render(midi, wav)
            stereo = read_wav(wav)
            results = measure(stereo)
            worst = max(abs(c) for c, _ in results)
            print(f"rendering {attempt + 1}: worst deviation {worst:.2f} cents")
            if worst <= TOLERANCE_CENTS:
                break
            bends = [b - c for b, (c, _) in zip(bends, results)]
        else:
            print("tuning did not converge", file=sys.stderr)
            return 1

        # One common RMS level: the highest at which no note exceeds the peak limit.
        starts = [max(0, onset - int(0.001 * RATE)) for _, onset in results]
        level = min(PEAK_LIMIT * np.sqrt(np.mean(stereo[s:s + RATE] ** 2)) /
                    np.abs(stereo[s:s + CUT_FRAMES]).max() for s in starts)
        for i, s in enumerate(starts):
            rms = np.sqrt(np.mean(stereo[s:s + RATE] ** 2))
            gain_db = 20.0 * math.log10(level / rms)
            note_wav = os.path.join(tmp, f"note{i}.wav")
            subprocess.run(["sox", "-R", "-D", wav, note_wav, "trim", f"{s}s", f"{CUT_FRAMES}s",
                            "gain", f"{gain_db:.4f}",
                            "fade", "q", "0.002", f"{CUT_FRAMES}s", str(FADE_OUT)], check=True)
            target = os.path.join(output, f"Piano{i}.ogg")
            subprocess.run(["oggenc", "-Q", "-q", "4", "-s", str(SERIAL_BASE + i),
                            "-o", target, note_wav], check=True)

        # Check what was written.
        failures = 0
        for i in range(NOTES):
            dec = os.path.join(tmp, f"dec{i}.wav")
            subprocess.run(["oggdec", "-Q", "-o", dec, os.path.join(output, f"Piano{i}.ogg")],
                           check=True)
            data = read_wav(dec)
            mono = data.mean(axis=1)
            off = cents(fundamental_hz(mono[int(0.05 * RATE):], expected_hz(i)), expected_hz(i))
            first = int(np.argmax(np.abs(mono) > 0.01))
            peak = np.abs(data).max()
            rms_db = 20 * math.log10(np.sqrt(np.mean(data[:RATE] ** 2)))
            ok = abs(off) <= 3.0 and first <= 0.010 * RATE and peak < 1.0 and \
                data.shape == (CUT_FRAMES, 2)
            failures += not ok
            print(f"Piano{i}.ogg: {expected_hz(i):7.2f} Hz {off:+5.2f} cents, onset "
                  f"{1000 * first / RATE:4.1f} ms, peak {peak:.3f}, RMS {rms_db:6.2f} dBFS, "
                  f"bend {bends[i]:+6.2f} cents{'' if ok else '  FAILED'}")
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
