#!/usr/bin/env python3
"""The viewer in a real terminal (tmux) against the virtual PC's own screen:
every cell of the menu, as tmux holds it after the frames, must show the
glyph and colours of the text page of a scripted run at the same point.

  tmux_screen_test.py --viewer KOLVAVIEW --headless KOLVAVIEW_HEADLESS
                      --files DIR --work DIR

The files of DIR are copied into a new folder /tmp/XXXXXXXX, whose path is
valid 8.3 all the way, so the path the menu shows is the same in both runs.
Run in 24-bit colour and in 16 colours; the screens compared are the menu
after the fade-in and after two Down keys.

  --painter FRAME_PAINT --snapshots SNAPSHOT...

also paints each snapshot straight into a tmux pane (FRAME_PAINT SNAPSHOT
[16], a frame over a faded one), and compares the pane with the snapshot.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "rig"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from snapshot import Snapshot  # noqa: E402
from tmux import Tmux  # noqa: E402

STEPS = [("MENU", []), ("DOWN", ["Down", "Down"])]

PALETTE = [0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
           0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F]
VGA = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
       (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
       (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]
PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]
IBM = " \u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b" \
      "\u263c\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190" \
      "\u221f\u2194\u25b2\u25bc"


CLEARED = ("cleared",)


def palette_rgb(n):
    """An entry of the 256-colour palette's fixed part: the 6x6x6 cube at
    16-231, the grey ramp at 232-255."""
    if n >= 232:
        return (8 + 10 * (n - 232),) * 3
    levels = (0, 95, 135, 175, 215, 255)
    n -= 16
    return (levels[n // 36], levels[n // 6 % 6], levels[n % 6])


def glyph(byte):
    if byte < 32:
        return IBM[byte]
    if byte == 0x7F:
        return "\u2302"
    return bytes([byte]).decode("cp437")


def expected_screen(snapshot, ansi):
    """Each cell's look from a snapshot: ('solid', colour) or (glyph, fg, bg);
    None for a blinking cell, which may show either phase."""
    columns, rows = snapshot.columns, snapshot.rows
    text, dac = snapshot.text, snapshot.dac

    def colour(c):
        e = PALETTE[c]
        rgb = tuple((v << 2) | (v >> 4) for v in dac[e * 3:e * 3 + 3])
        if not ansi:
            return rgb
        nearest = min(range(16), key=lambda i: sum((a - b) ** 2 for a, b in zip(rgb, VGA[i])))
        return PC_TO_ANSI[nearest & 7] + (nearest & 8)

    looks = []
    for i in range(columns * rows):
        g, a = text[2 * i], text[2 * i + 1]
        fg, bg = colour(a & 15), colour((a >> 4) & 7)
        if a & 0x80 and g not in (0, 32, 255) and fg != bg:
            looks.append(None)
        elif g in (0, 32, 255) or fg == bg:
            looks.append(("solid", bg))
        elif g == 0xDB:
            looks.append(("solid", fg))
        else:
            looks.append((glyph(g), fg, bg))
    return columns, rows, looks


def captured_screen(capture, columns, rows, cleared=None):
    """Each cell's look from tmux's capture-pane -p -e -N. A line ends at its
    last written cell: the cells after it, erased, are shown in the colours
    in force at that point, or as `cleared` where given (the capture does
    not hold the colour they were erased in)."""
    looks = []
    fg = bg = None
    for line in (capture.split("\n") + [""] * rows)[:rows]:
        row = []
        for m in re.finditer(r"\x1b\[([0-9;]*)m|\x1b[^\x1b]|(.)", line):
            if m.group(2) is None:
                p = [int(v) if v else 0 for v in (m.group(1) or "0").split(";")]
                k = 0
                while k < len(p):
                    v = p[k]
                    if v == 0:
                        fg = bg = None
                    elif v in (38, 48) and k + 4 < len(p) and p[k + 1] == 2:
                        value = tuple(p[k + 2:k + 5])
                        fg, bg = (value, bg) if v == 38 else (fg, value)
                        k += 4
                    elif v in (38, 48) and k + 2 < len(p) and p[k + 1] == 5:
                        value = palette_rgb(p[k + 2])
                        fg, bg = (value, bg) if v == 38 else (fg, value)
                        k += 2
                    elif 30 <= v <= 37 or 90 <= v <= 97:
                        fg = v % 10 + (8 if v >= 90 else 0)
                    elif 40 <= v <= 47 or 100 <= v <= 107:
                        bg = v % 10 + (8 if v >= 100 else 0)
                    elif v == 39:
                        fg = None
                    elif v == 49:
                        bg = None
                    k += 1
                continue
            ch = m.group(2)
            if ch == " " or fg == bg:
                row.append(("solid", bg))
            elif ch == "\u2588":
                row.append(("solid", fg))
            else:
                row.append((ch, fg, bg))
        row = (row + [cleared or ("solid", bg)] * columns)[:columns]
        looks.extend(row)
    return looks


def differences(want, got, columns):
    """Cells that do not look as wanted; an erased cell of unknown colour
    must be wanted as a blank."""
    return [(i % columns + 1, i // columns + 1, w, g)
            for i, (w, g) in enumerate(zip(want, got))
            if w is not None and w != g and not (g == CLEARED and w[0] == "solid")]


def check_depth(o, name, environment, arguments, ansi):
    failures = []
    out = os.path.join(o.work, name)
    os.makedirs(out, exist_ok=True)
    script = os.path.join(out, "SCRIPT.TXT")
    with open(script, "w") as f:
        for snap, keys in STEPS:
            for key in keys:
                f.write("key %s\n" % key)
            f.write("polls 50\nsnap %s\n" % snap)
        f.write("key Esc\n")
    # The viewer shows its working folder as C:\\, so the headless run
    # mounts the same folder.
    subprocess.run([o.headless, "--script", script, "--out", out, "--root", o.cwd, "--cwd", o.cwd],
                   check=True)

    tmux = Tmux()
    try:
        tmux("new-session", "-d", "-s", "v", "-x", "80", "-y", "25", "-e", environment,
             "cd '%s' && exec '%s' %s" % (o.cwd, o.viewer, arguments))
        for snap, keys in STEPS:
            for key in keys:
                tmux("send-keys", "-t", "v", key)
            with open(os.path.join(out, snap + ".SNP"), "rb") as f:
                columns, rows, want = expected_screen(Snapshot(f.read()), ansi)
            # The fades take a while: wait until the screen matches, at
            # most 60 s (a loaded machine may be slow).
            deadline = time.monotonic() + 60
            while True:
                got = captured_screen(tmux("capture-pane", "-p", "-e", "-N", "-t", "v"),
                                      columns, rows)
                diff = differences(want, got, columns)
                if not diff or time.monotonic() > deadline:
                    break
                time.sleep(0.05)
            if diff:
                failures.append("%s %s: %d cells differ, first %s" % (name, snap, len(diff), diff[:3]))
            else:
                print("ok   %s %s: all %d cells as on the PC" % (name, snap, columns * rows))
        tmux("send-keys", "-t", "v", "Escape")
        deadline = time.monotonic() + 60
        while tmux("display", "-p", "-t", "v", "#{pane_dead}").strip() != "1":
            if time.monotonic() > deadline:
                failures.append("%s: the viewer did not end after Esc" % name)
                break
            time.sleep(0.05)
    finally:
        tmux.close()
    return failures


def check_painter(o, snapshot, ansi):
    name = "%s %s" % (os.path.basename(snapshot), "16" if ansi else "24bit")
    with open(snapshot, "rb") as f:
        columns, rows, want = expected_screen(Snapshot(f.read()), ansi)
    # The pane stays alive after the painter: a dead pane gets a line of
    # its own at the bottom, which scrolls the screen.
    done = os.path.join(o.work, "painted")
    if os.path.exists(done):
        os.remove(done)
    tmux = Tmux()
    try:
        tmux("new-session", "-d", "-s", "p", "-x", str(columns), "-y", str(rows),
             "'%s' '%s'%s && : > '%s'; exec sleep 600"
             % (o.painter, snapshot, " 16" if ansi else "", done))
        # At most 60 s each (a loaded machine may be slow): the painter's
        # end, then its last bytes, which tmux may read after it ended.
        deadline = time.monotonic() + 60
        while not os.path.exists(done):
            if time.monotonic() > deadline:
                return ["painter %s: did not end" % name]
            time.sleep(0.02)
        deadline = time.monotonic() + 60
        while True:
            got = captured_screen(tmux("capture-pane", "-p", "-e", "-N", "-t", "p"), columns, rows,
                                  CLEARED)
            diff = differences(want, got, columns)
            if not diff or time.monotonic() > deadline:
                break
            time.sleep(0.05)
    finally:
        tmux.close()
    if diff:
        return ["painter %s: %d cells differ, first %s" % (name, len(diff), diff[:3])]
    print("ok   painter %s: all %d cells as on the PC" % (name, columns * rows))
    return []


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--headless", required=True)
    parser.add_argument("--files", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--painter")
    parser.add_argument("--snapshots", nargs="*", default=[])
    o = parser.parse_args()
    os.makedirs(o.work, exist_ok=True)
    o.cwd = tempfile.mkdtemp(prefix="", dir="/tmp")
    try:
        for name in os.listdir(o.files):
            shutil.copy(os.path.join(o.files, name), o.cwd)
        failures = check_depth(o, "24bit", "COLORTERM=truecolor", "", False)
        failures += check_depth(o, "16", "COLORTERM=truecolor", "--colours 16", True)
        for snapshot in o.snapshots if o.painter else []:
            failures += check_painter(o, snapshot, False)
            failures += check_painter(o, snapshot, True)
    finally:
        shutil.rmtree(o.cwd, ignore_errors=True)
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
