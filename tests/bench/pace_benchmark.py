#!/usr/bin/env python3
"""How long the viewer takes to show a file at Fast: the DOS program in
DOSBox (at a given CPU setting, DOSBox's default "auto" unless told) and
the Linux program in a real terminal (tmux), side by side.

  pace_benchmark.py --rig RIG.EXE --dos KOLVAVW.EXE --viewer kolvaview
                    [--cycles auto] [--runs 3] [--linux-args "--bps 9600" ...]
                    [--speed fast|medium|slow] [--head BYTES] [--animation] [FILE ...]

Each file is shown alone in a folder as ART.ANS, with a mark drawn at its
end. DOSBox: the run's seconds less those of the same run with an empty
file (the start, the menu and the fades), the mark checked in a snapshot
taken when the showing is over. Linux: from Enter until the mark is on the
tmux screen. --speed steps the speed with F4 first on both (Medium and Slow
add 3 and 6 ms a byte); --head shows only a file's first bytes.
--animation adds a generated cursor-drawn animation (a block
moving over a drawn background, frame by frame). Prints one line a file
and pace: seconds (median of the runs) and the Linux / DOSBox ratio.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "rig"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import dosbox_run  # noqa: E402
from snapshot import Snapshot  # noqa: E402
from tmux import Tmux  # noqa: E402

MARK = b"END-OF-ART"
TRAILER = b"\x1b[0m\x1b[25;1H" + MARK


def animation():
    """A 16x6 block crossing a patterned screen 40 times, each frame the old
    place blanked and the new one drawn with cursor moves and colours, as
    art-pack animations are made."""
    out = bytearray(b"\x1b[0m\x1b[2J")
    for row in range(1, 25):
        out += b"\x1b[%d;1H\x1b[0;34m" % row + (b"\xb0\xb1" * 40)
    x, y, dx, dy = 1, 1, 3, 1
    for frame in range(160):
        old = (x, y)
        x, y = x + dx, y + dy
        if x < 1 or x > 64:
            dx = -dx
            x += 2 * dx
        if y < 1 or y > 18:
            dy = -dy
            y += 2 * dy
        for r in range(6):
            out += b"\x1b[%d;%dH\x1b[0;34m" % (old[1] + r, old[0]) + b"\xb0" * 16
        for r in range(6):
            out += b"\x1b[%d;%dH\x1b[1;%d;4%dm" % (y + r, x, 31 + frame % 6, r % 8)
            out += bytes([0xdb, 0xb2]) * 8
    return bytes(out)


def shown_bytes(content):
    end = content.find(b"\x1a")
    return content if end < 0 else content[:end]


def folder_with(content):
    folder = tempfile.mkdtemp(prefix="pace-bench-")
    with open(os.path.join(folder, "ART.ANS"), "wb") as f:
        f.write(content)
    return folder


def dosbox_seconds(o, content, runs):
    """Seconds of the showing in DOSBox: median over runs."""
    def one(data, polls):
        folder = folder_with(data)
        out = tempfile.mkdtemp(prefix="pace-bench-out-")
        try:
            shutil.copy(o.dos, os.path.join(folder, "KOLVAVW.EXE"))
            script = "key F4\n" * o.steps + "key Enter\npolls %d\nsnap SHOWN\nkey Esc\nkey Esc\n" % polls
            seconds = dosbox_run.run(o.rig, os.path.join(folder, "KOLVAVW.EXE"), script, out,
                                     root=folder, timeout_s=600, cycles=o.cycles)
            with open(os.path.join(out, "SHOWN.SNP"), "rb") as f:
                snap = Snapshot(f.read())
            return seconds, snap.text
        finally:
            shutil.rmtree(folder, ignore_errors=True)
            shutil.rmtree(out, ignore_errors=True)

    shown = shown_bytes(content)
    # One poll after every byte shown, one spare.
    times = []
    for _ in range(runs):
        base, _ = one(b"", 1)
        full, text = one(content, len(shown) + 1)
        if MARK not in text[::2]:
            raise SystemExit("DOSBox: the showing did not reach its end (no mark on the screen)")
        times.append(full - base)
    return statistics.median(times)


def linux_seconds(o, content, arguments, runs):
    folder = folder_with(content)
    t = Tmux()
    times = []
    try:
        for run in range(runs):
            session = "p%d" % run  # a session a run: the server stays up between them
            t("new-session", "-d", "-s", session, "-x", "80", "-y", "25", "-e",
              "COLORTERM=truecolor", "exec '%s' %s '%s'" % (o.viewer, arguments, folder))
            deadline = time.monotonic() + 10
            while "ART.ANS" not in t("capture-pane", "-p", "-t", session):
                if time.monotonic() > deadline:
                    raise SystemExit("Linux: the menu did not come:\n" +
                                     t("capture-pane", "-p", "-t", session))
                time.sleep(0.02)
            time.sleep(1.5)  # the fade-in is over
            for _ in range(o.steps):
                t("send-keys", "-t", session, "F4")
            time.sleep(0.2)
            started = time.monotonic()
            t("send-keys", "-t", session, "Enter")
            while MARK.decode() not in t("capture-pane", "-p", "-t", session):
                if time.monotonic() - started > 600:
                    raise SystemExit("Linux: the showing did not end")
                time.sleep(0.01)
            times.append(time.monotonic() - started)
            t("kill-session", "-t", session)
    finally:
        t.close()
        shutil.rmtree(folder, ignore_errors=True)
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rig", required=True)
    parser.add_argument("--dos", required=True)
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--cycles", default="auto")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--linux-args", action="append", default=None,
                        help="the Linux program's pace options, one run set each")
    parser.add_argument("--animation", action="store_true")
    parser.add_argument("--speed", choices=("fast", "medium", "slow"), default="fast")
    parser.add_argument("--head", type=int, default=0)
    parser.add_argument("files", nargs="*")
    o = parser.parse_args()
    o.steps = ("fast", "medium", "slow").index(o.speed)
    pieces = []
    for path in o.files:
        with open(path, "rb") as f:
            pieces.append((os.path.basename(path), shown_bytes(f.read())))
    if o.animation:
        pieces.append(("animation", animation()))
    pieces = [(name, (content[:o.head] if o.head else content) + TRAILER) for name, content in pieces]
    paces = o.linux_args or [""]
    print("speed %s" % o.speed)
    print("%-14s %8s  %-18s %8s %7s" % ("file", "bytes", "pace", "seconds", "/DOSBox"))
    for name, content in pieces:
        dos = dosbox_seconds(o, content, o.runs)
        print("%-14s %8d  %-18s %8.2f %7s" % (name, len(content), "DOSBox cycles=" + o.cycles,
                                             dos, ""), flush=True)
        for pace in paces:
            seconds = linux_seconds(o, content, pace, o.runs)
            print("%-14s %8d  %-18s %8.2f %7.2f" % (name, len(content), pace or "(default)",
                                                   seconds, seconds / dos if dos > 0 else 0),
                  flush=True)


if __name__ == "__main__":
    main()
