#!/usr/bin/env python3
"""Compares two results folders of scripted runs (NAME.SNP, EXIT.TXT,
STDOUT.TXT) byte for byte and says what differs in terms a person can act
on: which snapshot, which header field, which text cells (row, column,
character, attribute), which DAC entries, which pixels.

  compare.py A_DIR B_DIR [--names A B]

Exit status: 0 identical, 1 different, 2 a folder could not be read.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from snapshot import HEADER_FIELDS, Snapshot  # noqa: E402

MAX_ROWS_SHOWN = 12
MAX_CELLS_SHOWN = 6
MAX_ENTRIES_SHOWN = 16


def shown(byte):
    return chr(byte) if 0x20 <= byte < 0x7F else "\\x%02X" % byte


def describe_text(a, b, names, out):
    if a.columns != b.columns or len(a.text) != len(b.text) or a.columns == 0:
        out.append("  text pages differ in shape (%d vs %d bytes); cells not compared"
                   % (len(a.text), len(b.text)))
        return
    cells = len(a.text) // 2
    rows = {}
    for i in range(cells):
        ca, cb = a.text[2 * i:2 * i + 2], b.text[2 * i:2 * i + 2]
        if ca != cb:
            rows.setdefault(i // a.columns, []).append((i % a.columns, ca, cb))
    if not rows:
        return
    total = sum(len(v) for v in rows.values())
    out.append("  text: %d cells differ in %d rows" % (total, len(rows)))
    for row in sorted(rows)[:MAX_ROWS_SHOWN]:
        diffs = rows[row]
        line_a = "".join(shown(a.text[2 * (row * a.columns + c)]) for c in range(a.columns)).rstrip()
        line_b = "".join(shown(b.text[2 * (row * b.columns + c)]) for c in range(b.columns)).rstrip()
        out.append("   row %2d, %d cells from column %d" % (row, len(diffs), diffs[0][0]))
        if line_a != line_b:
            out.append("     %-6s|%s|" % (names[0], line_a))
            out.append("     %-6s|%s|" % (names[1], line_b))
        for column, ca, cb in diffs[:MAX_CELLS_SHOWN]:
            out.append("     col %2d: %s '%s' attr %02X   %s '%s' attr %02X"
                       % (column, names[0], shown(ca[0]), ca[1], names[1], shown(cb[0]), cb[1]))
        if len(diffs) > MAX_CELLS_SHOWN:
            out.append("     ... %d more cells in this row" % (len(diffs) - MAX_CELLS_SHOWN))
    if len(rows) > MAX_ROWS_SHOWN:
        out.append("   ... %d more rows" % (len(rows) - MAX_ROWS_SHOWN))


def describe_dac(a, b, names, out):
    if len(a.dac) != len(b.dac):
        out.append("  DAC: present in one snapshot only")
        return
    entries = [i for i in range(256) if a.dac[3 * i:3 * i + 3] != b.dac[3 * i:3 * i + 3]]
    if not entries:
        return
    out.append("  DAC: %d entries differ (red, green, blue, 6-bit)" % len(entries))
    for i in entries[:MAX_ENTRIES_SHOWN]:
        out.append("   entry %3d: %s %s   %s %s" % (i, names[0], tuple(a.dac[3 * i:3 * i + 3]),
                                                   names[1], tuple(b.dac[3 * i:3 * i + 3])))
    if len(entries) > MAX_ENTRIES_SHOWN:
        out.append("   ... %d more entries" % (len(entries) - MAX_ENTRIES_SHOWN))


def describe_frame(a, b, names, out):
    if len(a.frame) != len(b.frame):
        out.append("  mode 13h frame: present in one snapshot only")
        return
    pixels = [i for i in range(len(a.frame)) if a.frame[i] != b.frame[i]]
    if not pixels:
        return
    xs = [p % 320 for p in pixels]
    ys = [p // 320 for p in pixels]
    out.append("  frame: %d pixels differ, within x %d-%d, y %d-%d"
               % (len(pixels), min(xs), max(xs), min(ys), max(ys)))
    for p in pixels[:MAX_CELLS_SHOWN]:
        out.append("   (%d,%d): %s %d   %s %d" % (p % 320, p // 320, names[0], a.frame[p],
                                               names[1], b.frame[p]))


def describe_snapshot(name, data_a, data_b, names):
    out = ["%s differs:" % name]
    a, b = Snapshot(data_a), Snapshot(data_b)
    for label, s in zip(names, (a, b)):
        if s.error:
            out.append("  %s: malformed: %s" % (label, s.error))
    if a.error or b.error:
        return out
    for field, va, vb in zip(HEADER_FIELDS, a.fields, b.fields):
        if va != vb:
            fmt = "%04X" if field in ("cursor shape", "flags") else "%s"
            out.append("  %s: %s %s, %s %s" % (field, names[0], fmt % (va,), names[1], fmt % (vb,)))
    describe_text(a, b, names, out)
    describe_dac(a, b, names, out)
    describe_frame(a, b, names, out)
    if len(out) == 1:
        out.append("  (bytes differ outside the decoded parts)")
    return out


def describe_bytes(name, a, b, names):
    at = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
    return ["%s differs (first at byte %d; %d and %d bytes):" % (name, at, len(a), len(b)),
            "  %-6s %r" % (names[0], a[max(0, at - 20):at + 60]),
            "  %-6s %r" % (names[1], b[max(0, at - 20):at + 60])]


def results(folder):
    files = {}
    for name in os.listdir(folder):
        upper = name.upper()
        if upper.endswith(".SNP") or upper in ("EXIT.TXT", "STDOUT.TXT", "LEFT.TXT"):
            with open(os.path.join(folder, name), "rb") as f:
                files[upper] = f.read()
    return files


def compare(folder_a, folder_b, names=("A", "B")):
    """The report lines; empty when the folders hold the same results."""
    a, b = results(folder_a), results(folder_b)
    report = []
    for name in sorted(set(a) | set(b)):
        if name not in a or name not in b:
            report.append("%s: only in %s" % (name, names[0] if name in a else names[1]))
        elif a[name] != b[name]:
            if name.endswith(".SNP"):
                report.extend(describe_snapshot(name, a[name], b[name], names))
            else:
                report.extend(describe_bytes(name, a[name], b[name], names))
    if not a and not b:
        report.append("neither folder holds results")
    return report


def labelled(label, dosbox_folder, host_folder):
    """compare() of one case's DOSBox and virtual PC results, each line led
    by the case's label."""
    return ["%s: %s" % (label, line)
            for line in compare(dosbox_folder, host_folder, ("dosbox", "host"))]


def verdict(problems, work, passed):
    """A table test's end: the problems and where the results stay, or the
    line `passed`; returns the exit status."""
    for line in problems:
        print(line)
    if problems:
        print("(results kept in %s)" % work)
        return 1
    print(passed)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("a")
    parser.add_argument("b")
    parser.add_argument("--names", nargs=2, default=("A", "B"))
    options = parser.parse_args()
    try:
        report = compare(options.a, options.b, options.names)
    except OSError as e:
        print("%s: %s" % (sys.argv[0], e), file=sys.stderr)
        return 2
    if report:
        print("\n".join(report))
        return 1
    print("identical: %s and %s" % (options.a, options.b))
    return 0


if __name__ == "__main__":
    sys.exit(main())
