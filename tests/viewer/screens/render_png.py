#!/usr/bin/env python3
"""Renders a snapshot (NAME.SNP) of a text screen to a PNG, as a person
would see it: the 8x16 code page 437 font of the Linux console, the colours
of the snapshot's DAC (or the standard ones) and blinking cells shown on.

    render_png.py SNAPSHOT.SNP OUT.png [--font default8x16.psf.gz]
"""
import gzip
import os
import struct
import sys
import zlib

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "rig"))
from snapshot import Snapshot  # noqa: E402

FONT = "/usr/share/consolefonts/default8x16.psf.gz"

# Unicode of code page 437; 0x00 shows as a blank.
CP437_LOW = [0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB,
             0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C,
             0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194,
             0x25B2, 0x25BC]


def cp437(byte):
    if byte < 32:
        return CP437_LOW[byte]
    if byte == 0x7F:
        return 0x2302
    return ord(bytes([byte]).decode("cp437"))


def load_font(path):
    data = gzip.open(path).read() if path.endswith(".gz") else open(path, "rb").read()
    if data[:2] == b"\x36\x04":  # PSF 1
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        glyphs = [data[4 + i * height:4 + (i + 1) * height] for i in range(count)]
        table = {}
        if mode & 2:
            at = 4 + count * height
            for i in range(count):
                while True:
                    (u,) = struct.unpack_from("<H", data, at)
                    at += 2
                    if u == 0xFFFF:
                        break
                    if u != 0xFFFE:
                        table.setdefault(u, i)
        return height, 8, glyphs, table
    magic, _, header, flags, count, size, height, width = struct.unpack_from("<8I", data)
    assert magic == 0x864AB572, "not a PSF font"
    glyphs = [data[header + i * size:header + (i + 1) * size] for i in range(count)]
    table = {}
    if flags & 1:
        at, i = header + count * size, 0
        while i < count and at < len(data):
            end = data.index(b"\xFF", at)
            for ch in data[at:end].split(b"\xFE")[0].decode("utf-8", "replace"):
                table.setdefault(ord(ch), i)
            at, i = end + 1, i + 1
    return height, width, glyphs, table


STANDARD = [(0, 0, 0), (0, 0, 42), (0, 42, 0), (0, 42, 42), (42, 0, 0), (42, 0, 42), (42, 21, 0),
            (42, 42, 42), (21, 21, 21), (21, 21, 63), (21, 63, 21), (21, 63, 63), (63, 21, 21),
            (63, 21, 63), (63, 63, 21), (63, 63, 63)]
# The DAC entries the 16 text colours use by default (attribute controller).
TEXT_DAC = [0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63]


def read_snapshot(path):
    with open(path, "rb") as f:
        s = Snapshot(f.read())
    assert s.error is None, "not a snapshot: %s" % s.error
    colours = STANDARD
    if s.dac:
        colours = [tuple(s.dac[3 * e:3 * e + 3]) for e in TEXT_DAC]
    return s.mode, s.columns, s.rows, s.text, colours


def png(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    args = sys.argv[1:]
    font = FONT
    if "--font" in args:
        font = args[args.index("--font") + 1]
        del args[args.index("--font"):args.index("--font") + 2]
    snap, out = args
    mode, columns, rows, text, colours = read_snapshot(snap)
    height, width, glyphs, table = load_font(font)
    rgb = [tuple(v * 255 // 63 for v in c) for c in colours]
    if mode == 7:
        rgb = [rgb[0]] + [rgb[7]] * 7 + [rgb[15]] * 8
    lines = []
    for row in range(rows):
        for y in range(height):
            line = bytearray()
            for col in range(columns):
                at = (row * columns + col) * 2
                ch, attr = text[at], text[at + 1]
                glyph = glyphs[table.get(cp437(ch), table.get(ord("?"), 0))]
                fg, bg = rgb[attr & 15], rgb[(attr >> 4) & 7]
                bits = glyph[y] if width == 8 else glyph[y * ((width + 7) // 8)]
                for x in range(8):
                    # Line-drawing glyphs 0xC0-0xDF repeat column 8 into 9 on a
                    # real card; 8 pixels wide needs nothing more.
                    line += bytes(fg if bits & (0x80 >> x) else bg)
            lines.append(line)
    png(out, columns * 8, rows * height, lines)


if __name__ == "__main__":
    main()
