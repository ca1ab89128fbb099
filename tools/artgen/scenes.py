"""The pictures of the art, painted with the tools of sketches.py (which
runs this file in its own name space)."""
# flake8: noqa: F821


def sky(p, y0, y1, colours):
    p.vgrad(y0, y1, colours)


def twinkle(p, seed, count, y0, y1):
    """Stars as single points, some bright, some dim."""
    r = Random(seed)
    for _ in range(count):
        x, y = r.below(p.w), y0 + r.below(max(1, y1 - y0))
        p.put(x, y, 15 if r.below(4) == 0 else (7 if r.below(2) else 8))


def index_of(c):
    return nearest(tuple(int(v) for v in c))[0]


def logo(p, text, y, colours, edge=0, shadow=8, px=4, py=2, x=None, shine=None, bevel=None):
    """Block letters in a colour ramp from top to bottom; shine, if given,
    is the colour of a highlight on the top of the word; bevel (light,
    dark) shades every stroke."""
    def fill(u, v):
        if shine is not None and v < 0.12:
            return shine
        return ramp(colours, v)
    return p.word(text, x, y, px, py, fill, edge, shadow, bevel=bevel)


WATERDIM = [0, 1, 2, 1, 4, 1, 4, 8, 0, 1, 2, 3, 4, 5, 6, 7]


def reflect(p, horizon, bottom, water, seed, calm=1.0):
    """The picture above the horizon in still water below it: every other
    point row the mirror image, dimmed and swaying, between rows of plain
    water of the colours in `water` (near to far), the mirror rows ever
    fewer the deeper they are."""
    src = [row[:] for row in p.g]
    for y in range(horizon, bottom):
        depth = (y - horizon) / max(1, bottom - horizon)
        sy = 2 * horizon - y - 1
        base = ramp(water, depth)
        shift = int(round(math.sin(y * 1.7 + seed) * (1 + 2 * depth)))
        show = (y - horizon) % 2 == 0 and (depth < 0.5 or (y - horizon) % 4 == 0)
        for x in range(p.w):
            if show and sy >= 0:
                c = index_of(src[sy][min(p.w - 1, max(0, x + shift))])
                p.put(x, y, WATERDIM[c] if depth > 0.1 * calm else c)
            else:
                p.put(x, y, base)


def cloud(p, cx, cy, size, light, mid, dark):
    """A heap of discs, lit from above."""
    for (ox, oy, k) in ((-2.2, 0.3, 0.7), (2.4, 0.4, 0.75), (0, -0.3, 1.0), (-1.1, -0.1, 0.85), (1.2, 0.0, 0.8)):
        p.disc(cx + ox * size, cy + oy * size, size * k * 0.9,
               lambda d, dx, dy: light if dy < -0.35 else (mid if dy < 0.35 else dark))


def oval(p, cx, cy, rx, ry, fn):
    """An ellipse rx points wide and ry high each side; fn(d, dx, dy)."""
    def f(x, y, o):
        dx, dy = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry
        d = math.hypot(dx, dy)
        return fn(d, dx, dy) if d <= 1 else None
    p.each(f, cx - rx - 1, cy - ry - 1, cx + rx + 2, cy + ry + 2)


def window_grid(p, x0, y0, x1, y1, seed, lit=(14, 6), dark=0, step=(3, 2)):
    r = Random(seed)
    for y in range(y0, y1, step[1]):
        for x in range(x0, x1, step[0]):
            k = r.below(10)
            p.put(x, y, lit[0] if k < 4 else lit[1] if k < 6 else dark)


@scene
def anthill():
    p = Paint(25)
    sky(p, 0, 27, [1, 9, 11, 15])
    p.disc(146, 16, 4, lambda d, dx, dy: 15 if d < 0.55 else 14)
    cloud(p, 18, 19, 3, 15, 7, 7)
    cloud(p, 124, 21, 2.5, 15, 7, 7)
    logo(p, "ANT HILL", 2, [14, 14, 6, 6], edge=0, shadow=1, px=3, py=2, bevel=(15, 4))
    # the far field: green rolling to the horizon
    p.ridge(5, 25, 0.3, lambda x, y, d: ramp([10, 2, 2], d / 5.0), smooth=0.9)
    ground = 30
    def soil(x, y):
        depth = (y - ground) / 20.0 + 0.06 * math.sin(x * 0.13 + y * 0.7)
        return ramp([6, 6, 6, 8, 0], depth)
    p.each(lambda x, y, o: soil(x, y), 0, ground, 160, 50)
    r = Random(77)
    for _ in range(12):
        x, y = r.below(160), ground + 6 + r.below(12)
        oval(p, x, y, 3, 1, lambda d, dx, dy: 7 if dy < -0.3 else 8)
    # the mound, lit from the left
    oval(p, 80, ground, 36, 10, lambda d, dx, dy: None if dy > 0 else 4 if d > 0.93 else ramp([14, 6, 6, 6, 4], (dx + 1) / 2.0 - 0.3 * dy))
    for x in range(46, 116, 3):        # crumbs of earth on its slopes
        p.put(x, ground - 2 - (x * 7) % 5, 6 if x < 80 else 4)
    for x in range(160):
        if abs(x - 80) > 33:
            p.put(x, ground, 10 if x % 4 else 2)
            p.put(x, ground + 1, 2 if x % 3 else 6)
            if x % 6 == 1:
                p.put(x, ground - 1, 10)
    tunnels = [(80, 22, 80, 31), (80, 31, 56, 36), (80, 31, 106, 38), (56, 36, 38, 43),
               (106, 38, 124, 44), (56, 36, 66, 45), (106, 38, 96, 46), (80, 31, 82, 40)]
    for (x1, y1, x2, y2) in tunnels:
        p.line(x1 - 4, y1, x2 - 4, y2, 4, wide=8)
    for (x1, y1, x2, y2) in tunnels:
        p.line(x1 - 2, y1, x2 - 2, y2, 0, wide=4)
    chambers = ((38, 44, 3), (124, 45, 3), (66, 46, 2.5), (96, 47, 2.5), (82, 41, 2.5))
    for (cx, cy, rr) in chambers:
        oval(p, cx, cy, 2 * rr + 4, rr + 1, lambda d, dx, dy: 4)
    for (cx, cy, rr) in chambers:
        oval(p, cx, cy, 2 * rr + 2, rr, lambda d, dx, dy: 0 if dy < 0.5 else 8)
    for x in (34, 37, 40):      # eggs
        p.put(x, 45, 15)
    for x in (121, 124, 127):   # seeds in the store
        p.put(x, 46, 14)
    for (x, y) in ((79, 25), (70, 33), (96, 35), (48, 39), (114, 41), (60, 28), (101, 28), (22, 29), (140, 29)):
        p.put(x, y, 12)
        p.put(x + 1, y, 4)
        p.put(x + 2, y, 4)
    return p


@scene
def duskport():
    p = Paint(50)
    horizon = 62
    sky(p, 0, horizon - 1, [0, 1, 5, 4, 12, 14])
    twinkle(p, 21, 40, 0, 22)
    # the sun half under the sea, rings of glow about it
    p.disc(96, horizon, 12, lambda d, dx, dy: 15 if d < 0.45 else 14 if d < 0.8 else 12)
    # thin clouds across the sun
    for (y, x0, x1) in ((48, 60, 120), (52, 82, 140), (40, 20, 70), (44, 110, 150)):
        p.rect(x0, y, x1, y, 5 if y < 45 else 4)
        p.rect(x0 + 6, y + 1, x1 - 10, y + 1, 12 if y > 45 else 5)
    # the harbour in silhouette: lighthouse, warehouses, crane, jetty
    black = 0
    p.poly([(10, horizon), (13, 30), (19, 30), (22, horizon)], black)
    p.rect(9, 27, 23, 29, black)
    p.rect(12, 23, 20, 26, 14)
    p.rect(14, 23, 18, 26, 15)
    p.rect(11, 21, 21, 22, black)
    p.rect(15, 19, 17, 20, black)
    p.line(22, 24, 40, 22, 14)   # the lamp's beams
    p.line(22, 25, 36, 25, 12)
    p.line(9, 24, 2, 23, 14)
    p.rect(0, horizon - 4, 44, horizon - 1, black)
    for (x0, w, h) in ((26, 16, 12), (44, 22, 16), (66, 12, 9), (118, 26, 14), (144, 16, 8)):
        p.rect(x0, horizon - h, x0 + w, horizon - 1, black)
        p.poly([(x0 - 1, horizon - h), (x0 + w / 2, horizon - h - 5), (x0 + w + 1, horizon - h)], black)
        window_grid(p, x0 + 2, horizon - h + 2, x0 + w - 1, horizon - 3, x0, lit=(14, 6), step=(4, 3))
    # the crane
    p.rect(106, 26, 108, horizon - 1, black)
    p.line(84, 27, 134, 27, black, wide=1)
    p.rect(84, 26, 134, 26, black)
    p.line(107, 20, 86, 26, black)
    p.line(107, 20, 132, 26, black)
    p.rect(88, 27, 88, 40, black)
    p.rect(86, 40, 90, 42, black)
    p.put(107, 19, 12)
    # a boat at the jetty
    p.poly([(134, horizon - 1), (136, horizon - 5), (158, horizon - 5), (154, horizon - 1)], black)
    p.rect(144, horizon - 16, 144, horizon - 5, black)
    p.poly([(145, horizon - 15), (145, horizon - 6), (155, horizon - 6)], 8)
    logo(p, "DUSK HARBOUR", 3, [15, 14, 12, 12, 4], edge=None, shadow=1, px=2, py=2)
    # gulls
    for (x, y) in ((40, 18), (52, 15), (70, 20)):
        p.line(x, y, x + 3, y + 1, 0)
        p.line(x + 3, y + 1, x + 6, y, 0)
    reflect(p, horizon, 100, [4, 5, 1, 1, 0], 13)
    # the sun's path on the water: streaks that spread and thin out
    r = Random(5)
    for y in range(horizon + 1, 100, 2):
        depth = (y - horizon) / 38.0
        half = 6 + 20 * depth
        colour = 15 if depth < 0.12 else 14 if depth < 0.35 else 12 if depth < 0.7 else 4
        for _ in range(2 + int(depth * 3)):
            length = 4 + r.below(8) - int(depth * 3)
            x0 = 96 + int((r.unit() * 2 - 1) * half) - length // 2
            p.rect(x0, y, x0 + length, y, colour)
    return p


@scene
def glasseye():
    p = Paint(25)
    p.disc(80, 25, 30, lambda d, dx, dy: ramp([1, 1, 0, 0], d))
    # the eye: an almond of white, shaded toward the corners
    def almond(x, y, o):
        u = (x - 80) / 62.0
        if abs(u) >= 1:
            return None
        h = 17 * (1 - u * u) ** 0.9
        dy = y + 0.5 - 25
        if abs(dy) > h:
            return None
        edge = abs(dy) / max(h, 1)
        return ramp([15, 7, 7, 8], max(abs(u) ** 1.5, edge * 0.8))
    p.each(almond)
    # the iris: rings of cyan to blue, spokes of lighter colour
    def iris(d, dx, dy):
        a = math.atan2(dy, dx)
        spoke = 0.12 * math.sin(a * 14)
        if d < 0.42:
            return 0
        if d > 0.93:
            return 1
        return ramp([11, 11, 3, 9, 1], (d - 0.42) / 0.5 + spoke)
    p.disc(80, 25, 14, iris)
    # lids: dark lines above and below, lashes on the upper one
    for x in range(18, 143):
        u = (x - 80) / 62.0
        h = 17 * (1 - u * u) ** 0.9
        top, bottom = int(25 - h), int(25 + h)
        p.put(x, top - 1, 8)
        p.put(x, top - 2, 7 if abs(u) < 0.8 else 8)
        p.put(x, bottom + 1, 8)
        if x % 9 == 4 and abs(u) < 0.9:
            for k in range(3, 7):
                p.put(x + int(u * k * 1.5), top - k, 7)
    # the glass: a bright glint and a soft window reflection
    p.disc(88, 18, 2.5, lambda d, dx, dy: 15)
    p.rect(70, 29, 73, 30, 11)
    return p


@scene
def ironlots():
    p = Paint(25)
    sky(p, 0, 49, [0, 0, 8, 0])
    # the pond: dark water with rings
    oval(p, 80, 41, 74, 7, lambda d, dx, dy: 1 if d > 0.6 else ramp([9, 1], d / 0.6))
    for (cx, cy, rx) in ((30, 42, 14), (130, 41, 12)):   # lily pads
        oval(p, cx, cy, rx, 3, lambda d, dx, dy: 2 if dy > 0.2 else 10 if dx < -0.3 else 2)
    # the lotus: petals of iron, ringed, from the back to the front
    def petal(cx, cy, length, width, angle, colours):
        ca, sa = math.cos(angle), math.sin(angle)
        def f(x, y, o):
            dx, dy = (x - cx) / 2.0, y - cy
            u = dx * ca + dy * sa
            v = -dx * sa + dy * ca
            if u < 0 or u > length:
                return None
            w = width * math.sin(math.pi * u / length) ** 0.8
            if abs(v) > w:
                return None
            t = u / length
            if abs(v) > w - 0.9:
                return 0
            return ramp(colours, 1 - t * 0.8 + 0.3 * (v / max(w, 1)))
        p.each(f, cx - 2 * length - 2, cy - length - 2, cx + 2 * length + 2, cy + length + 2)
    steel = [15, 7, 7, 8, 8]
    cx, cy = 80, 36
    for a in (-150, -30, -120, -60):
        petal(cx, cy, 17, 5, math.radians(a), steel)
    for a in (-165, -15, -135, -45, -90):
        petal(cx, cy, 21, 6.5, math.radians(a), [15, 11, 7, 3, 8])
    for a in (-175, -5):
        petal(cx, cy + 1, 16, 5, math.radians(a), steel)
    p.disc(cx, cy - 3, 3, lambda d, dx, dy: 14 if d < 0.5 else 6)
    twinkle(p, 3, 50, 12, 24)
    logo(p, "IRON LOTUS", 1, [15, 7, 7, 8], edge=None, shadow=1, px=2, py=2, shine=None)
    return p


@scene
def stormcat():
    p = Paint(25)
    sky(p, 0, 36, [0, 8, 8, 7, 15])
    for (x, y, s) in ((20, 6, 6), (60, 3, 7), (110, 7, 6), (146, 4, 5), (84, 11, 4)):
        cloud(p, x, y, s, 7, 8, 8)
    # the bolt
    bolt = [(118, 10), (112, 20), (120, 20), (110, 34), (126, 18), (118, 18), (124, 10)]
    p.poly(bolt, 15)
    p.line(111, 33, 104, 40, 14)
    # a roof of dark tiles and a chimney
    p.poly([(0, 50), (0, 38), (90, 30), (160, 36), (160, 50)], 8)
    for y in range(31, 50, 2):
        p.each(lambda x, yy, o: 0 if o == PAL[8] and x % 6 == yy % 3 * 2 else None, 0, y, 160, y + 1)
    p.each(lambda x, y, o: 4 if (y % 2 or (x + y // 2 * 3) % 6) else 6, 128, 22, 137, 36)
    p.rect(126, 21, 138, 22, 8)
    # the cat sitting on the ridge, looking out at the storm
    oval(p, 68, 24, 11, 8, lambda d, dx, dy: 0)          # body
    oval(p, 66, 12, 8, 4.5, lambda d, dx, dy: 0)         # head
    p.poly([(58, 12), (59, 5), (63, 9)], 0)               # ears
    p.poly([(69, 9), (73, 5), (74, 12)], 0)
    p.line(77, 30, 90, 31, 0, wide=2)                     # tail along the roof
    p.line(90, 31, 94, 27, 0, wide=2)
    p.line(94, 27, 92, 24, 0, wide=2)
    for x in (62, 63, 68, 69):
        p.put(x, 12, 14)
    p.put(62, 13, 6); p.put(69, 13, 6)
    logo(p, "STORM CAT", 39, [15, 7, 7, 8], edge=0, shadow=None, px=2, py=1, x=4)
    return p


@scene
def oldmill():
    p = Paint(25)
    sky(p, 0, 30, [1, 9, 11, 15])
    p.rect(0, 31, 159, 49, 2)
    p.disc(138, 8, 4, lambda d, dx, dy: 15 if d < 0.6 else 7)
    cloud(p, 40, 10, 3, 15, 7, 7)
    cloud(p, 98, 6, 2.5, 15, 7, 7)
    p.ridge(44, 28, 0.4, lambda x, y, d: ramp([10, 2, 2], d / 6), smooth=0.9)
    p.ridge(45, 36, 0.5, lambda x, y, d: ramp([10, 10, 2, 2, 6], d / 14), smooth=0.88)
    # the mill: a tower of stone, narrower at the top, lit from the left
    def stone(x, y):
        left, right = 52 + (y - 14) * 0.15, 76 - (y - 14) * 0.15
        t = (x - left) / (right - left)
        course = 8 if y % 4 == 0 and (x + y) % 5 else None
        return course or ramp([7, 7, 8, 8, 0], t)
    p.poly([(48, 44), (54, 14), (74, 14), (80, 44)], lambda x, y: stone(x, y))
    p.poly([(51, 14), (64, 6), (77, 14)], 4)
    p.poly([(56, 13), (64, 8), (64, 13)], 12)
    p.rect(61, 34, 67, 44, 6)
    p.rect(62, 35, 66, 44, 0)
    p.rect(62, 22, 65, 25, 14)
    # the sails: four lattice frames about the hub, canvas on the slats
    hx, hy = 64, 10
    for a in (35, 125, 215, 305):
        ca, sa = math.cos(math.radians(a)), math.sin(math.radians(a))
        def sail(x, y, ca=ca, sa=sa):
            dx, dy = (x + 0.5 - hx) / 2.0, y + 0.5 - hy
            k, w = dx * ca + dy * sa, -dx * sa + dy * ca
            if k < 2 or k > 21 or w < -0.6 or w > 4.5:
                return None
            if w < 0.6:
                return 6                       # the stock
            if k < 5:
                return None
            if int(k) % 3 == 0 or w > 3.7:
                return 8                       # the frame
            return 15 if int(k) % 2 else 7     # canvas
        p.each(lambda x, y, o: sail(x, y), hx - 50, hy - 26, hx + 50, hy + 26)
    p.disc(hx, hy, 1.2, lambda d, dx, dy: 0)
    for x in range(100, 160, 8):                   # a fence along the field
        p.rect(x, 40, x, 45, 6)
    p.rect(100, 41, 159, 41, 6)
    p.rect(100, 43, 159, 43, 6)
    # a path up the hill
    for y in range(44, 50):
        p.rect(62 - (y - 44) * 2, y, 66 + (y - 44) * 3, y, 6 if y % 2 else 14)
    return p


@scene
def reddune():
    p = Paint(25)
    sky(p, 0, 34, [0, 4, 4, 12, 14])
    p.disc(44, 14, 7, lambda d, dx, dy: 15 if d < 0.55 else 14)
    for (y, x0, x1) in ((10, 70, 130), (13, 90, 150), (17, 10, 40)):   # streaks of cloud
        p.rect(x0, y, x1, y, 12 if y > 12 else 4)
    # dunes: a bright crest, the flank toward the sun lit, the other in shade
    def dune(y, peaks, crest, lit, shade):
        def top(x):
            return y - max(h * math.exp(-((x - c) / w) ** 2) for c, h, w in peaks)
        for x in range(160):
            t = top(x)
            slope = top(x + 1) - top(x - 1)
            for yy in range(int(t), 50):
                if yy == int(t):
                    c = crest
                else:
                    c = lit if slope < -0.05 else shade if slope > 0.05 else mix(lit, shade, 0.5)
                p.put(x, yy, c)
    dune(32, [(20, 6, 30), (92, 10, 26), (150, 5, 20)], 14, 12, 4)
    dune(40, [(50, 8, 34), (130, 9, 28)], 15, 14, 6)
    dune(48, [(0, 6, 30), (88, 7, 40), (160, 4, 20)], 14, 6, 4)
    logo(p, "RED DUNE", 2, [15, 14, 14, 12], edge=None, shadow=4, px=2, py=2, x=68)
    # a caravan on the far crest
    for i, x in enumerate((76, 86, 96)):
        y = 23 - i // 2
        p.rect(x, y, x + 5, y + 1, 0)
        p.rect(x + 2, y - 1, x + 3, y - 1, 0)
        p.rect(x + 6, y - 2, x + 7, y, 0)
        p.put(x, y + 2, 0); p.put(x + 5, y + 2, 0)
    return p


def skyline(p, seed, base, tallest, body, edge, lit, x0=0, x1=160, minh=6):
    """Towers side by side from `base` up, a lit edge on their left, rows of
    windows, some with a roof, an aerial or a stepped top."""
    r = Random(seed)
    x = x0 - r.below(6)
    while x < x1:
        w = 10 + 2 * r.below(8)
        h = minh + r.below(max(1, tallest - minh))
        top = base - h
        p.rect(x, top, x + w - 1, base, body)
        p.rect(x, top, x + 1, base, edge)
        kind = r.below(4)
        if kind == 0:
            p.rect(x + 3, top - 3, x + w - 4, top - 1, body)
        elif kind == 1:
            p.rect(x + w // 2, top - 8, x + w // 2, top - 1, edge)
            p.put(x + w // 2, top - 9, 12)
        elif kind == 2:
            p.poly([(x, top), (x + w / 2, top - 5), (x + w, top)], body)
        for wy in range(top + 2, base - 1, 2):
            for wx in range(x + 3, x + w - 2, 3):
                k = r.below(10)
                if k < 5:
                    p.put(wx, wy, lit[0] if k < 3 else lit[1])
                    p.put(wx + 1, wy, lit[0] if k < 3 else lit[1])
        x += w + r.below(3)


@scene
def neonrain():
    p = Paint(50)
    sky(p, 0, 80, [0, 0, 1, 5, 5])
    twinkle(p, 7, 30, 0, 30)
    skyline(p, 9, 82, 40, 8, 7, (8, 7), minh=20)
    skyline(p, 10, 84, 30, 0, 1, (14, 6), minh=10)
    # neon signs hung on the front towers
    p.rect(18, 50, 21, 76, 5)
    for k, y in enumerate(range(51, 76, 5)):
        p.rect(18, y, 21, y + 2, 13 if k % 2 == 0 else 11)
    p.rect(124, 56, 150, 62, 0)
    p.rect(124, 56, 150, 56, 13)
    p.rect(124, 62, 150, 62, 13)
    p.rect(124, 56, 125, 62, 13)
    p.rect(149, 56, 150, 62, 13)
    logo(p, "NEON", 6, [15, 13, 13, 5], edge=5, shadow=None, px=4, py=2)
    logo(p, "RAIN", 20, [15, 11, 11, 3], edge=3, shadow=None, px=4, py=2)
    # the wet street: the lights smeared in it, every other row
    reflect(p, 85, 100, [8, 1, 0], 4)
    for y in range(85, 100, 2):
        p.rect(0, y, 159, y, None)
    # slanting rain over it all
    r = Random(31)
    for _ in range(140):
        x, y = r.below(160), r.below(100)
        p.put(x, y, 9 if r.below(3) else 11)
        p.put(x - 1, y + 1, 1 if p.get(x - 1, y + 1) == PAL[0] else None)
    return p


@scene
def bigcity():
    p = Paint(50)
    sky(p, 0, 70, [0, 0, 1, 1, 5, 13])
    twinkle(p, 41, 50, 0, 40)
    # searchlights sweeping the sky
    for (x, a) in ((30, -0.5), (124, 0.45)):
        for y in range(10, 70):
            cx = x + (70 - y) * a * 2
            w = (70 - y) * 0.09 + 1
            for xx in range(int(cx - w), int(cx + w) + 1):
                p.put(xx, y, mix(p.get(xx, y), 9, 0.5))
    p.disc(142, 34, 4, lambda d, dx, dy: 15 if d < 0.6 else 7)
    logo(p, "BIG CITY", 6, [14, 14, 14, 6], edge=0, shadow=8, px=3, py=2, bevel=(15, 6))
    skyline(p, 43, 84, 52, 8, 7, (14, 7), minh=24)
    skyline(p, 44, 90, 30, 0, 8, (14, 6), minh=8)
    # the street: a lit road with cars' lights
    p.rect(0, 91, 159, 99, 8)
    p.rect(0, 91, 159, 91, 7)
    for x in range(4, 160, 16):
        p.rect(x, 95, x + 6, 95, 14)
    for x in (12, 44, 70, 108, 140):
        p.rect(x, 93, x + 10, 94, 0)
        p.put(x + 10, 93, 14)
        p.put(x, 93, 12)
    for x in range(6, 160, 26):   # lamp posts
        p.rect(x, 80, x, 90, 7)
        p.rect(x - 1, 79, x + 2, 79, 15)
    return p


@scene
def moonfish():
    p = Paint(50)
    horizon = 56
    sky(p, 0, horizon - 1, [0, 0, 1, 1, 9])
    twinkle(p, 4, 70, 0, 40)
    p.disc(118, 14, 8, lambda d, dx, dy: 15 if d < 0.7 - 0.3 * dx else 7)
    p.disc(112, 12, 1.5, lambda d, dx, dy: 7)
    p.disc(122, 18, 1, lambda d, dx, dy: 7)
    # the fish in mid leap, head to the moon: back dark, belly pale,
    # scales in a lattice, fins and a forked tail
    cx, cy = 70, 38
    p.poly([(cx - 26, cy), (cx - 40, cy - 9), (cx - 36, cy), (cx - 40, cy + 9)], 3)   # tail
    p.poly([(cx - 24, cy), (cx - 36, cy - 6), (cx - 34, cy), (cx - 36, cy + 6)], 11)
    p.poly([(cx - 10, cy - 7), (cx + 2, cy - 13), (cx + 6, cy - 7)], 3)               # fin on the back
    p.poly([(cx - 8, cy + 6), (cx - 2, cy + 11), (cx + 2, cy + 6)], 3)
    def body(d, dx, dy):
        if d > 0.9:
            return 1
        if dy > 0.35:
            return ramp([15, 7], dy)
        lattice = (int((dx + 2) * 8) + int((dy + 2) * 5)) % 3 == 0
        return 3 if lattice else ramp([15, 11, 11, 3], (dy + 1) / 1.35)
    oval(p, cx, cy, 28, 8, body)
    p.disc(cx + 18, cy - 2, 1.5, lambda d, dx, dy: 0 if d < 0.6 else 15)
    p.line(cx + 22, cy + 3, cx + 27, cy + 2, 1)
    # its arc of drops back to the water
    r = Random(3)
    for k in range(26):
        t = k / 25.0
        x = cx - 44 - t * 26 + r.below(5)
        y = cy + 4 + t * t * 16 + r.below(3)
        p.put(x, y, 15 if k % 3 == 0 else 11)
    reflect(p, horizon, 100, [1, 1, 0], 8)
    for x in range(20, 80):   # the ripple where it broke the surface
        if x % 4 != 1:
            p.put(x, horizon + 1, 11 if x % 3 else 15)
    return p


@scene
def wizard():
    p = Paint(25)
    sky(p, 0, 49, [0, 0, 1, 1])
    r = Random(23)
    for _ in range(60):
        p.put(r.below(160), r.below(36), 15 if r.below(3) == 0 else 7)
    p.disc(146, 8, 5, lambda d, dx, dy: 14 if d < 0.8 + 0.4 * dx else None)
    # far hills and the crag he stands on
    p.ridge(34, 34, 0.3, lambda x, y, d: ramp([9, 1, 1], d / 3), smooth=0.92)
    p.poly([(60, 50), (76, 42), (92, 40), (130, 40), (146, 43), (160, 50)], lambda x, y: 7 if y < 42 else ramp([8, 8, 0], (y - 42) / 8))
    cx = 112
    # the robe, lit from his staff on the left
    def robe(x, y):
        t = (x - (cx - 14)) / 28.0
        return ramp([13, 13, 5, 5, 0], t)
    p.poly([(cx - 14, 41), (cx - 6, 23), (cx + 6, 23), (cx + 14, 41)], robe)
    p.rect(cx - 14, 40, cx + 14, 41, 5)
    # a sleeve reaching to the staff
    p.poly([(cx - 6, 25), (cx - 16, 30), (cx - 16, 33), (cx - 4, 29)], 13)
    p.rect(cx - 19, 30, cx - 17, 32, 7)            # the hand
    # the hat: a tall cone with a brim, stars and a moon on it
    p.poly([(cx - 7, 19), (cx + 3, 1), (cx + 7, 19)], lambda x, y: ramp([13, 5], (x - cx + 7) / 14.0))
    p.rect(cx - 11, 19, cx + 11, 20, 5)
    for (x, y) in ((cx + 2, 10), (cx + 4, 16), (cx + 6, 30), (cx + 8, 36), (cx + 2, 38)):
        p.rect(x, y, x + 1, y, 14)
    # the face and the long white beard
    p.rect(cx - 4, 21, cx + 4, 22, 7)
    p.put(cx - 2, 21, 0)
    p.put(cx + 2, 21, 0)
    p.poly([(cx - 5, 23), (cx + 5, 23), (cx + 1, 35)], lambda x, y: ramp([15, 15, 7], (y - 23) / 12.0))
    # the staff and its glowing orb
    p.line(cx - 18, 14, cx - 18, 42, 6, wide=2)
    p.disc(cx - 17, 11, 3.5, lambda d, dx, dy: 15 if d < 0.35 else 11 if d < 0.7 else 3)
    for a in range(0, 360, 45):
        ca, sa = math.cos(math.radians(a)), math.sin(math.radians(a))
        p.put(cx - 17 + ca * 12, 11 + sa * 6, 11)
    logo(p, "WIZARD", 4, [15, 13, 13, 5], edge=0, shadow=1, px=2, py=2, x=6)
    return p


@scene
def skullkey():
    p = Paint(25)
    p.disc(80, 24, 24, lambda d, dx, dy: ramp([4, 0], d * 1.2))
    # the skull, lit from the upper left
    def bone(d, dx, dy):
        return ramp([15, 15, 7, 8], (d * 0.8 + 0.3 * (dx + dy)))
    cx, cy = 80, 19
    p.disc(cx, cy, 13, bone)
    oval(p, cx, cy + 11, 16, 6, lambda d, dx, dy: ramp([15, 7, 8], d + 0.3 * dx))
    for sx in (-10, 10):        # the eyes
        oval(p, cx + sx, cy + 2, 7, 4, lambda d, dx, dy: 0 if d < 0.8 else 8)
    p.disc(cx + 10, cy + 2, 1, lambda d, dx, dy: 12)
    p.disc(cx - 10, cy + 2, 1, lambda d, dx, dy: 12)
    p.poly([(cx - 3, cy + 11), (cx, cy + 6), (cx + 3, cy + 11)], 0)
    for tx in range(cx - 11, cx + 12, 4):   # the teeth
        p.rect(tx, cy + 14, tx + 2, cy + 16, 15)
        p.rect(tx + 3, cy + 14, tx + 3, cy + 16, 8)
    p.rect(cx - 12, cy + 17, cx + 12, cy + 17, 8)
    # a key through it
    p.rect(20, 44, 140, 45, 14)
    p.rect(20, 46, 140, 46, 6)
    p.disc(14, 45, 4, lambda d, dx, dy: 0 if d < 0.45 else 14 if dy < 0 else 6)
    for (x, h) in ((124, 4), (130, 3), (136, 5)):
        p.rect(x, 46, x + 3, 46 + h, 6)
        p.rect(x, 46, x + 1, 46 + h, 14)
    logo(p, "SKULL", 2, [12, 12, 4, 4], edge=0, shadow=8, px=2, py=1, x=4)
    logo(p, "KEY", 2, [12, 12, 4, 4], edge=0, shadow=8, px=2, py=1, x=124)
    return p


@scene
def serpent():
    p = Paint(25)
    # a low red moon behind it
    p.disc(92, 13, 9, lambda d, dx, dy: 12 if d < 0.75 - 0.25 * dx else 4)
    p.vgrad(40, 49, [0, 2, 6])
    r = Random(5)
    for x in range(0, 160, 3):      # grass blades at the foot
        h = 2 + r.below(5)
        p.line(x, 49, x + r.below(3) - 1, 49 - h, 2 if r.below(2) else 10)
    # the body in a wave from the tail on the left to the head on the
    # right: a dark rim, green scales in a diamond lattice, a pale belly
    def centre(x):
        return 26 + 10 * math.sin((x - 10) * 6.2832 / 64)
    for x in range(6, 140):
        y = centre(x)
        slope = 2 * (centre(x + 0.5) - centre(x - 0.5))
        w = min(4.5, 1 + (x - 6) * 0.1) * math.sqrt(1 + slope * slope)
        for yy in range(int(y - w - 1), int(y + w) + 2):
            v = (yy + 0.5 - (y - w)) / (2 * w)
            if v < 0 or v > 1:
                p.put(x, yy, 0)
                continue
            if v > 0.74:
                c = 14 if x % 4 < 3 else 6
            else:
                diamond = (abs((x % 8) - 4) * 0.5 + abs(((yy + x // 8 * 2) % 4) - 2)) < 1.3
                c = 2 if diamond else ramp([10, 10, 2], v / 0.74)
            p.put(x, yy, c)
    hx, hy = 148, centre(140) - 1
    oval(p, hx, hy, 12, 5, lambda d, dx, dy: 0 if d > 0.88 else (10 if dy < -0.2 else 2) if dy < 0.4 else 14)
    p.rect(hx + 2, hy - 2, hx + 3, hy - 2, 12)
    p.line(hx + 11, hy + 1, hx + 14, hy + 1, 12)
    logo(p, "SERPENT", 1, [14, 10, 10, 2], edge=None, shadow=8, px=2, py=1, x=4)
    return p


def page(word, colours, inside, light, dark, ground=(0, 0, 1), px=3, edge=0, shadow=8, top=6):
    """An info page: a logo on a dark ground and a bevelled panel for text
    from row 9 down."""
    p = Paint(25)
    p.vgrad(0, 49, list(ground))
    x, w = logo(p, word, 1, colours, edge=edge, shadow=shadow, px=px, py=2)
    # a rule under the logo, bright in the middle
    for xx in range(4, 156):
        p.put(xx, 13, ramp([dark, light, dark], (xx - 4) / 151.0))
    p.frame(6, 17, 153, 47, inside, None, light, dark)
    # corner studs
    for (cx, cy) in ((10, 19), (149, 19), (10, 45), (149, 45)):
        p.put(cx, cy, light)
        p.put(cx + 1, cy, light)
    return p


@scene
def kvinfo1():
    p = page("INFO", [15, 11, 11, 3], 1, 9, 0, ground=(0, 1, 0))
    p.rect(4, 48, 155, 49, 0)
    return p


@scene
def kvinfo2():
    p = page("INFO", [15, 11, 11, 3], 1, 9, 0, ground=(0, 1, 0))
    p.rect(4, 48, 155, 49, 0)
    return p


@scene
def kvmemb1():
    p = page("CREW", [15, 15, 10, 2], 0, 10, 2, ground=(0, 0, 2))
    p.rect(20, 25, 140, 25, 2)
    return p


@scene
def kvmemb2():
    p = page("CREW", [15, 15, 10, 2], 0, 10, 2, ground=(0, 0, 2))
    p.rect(20, 25, 140, 25, 2)
    return p


@scene
def joinus():
    p = Paint(25)
    p.vgrad(0, 49, [1, 9, 1, 0])
    for y in range(22, 28, 2):   # speed lines behind the word
        p.rect(0, y, 159, y, 9 if y % 4 else 11)
    logo(p, "JOIN US", 3, [14, 14, 14, 6], edge=0, shadow=1, px=3, py=2, bevel=(15, 6))
    p.frame(20, 30, 139, 45, 1, None, 15, 8)
    return p


@scene
def greets():
    p = Paint(25)
    p.vgrad(34, 49, [0, 0, 5])
    logo(p, "GREETS", 2, [15, 13, 13, 5], edge=None, shadow=8, px=4, py=2, shine=15)
    for xx in range(8, 152):
        p.put(xx, 16, ramp([0, 5, 13, 5, 0], (xx - 8) / 143.0))
    # a garland of little hearts along the bottom
    for x in range(6, 160, 12):
        p.put(x, 46, 12); p.put(x + 2, 46, 12)
        p.rect(x, 47, x + 2, 47, 12)
        p.put(x + 1, 48, 4)
    return p


@scene
def endpage():
    p = Paint(25)
    logo(p, "THE END", 10, [15, 15, 7, 7, 8], edge=None, shadow=8, px=3, py=2)
    for x in range(16, 144):   # a rule under it that fades at the ends
        p.put(x, 23, ramp([0, 8, 7, 8, 0], (x - 16) / 127.0))
    return p


@scene
def viewlogo():
    p = Paint(25)
    p.vgrad(32, 49, [8, 0, 0])   # the desk it stands on
    # a monitor: a grey case with a dark screen that shows the word
    p.frame(18, 2, 141, 29, 8, None, 15, 0)
    p.rect(24, 5, 135, 26, 0)
    p.vgrad(6, 25, [1, 0, 1], 25, 134)
    logo(p, "VIEW", 8, [15, 14, 14, 6], edge=0, shadow=None, px=4, py=2)
    p.rect(70, 30, 89, 31, 8)
    p.rect(56, 32, 103, 33, 7)
    p.put(130, 27, 10)
    p.put(131, 27, 10)
    return p


@scene
def frostbit():
    p = Paint(25)
    p.vgrad(0, 49, [0, 0, 1, 1, 9, 11])
    r = Random(31)
    for _ in range(40):     # snow falling
        x, y = r.below(160), r.below(44)
        p.put(x, y, 15 if r.below(3) else 11)
    # letters of ice, and icicles hanging from them
    x, w = logo(p, "FROST", 2, [15, 15, 11, 11, 3], edge=0, shadow=None, px=3, py=2)
    for ix in range(x, x + w, 3):
        if p.get(ix, 11) != PAL[1] and r.below(3):
            for k in range(2 + r.below(6)):
                p.put(ix, 12 + k, 15 if k < 2 else 11)
    x, w = logo(p, "BITE", 24, [15, 15, 11, 11, 3], edge=0, shadow=None, px=3, py=2)
    for ix in range(x, x + w, 3):
        if r.below(3):
            for k in range(2 + r.below(6)):
                p.put(ix, 34 + k, 15 if k < 2 else 11)
    # drifts of snow at the foot
    p.ridge(7, 45, 0.3, lambda x, y, d: 15 if d < 1.5 else 7, smooth=0.9)
    return p


@scene
def chromekv():
    p = Paint(25)
    # a black sky over a plain of blue lines running to the horizon
    horizon = 30
    p.vgrad(22, horizon - 1, [0, 1, 5, 13])
    for k in range(-6, 7):
        p.line(80 + k * 5, horizon, 80 + k * 26, 49, 1, wide=2)
    for (y, c) in ((horizon, 13), (horizon + 2, 5), (horizon + 5, 1), (horizon + 9, 1), (horizon + 14, 9), (horizon + 19, 9)):
        p.rect(0, y, 159, y, c)
    # chrome: sky above the middle of every letter, ground below
    def chrome(u, v):
        return ramp([15, 15, 11, 9, 1, 6, 14, 14, 15], v)
    p.word("KOLVA", None, 6, 5, 3, chrome, 7, 8)
    for (x, y) in ((34, 7), (126, 20), (60, 22)):   # glints
        p.put(x, y, 15)
        p.put(x - 2, y, 7); p.put(x + 2, y, 7)
        p.put(x, y - 1, 7); p.put(x, y + 1, 7)
    return p
