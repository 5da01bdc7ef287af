"""Making the trainer's sound devices go away and come back: the microphone
(PulseAudio's pipe source) unloaded and loaded again, and the whole sound
server killed and started again on the same socket."""

import os
import re
import time

import harness as h


def pactl(hx, *args):
    return h.run_tool(["pactl"] + list(args), hx.pulse.client_env(os.environ))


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
    h.check(module is not None, "the pipe source is not loaded")
    hx.feeder.stop()
    pactl(hx, "unload-module", module)
    h.log("microphone unloaded (module %s)" % module)


def reload_microphone(hx):
    """Loads the pipe source again under its name, makes it the default and
    starts a new feeder on its FIFO (silent)."""
    fifo = hx.pulse.fifo
    # The module refuses to load over an existing FIFO.
    if os.path.exists(fifo):
        os.unlink(fifo)
    pactl(hx, "load-module", "module-pipe-source", "source_name=%s" % h.PulseServer.SOURCE,
          "file=%s" % fifo, "format=s16le", "rate=%d" % h.RATE, "channels=1")
    pactl(hx, "set-default-source", h.PulseServer.SOURCE)
    hx.feeder = h.Feeder(fifo, hx.pulse)
    h.log("microphone loaded again")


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
    h.log("sound server killed")


def start_sound_server_again(hx, recorder=True):
    """Starts the sound server again with its first configuration, on the
    same socket: a new null sink and a new pipe source of the same names,
    a new feeder (silent) and, when asked, a new recorder."""
    pulse = hx.pulse
    if os.path.exists(pulse.fifo):
        os.unlink(pulse.fifo)
    pulse.start("pulseaudio-again.log", hx.artifacts)
    hx.feeder = h.Feeder(pulse.fifo, pulse)
    if recorder:
        hx.recorder = h.Recorder(pulse, hx.base_env)
    h.log("sound server started again")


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
        h.check(time.monotonic() < deadline, "%s: the trainer's output streams read %r (corked), "
                "not %r, for %d s" % (what, streams, expected, timeout))
        time.sleep(0.1)
