"""The tmux server of one test run, for the Python scripts that use the
programs in a real terminal; tmux.sh is the same for the shell scripts. Its
socket lies in a folder of its own, so no other run can reach it or reuse
its name, it stays up when the last session is closed, and closing it
leaves nothing behind."""

import shutil
import subprocess
import tempfile
import os


class Tmux:
    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="kolvaview-tmux.")
        self.socket = os.path.join(self.folder, "socket")
        self.conf = os.path.join(self.folder, "tmux.conf")
        with open(self.conf, "w") as f:
            f.write("set -g remain-on-exit on\nset -g escape-time 0\nset -s exit-empty off\n")

    def __call__(self, *args):
        """Runs a tmux command on this server; gives what it printed."""
        return subprocess.run(["tmux", "-S", self.socket, "-f", self.conf] + list(args),
                              capture_output=True, text=True, errors="replace",
                              check=False).stdout

    def close(self):
        self("kill-server")
        shutil.rmtree(self.folder, ignore_errors=True)
