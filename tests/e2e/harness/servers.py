"""The private servers of a case: an Xvfb server on a free display (no
window manager) and a PulseAudio server with a null sink as the default
output (the speaker) and a pipe source as the default input (the
microphone)."""

import os
import select
import subprocess
import time

from .common import RATE, check, log
from .processes import Process


def _wait_until_answered(argv, env, deadline, unanswered, server=None, ended=None):
    """Runs a client tool of a server until it succeeds: the server is ready.
    Fails the case with `unanswered` at the deadline, and with `ended` when
    the server process ends first."""
    while True:
        if server is not None:
            check(server.running(), ended)
        if subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          timeout=10).returncode == 0:
            return
        check(time.monotonic() < deadline, unanswered)
        time.sleep(0.05)


class XServer:
    def __init__(self, workdir, log_dir):
        self.workdir = workdir
        read_fd, write_fd = os.pipe()
        self.log = open(os.path.join(log_dir, "xvfb.log"), "wb")
        self.process = Process(
            "Xvfb", ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp", "-noreset"],
            stdout=self.log, stderr=self.log, pass_fds=(write_fd,))
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            check(left > 0 and self.process.running(), "Xvfb did not report its display")
            ready, _, _ = select.select([read_fd], [], [], left)
            if ready:
                chunk = os.read(read_fd, 64)
                check(chunk, "Xvfb closed its display pipe")
                number += chunk
        os.close(read_fd)
        self.display = ":" + number.decode().strip()
        _wait_until_answered(["xdpyinfo"], dict(os.environ, DISPLAY=self.display), deadline,
                             "Xvfb display %s never answered" % self.display)
        log("Xvfb on display", self.display)

    def stop(self):
        self.process.stop()
        self.log.close()


def described(kind, description):
    """The module arguments that give a sink or source (`kind`) its
    description, the name by which OpenAL Soft lists the device; None
    leaves the module's own."""
    if description is None:
        return []
    return ["%s_properties=\"device.description='%s'\"" % (kind, description)]


class PulseServer:
    SINK = "speaker"
    SOURCE = "microphone"
    # The desktop's "simultaneous output": a combined output over the
    # speaker, which PulseAudio describes anew once its outputs are added, so
    # that its monitor is "Monitor Source of Simultaneous output to ...".
    COMBINED_SINK = "combined"

    def __init__(self, workdir, log_dir, microphone=True, sink_description=None,
                 microphone_description=None, combined_output=False):
        """Without a `microphone` no pipe source is loaded: the server's
        default input is then the default output's monitor, as on a
        computer with no microphone. The descriptions, when given, replace
        the modules' own ("Null Output", "Unix FIFO source PATH"). With a
        `combined_output`, a combined output over the speaker is the
        default output."""
        self.home = os.path.join(workdir, "pulse-home")
        self.runtime = os.path.join(workdir, "pulse-run")
        os.makedirs(self.home)
        os.makedirs(self.runtime, mode=0o700)
        os.chmod(self.runtime, 0o700)
        self.socket = os.path.join(self.runtime, "native")
        self.fifo = os.path.join(self.runtime, "microphone.fifo")
        self.microphone = microphone
        config = os.path.join(workdir, "pulse.pa")
        with open(config, "w") as f:
            f.write("load-module module-native-protocol-unix auth-anonymous=1 socket=%s\n" % self.socket)
            f.write(" ".join(["load-module module-null-sink sink_name=%s" % self.SINK]
                             + described("sink", sink_description)) + "\n")
            f.write("set-default-sink %s\n" % self.SINK)
            if combined_output:
                f.write("load-module module-combine-sink sink_name=%s slaves=%s\n"
                        % (self.COMBINED_SINK, self.SINK))
                f.write("set-default-sink %s\n" % self.COMBINED_SINK)
            if microphone:
                f.write(" ".join(["load-module module-pipe-source source_name=%s file=%s "
                                  "format=s16le rate=%d channels=1" % (self.SOURCE, self.fifo, RATE)]
                                 + described("source", microphone_description)) + "\n")
                f.write("set-default-source %s\n" % self.SOURCE)
        self.server = "unix:" + self.socket
        self.config = config
        self.log = None
        self.start("pulseaudio.log", log_dir)
        log("PulseAudio at", self.server)

    def start(self, log_name, log_dir):
        """Starts the server on its configuration (again, after it was
        killed) and waits until it answers."""
        if self.log:
            self.log.close()
        self.log = open(os.path.join(log_dir, log_name), "wb")
        self.process = Process(
            "pulseaudio", ["pulseaudio", "-n", "-F", self.config, "--daemonize=no", "--system=false",
                           "--exit-idle-time=-1", "--use-pid-file=no", "--realtime=no",
                           "--high-priority=no", "--log-target=stderr"],
            env=self._env(os.environ), stdout=self.log, stderr=self.log)
        _wait_until_answered(["pactl", "info"], self.client_env(os.environ),
                             time.monotonic() + 15, "pulseaudio never answered",
                             self.process, "pulseaudio ended at start (see %s)" % log_name)

    def _env(self, base):
        env = dict(base)
        env.update(HOME=self.home, XDG_RUNTIME_DIR=self.runtime, PULSE_RUNTIME_PATH=self.runtime)
        for name in ("PULSE_SERVER", "PULSE_SINK", "PULSE_SOURCE", "DISPLAY"):
            env.pop(name, None)
        return env

    def client_env(self, base):
        env = dict(base)
        env["PULSE_SERVER"] = self.server
        env.pop("PULSE_SINK", None)
        env.pop("PULSE_SOURCE", None)
        return env

    def stop(self):
        self.process.stop()
        self.log.close()
