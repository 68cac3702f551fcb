#!/usr/bin/env python3
"""Paints the advertising pictures that ship with the game: the native
advert's button, the house adverts of our other (made-up) games, and the
pictures the desktop channel simulator serves for its simulated native advert.
Plain Python (zlib), so it runs anywhere the content scripts run.

The PNG files it writes are committed; change the painting here and run it
again rather than editing the pictures:

    python3 scripts/make_ad_pictures.py            # writes into assets/ads/
    python3 scripts/make_ad_pictures.py --check    # fails when the pictures are stale
"""

import argparse
import math
import os
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")


def png(width, height, pixel):
    """PNG bytes of an RGBA picture; pixel(x, y) gives (r, g, b, a) floats 0..1, y = 0 at the top."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            r, g, b, a = pixel(x, y)
            rows += bytes(max(0, min(255, int(c * 255 + 0.5))) for c in (r, g, b, a))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def rounded_inside(x, y, w, h, r):
    cx = min(max(x, r), w - 1 - r)
    cy = min(max(y, r), h - 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def button(w, h, top, bottom):
    def px(x, y):
        if not rounded_inside(x, y, w, h, h * 0.45):
            return (0, 0, 0, 0)
        c = mix(top, bottom, y / (h - 1))
        if y < h * 0.45:
            c = mix(c, (1, 1, 1), 0.18)
        return c + (1,)
    return px


def scene(w, h, sky_top, sky_bottom, ground, shape):
    """A small landscape with a silhouette: the house adverts' key art."""
    def px(x, y):
        u, v = x / (w - 1), y / (h - 1)
        c = mix(sky_top, sky_bottom, v)
        sun = math.hypot(u - 0.72, v - 0.3)
        if sun < 0.1:
            c = mix(c, (1, 0.95, 0.7), 0.9)
        hill = 0.72 + 0.05 * math.sin(u * 9.0)
        if v > hill:
            c = mix(ground, (0, 0, 0), (v - hill) * 0.8)
        if shape(u, v):
            c = mix(c, (0.08, 0.06, 0.1), 0.92)
        return c + (1,)
    return px


def keep(u, v):
    # A castle keep with two towers and battlements.
    if 0.3 < u < 0.7 and 0.45 < v < 0.8:
        return True
    for t in (0.22, 0.7):
        if t < u < t + 0.08 and 0.33 < v < 0.8:
            return not (v < 0.36 and int(u * 100) % 3 == 0)
    return 0.3 < u < 0.7 and 0.41 < v < 0.45 and int(u * 60) % 2 == 0


def ship(u, v):
    hull = 0.62 < v < 0.72 and abs(u - 0.5) < 0.28 - (v - 0.62) * 1.2
    mast = abs(u - 0.5) < 0.012 and 0.25 < v < 0.63
    sail = 0.3 < v < 0.58 and 0.5 < u < 0.5 + (v - 0.28) * 0.75
    return hull or mast or sail


def pickaxe(u, v):
    handle = abs((u - 0.3) - (v - 0.3)) < 0.04 and 0.3 < u < 0.72
    head = abs((u - 0.5) + (v - 0.5)) < 0.05 and math.hypot(u - 0.38, v - 0.38) < 0.24 and u + v < 0.85
    return handle or head


def simulated_main(w, h):
    """The simulator's own native advert picture, marked as simulated by its stripes."""
    def px(x, y):
        u, v = x / (w - 1), y / (h - 1)
        c = mix((0.2, 0.45, 0.75), (0.1, 0.2, 0.4), v)
        if int((x + y) / 18) % 2 == 0:
            c = mix(c, (1, 1, 1), 0.06)
        if keep(u * 1.4 - 0.2, v):
            c = (0.95, 0.8, 0.3)
        return c + (1,)
    return px


def simulated_logo(w, h):
    def px(x, y):
        d = math.hypot(x - w / 2 + 0.5, y - h / 2 + 0.5) / (w / 2)
        if d > 1:
            return (0, 0, 0, 0)
        return mix((1, 0.8, 0.25), (0.85, 0.45, 0.1), d) + (1,)
    return px


PICTURES = {
    "ads/native_button.png": (160, 40, button(160, 40, (0.3, 0.75, 0.35), (0.12, 0.45, 0.18))),
    "ads/house/dragon_keep.png": (256, 256, scene(256, 256, (0.35, 0.2, 0.45), (0.95, 0.55, 0.35), (0.25, 0.3, 0.2), keep)),
    "ads/house/tide_raiders.png": (256, 256, scene(256, 256, (0.15, 0.4, 0.7), (0.6, 0.85, 0.95), (0.1, 0.35, 0.55), ship)),
    "ads/house/goblin_miners.png": (256, 256, scene(256, 256, (0.2, 0.25, 0.2), (0.55, 0.6, 0.4), (0.35, 0.25, 0.15), pickaxe)),
    "ads/simulated/native_main.png": (480, 240, simulated_main(480, 240)),
    "ads/simulated/native_logo.png": (64, 64, simulated_logo(64, 64)),
}


def write_pictures(script, pictures, check):
    """Writes each (name, PNG bytes) under assets/ where it differs; with check, only lists the stale
    ones. Returns the exit code."""
    stale = []
    for name, data in pictures:
        path = os.path.join(ROOT, name)
        try:
            with open(path, "rb") as f:
                same = f.read() == data
        except FileNotFoundError:
            same = False
        if same:
            continue
        if check:
            stale.append(name)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        print("wrote assets/" + name)
    if stale:
        print("scripts/" + script + ": stale pictures: " + ", ".join(stale) + "; run it without --check", file=sys.stderr)
        return 1
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="only check that the pictures match this script")
    args = ap.parse_args()
    return write_pictures("make_ad_pictures.py", ((name, png(w, h, pixel)) for name, (w, h, pixel) in PICTURES.items()),
                          args.check)

if __name__ == "__main__":
    sys.exit(main())
