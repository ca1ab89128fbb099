#!/usr/bin/env python3
"""Ctrl-Break at each kind of key read of the viewer, in DOSBox (all cases
in one DOSBox session) and on the virtual PC. On both machines the break
must leave the screen as it was with "^C" written at the cursor and the
cursor at the start of the next row, exit code 255, nothing on standard
output and the start-up cursor shape back; and the two machines' results
must be identical.

  break_test.py --rig RIG.EXE --dos KOLVAVW.EXE --host kolvaview_headless
                --root FIXTURE --work DIR
"""

import argparse
import os
import subprocess
import sys
import threading

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "rig"))
import compare  # noqa: E402
import dosbox_run  # noqa: E402
import rigscript  # noqa: E402
import snapshot as snp  # noqa: E402

# What comes before the break; the screen is recorded just before it
# (BEFORE) and after the program has ended (END). The program empties the
# BIOS ring when it takes the break, and that poll passes in "polls".
CASES = [
    ("menu", ""),
    ("help", "key F1\n"),
    ("path", "key F2\ntext C:\\\n"),
    ("nopath", "key F2\ntext NOWHERE\nkey Enter\n"),  # "Cannot find directory" waits
    ("mask", "key F3\ntext *.A\n"),
    ("shown", "key Enter\npolls 100\n"),  # the file (10 bytes) is shown, its wait
    ("showing", "key F4\nkey F4\nkey Down\nkey Enter\npolls 30\n"),  # at Slow, 1000 bytes
]
AFTER = "snap BEFORE\nbreak\npolls 20\nsnap END\n"
START_UP_SHAPE = 0x0607  # both machines start in mode 3 with the BIOS's underline
COLUMNS, ROWS = 80, 25
SESSIONS = 4


def snapshot(folder, name):
    s = snp.read(os.path.join(folder, name + ".SNP"))
    return {"column": s.cursor_column, "row": s.cursor_row, "shape": s.cursor_shape,
            "rows": s.rows, "cells": bytearray(s.text[:COLUMNS * ROWS * 2])}


def problems_of(machine, case, folder):
    """What is wrong with one machine's results, judged on their own."""
    def read(name):
        path = os.path.join(folder, name)
        return open(path, "rb").read() if os.path.exists(path) else None

    where = "%s, %s" % (machine, case)
    if read("EXIT.TXT") != b"255\n":
        return ["%s: exit %r, expected 255" % (where, read("EXIT.TXT"))]
    found = []
    if read("STDOUT.TXT") != b"":
        found.append("%s: standard output %r" % (where, read("STDOUT.TXT")))
    if read("BEFORE.SNP") is None or read("END.SNP") is None:
        return found + ["%s: snapshots missing" % where]
    before, end = snapshot(folder, "BEFORE"), snapshot(folder, "END")
    if before["rows"] != ROWS or end["rows"] != ROWS:
        return found + ["%s: not an 80x25 screen" % where]
    column, row = before["column"], before["row"]
    if row >= ROWS - 1 or column >= COLUMNS - 1:
        return found + ["%s: the cursor stood at %d,%d; choose another case" % (where, column, row)]
    expected = bytearray(before["cells"])
    at = (row * COLUMNS + column) * 2
    expected[at], expected[at + 2] = ord("^"), ord("C")
    expected[at + 1], expected[at + 3] = end["cells"][at + 1], end["cells"][at + 3]
    if end["cells"] != expected:
        text = bytes(end["cells"][row * COLUMNS * 2:(row + 1) * COLUMNS * 2:2])
        found.append("%s: not the screen before with ^C at %d,%d; row %d reads %r"
                     % (where, column + 1, row + 1, row + 1, text.decode("latin-1").rstrip()))
    if (end["column"], end["row"]) != (0, row + 1):
        found.append("%s: cursor at %d,%d, expected 1,%d"
                     % (where, end["column"] + 1, end["row"] + 1, row + 2))
    if end["shape"] != START_UP_SHAPE:
        found.append("%s: cursor shape %04Xh, expected the start-up %04Xh"
                     % (where, end["shape"], START_UP_SHAPE))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--rig", "--dos", "--host", "--root", "--work"):
        parser.add_argument(option, required=True)
    o = parser.parse_args()

    runs = []
    for case, keys in CASES:
        folder = os.path.join(o.work, case)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "script.txt"), "w") as f:
            f.write(keys + AFTER)
        runs.append(dosbox_run.Run(o.dos, keys + AFTER, os.path.join(folder, "dosbox")))
    # A few DOSBox sessions side by side, each running its share in turn.
    errors, seconds = [], []

    def session(share):
        try:
            seconds.append(dosbox_run.run_batch(o.rig, share, o.root))
        except (dosbox_run.RigError, rigscript.ScriptError, OSError) as e:
            errors.append("DOSBox runs failed: %s" % e)

    threads = [threading.Thread(target=session, args=(runs[i::SESSIONS],))
               for i in range(SESSIONS)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if errors:
        print("\n".join(errors))
        return 1

    problems = []
    for case, _ in CASES:
        folder = os.path.join(o.work, case)
        host_out = os.path.join(folder, "host")
        dosbox_run.clear_results(host_out)
        host = subprocess.run([o.host, "--script", os.path.join(folder, "script.txt"),
                               "--out", host_out, "--root", o.root, "--cwd", o.root],
                              capture_output=True, text=True, timeout=60)
        if host.returncode != 0:
            problems.append("%s: virtual PC run failed: %s" % (case, host.stderr.strip()))
            continue
        dos_out = os.path.join(folder, "dosbox")
        problems += problems_of("dosbox", case, dos_out)
        problems += problems_of("host", case, host_out)
        problems += compare.labelled(case, dos_out, host_out)
    return compare.verdict(problems, o.work, "Ctrl-Break at %d key reads: ^C at the cursor, "
                           "255, cursor shape back, on both machines (DOSBox sessions of "
                           "%.1f s at most)" % (len(CASES), max(seconds)))


if __name__ == "__main__":
    sys.exit(main())
