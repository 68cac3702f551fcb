#!/usr/bin/env python3
"""Paints the interface's icons: stars, coin, experience, card, chest (shut
and open), lock, trophy, video, the camera joystick, the touch panel's
select and move modes, and the rank badges. Plain Python (zlib), like the
advert pictures.

Icons are drawn in light greys with a dark rim, because the panels tint
them (a gold star, a blue experience gem, a rank's colour): the tint colours
the body and the rim stays dark, so one picture serves every state.

The PNG files it writes are committed; change the painting here and run it
again rather than editing the pictures:

    python3 scripts/make_icons.py            # writes into assets/ui/ and assets/ranks/
    python3 scripts/make_icons.py --check    # fails when the pictures are stale
"""

import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_ad_pictures import png, write_pictures  # noqa: E402

SIZE = 96
SAMPLES = 3  # per axis, for smooth edges
RIM = (0.16, 0.13, 0.12)


def clamp(v, lo=0.0, hi=1.0):
    return max(lo, min(hi, v))


# Shapes: functions of (u, v) in -1..1 (v down) that are true inside.

def circle(cx, cy, r):
    return lambda u, v: (u - cx) ** 2 + (v - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda u, v: r0 * r0 <= (u - cx) ** 2 + (v - cy) ** 2 <= r1 * r1


def box(x0, y0, x1, y1, r=0.0):
    def inside(u, v):
        if not (x0 <= u <= x1 and y0 <= v <= y1):
            return False
        cx = clamp(u, x0 + r, x1 - r)
        cy = clamp(v, y0 + r, y1 - r)
        return (u - cx) ** 2 + (v - cy) ** 2 <= r * r + 1e-9
    return inside


def polygon(points):
    def inside(u, v):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > v) != (yj > v) and u < (xj - xi) * (v - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def star_points(cx, cy, r_out, r_in, n=5):
    pts = []
    for k in range(2 * n):
        a = -math.pi / 2 + k * math.pi / n
        r = r_out if k % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def grown(points, d):
    """A convex-ish polygon pushed out from its centre by d."""
    cx = sum(p[0] for p in points) / len(points)
    cy = sum(p[1] for p in points) / len(points)
    out = []
    for x, y in points:
        l = math.hypot(x - cx, y - cy) or 1.0
        out.append((x + (x - cx) / l * d, y + (y - cy) / l * d))
    return out


def union(*shapes):
    return lambda u, v: any(s(u, v) for s in shapes)


def minus(a, b):
    return lambda u, v: a(u, v) and not b(u, v)


# Fills: functions of (u, v) giving an RGB colour.

def flat(c):
    return lambda u, v: c


def shaded(light=0.97, dark=0.66):
    """Light from the top left: the body's greys, which the panel's tint colours."""
    def fill(u, v):
        t = clamp((u * 0.35 + v * 0.65 + 1) / 2)
        g = light + (dark - light) * t
        return (g, g, g)
    return fill


def gloss(fill, top=-0.2):
    def f(u, v):
        c = fill(u, v)
        if v < top:
            c = tuple(min(1.0, x + 0.06) for x in c)
        return c
    return f


def paint(layers):
    """A pixel function from layers of (shape, fill), bottom first, with supersampled edges."""
    def pixel(x, y):
        acc = [0.0, 0.0, 0.0, 0.0]
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                u = ((x + (sx + 0.5) / SAMPLES) / SIZE) * 2 - 1
                v = ((y + (sy + 0.5) / SAMPLES) / SIZE) * 2 - 1
                col = None
                for shape, fill in layers:
                    if shape(u, v):
                        col = fill(u, v)
                if col is not None:
                    acc[0] += col[0]
                    acc[1] += col[1]
                    acc[2] += col[2]
                    acc[3] += 1
        n = SAMPLES * SAMPLES
        if acc[3] == 0:
            return (0, 0, 0, 0)
        return (acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], acc[3] / n)
    return pixel


def rimmed(shape_outer, shape_inner, fill=None):
    return [(shape_outer, flat(RIM)), (shape_inner, fill or gloss(shaded()))]


# The icons.

def star():
    pts = star_points(0, 0.06, 0.92, 0.40)
    inner = star_points(0, 0.06, 0.78, 0.33)
    return paint([(polygon(grown(pts, 0.0)), flat(RIM)), (polygon(inner), gloss(shaded(), 0.0)),
                  (polygon(star_points(0, 0.06, 0.4, 0.17)), shaded(1.0, 0.85))])


def coin():
    return paint([(circle(0, 0, 0.92), flat(RIM)), (circle(0, 0, 0.82), shaded(0.95, 0.62)),
                  (ring(0, 0, 0.56, 0.64), flat((0.55, 0.5, 0.45))),
                  (polygon(star_points(0, 0.03, 0.4, 0.17)), shaded(1.0, 0.8))])


def gem():
    # The experience gem: an octagon of facets, the upper ones lighter.
    outer = [(-0.5, -0.85), (0.5, -0.85), (0.9, -0.3), (0, 0.92), (-0.9, -0.3)]
    inner = [(-0.42, -0.74), (0.42, -0.74), (0.77, -0.28), (0, 0.76), (-0.77, -0.28)]
    table = [(-0.3, -0.74), (0.3, -0.74), (0.45, -0.28), (-0.45, -0.28)]
    return paint([(polygon(outer), flat(RIM)), (polygon(inner), shaded(0.8, 0.6)),
                  (polygon(table), flat((1.0, 1.0, 1.0))),
                  (polygon([(-0.45, -0.28), (0.45, -0.28), (0, 0.76)]), shaded(0.92, 0.72))])


def chest(open_lid=False):
    layers = []
    body = box(-0.88, -0.05, 0.88, 0.8, 0.08)
    layers += [(body, flat(RIM)), (box(-0.8, 0.02, 0.8, 0.72, 0.05), shaded(0.95, 0.7))]
    if open_lid:
        layers += [(box(-0.88, -0.85, 0.88, -0.35, 0.2), flat(RIM)), (box(-0.8, -0.78, 0.8, -0.42, 0.16), shaded(0.9, 0.7)),
                   (box(-0.72, -0.3, 0.72, 0.02), flat((1.0, 0.97, 0.8))),
                   (polygon(star_points(0, -0.14, 0.28, 0.11, 4)), flat((1, 1, 1)))]
    else:
        layers += [(box(-0.88, -0.6, 0.88, 0.0, 0.3), flat(RIM)), (box(-0.8, -0.53, 0.8, -0.07, 0.25), gloss(shaded(), -0.35))]
    for x in (-0.55, 0.55):
        layers.append((box(x - 0.08, -0.6 if not open_lid else 0.0, x + 0.08, 0.78), flat((0.4, 0.38, 0.36))))
    layers += [(box(-0.16, -0.12, 0.16, 0.25, 0.04), flat(RIM)), (box(-0.1, -0.06, 0.1, 0.19, 0.03), flat((1, 1, 1)))]
    return paint(layers)


def card():
    return paint([(box(-0.7, -0.92, 0.7, 0.92, 0.14), flat(RIM)), (box(-0.62, -0.84, 0.62, 0.84, 0.1), shaded()),
                  (box(-0.48, -0.7, 0.48, 0.46, 0.06), flat((0.55, 0.52, 0.5))),
                  (polygon([(-0.3, -0.5), (0.3, -0.5), (0.3, 0.0), (0, 0.3), (-0.3, 0.0)]), shaded(1.0, 0.85)),
                  (box(-0.4, 0.58, 0.4, 0.7, 0.05), flat((0.55, 0.52, 0.5)))])


def lock():
    shackle = minus(box(-0.5, -0.9, 0.5, 0.2, 0.5), box(-0.3, -0.7, 0.3, 0.2, 0.3))
    return paint([(shackle, flat(RIM)),
                  (minus(box(-0.43, -0.83, 0.43, 0.1, 0.43), box(-0.37, -0.77, 0.37, 0.2, 0.37)), flat((0.75, 0.75, 0.75))),
                  (box(-0.72, -0.12, 0.72, 0.9, 0.14), flat(RIM)), (box(-0.64, -0.04, 0.64, 0.82, 0.1), shaded()),
                  (union(circle(0, 0.3, 0.14), box(-0.06, 0.3, 0.06, 0.6)), flat(RIM))])


def trophy():
    cup = union(box(-0.6, -0.85, 0.6, -0.2), circle(0, -0.2, 0.6))
    handles = union(ring(-0.62, -0.45, 0.14, 0.28), ring(0.62, -0.45, 0.14, 0.28))
    inner = union(box(-0.5, -0.77, 0.5, -0.2), circle(0, -0.2, 0.5))
    return paint([(handles, flat(RIM)), (cup, flat(RIM)), (inner, gloss(shaded(), -0.5)),
                  (box(-0.14, 0.35, 0.14, 0.65), flat(RIM)), (box(-0.5, 0.6, 0.5, 0.9, 0.06), flat(RIM)),
                  (box(-0.42, 0.66, 0.42, 0.83, 0.04), shaded(0.9, 0.7)),
                  (polygon(star_points(0, -0.35, 0.3, 0.13)), flat((1, 1, 1)))])


def video():
    return paint([(box(-0.92, -0.62, 0.92, 0.62, 0.16), flat(RIM)), (box(-0.84, -0.54, 0.84, 0.54, 0.12), shaded()),
                  (polygon([(-0.25, -0.35), (0.38, 0.0), (-0.25, 0.35)]), flat(RIM))])


def joystick():
    arrows = []
    for a in range(4):
        ang = a * math.pi / 2
        c, s = math.cos(ang), math.sin(ang)
        tri = [(0.9, 0.0), (0.68, -0.16), (0.68, 0.16)]
        arrows.append(polygon([(x * c - y * s, x * s + y * c) for x, y in tri]))
    return paint([(circle(0, 0, 0.97), flat(RIM)), (circle(0, 0, 0.9), shaded(0.75, 0.55)),
                  (union(*arrows), flat((0.98, 0.98, 0.98))),
                  (circle(0, 0, 0.48), flat(RIM)), (circle(0, 0, 0.41), gloss(shaded(), -0.15))])


def select_units():
    frame = minus(box(-0.85, -0.85, 0.85, 0.85, 0.1), box(-0.72, -0.72, 0.72, 0.72, 0.05))
    arrow = [(-0.2, -0.35), (0.55, 0.2), (0.2, 0.25), (0.38, 0.62), (0.22, 0.7), (0.05, 0.32), (-0.2, 0.55)]
    return paint([(frame, flat(RIM)), (box(-0.72, -0.72, 0.72, 0.72, 0.05), shaded(0.85, 0.7)),
                  (polygon(grown(arrow, 0.09)), flat(RIM)), (polygon(arrow), flat((1, 1, 1)))])


def move_units():
    shapes = []
    for a in range(4):
        ang = a * math.pi / 2
        c, s = math.cos(ang), math.sin(ang)
        pts = [(0.92, 0.0), (0.55, -0.32), (0.55, -0.12), (0.0, -0.12), (0.0, 0.12), (0.55, 0.12), (0.55, 0.32)]
        shapes.append([(x * c - y * s, x * s + y * c) for x, y in pts])
    return paint([(union(*[polygon(grown(p, 0.08)) for p in shapes]), flat(RIM)),
                  (union(*[polygon(p) for p in shapes]), shaded())])


def badge():
    shield = [(-0.75, -0.85), (0.75, -0.85), (0.75, 0.05), (0, 0.92), (-0.75, 0.05)]
    inner = [(-0.62, -0.72), (0.62, -0.72), (0.62, 0.0), (0, 0.76), (-0.62, 0.0)]
    chevron = [(-0.45, -0.1), (0, 0.25), (0.45, -0.1), (0.45, 0.12), (0, 0.47), (-0.45, 0.12)]
    return paint([(polygon(shield), flat(RIM)), (polygon(inner), gloss(shaded(), -0.3)), (polygon(chevron), flat(RIM)),
                  (polygon(star_points(0, -0.4, 0.22, 0.1)), flat((1, 1, 1)))])


ICONS = {
    "ui/star.png": star,
    "ui/gold.png": coin,
    "ui/xp.png": gem,
    "ui/chest.png": chest,
    "ui/chest-open.png": lambda: chest(open_lid=True),
    "ui/card.png": card,
    "ui/lock.png": lock,
    "ui/trophy.png": trophy,
    "ui/video.png": video,
    "ui/joystick.png": joystick,
    "ui/select-units.png": select_units,
    "ui/move-units.png": move_units,
    "ranks/none.png": badge,
    "ranks/bronze.png": badge,
    "ranks/silver.png": badge,
    "ranks/gold.png": badge,
}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="only check that the pictures match this script")
    args = ap.parse_args()
    cache = {}

    def drawn(draw):
        if draw not in cache:
            cache[draw] = png(SIZE, SIZE, draw())
        return cache[draw]

    return write_pictures("make_icons.py", ((name, drawn(draw)) for name, draw in ICONS.items()), args.check)

if __name__ == "__main__":
    sys.exit(main())
