#!/usr/bin/env python3
"""Paints the pictures of the art and puts each into pieces.txt between its
'# scene NAME' and '# end NAME' lines, as a 'cells' command.

    sketches.py pieces.txt [SCENE...]

The pictures are in scenes.py; with SCENE names only those are painted again.

A picture is painted in colours on a grid of 160 by 2*rows points, two by
two points a text cell (a point is half a cell wide and half a cell high,
so on the 80x25 screen it is twice as tall as it is wide). Colours are the
16 text colours (0-15) or mixtures of two of them; each cell then gets the
character and the two colours that show its four points best: a blank, a
full, upper, lower, left or right half block, or one of the three shades.
"""
import math
import os
import sys

PAL = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
       (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
       (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]


def rgb(c):
    return PAL[c] if isinstance(c, int) else c


def mix(a, b, t):
    a, b = rgb(a), rgb(b)
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def ramp(colours, t, steps=4):
    """A point t (0..1) along a list of colours, in quarter steps between
    neighbours, so that each step shows as one of the shades."""
    t = min(max(t, 0.0), 1.0) * (len(colours) - 1)
    i = min(int(t), len(colours) - 2)
    f = round((t - i) * steps) / steps
    return mix(colours[i], colours[i + 1], f)


class Random:
    def __init__(self, seed):
        self.s = (seed * 2654435761 + 1) & 0xFFFFFFFF

    def next(self):
        s = self.s
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.s = s
        return s

    def below(self, n):
        return self.next() % n

    def unit(self):
        return self.next() / 4294967296.0


FONT = {}


def load_font(path):
    for line in open(path):
        if not line.strip() or line.startswith('#'):
            continue
        w = line.split()
        FONT[w[0]] = w[1:6]


class Paint:
    def __init__(self, rows, ground=0):
        self.rows = rows
        self.w, self.h = 160, 2 * rows
        self.g = [[rgb(ground)] * self.w for _ in range(self.h)]

    def put(self, x, y, c):
        x, y = int(x), int(y)
        if 0 <= x < self.w and 0 <= y < self.h and c is not None:
            self.g[y][x] = rgb(c)

    def get(self, x, y):
        x = min(max(int(x), 0), self.w - 1)
        y = min(max(int(y), 0), self.h - 1)
        return self.g[y][x]

    def each(self, fn, x0=0, y0=0, x1=None, y1=None):
        """fn(x, y, old) gives the new colour of a point, or None."""
        x1 = self.w if x1 is None else x1
        y1 = self.h if y1 is None else y1
        for y in range(max(0, int(y0)), min(self.h, int(y1))):
            row = self.g[y]
            for x in range(max(0, int(x0)), min(self.w, int(x1))):
                c = fn(x, y, row[x])
                if c is not None:
                    row[x] = rgb(c)

    def rect(self, x0, y0, x1, y1, c):
        self.each(lambda x, y, o: c, x0, y0, x1 + 1, y1 + 1)

    def vgrad(self, y0, y1, colours, x0=0, x1=159):
        for y in range(int(y0), int(y1) + 1):
            c = ramp(colours, (y - y0) / max(1, y1 - y0))
            self.rect(x0, y, x1, y, c)

    def disc(self, cx, cy, r, fn):
        """A disc r points high (2r wide); fn(d, dx, dy) with d 0 at the
        centre and 1 at the rim gives the colour."""
        def f(x, y, o):
            dx, dy = (x + 0.5 - cx) / 2.0, y + 0.5 - cy
            d = math.hypot(dx, dy) / r
            return fn(d, dx / r, dy / r) if d <= 1 else None
        self.each(f, cx - 2 * r - 2, cy - r - 1, cx + 2 * r + 2, cy + r + 2)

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
                    self.put(x, y, c(x, y) if callable(c) else c)

    def line(self, x1, y1, x2, y2, c, wide=1):
        n = int(max(abs(x2 - x1), abs(y2 - y1) * 2)) + 1
        for i in range(n + 1):
            x, y = x1 + (x2 - x1) * i / n, y1 + (y2 - y1) * i / n
            for k in range(wide):
                self.put(round(x) + k, round(y), c)

    def ridge(self, seed, y_mid, rough, fill, x0=0, x1=160, smooth=0.85):
        """A skyline of hills: a smoothed random walk about y_mid; fill(x,
        y, depth) colours every point below it."""
        r = Random(seed)
        h, slope = 0.0, 0.0
        tops = []
        for x in range(x0, x1):
            slope = slope * smooth + (r.unit() - 0.5) * rough
            h = h * 0.97 + slope
            tops.append(y_mid + h)
        for x, top in zip(range(x0, x1), tops):
            for y in range(max(0, int(top)), self.h):
                self.put(x, y, fill(x, y, y - top))
        return tops

    def word(self, text, x, y, px=4, py=2, fill=None, edge=None, shadow=None, gap=1, bevel=None,
             round_corners=True):
        """Block letters of font5x5, each font pixel px by py points; fill(u,
        v) colours a letter point (u, v from 0 to 1 across the whole word);
        edge rings them, shadow falls one point right and down; bevel, a
        pair of colours, lights the top of every stroke and darkens its
        right side."""
        cols = []
        for ch in text:
            if ch == ' ':
                cols += [None] * 3
                continue
            glyph = FONT[ch]
            for gx in range(5):
                cols.append([glyph[gy][gx] == 'X' for gy in range(5)])
            cols += [None] * gap
        cols = cols[:-gap] if gap else cols
        wpx, hpx = len(cols) * px, 5 * py
        if x is None:
            x = (self.w - wpx) // 2
        on = set()
        for i, col in enumerate(cols):
            if col is None:
                continue
            for gy in range(5):
                if col[gy]:
                    for a in range(px):
                        for b in range(py):
                            on.add((x + i * px + a, y + gy * py + b))
        if round_corners and px >= 3:
            # Cut the outer corner point of every font pixel that has no
            # neighbour on either side of that corner nor across it:
            # rounded strokes that still join on the diagonals.
            def set_at(i, gy):
                return 0 <= i < len(cols) and cols[i] is not None and 0 <= gy < 5 and cols[i][gy]
            for i, col in enumerate(cols):
                if col is None:
                    continue
                for gy in range(5):
                    if not col[gy]:
                        continue
                    for (di, dg, a, b) in ((-1, -1, 0, 0), (1, -1, px - 1, 0), (-1, 1, 0, py - 1), (1, 1, px - 1, py - 1)):
                        if not set_at(i + di, gy) and not set_at(i, gy + dg) and not set_at(i + di, gy + dg):
                            on.discard((x + i * px + a, y + gy * py + b))
        if shadow is not None:
            for (a, b) in on:
                for s in ((2, 1), (1, 1), (2, 0)):
                    p = (a + s[0], b + s[1])
                    if p not in on:
                        self.put(p[0], p[1], shadow)
        if edge is not None:
            for (a, b) in on:
                for s in ((1, 0), (-1, 0), (0, 1), (0, -1), (2, 0), (-2, 0)):
                    p = (a + s[0], b + s[1])
                    if p not in on:
                        self.put(p[0], p[1], edge)
        for (a, b) in on:
            c = fill((a - x) / max(1, wpx - 1), (b - y) / max(1, hpx - 1))
            if bevel is not None:
                if (a, b - py) not in on:   # the top cell row of a stroke
                    c = bevel[0]
                elif (a + 1, b) not in on and (a + 2, b) not in on:
                    c = bevel[1]
            self.put(a, b, c)
        return x, wpx

    def frame(self, x0, y0, x1, y1, inside, rim, light, dark):
        """A panel: a bevelled rim (light above and left, dark below and
        right) round a filled inside."""
        self.rect(x0, y0, x1, y1, inside)
        self.rect(x0, y0, x1, y0, light)
        self.rect(x0, y0, x0 + 1, y1, light)
        self.rect(x0, y1, x1, y1, dark)
        self.rect(x1 - 1, y0, x1, y1, dark)
        if rim is not None:
            self.rect(x0 + 2, y0 + 1, x1 - 2, y0 + 1, rim)
            self.rect(x0 + 2, y1 - 1, x1 - 2, y1 - 1, rim)

    # ------------------------------------------------------------- cells
    def cells(self):
        out = []
        for cy in range(self.rows):
            row = []
            for cx in range(80):
                quad = (self.g[2 * cy][2 * cx], self.g[2 * cy][2 * cx + 1],
                        self.g[2 * cy + 1][2 * cx], self.g[2 * cy + 1][2 * cx + 1])
                row.append(best_cell(tuple(tuple(int(round(v)) for v in q) for q in quad)))
            out.append(row)
        return out


SHAPES = [(' ', (0, 0, 0, 0), 0), ('#', (1, 1, 1, 1), 0), ('^', (1, 1, 0, 0), 1),
          ('_', (0, 0, 1, 1), 1), ('[', (1, 0, 1, 0), 3), (']', (0, 1, 0, 1), 3),
          ('l', (.25,) * 4, 2), ('m', (.5,) * 4, 2), ('d', (.75,) * 4, 2)]
_near = {}
EXACT = {c: k for k, c in reversed(list(enumerate(PAL)))}
_best = {}


def dist(a, b):
    dr, dg, db = a[0] - b[0], a[1] - b[1], a[2] - b[2]
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db


def nearest(c):
    if c not in _near:
        _near[c] = sorted(range(16), key=lambda k: dist(c, PAL[k]))[:3]
    return _near[c]


def best_cell(quad):
    if quad in _best:
        return _best[quad]
    mean = tuple(sum(q[i] for q in quad) / 4 for i in range(3))
    # The colours to try: those of the points themselves, and for mixtures
    # the two nearest to each point and to the mean.
    near = set()
    mixed = False
    for q in quad:
        if q in EXACT:
            near.add(EXACT[q])
        else:
            mixed = True
            near.update(nearest(q)[:2])
    if mixed:
        near.update(nearest(tuple(int(v) for v in mean)))
    fgs = sorted(near)
    bgs = sorted({c & 7 for c in near} | {c for c in near if c < 8})
    best, choice = None, None
    for shape, cover, cost in SHAPES:
        for bg in bgs:
            b = PAL[bg]
            for fg in fgs if shape != ' ' else [bg]:
                f = PAL[fg]
                e = cost * 40
                for q, m in zip(quad, cover):
                    e += dist(q, (b[0] + (f[0] - b[0]) * m, b[1] + (f[1] - b[1]) * m, b[2] + (f[2] - b[2]) * m))
                if best is None or e < best:
                    best, choice = e, (shape, fg, bg)
    # A full block of a dark colour is the blank on that background.
    if choice[0] == '#' and choice[1] < 8:
        choice = (' ', 7, choice[1])
    if choice[0] == ' ':
        choice = (' ', 7, choice[2])
    _best[quad] = choice
    return choice


def encode(cells):
    lines = []
    for row in cells:
        toks = ['%s%x%x' % c for c in row]
        out, i = [], 0
        while i < len(toks):
            j = i
            while j < len(toks) and toks[j] == toks[i]:
                j += 1
            out.append(toks[i] + ('@%d' % (j - i) if j - i > 2 else toks[i] * (j - i - 1)))
            i = j
        lines.append(';' + ''.join(out))
    return lines


SCENES = {}


def scene(fn):
    SCENES[fn.__name__] = fn
    return fn




def main():
    path = sys.argv[1]
    # The pictures themselves, painted with the tools above.
    here = os.path.dirname(os.path.abspath(__file__))
    exec(compile(open(os.path.join(here, 'scenes.py')).read(), 'scenes.py', 'exec'), globals())
    load_font(path.replace('pieces.txt', 'font5x5.txt'))
    text = open(path).read().split('\n')
    only = set(sys.argv[2:])
    out, i = [], 0
    while i < len(text):
        line = text[i]
        out.append(line)
        if line.startswith('# scene '):
            name = line.split()[2]
            j = i + 1
            while not text[j].startswith('# end ' + name):
                j += 1
            if only and name not in only:
                out += text[i + 1:j]
            else:
                p = SCENES[name]()
                out.append('cells 1 1')
                out += encode(p.cells())
            out.append(text[j])
            i = j
        i += 1
    open(path, 'w').write('\n'.join(out))


if __name__ == '__main__':
    main()
