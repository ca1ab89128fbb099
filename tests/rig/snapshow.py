#!/usr/bin/env python3
"""Prints a snapshot (NAME.SNP) for a person: the header fields, the text
page as characters (code page 437 shown as Latin-1 where printable), and
with --attributes the attribute bytes in hex.

  snapshow.py FILE.SNP [--attributes]
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from snapshot import HEADER_FIELDS, Snapshot  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("file")
    parser.add_argument("--attributes", action="store_true")
    o = parser.parse_args()
    with open(o.file, "rb") as f:
        s = Snapshot(f.read())
    if s.error:
        print("malformed: %s" % s.error)
        return 1
    print(", ".join("%s %s" % (n, v) for n, v in zip(HEADER_FIELDS[1:], s.fields[1:])))
    for row in range(len(s.text) // 2 // max(s.columns, 1)):
        cells = s.text[row * s.columns * 2:(row + 1) * s.columns * 2]
        line = "".join(chr(c) if 0x20 <= c < 0x7F else "." for c in cells[0::2])
        print("%2d|%s|" % (row, line.rstrip()))
        if o.attributes:
            print("  |%s" % " ".join("%02X" % a for a in cells[1::2]))
    if s.dac:
        print("DAC 0-15: %s" % " ".join("%02X%02X%02X" % tuple(s.dac[3 * i:3 * i + 3])
                                       for i in range(16)))
    if s.frame:
        print("frame: %d bytes, first row %s..." % (len(s.frame), s.frame[:16].hex()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
