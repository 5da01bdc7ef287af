"""The desktop's document opener and privilege helper, replaced by
recorders: what the trainer hands to the desktop, kept for the case."""

import os
import time

from .common import check


class FakeDesktop:
    """Methods of the Harness (mixed into it) for the programs the trainer
    hands documents to. They use the harness's workdir and base_env."""

    def fake_desktop(self):
        """Puts recorders named xdg-open and pkexec first on the PATH: each
        copies its arguments (and xdg-open the file it is given) into a
        folder of the case. Returns that folder."""
        bin_dir = os.path.join(self.workdir, "fake-bin")
        record = os.path.join(self.workdir, "desktop-record")
        os.makedirs(bin_dir, exist_ok=True)
        os.makedirs(record, exist_ok=True)
        xdg_open = os.path.join(bin_dir, "xdg-open")
        with open(xdg_open, "w") as f:
            f.write("#!/bin/sh\n"
                    "# Records what the trainer hands to the desktop: a copy of\n"
                    "# the file first, then (atomically) the argument.\n"
                    "r=%s\n"
                    "n=$(date +%%s%%N)\n"
                    "for try in 1 2 3 4 5; do\n"
                    "  if cp -- \"$1\" \"$r/tmp-$n\" 2>>\"$r/open-$n.err\"; then\n"
                    "    mv \"$r/tmp-$n\" \"$r/open-$n.file\"; break\n"
                    "  fi\n"
                    "  ls -la \"$(dirname \"$1\")\" >>\"$r/open-$n.err\" 2>&1; sleep 0.1\n"
                    "done\n"
                    "printf '%%s\\n' \"$1\" > \"$r/tmp-$n.arg\"\n"
                    "mv \"$r/tmp-$n.arg\" \"$r/open-$n.arg\"\n"
                    "exit 0\n" % record)
        pkexec = os.path.join(bin_dir, "pkexec")
        with open(pkexec, "w") as f:
            f.write("#!/bin/sh\n"
                    "# Stands in for the privilege helper: records and refuses.\n"
                    "printf '%%s\\n' \"$@\" > \"%s/pkexec-$(date +%%s%%N).args\"\n"
                    "exit 127\n" % record)
        os.chmod(xdg_open, 0o755)
        os.chmod(pkexec, 0o755)
        self.base_env["PATH"] = bin_dir + os.pathsep + self.base_env.get("PATH", "/usr/bin:/bin")
        return record

    def opened_documents(self):
        """What the fake xdg-open received so far: [(path argument, copy of
        the file or None)], oldest first."""
        record = os.path.join(self.workdir, "desktop-record")
        found = []
        for name in sorted(os.listdir(record)) if os.path.isdir(record) else []:
            # Only finished records: the recorder writes each argument under
            # a temporary name first and renames it to open-N.arg.
            if name.startswith("open-") and name.endswith(".arg"):
                with open(os.path.join(record, name)) as f:
                    arg = f.read().rstrip("\n")
                copy = os.path.join(record, name[:-4] + ".file")
                found.append((arg, copy if os.path.exists(copy) else None))
        return found

    def wait_for_document(self, count_before, timeout=10):
        """Waits until the desktop was handed one more document than
        `count_before`; returns (path argument, copy of the file)."""
        deadline = time.monotonic() + timeout
        while True:
            docs = self.opened_documents()
            if len(docs) > count_before:
                arg, copy = docs[count_before]
                if copy is None:
                    record = os.path.join(self.workdir, "desktop-record")
                    notes = ""
                    for name in sorted(os.listdir(record)):
                        if name.endswith(".err"):
                            with open(os.path.join(record, name)) as f:
                                notes += f.read()
                    check(False, "the desktop was handed %r, which could not be read: %s" % (arg, notes))
                return arg, copy
            check(time.monotonic() < deadline, "no document was handed to the desktop within %d s"
                  % timeout)
            time.sleep(0.1)
