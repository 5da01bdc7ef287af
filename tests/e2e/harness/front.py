"""The front door: the Harness of one case, with its servers, its
trainers, its environment and its tear-down."""

import os
import shutil
import tempfile
import threading

from .common import log
from .desktop import DesktopActions
from .documents import FakeDesktop
from .feeder import Feeder
from .recorder import Recorder, write_wav
from .servers import PulseServer, XServer
from .trainer import Trainer


class Harness(DesktopActions, FakeDesktop):
    """What a case is handed: it starts the servers, the feeder, the recorder
    and the trainer of the case, reaches the desktop (desktop.py,
    documents.py), and ends every process it started."""

    def __init__(self, name, binary, artifacts):
        self.name = name
        self.binary = os.path.abspath(binary)
        self.artifacts = artifacts
        shutil.rmtree(artifacts, ignore_errors=True)
        os.makedirs(artifacts)
        self.workdir = tempfile.mkdtemp(prefix="tralindo-e2e-")
        self.x = None
        self.pulse = None
        self.feeder = None
        self.recorder = None
        self.trainers = []
        self.extra = []
        self.watchers = []
        self._stop_watch = threading.Event()
        self.shot_count = 0
        self.grabber = None
        self.base_env = dict(os.environ)
        for name_ in ("DISPLAY", "PULSE_SERVER", "PULSE_SINK", "PULSE_SOURCE", "ALSOFT_DRIVERS",
                      "ALSOFT_CONF", "TEMP", "TMP", "TMPDIR", "WAYLAND_DISPLAY"):
            self.base_env.pop(name_, None)

    # Set-up -------------------------------------------------------------------

    def start_x(self):
        self.x = XServer(self.workdir, self.artifacts)
        self.base_env["DISPLAY"] = self.x.display
        return self.x

    def start_pulse(self, feeder=True, **devices):
        """The sound server; `devices` as PulseServer takes them. The feeder
        feeds its microphone, when it has one."""
        self.pulse = PulseServer(self.workdir, self.artifacts, **devices)
        if feeder and self.pulse.microphone:
            self.feeder = Feeder(self.pulse.fifo, self.pulse)
        return self.pulse

    def start_recorder(self):
        self.recorder = Recorder(self.pulse, self.base_env)
        return self.recorder

    def start_all(self, recorder=True, **devices):
        self.start_x()
        self.start_pulse(**devices)
        if recorder:
            self.start_recorder()

    def env(self):
        """Environment of a client of the private desktop and sound server."""
        env = dict(self.base_env)
        if self.pulse:
            env = self.pulse.client_env(env)
        return env

    def trainer_env(self, extra=None):
        home = os.path.join(self.workdir, "trainer-home")
        temp = os.path.join(self.workdir, "trainer-temp")
        runtime = os.path.join(self.workdir, "trainer-run")
        for d in (home, temp, runtime):
            os.makedirs(d, exist_ok=True)
        os.chmod(runtime, 0o700)
        env = self.env()
        env.update(HOME=home, TEMP=temp, XDG_RUNTIME_DIR=runtime)
        # Leak reports of the desktop libraries would end sanitizer runs with
        # a failure status; the trainer's own memory errors are still fatal.
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        if extra:
            for k, v in extra.items():
                if v is None:
                    env.pop(k, None)
                else:
                    env[k] = v
        return env

    # The trainer ----------------------------------------------------------------

    def start_trainer(self, extra_env=None, wrapper=None):
        argv = [self.binary]
        if wrapper:
            argv = wrapper + argv
        env = self.trainer_env(extra_env)
        cwd = os.path.join(self.workdir, "trainer-cwd")
        os.makedirs(cwd, exist_ok=True)
        trainer = Trainer(self, argv, env, cwd)
        self.trainers.append(trainer)
        log("trainer started, pid", trainer.pid)
        return trainer

    # Artifacts -------------------------------------------------------------------

    def save_audio(self, label, samples):
        """Keeps a recording with the case's screenshots (a WAV file)."""
        path = os.path.join(self.artifacts, "%s.wav" % label)
        write_wav(path, samples)
        return path

    # Tear-down ---------------------------------------------------------------------

    def stop_processes(self):
        self._stop_watch.set()
        for w in self.watchers:
            w.join(5)
        for t in self.trainers:
            t.stop()
        if self.recorder:
            self.recorder.stop()
        if self.feeder:
            self.feeder.stop()
        if self.pulse:
            self.pulse.stop()
        if self.grabber:
            self.grabber.close()
        if self.x:
            self.x.stop()
        for p in self.extra:
            p.stop()

    def finish(self, keep):
        for i, t in enumerate(self.trainers):
            with open(os.path.join(self.artifacts, "trainer%d.stdout.txt" % i), "w") as f:
                f.write(t.stdout_text())
            with open(os.path.join(self.artifacts, "trainer%d.stderr.txt" % i), "w") as f:
                f.write(t.stderr_text())
        shutil.rmtree(self.workdir, ignore_errors=True)
        if keep:
            print("e2e: screenshots and logs of this case kept in %s" % self.artifacts, flush=True)
        else:
            shutil.rmtree(self.artifacts, ignore_errors=True)
