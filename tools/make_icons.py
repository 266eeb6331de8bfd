#!/usr/bin/env python3
"""Draws TOLVEN's icon: a paper doll in a top hat and a red dress on a sky-blue tile. Writes
the drawing as SVG and renders the same shapes into PNG files of the usual icon sizes.

    tools/make_icons.py [OUTDIR]        (default: data/icons)
"""
import math
import os
import struct
import sys
import zlib

# Shapes on a 256 x 256 canvas, back to front: (kind, colour, geometry).
SHAPES = [
    ("rrect", (90, 160, 220), (16, 16, 240, 240, 44)),       # the tile
    ("rrect", (170, 210, 150), (16, 200, 240, 240, 44)),     # the floor
    ("rect", (90, 160, 220), (16, 200, 240, 210)),           # keeps the floor's top edge straight
    ("rect", (80, 50, 40), (108, 196, 122, 226)),            # legs
    ("rect", (80, 50, 40), (134, 196, 148, 226)),
    ("rect", (250, 215, 185), (82, 118, 174, 132)),          # arms
    ("poly", (230, 90, 110), ((128, 104), (180, 204), (76, 204))),  # dress
    ("circle", (250, 215, 185), (128, 84, 30)),              # head
    ("rect", (40, 30, 40), (92, 52, 164, 60)),               # hat brim
    ("rect", (40, 30, 40), (106, 18, 150, 54)),              # hat crown
    ("rect", (200, 80, 60), (106, 42, 150, 50)),             # hat band
    ("circle", (40, 30, 40), (117, 86, 4)),                  # eyes
    ("circle", (40, 30, 40), (139, 86, 4)),
]
SIZES = [16, 22, 24, 32, 48, 64, 128, 256]


def inside(kind, g, x, y):
    if kind == "rect":
        return g[0] <= x < g[2] and g[1] <= y < g[3]
    if kind == "circle":
        return (x - g[0]) ** 2 + (y - g[1]) ** 2 <= g[2] ** 2
    if kind == "rrect":
        x0, y0, x1, y1, r = g
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    if kind == "poly":
        hit = False
        n = len(g)
        for i in range(n):
            (ax, ay), (bx, by) = g[i], g[(i + 1) % n]
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit
    raise ValueError(kind)


def svg():
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">']
    for kind, c, g in SHAPES:
        fill = "#%02x%02x%02x" % c
        if kind == "rect":
            out.append(f'  <rect x="{g[0]}" y="{g[1]}" width="{g[2] - g[0]}" height="{g[3] - g[1]}" fill="{fill}"/>')
        elif kind == "circle":
            out.append(f'  <circle cx="{g[0]}" cy="{g[1]}" r="{g[2]}" fill="{fill}"/>')
        elif kind == "rrect":
            out.append(f'  <rect x="{g[0]}" y="{g[1]}" width="{g[2] - g[0]}" height="{g[3] - g[1]}" '
                       f'rx="{g[4]}" fill="{fill}"/>')
        else:
            pts = " ".join(f"{x},{y}" for x, y in g)
            out.append(f'  <polygon points="{pts}" fill="{fill}"/>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def render(size, samples=4):
    scale = 256.0 / size
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) * scale
                    y = (py + (sy + 0.5) / samples) * scale
                    colour = None
                    for kind, c, g in SHAPES:
                        if inside(kind, g, x, y):
                            colour = c
                    if colour:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = samples * samples
            if acc[3]:
                row += bytes([round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]),
                              round(255 * acc[3] / n)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(width, height, rows):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    outdir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "icons")
    os.makedirs(outdir, exist_ok=True)
    with open(os.path.join(outdir, "tolven.svg"), "w") as f:
        f.write(svg())
    for s in SIZES:
        with open(os.path.join(outdir, f"tolven-{s}.png"), "wb") as f:
            f.write(png(s, s, render(s)))


if __name__ == "__main__":
    main()
