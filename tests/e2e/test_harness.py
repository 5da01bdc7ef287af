"""Checks of the harness itself, without the trainer: the microphone feeder
reaches the pipe source in real time, the recorder hears what is played into
the null sink, the pitch estimate names the right notes, and screenshots,
maps of windows and close requests work on the private X server."""

import array
import math
import os
import subprocess
import threading
import time

import harness as h


def _tone(hz, seconds, level=0.5):
    n = int(seconds * h.RATE)
    return array.array("h", (int(level * 32767 * math.sin(2 * math.pi * hz * i / h.RATE))
                             for i in range(n)))


def _piano_like(midis, gap=0.2, seconds=1.5, lead=0.3, level=0.25,
                harmonics=(1.0, 0.7, 0.5, 0.3, 0.2), decay=0.5):
    """Tones with a sharp attack and decaying harmonics, `gap` seconds apart
    and overlapping, like a figure played on the piano."""
    n = int((lead + gap * len(midis) + seconds) * h.RATE)
    out = [0.0] * n
    total = sum(harmonics)
    for k, midi in enumerate(midis):
        f = 440.0 * 2 ** ((midi - 69) / 12.0)
        first = int((lead + gap * k) * h.RATE)
        for i in range(int(seconds * h.RATE)):
            t = i / h.RATE
            env = min(1.0, t / 0.004) * math.exp(-t / decay)
            out[first + i] += level * 32767 * env * sum(
                a * math.sin(2 * math.pi * f * (j + 1) * t) for j, a in enumerate(harmonics)) / total
    return array.array("h", (int(max(-32768, min(32767, v))) for v in out))


def record_microphone(hx, env, seconds):
    """Records the microphone source for `seconds` from its first samples
    on: (the samples, the seconds of audio that had arrived by then). The
    time a busy machine takes to start the client does not count."""
    chunks = []
    client = h.Process("parec", ["parec", "-d", h.PulseServer.SOURCE, "--latency-msec=20", "--raw",
                                 "--format=s16le", "--rate=44100", "--channels=1"],
                       env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    hx.extra.append(client)

    def read():
        stream = client.popen.stdout
        while True:
            data = stream.read1(8192)
            if not data:
                break
            chunks.append((time.monotonic(), data))

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    deadline = time.monotonic() + 10
    while not chunks:
        h.check(time.monotonic() < deadline, "the microphone delivered nothing")
        time.sleep(0.01)
    first = chunks[0][0]
    time.sleep(max(0.0, first + seconds - time.monotonic()) + 0.1)
    client.stop()
    reader.join(5)
    data = b"".join(d for t, d in chunks if t <= first + seconds)
    samples = array.array("h")
    samples.frombytes(data[:len(data) - len(data) % 2])
    return samples, len(samples) / h.RATE


@h.case("harness_microphone", timeout=60)
def microphone(hx):
    """What the feeder sings arrives at the microphone source, at the pitch
    sung and paced in real time; a client that starts after nobody listened
    gets the sound of now, not what piled up before."""
    hx.start_x()
    pulse = hx.start_pulse()
    env = pulse.client_env(hx.env())
    for hz in (196.0, 311.13):
        hx.feeder.sing(h.Voice(hz))
        time.sleep(0.3)
        samples, seconds = record_microphone(hx, env, 2.0)
        h.log("recorded %.2f s of the microphone in 2 s" % seconds)
        # Paced in real time: two seconds hold about two seconds of audio,
        # not a burst of many seconds, and not much less. A new client may
        # get what waited before the feeder found that nobody listened (up
        # to its STALL), the FIFO's contents and the feeder's LEAD on top.
        most = 2.0 + h.Feeder.STALL + h.Feeder.PIPE_SIZE / 2.0 / h.RATE + h.Feeder.LEAD + 0.1
        h.check(1.4 < seconds < most, "the microphone delivered %.2f s in 2 s" % seconds)
        f = h.estimate_pitch(samples[h.RATE // 2:h.RATE // 2 + 8192])
        h.check(f is not None and abs(h.frequency_to_midi(f) - h.frequency_to_midi(hz)) < 0.3,
                "sang %.1f Hz, the microphone gave %s" % (hz, f))
    hx.feeder.silence()
    time.sleep(0.5)
    samples, seconds = record_microphone(hx, env, 1.0)
    # The source may hand a new client up to a tenth of a second it held.
    samples = samples[h.RATE // 5:]
    h.check(samples and h.rms(samples) < 50, "silence is not silent: rms %.1f" % h.rms(samples))
    feeder = hx.feeder
    h.check(feeder.unheard_restarts >= 2 and feeder.samples_dropped == 0,
            "between the clients nobody listened: %s" % feeder.stats())


@h.case("harness_speaker", timeout=120)
def speaker(hx):
    """The recorder hears what a client plays into the default sink, at the
    right time and pitch."""
    hx.start_x()
    pulse = hx.start_pulse(feeder=False)
    rec = hx.start_recorder()
    time.sleep(0.5)
    env = pulse.client_env(hx.env())
    tone_hz = h.note_index_frequency(16)  # e
    path = os.path.join(hx.workdir, "tone.raw")
    with open(path, "wb") as f:
        f.write(_tone(tone_hz, 1.0).tobytes())
    before = time.monotonic()
    subprocess.run(["pacat", "--raw", "--format=s16le", "--rate=44100", "--channels=1", path],
                   env=env, timeout=20, check=True)
    after = time.monotonic()
    time.sleep(0.5)
    quiet = rec.samples_between(before - 0.4, before - 0.05)
    h.check(h.rms(quiet) < 5, "the sink monitor was not silent before the tone")
    played = rec.samples_between(before, after + 0.4)
    onsets = h.find_onsets(played, threshold=200)
    h.check(onsets, "the recorder heard nothing")
    start = onsets[0] + 2205
    f = h.estimate_pitch(played[start:start + 8192])
    h.check(f is not None, "no pitch in the recording")
    midi = h.frequency_to_midi(f)
    h.log("played %.1f Hz, recorded %.1f Hz (%s)" % (tone_hz, f, h.midi_name(midi)))
    h.check(round(midi) == h.SAMPLE0_MIDI + 16, "recorded %s instead of e3" % h.midi_name(midi))
    # A figure of overlapping tones is heard note by note.
    figure = [48, 50, 52, 53, 55, 52, 48]
    with open(path, "wb") as f:
        f.write(_piano_like(figure).tobytes())
    before = time.monotonic()
    subprocess.run(["pacat", "--raw", "--format=s16le", "--rate=44100", "--channels=1", path],
                   env=env, timeout=20, check=True)
    time.sleep(0.3)
    heard = h.note_sequence(rec.samples_between(before, time.monotonic()))
    h.log("figure heard as", [(round(t, 2), h.midi_name(m)) for t, m in heard])
    h.check([m for _, m in heard] == figure, "the figure %r was heard as %r" % (figure, heard))
    gaps = [b[0] - a[0] for a, b in zip(heard, heard[1:])]
    h.check(all(0.15 < g < 0.25 for g in gaps), "the figure's tones were heard %r apart" % gaps)
    # The estimate must not be fooled into an octave error by harmonics.
    voice = array.array("h")
    h.Voice(130.81, harmonics=(0.6, 1.0, 0.8, 0.5)).fill(voice, 8192)
    f = h.estimate_pitch(voice)
    h.check(f is not None and round(h.frequency_to_midi(f)) == 48,
            "a c3 with strong harmonics was estimated as %s" % f)
    h.check(h.estimate_pitch(array.array("h", [0] * 8192)) is None, "silence got a pitch")


@h.case("harness_desktop", timeout=60)
def desktop(hx):
    """A window of a plain X client can be found, measured, photographed,
    and closed by a close request."""
    hx.start_x()
    out = open(os.path.join(hx.artifacts, "xmessage.log"), "wb")
    client = h.Process("xmessage", ["xmessage", "-name", "probe", "-title", "Probe window",
                                    "-geometry", "300x120+0+0", "-bg", "#6db8cb", "probe"],
                       env=hx.env(), stdout=out, stderr=out)
    hx.extra.append(client)
    window = hx.find_window("Probe window")
    width, height = hx.window_geometry(window)
    h.check((width, height) == (300, 120), "xmessage window is %dx%d" % (width, height))
    h.check(hx.window_title(window) == "Probe window", "title read wrongly")
    shot = hx.screenshot(window, "xmessage")
    h.check((shot.width, shot.height) == (300, 120), "screenshot size %dx%d" % (shot.width, shot.height))
    h.check(shot.pixel(290, 110) == h.CLEAR_COLOUR, "pixel read as %r" % (shot.pixel(290, 110),))
    # The grab straight from the server reads what ImageMagick's import
    # reads, pixel for pixel (the label's text included), and its PNG file
    # holds the same pixels.
    path = os.path.join(hx.artifacts, "import.png")
    h.run_tool(["import", "-window", str(window), path], hx.env(), timeout=30)
    imported = h.Image(path)
    h.check(imported.data == shot.data, "the grab differs from the import of the window")
    h.check(h.Image(shot.path).data == shot.data, "the grab's PNG file holds other pixels")
    h.check(shot.count_colour(h.CLEAR_COLOUR, 0, 0, 300, 120) < 300 * 120,
            "the grab shows no label")
    hx.close_window(window)
    h.check(client.wait(10) is not None, "xmessage ignored the close request")


@h.case("harness_window_map", timeout=60)
def window_map(hx):
    """The Xlib client tells when a top-level window is mapped and which,
    reads a part of a window as the same pixels as that part of the whole,
    and gives no size for a window that has gone away."""
    hx.start_x()
    grabber = h.WindowGrabber(hx.x.display)
    try:
        grabber.watch_maps()
        h.check(grabber.next_map(0.2) is None, "a window was mapped before any client ran")
        out = open(os.path.join(hx.artifacts, "xmessage.log"), "wb")
        started = time.monotonic()
        client = h.Process("xmessage", ["xmessage", "-name", "probe", "-title", "Probe window",
                                        "-geometry", "300x120+0+0", "-bg", "#6db8cb", "probe"],
                           env=hx.env(), stdout=out, stderr=out)
        hx.extra.append(client)
        mapped = grabber.next_map(20)
        h.check(mapped is not None, "no map of the xmessage window was seen")
        when, window = mapped
        h.log("window %d mapped %.0f ms after the start" % (window, 1000 * (when - started)))
        h.check(window == hx.find_window("Probe window"), "the window mapped is not xmessage's")
        h.check(grabber.size(window) == (300, 120), "the window is %r" % (grabber.size(window),))
        width, height, whole = grabber.grab(window)
        x, y, w, hh = 10, 5, 100, 30  # the label "probe" and the bar beside it
        part = grabber.grab(window, (x, y, w, hh))
        h.check(part[:2] == (w, hh), "the part read is %dx%d, not %dx%d" % (part[0], part[1], w, hh))
        rows = b"".join(bytes(whole[3 * (width * r + x):3 * (width * r + x + w)])
                        for r in range(y, y + hh))
        h.check(bytes(part[2]) == rows, "the part differs from that part of the whole window")
        h.check(len(set(part[2])) > 3, "the part holds one colour, not the label")
        hx.close_window(window)
        h.check(client.wait(10) is not None, "xmessage ignored the close request")
        h.check(grabber.size(window) is None, "a window that went away has the size %r"
                % (grabber.size(window),))
    finally:
        grabber.close()


if __name__ == "__main__":
    h.main()
