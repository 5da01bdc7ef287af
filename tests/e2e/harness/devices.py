"""Making the trainer's sound devices go away and come back: the microphone
(PulseAudio's pipe source) unloaded and loaded again, or replaced by another
one, and the whole sound server killed and started again on the same
socket."""

import os
import re
import subprocess
import threading
import time

from .common import RATE, CaseFailure, check, log
from .feeder import Feeder
from .processes import run_tool
from .recorder import Recorder
from .servers import PulseServer, described


def pactl(hx, *args):
    return run_tool(["pactl"] + list(args), hx.pulse.client_env(os.environ))


def _source_module(hx):
    out = pactl(hx, "list", "short", "modules").stdout.decode()
    for line in out.splitlines():
        fields = line.split("\t")
        if len(fields) > 1 and fields[1] == "module-pipe-source":
            return fields[0]
    return None


def unload_microphone(hx):
    """Stops the feeder and unloads the pipe source: the trainer's capture
    stream is killed by the server."""
    module = _source_module(hx)
    check(module is not None, "the pipe source is not loaded")
    hx.feeder.stop()
    pactl(hx, "unload-module", module)
    log("microphone unloaded (module %s)" % module)


def _load_microphone(hx, source, fifo, description):
    """Loads a pipe source on `fifo` and makes it the server's default."""
    # The module refuses to load over an existing FIFO.
    if os.path.exists(fifo):
        os.unlink(fifo)
    pactl(hx, "load-module", "module-pipe-source", "source_name=%s" % source,
          "file=%s" % fifo, "format=s16le", "rate=%d" % RATE, "channels=1",
          *described("source", description))
    pactl(hx, "set-default-source", source)


def reload_microphone(hx, description=None):
    """Loads the pipe source again under its name (and `description`, when
    given), makes it the default and starts a new feeder on its FIFO
    (silent)."""
    _load_microphone(hx, PulseServer.SOURCE, hx.pulse.fifo, description)
    hx.feeder = Feeder(hx.pulse.fifo, hx.pulse)
    log("microphone loaded again")


# A second microphone, as a laptop's own beside a USB headset: a pipe source
# of another name, which OpenAL Soft lists by its description.
OTHER_SOURCE = "laptop"
OTHER_DESCRIPTION = "Laptop Microphone"


class OtherSourceFeeder(Feeder):
    """A feeder of a pipe source other than the harness's own: it asks the
    sound server whether that source has a listener."""

    def __init__(self, fifo, pulse, source):
        self.source = source
        super().__init__(fifo, pulse)

    def _source_listened(self):
        state = source_state(self.pulse, self.source)
        return state is None or state == "RUNNING"


def source_state(pulse, name):
    """The state of the source `name` (RUNNING while somebody records from
    it), None when it cannot be told."""
    try:
        out = run_tool(["pactl", "list", "sources", "short"], pulse.client_env(os.environ),
                       timeout=5).stdout.decode()
    except (OSError, subprocess.TimeoutExpired, CaseFailure):
        return None
    for line in out.splitlines():
        fields = line.split()
        if len(fields) >= 2 and fields[1] == name:
            return fields[-1]
    return None


def source_description(hx, name):
    """The description of the source `name`, the name by which OpenAL Soft
    lists it; None when the server has no such source."""
    out = pactl(hx, "list", "sources").stdout.decode("utf-8", "replace")
    for block in out.split("Source #")[1:]:
        if re.search(r"^\s*Name: %s$" % re.escape(name), block, re.M):
            m = re.search(r"^\s*Description: (.*)$", block, re.M)
            return m.group(1) if m else None
    return None


def default_source(hx):
    out = pactl(hx, "info").stdout.decode("utf-8", "replace")
    m = re.search(r"^Default Source: (.*)$", out, re.M)
    return m.group(1) if m else None


def _load_other_microphone(hx, source, description):
    fifo = os.path.join(os.path.dirname(hx.pulse.fifo), source + ".fifo")
    _load_microphone(hx, source, fifo, description)
    hx.feeder = OtherSourceFeeder(fifo, hx.pulse, source)
    log("another microphone loaded: %s (%s)" % (source, description))


def load_other_microphone(hx):
    """Loads a second pipe source, of another name and description than the
    first, makes it the default and starts a new feeder on its FIFO
    (silent)."""
    _load_other_microphone(hx, OTHER_SOURCE, OTHER_DESCRIPTION)


# A USB headset: an output and a microphone that the sound server describes
# by the same words, the microphone's with one more.
HEADSET_SINK = "headset"
HEADSET_OUTPUT = "USB Headset"
HEADSET_SOURCE = "headset_microphone"
HEADSET_MICROPHONE = "USB Headset Microphone"


def plug_in_headset(hx):
    """Loads the headset's output (a null sink, not the default) and its
    microphone (a pipe source), makes the microphone the default input and
    starts a new feeder on its FIFO (silent)."""
    pactl(hx, "load-module", "module-null-sink", "sink_name=%s" % HEADSET_SINK,
          *described("sink", HEADSET_OUTPUT))
    _load_other_microphone(hx, HEADSET_SOURCE, HEADSET_MICROPHONE)


def capture_streams(hx, pid):
    """{stream index: source name} of every stream that the process `pid`
    records from the sound server."""
    names = {}
    for line in pactl(hx, "list", "short", "sources").stdout.decode().splitlines():
        fields = line.split("\t")
        if len(fields) > 1:
            names[fields[0]] = fields[1]
    out = pactl(hx, "list", "source-outputs").stdout.decode("utf-8", "replace")
    streams = {}
    for block in out.split("Source Output #")[1:]:
        index = block.split(None, 1)[0]
        source = re.search(r"^\s*Source: (\d+)$", block, re.M)
        owner = re.search(r'application\.process\.id = "(\d+)"', block)
        if source and owner and int(owner.group(1)) == pid:
            streams[index] = names.get(source.group(1), "#" + source.group(1))
    return streams


class CaptureWatch:
    """Looks every quarter second at the streams that a process records
    from the sound server, until stopped, and keeps the source of every
    stream seen on two looks in a row: the process's capture. (To list the
    capture devices, OpenAL Soft opens a stream on the default source for a
    few milliseconds; those are not the program's.)"""

    EVERY = 0.25

    def __init__(self, hx, pid):
        self.hx = hx
        self.pid = pid
        self.lasting = {}  # stream index: source name
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self._run, name="capture-watch", daemon=True)
        self.thread.start()

    def _run(self):
        previous = {}
        while not self.stopping.is_set():
            try:
                streams = capture_streams(self.hx, self.pid)
            except (OSError, subprocess.TimeoutExpired, CaseFailure):
                streams = {}
            for index, source in streams.items():
                if previous.get(index) == source and index not in self.lasting:
                    self.lasting[index] = source
                    log("the trainer records from %s (stream %s)" % (source, index))
            previous = streams
            self.stopping.wait(self.EVERY)

    def stop(self):
        self.stopping.set()
        self.thread.join(10)

    def sources(self):
        """The sources recorded from, in the order first seen."""
        found = []
        for source in self.lasting.values():
            if source not in found:
                found.append(source)
        return found


def kill_sound_server(hx):
    """Kills the sound server (and with it the recorder and the feeder's
    reader); the trainer loses both of its devices."""
    if hx.recorder:
        hx.recorder.stop()
        hx.recorder = None
    hx.feeder.stop()
    hx.pulse.process.popen.kill()
    hx.pulse.process.wait(10)
    hx.pulse.process.stop()
    log("sound server killed")


def start_sound_server_again(hx, recorder=True):
    """Starts the sound server again with its first configuration, on the
    same socket: a new null sink and a new pipe source of the same names,
    a new feeder (silent) and, when asked, a new recorder."""
    pulse = hx.pulse
    if os.path.exists(pulse.fifo):
        os.unlink(pulse.fifo)
    pulse.start("pulseaudio-again.log", hx.artifacts)
    hx.feeder = Feeder(pulse.fifo, pulse)
    if recorder:
        hx.recorder = Recorder(pulse, hx.base_env)
    log("sound server started again")


def output_streams(hx, pid):
    """The corked state (True: resting) of every stream that the process
    `pid` plays into the sound server."""
    out = pactl(hx, "list", "sink-inputs").stdout.decode("utf-8", "replace")
    streams = []
    for block in out.split("Sink Input #")[1:]:
        corked = re.search(r"^\s*Corked: (yes|no)$", block, re.M)
        owner = re.search(r'application\.process\.id = "(\d+)"', block)
        if owner and int(owner.group(1)) == pid:
            streams.append(corked is not None and corked.group(1) == "yes")
    return streams


def wait_for_streams(hx, pid, expected, timeout, what):
    """Waits until the process's streams read `expected` (a list of corked
    states); fails the case with `what` after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        streams = output_streams(hx, pid)
        if streams == expected:
            return
        check(time.monotonic() < deadline, "%s: the trainer's output streams read %r (corked), "
              "not %r, for %d s" % (what, streams, expected, timeout))
        time.sleep(0.1)
