#!/usr/bin/env python3
"""Draws the pixel pictures of the art (shapes in half-block pixels, two a
text cell, hex digits for the 16 text colours, '.' for none) and puts each
into pieces.txt between its '# sketch NAME' and '# end NAME' lines.

    sketches.py pieces.txt
"""
import math
import sys


class Img:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.g = [['.'] * w for _ in range(h)]

    def put(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.g[y][x] = c

    def get(self, x, y):
        return self.g[y][x] if 0 <= x < self.w and 0 <= y < self.h else '.'

    def rect(self, x1, y1, x2, y2, c):
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                self.put(x, y, c)

    def ellipse(self, cx, cy, rx, ry, c, angle=0.0, bands=None):
        """Filled ellipse; bands: colours from the rim inwards."""
        ca, sa = math.cos(angle), math.sin(angle)
        r = int(max(rx, ry)) + 2
        for y in range(int(cy) - r, int(cy) + r + 1):
            for x in range(int(cx) - r, int(cx) + r + 1):
                dx, dy = x - cx, y - cy
                u, v = dx * ca + dy * sa, -dx * sa + dy * ca
                d = (u / rx) ** 2 + (v / ry) ** 2
                if d <= 1:
                    if bands:
                        k = min(len(bands) - 1, int((1 - math.sqrt(d)) * len(bands)))
                        self.put(x, y, bands[k])
                    else:
                        self.put(x, y, c)

    def poly(self, pts, c):
        ys = [p[1] for p in pts]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            xs = []
            for i in range(len(pts)):
                (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % len(pts)]
                if (y1 <= y + 0.5 < y2) or (y2 <= y + 0.5 < y1):
                    xs.append(x1 + (y + 0.5 - y1) * (x2 - x1) / (y2 - y1))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(int(math.ceil(a - 0.5)), int(math.floor(b - 0.5)) + 1):
                    self.put(x, y, c)

    def line(self, x1, y1, x2, y2, c, thick=0):
        n = int(max(abs(x2 - x1), abs(y2 - y1))) + 1
        for i in range(n + 1):
            x, y = x1 + (x2 - x1) * i / n, y1 + (y2 - y1) * i / n
            if thick:
                self.rect(int(round(x)) - thick // 2, int(round(y)), int(round(x)) + (thick - 1) // 2, int(round(y)), c)
            else:
                self.put(x, y, c)

    def outline(self, c, of=None):
        """Rings every drawn shape (or the colours in `of`) with colour c."""
        inside = [[(v != '.' and (of is None or v in of)) for v in row] for row in self.g]
        for y in range(self.h):
            for x in range(self.w):
                if self.g[y][x] == '.' and any(
                        0 <= x + dx < self.w and 0 <= y + dy < self.h and inside[y + dy][x + dx]
                        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                    self.g[y][x] = c

    def lines(self):
        return [':' + ''.join(r).rstrip('.') for r in self.g]


def harbour():
    m = Img(80, 34)   # pixel rows 26..59 of the tall piece
    P = 26
    def R(x1, p1, x2, p2, c='0'):
        m.rect(x1, p1 - P, x2, p2 - P, c)
    for x in range(0, 18):
        R(x, int(47 + (x / 17.0) ** 2 * 9 + (1 if x % 5 == 2 else 0)), x, 59)
    for p in range(34, 48):
        half = 2 + (p - 34) // 5
        R(8 - half, p, 8 + half, p)
    R(5, 33, 11, 33); R(6, 30, 10, 32); R(7, 30, 9, 32, 'e')
    R(6, 29, 10, 29); R(7, 28, 9, 28); R(8, 27, 8, 27)
    for p in (38, 43):
        R(8, p, 8, p, 'e')
    R(16, 54, 36, 55)
    for x in range(18, 37, 4):
        R(x, 56, x, 59)
    R(27, 32, 28, 54)
    for p in range(33, 54, 3):
        R(26, p, 26, p); R(29, p, 29, p)
    R(17, 31, 38, 31); R(17, 32, 19, 32); R(35, 30, 38, 32)
    R(20, 32, 20, 39); R(19, 40, 21, 42); R(28, 29, 28, 29); R(27, 30, 28, 30)
    R(36, 53, 62, 59)
    R(37, 45, 47, 52)
    for i in range(6):
        R(37 + i, 45 - i, 47 - i, 45 - i)
    R(48, 42, 61, 52)
    for i in range(7):
        R(48 + i, 42 - i, 61 - i, 42 - i)
    R(58, 34, 59, 38)
    for x, p in ((39, 48), (43, 48), (39, 50), (45, 50), (50, 45), (53, 45), (56, 45), (59, 45),
                 (50, 48), (56, 48), (53, 50)):
        R(x, p, x + 1, p, 'e')
    R(52, 51, 54, 52, '6')
    for p in range(55, 60):
        inset = p - 55
        R(64 + inset // 2, p, 78 - inset, p)
    R(66, 52, 70, 54); R(68, 53, 68, 53, 'e')
    R(72, 30, 72, 54)
    for p in range(32, 52):
        R(73, p, 73 + (p - 32) * 6 // 20, p, '7')
    for p in range(36, 52):
        R(71 - (p - 36) * 5 // 16, p, 71, p, '8')
    # three gulls
    for x, p in ((25, 18), (35, 18), (55, 20)):
        for d in (0, 1, 2):
            R(x + d, p + d - P + P - (0 if d < 2 else 0), x + d, p + d)
        R(x + 3, p + 1, x + 3, p + 1); R(x + 4, p, x + 4, p)
    return m.lines()


SKETCHES = {'harbour': harbour}


def main():
    path = sys.argv[1]
    text = open(path).read().split('\n')
    out, i = [], 0
    while i < len(text):
        line = text[i]
        out.append(line)
        if line.startswith('# sketch '):
            name = line.split()[2]
            out += SKETCHES[name]()
            while not text[i].startswith('# end ' + name):
                i += 1
            out.append(text[i])
        i += 1
    open(path, 'w').write('\n'.join(out))


if __name__ == '__main__':
    main()
