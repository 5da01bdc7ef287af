"""Helper processes: each in a process group of its own, ended by its id."""

import ctypes
import os
import signal
import subprocess

from .common import CaseFailure


def _set_parent_death_signal():
    # Runs in the child before exec: the child dies with the harness, even
    # when the harness itself is killed without a chance to tear down.
    try:
        libc = ctypes.CDLL(None)
        libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except Exception:
        pass


class Process:
    """A helper process in a process group of its own, ended by its id."""

    def __init__(self, name, argv, env=None, cwd=None, stdout=None, stderr=None,
                 stdin=subprocess.DEVNULL, pass_fds=()):
        self.name = name
        self.argv = argv
        self.popen = subprocess.Popen(
            argv, env=env, cwd=cwd, stdout=stdout, stderr=stderr, stdin=stdin,
            pass_fds=pass_fds, start_new_session=True,
            preexec_fn=_set_parent_death_signal)
        self.pid = self.popen.pid

    def running(self):
        return self.popen.poll() is None

    def wait(self, timeout):
        try:
            return self.popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self, grace=2.0):
        """Ends the process group by the process's id: TERM, then KILL."""
        if self.popen.poll() is None:
            try:
                os.killpg(self.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            if self.wait(grace) is None:
                try:
                    os.killpg(self.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                self.wait(grace)
        else:
            # The leader is gone; members of its group may still be there.
            try:
                os.killpg(self.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass


def run_tool(argv, env, timeout=10, check_status=True):
    """Runs a short-lived tool and returns its completed process."""
    result = subprocess.run(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=timeout, start_new_session=True)
    if check_status and result.returncode != 0:
        raise CaseFailure("%s failed (%d): %s" % (" ".join(argv), result.returncode,
                                                   result.stderr.decode(errors="replace").strip()))
    return result
