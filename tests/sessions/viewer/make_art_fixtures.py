#!/usr/bin/env python3
"""Writes the art fixtures in fixtures/art: pieces in the manner of the
drawing programs and BBS screens of the early 1990s, with the sequences
they really contain (colour changes every few cells, cursor-forward runs,
save/restore cursor, mode switches, erases, bright blink colours, CR LF
line ends, 80-column lines, a SAUCE record after the end-of-text mark).

The files are kept in the tree; run this again only to change them:
    tests/sessions/viewer/make_art_fixtures.py tests/sessions/viewer/fixtures/art
"""
import os
import random
import struct
import sys

ESC = b"\x1b["
BLOCKS = bytes([0xDB, 0xDC, 0xDF, 0xDD, 0xDE, 0xB0, 0xB1, 0xB2, 0xFE, 0xF9, 0xFA])
SHADES = bytes([0xB0, 0xB1, 0xB2, 0xDB])


def sgr(*params):
    return ESC + b";".join(str(p).encode() for p in params) + b"m"


def sauce(title, author, group, size, rows, comments=()):
    """The SAUCE record drawing programs append after the 26, with an
    optional comment block before it."""
    out = b"\x1a"
    if comments:
        out += b"COMNT" + b"".join(c.ljust(64)[:64].encode() for c in comments)
    out += b"SAUCE00"
    out += title.ljust(35)[:35].encode() + author.ljust(20)[:20].encode()
    out += group.ljust(20)[:20].encode() + b"19941231"
    out += struct.pack("<IBBHHHHBB", size, 1, 1, 80, rows, 0, 0, len(comments), 1)
    out += b"IBM VGA".ljust(22, b"\0")
    assert len(out) - (1 + (5 + 64 * len(comments) if comments else 0)) == 128
    return out


def logo(rng):
    """A logo in the manner of the drawing programs: every few cells a new
    colour, runs of blanks as cursor-forward moves, lines of exactly 80
    columns among shorter ones, CR LF at each line end."""
    out = bytearray(sgr(0) + ESC + b"2J" + ESC + b"?7h")
    for row in range(23):
        column = 0
        width = 80 if row % 4 == 1 else rng.randint(40, 79)
        while column < width:
            kind = rng.random()
            if kind < 0.18:
                skip = min(rng.randint(1, 24), width - column)
                out += ESC + str(skip).encode() + b"C"
                column += skip
                continue
            if kind < 0.55:
                out += sgr(rng.choice([0, 1]), 30 + rng.randrange(8), 40 + rng.randrange(8))
            elif kind < 0.75:
                out += sgr(30 + rng.randrange(8))
            elif kind < 0.80:
                out += sgr(1, 5, 30 + rng.randrange(8), 40 + rng.randrange(8))  # bright blink
            elif kind < 0.85:
                out += sgr(5, 33)  # blink by the remembered colour
            run = min(rng.randint(1, 9), width - column)
            out += bytes(rng.choice(BLOCKS) for _ in range(run))
            column += run
        if row == 11:
            out += sgr(0, 1, 37) + b" -- the kolva crew presents --"
        out += b"\r\n"
    out += sgr(0)
    return bytes(out)


def bbs_menu(rng):
    """A BBS menu screen: home and clear, saved and restored cursor (whose
    final letters the viewer does not know), absolute positions, erase to
    the line end, a blinking prompt, LF-only line ends in one block, a tune
    in ANSI music."""
    out = bytearray(ESC + b"?7h" + ESC + b"H" + ESC + b"2J" + ESC + b"s")
    out += sgr(0, 1, 36, 44) + b" KOLVA BBS " + ESC + b"K" + sgr(0) + b"\r\n"
    for i, (key, text) in enumerate([(b"M", b"Message bases"), (b"F", b"File areas"),
                                     (b"D", b"Door games"), (b"G", b"Goodbye"),
                                     (b"A", b"ANSI gallery"), (b"W", b"Who is online")]):
        out += ESC + str(4 + i * 2).encode() + b";10H"
        out += sgr(0, 34) + b"[" + sgr(1, 33) + key + sgr(0, 34) + b"] " + sgr(37) + text
        out += ESC + b"s" + b"  stats " + ESC + b"u" + ESC + b"K"
        out += ESC + str(4 + i * 2).encode() + b";50H" + sgr(0, 1, 30) + bytes([0xFA]) * 20
    out += ESC + b"18;1H" + sgr(0, 32)
    for line in range(4):
        out += b"line " + str(line).encode() + b": " + bytes(rng.choice(SHADES) for _ in range(60))
        out += b"\n" + ESC + b"255D"  # LF only, then the long way back to column 1
    out += ESC + b"23;1H" + sgr(0, 1, 5, 31) + b"Command" + sgr(0, 37) + b" > " + ESC + b"K"
    out += ESC + b"u" + ESC + b"1A" + ESC + b"79C" + b"*" + ESC + b"3D" + ESC + b"1K"
    out += ESC + b"24;1H" + ESC + b"s" + b"Back to the main menu" + ESC + b"u"
    # ANSI music as BBS screens carried it: collected up to its D, then the
    # closing 14 is drawn.
    out += ESC + b"MFT225O3L8GL8GL8GL2E-P8L8FL8FL8FL2D\x0e"
    out += sgr(0)
    return bytes(out)


def tall(rng):
    """Sixty lines of 79 columns, with background colours and shading: it
    scrolls in 80x25 and in 80x50."""
    out = bytearray(sgr(0) + ESC + b"2J")
    for row in range(60):
        out += sgr(0, 30 + row % 8, 40 + (row // 8) % 8)
        out += b"%02d" % row
        column = 2
        while column < 79:
            run = min(rng.randint(2, 12), 79 - column)
            if rng.random() < 0.3:
                out += sgr(1, 30 + rng.randrange(8))
            elif rng.random() < 0.1:
                out += sgr(0, 5, 37, 40 + rng.randrange(8))
            out += bytes(rng.choice(SHADES) for _ in range(run))
            column += run
        out += b"\r\n"
    out += sgr(0) + b"end of the tall piece"
    return bytes(out)


def wrapped(rng):
    """A piece without line ends, as later drawing programs saved them: every
    row exactly 80 cells, carried by the wrap, with a cursor-up and
    cursor-forward repair of one cell and erases along the way."""
    out = bytearray(sgr(0) + ESC + b"2J" + ESC + b"1;1H")
    for row in range(20):
        column = 0
        while column < 80:
            run = min(rng.randint(3, 15), 80 - column)
            out += sgr(rng.choice([0, 1]), 30 + rng.randrange(8), 40 + rng.randrange(8))
            out += bytes(rng.choice(BLOCKS) for _ in range(run))
            column += run
        if row % 5 == 4:
            out += ESC + b"A" + ESC + b"40C" + sgr(1, 33, 41) + b"@" + ESC + b"B" + ESC + b"255D"
    out += ESC + b"22;1H" + sgr(0) + b"wrapped piece" + ESC + b"K" + ESC + b"0J"
    return bytes(out)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(1994)
    pieces = [
        ("LOGO.ANS", logo, "Kolva Logo", "Vexmor", 24, ["drawn for the kolva pack"]),
        ("BBSMENU.ANS", bbs_menu, "Kolva BBS menu", "Tazmir", 25, []),
        ("TALLART.ANS", tall, "Tall Piece", "Orvane", 61, []),
        ("WRAPPED.ANS", wrapped, "Wrapped Rows", "Zeffik", 22, ["no line ends", "second line"]),
    ]
    for name, make, title, author, rows, comments in pieces:
        body = make(rng)
        assert b"\x1a" not in body
        with open(os.path.join(folder, name), "wb") as f:
            f.write(body + sauce(title, author, "Kolva", len(body), rows, comments))


if __name__ == "__main__":
    main()
