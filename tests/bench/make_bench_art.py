#!/usr/bin/env python3
"""Writes a folder of art for the interpreter benchmark, in the shapes the
art packs of the early 1990s have: pictures drawn with long runs of one
colour and many short ones, blank stretches saved as cursor-forward moves,
blinking backgrounds, 50-row and taller pieces that scroll, animations that
redraw parts of the screen through absolute positions, relative moves and
save/restore, BBS screens with erases, and a SAUCE record after the
end-of-text mark. The same seed always gives the same files.

    tests/bench/make_bench_art.py OUTPUT_FOLDER [SCALE]

SCALE (default 1) multiplies the number of pieces; SCALE 1 is about 370 KB.
"""
import os
import random
import struct
import sys

ESC = b"\x1b["
SHADES = bytes([0xB0, 0xB1, 0xB2, 0xDB])
BLOCKS = bytes([0xDB, 0xDC, 0xDF, 0xDD, 0xDE, 0xB0, 0xB1, 0xB2, 0xFE, 0xFA])
WORDS = [b"the", b"crew", b"presents", b"release", b"pack", b"art", b"greets", b"to",
         b"all", b"members", b"call", b"our", b"boards", b"node", b"sysop", b"files"]


def sgr(*params):
    return ESC + b";".join(str(p).encode() for p in params) + b"m"


def sauce(title, rows, size):
    out = b"\x1a" + b"SAUCE00" + title.ljust(35)[:35].encode()
    out += b"artist".ljust(20) + b"group".ljust(20) + b"19941231"
    out += struct.pack("<IBBHHHHBB", size, 1, 1, 80, rows, 0, 0, 0, 1)
    return out + b"IBM VGA".ljust(22, b"\0")


class Painter:
    """Emits one picture row by row the way the drawing programs saved
    them: a colour sequence only when the colour changes, with only the
    parameters that changed (bright, blink, foreground, background), blank
    runs as cursor-forward moves, CR LF unless the row is 80 cells wide."""

    def __init__(self, rng):
        self.rng = rng
        self.out = bytearray(sgr(0) + ESC + b"2J")
        self.state = (False, False, 7, 0)

    def colour(self, bright, blink, fg, bg):
        if (bright, blink, fg, bg) == self.state:
            return
        old_bright, old_blink, old_fg, old_bg = self.state
        params = []
        if (old_bright and not bright) or (old_blink and not blink):
            params.append(0)
            old_fg, old_bg, old_bright, old_blink = 7, 0, False, False
        if bright and not old_bright:
            params.append(1)
        if blink and not old_blink:
            params.append(5)
        if fg != old_fg:
            params.append(30 + fg)
        if bg != old_bg:
            params.append(40 + bg)
        self.out += sgr(*params)
        self.state = (bright, blink, fg, bg)

    def row(self, cells, line_end=True):
        """cells: (glyph, bright, blink, fg, bg) per column; a blank on black
        is skipped with a cursor move when more than two follow."""
        column = 0
        while column < len(cells):
            glyph, bright, blink, fg, bg = cells[column]
            if glyph == 0x20 and bg == 0 and not blink:
                end = column
                while end < len(cells) and cells[end][0] == 0x20 and cells[end][4] == 0:
                    end += 1
                if end == len(cells):
                    break
                if end - column > 2:
                    self.out += ESC + str(end - column).encode() + b"C"
                    column = end
                    continue
            self.colour(bright, blink, fg, bg)
            self.out.append(glyph)
            column += 1
        if column < 80 or line_end:
            self.out += b"\r\n"


def picture(rng, rows, blink_share):
    """A drawn picture: bands of sky and ground in long runs, shapes of
    shaded blocks in short ones, a caption of words."""
    painter = Painter(rng)
    band_colours = [rng.randrange(8) for _ in range(6)]
    for r in range(rows):
        bg = band_colours[(r * len(band_colours)) // rows]
        cells = []
        column = 0
        width = 80 if rng.random() < 0.4 else rng.randint(50, 79)
        while column < width:
            kind = rng.random()
            if kind < 0.2:  # a long run of one colour
                run = rng.randint(12, 40)
                cell = (rng.choice(b"\xdb\xb0\xb1\xb2 "), rng.random() < 0.5, False,
                        rng.randrange(8), bg)
            elif kind < 0.35:  # blank black stretch
                run = rng.randint(3, 20)
                cell = (0x20, False, False, 7, 0)
            elif kind < 0.45:  # words
                word = rng.choice(WORDS) + b" "
                fg = rng.randrange(8)
                for g in word[: width - column]:
                    cells.append((g, True, False, fg, 0))
                column += len(word[: width - column])
                continue
            else:  # short shaded detail
                run = rng.randint(1, 5)
                cell = (rng.choice(BLOCKS), rng.random() < 0.6, rng.random() < blink_share,
                        rng.randrange(8), bg if rng.random() < 0.7 else rng.randrange(8))
            run = min(run, width - column)
            cells += [cell] * run
            column += run
        painter.row(cells, line_end=width < 80 or rng.random() < 0.5)
    painter.out += sgr(0)
    return bytes(painter.out)


def animation(rng, frames):
    """A title that moves: each frame positions the cursor absolutely, draws
    a few rows of blocks, steps back with relative moves to touch up cells,
    saves and restores the cursor, and erases what it leaves behind."""
    out = bytearray(sgr(0) + ESC + b"2J" + ESC + b"?7h")
    for f in range(frames):
        top = 2 + (f * 3) % 18
        left = 1 + (f * 7) % 50
        if f % 10 == 0:
            out += ESC + b"2J"
        for r in range(4):
            out += ESC + f"{top + r};{left}H".encode()
            out += sgr(1, 30 + (f + r) % 8, 40 + r % 8)
            out += bytes(rng.choice(SHADES) for _ in range(rng.randint(8, 28)))
            out += ESC + b"K"
        out += ESC + b"s"
        for _ in range(3):
            out += ESC + f"{rng.randint(1, 3)}A".encode() + ESC + f"{rng.randint(1, 9)}D".encode()
            out += sgr(5, 33) + bytes([rng.choice(BLOCKS)])
            out += ESC + b"B" + ESC + b"2C" + sgr(0, 1, 37) + b"*"
        out += ESC + b"u"
        out += ESC + b"25;1H" + sgr(0, 36) + b"frame " + str(f).encode() + ESC + b"K"
    return bytes(out)


def bbs_screen(rng):
    """A BBS menu: absolute positions, erases to the line end and of whole
    lines, a blinking prompt, bracketed hot keys."""
    out = bytearray(ESC + b"H" + ESC + b"2J")
    for i in range(20):
        out += ESC + f"{2 + i};{4 + (i % 2) * 38}H".encode()
        out += sgr(0, 1, 34) + b"[" + sgr(1, 37) + bytes([65 + i]) + sgr(0, 34) + b"] "
        out += sgr(0, 36) + b" ".join(rng.choice(WORDS) for _ in range(4)) + ESC + b"K"
    out += ESC + b"23;1H" + ESC + b"1K" + sgr(0, 1, 5, 33) + b"Your choice: " + sgr(0)
    return bytes(out)


def main():
    folder = sys.argv[1]
    scale = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(1994)
    pieces = []
    for i in range(12 * scale):
        pieces.append((f"PIC{i:03d}.ANS", 25, picture(rng, 24, 0.02)))
    for i in range(8 * scale):
        pieces.append((f"TALL{i:03d}.ANS", 50, picture(rng, 50, 0.02)))
    for i in range(4 * scale):
        pieces.append((f"LONG{i:03d}.ANS", 200, picture(rng, 200, 0.01)))
    for i in range(4 * scale):
        pieces.append((f"BLNK{i:03d}.ANS", 25, picture(rng, 24, 0.4)))
    for i in range(4 * scale):
        pieces.append((f"ANIM{i:03d}.ANS", 25, animation(rng, 150)))
    for i in range(4 * scale):
        pieces.append((f"MENU{i:03d}.ANS", 25, bbs_screen(rng)))
    for name, rows, body in pieces:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(body + sauce(name, rows, len(body)))


if __name__ == "__main__":
    main()
