#!/usr/bin/env python3
"""Draws TOLVEN's own sample doll into data/sample/: a palette file with three groups, a body,
clothes with fix values, and a configuration with three sets.

    tools/make_sample_doll.py [OUTDIR]
"""
import math
import os
import struct
import sys

W, H = 448, 320

# Palette: 16 colours, three groups (day, dusk, night). Index 0 is transparent, and its colour
# is the background.
NAMES = ["clear", "outline", "skin", "skin_shade", "hair", "eye", "shirt", "shirt_shade",
         "skirt", "skirt_shade", "hat", "hat_band", "shoe", "cheek", "floor", "sky"]
GROUPS = [
    [(200, 230, 250), (40, 30, 40), (250, 215, 185), (225, 180, 150), (120, 70, 40), (60, 90, 160),
     (90, 160, 220), (60, 120, 180), (230, 90, 110), (190, 60, 80), (250, 230, 120),
     (200, 80, 60), (80, 50, 40), (245, 160, 160), (170, 210, 150), (200, 230, 250)],
    [(250, 190, 150), (50, 30, 40), (240, 190, 160), (210, 160, 130), (100, 50, 30), (80, 60, 140),
     (230, 140, 90), (190, 100, 60), (160, 80, 170), (120, 50, 130), (240, 200, 90),
     (150, 60, 50), (70, 40, 40), (240, 140, 140), (180, 150, 110), (250, 180, 140)],
    [(30, 40, 80), (20, 20, 40), (200, 190, 210), (170, 160, 190), (60, 50, 80), (150, 200, 255),
     (70, 80, 160), (50, 60, 120), (100, 110, 200), (70, 80, 150), (210, 210, 230),
     (90, 90, 160), (40, 40, 60), (210, 160, 200), (60, 80, 90), (40, 50, 90)],
]
C = {n: i for i, n in enumerate(NAMES)}


def palette_file():
    head = b"KiSS" + bytes([0x10, 24, 0, 0]) + struct.pack("<HH", 16, len(GROUPS)) + bytes(20)
    body = b"".join(bytes(c) for g in GROUPS for c in g)
    return head + body


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = bytearray(w * h)

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = c

    def ellipse(self, cx, cy, rx, ry, c, outline=True):
        for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
            for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
                d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
                if d <= 1.0:
                    edge = d > (1 - 2.2 / min(rx, ry)) if outline else False
                    self.put(x, y, C["outline"] if edge else c)

    def poly(self, pts, c, outline=True):
        ys = [p[1] for p in pts]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            xs = []
            n = len(pts)
            for i in range(n):
                (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % n]
                if (y1 <= y < y2) or (y2 <= y < y1):
                    xs.append(x1 + (y - y1) * (x2 - x1) / (y2 - y1))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(int(round(a)), int(round(b)) + 1):
                    edge = outline and (x - a < 1.5 or b - x < 1.5)
                    self.put(x, y, C["outline"] if edge else c)

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.put(x, y, c)

    def crop(self):
        """The smallest box of visible pixels: (x, y, w, h, bytes)."""
        rows = [y for y in range(self.h) if any(self.px[y * self.w:(y + 1) * self.w])]
        cols = [x for x in range(self.w) if any(self.px[y * self.w + x] for y in rows)]
        x0, x1, y0, y1 = cols[0], cols[-1] + 1, rows[0], rows[-1] + 1
        data = b"".join(bytes(self.px[y * self.w + x0:y * self.w + x1]) for y in range(y0, y1))
        return x0, y0, x1 - x0, y1 - y0, data


def cel_file(canvas, bpp=8, relative_to=None):
    """The cel's file bytes; with `relative_to` (a canvas origin) the header offset places the
    cel relative to that origin, so that several cels of one object line up."""
    x, y, w, h, data = canvas.crop()
    ox, oy = (x - relative_to[0], y - relative_to[1]) if relative_to else (0, 0)
    head = b"KiSS" + bytes([0x20, bpp, 0, 0]) + struct.pack("<HHHH", w, h, ox, oy) + bytes(16)
    if bpp == 4:
        rows = []
        for r in range(h):
            row = data[r * w:(r + 1) * w] + b"\0"
            rows.append(bytes((row[i] << 4) | row[i + 1] for i in range(0, w, 2)))
        data = b"".join(rows)
    return (x, y), head + data


def draw_body():
    c = Canvas(W, H)
    cx = 224
    c.ellipse(cx, 70, 34, 38, C["skin"])                       # head
    c.ellipse(cx, 48, 38, 26, C["hair"])                       # hair on top
    for ex in (cx - 13, cx + 13):
        c.ellipse(ex, 76, 5, 7, C["eye"])
    for ex in (cx - 22, cx + 22):
        c.ellipse(ex, 92, 6, 3, C["cheek"], outline=False)
    c.rect(cx - 7, 104, cx + 8, 118, C["skin_shade"])          # neck
    c.poly([(cx - 36, 118), (cx + 36, 118), (cx + 30, 200), (cx - 30, 200)], C["skin"])
    c.poly([(cx - 36, 120), (cx - 60, 200), (cx - 50, 204), (cx - 28, 140)], C["skin"])
    c.poly([(cx + 36, 120), (cx + 60, 200), (cx + 50, 204), (cx + 28, 140)], C["skin"])
    c.poly([(cx - 30, 198), (cx - 4, 198), (cx - 8, 300), (cx - 24, 300)], C["skin"])
    c.poly([(cx + 4, 198), (cx + 30, 198), (cx + 24, 300), (cx + 8, 300)], C["skin"])
    c.poly([(cx - 30, 150), (cx + 30, 150), (cx + 31, 214), (cx - 31, 214)], C["hat"])  # leotard
    return c


def draw_blink():
    """Closed eyes, drawn over the open ones while the doll blinks."""
    c = Canvas(W, H)
    cx = 224
    for ex in (cx - 13, cx + 13):
        c.ellipse(ex, 76, 7, 9, C["skin"], outline=False)
        c.rect(ex - 6, 77, ex + 7, 79, C["outline"])
    return c


def draw_shirt():
    c = Canvas(W, H)
    c.poly([(60, 118), (132, 118), (128, 190), (64, 190)], C["shirt"])
    c.poly([(60, 120), (44, 160), (56, 166), (68, 140)], C["shirt_shade"])
    c.poly([(132, 120), (148, 160), (136, 166), (124, 140)], C["shirt_shade"])
    return c


def draw_skirt():
    c = Canvas(W, H)
    c.poly([(70, 180), (122, 180), (146, 250), (46, 250)], C["skirt"])
    for x in range(58, 140, 16):
        c.poly([(x, 200), (x + 3, 200), (x + 5, 248), (x + 2, 248)], C["skirt_shade"], outline=False)
    return c


def draw_hat():
    c = Canvas(W, H)
    c.ellipse(96, 60, 64, 12, C["hat"])
    c.poly([(66, 58), (126, 58), (116, 14), (76, 14)], C["hat"])
    c.rect(68, 46, 125, 54, C["hat_band"])
    return c


def draw_shoes():
    c = Canvas(W, H)
    c.ellipse(40, 20, 16, 8, C["shoe"])
    c.ellipse(80, 20, 16, 8, C["shoe"])
    return c


def draw_floor():
    c = Canvas(W, H)
    c.rect(0, 280, W, 320, C["floor"])
    for x in range(0, W, 32):
        c.rect(x, 280, x + 2, 320, C["outline"])
    return c


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "sample")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "sample.kcf"), "wb") as f:
        f.write(palette_file())
    parts = {
        "blink.cel": draw_blink(), "body.cel": draw_body(), "shirt.cel": draw_shirt(), "skirt.cel": draw_skirt(),
        "hat.cel": draw_hat(), "shoes.cel": draw_shoes(), "floor.cel": draw_floor(),
    }
    origin = {}
    body_origin = parts["body.cel"].crop()[:2]
    for name, canvas in parts.items():
        origin[name], data = cel_file(canvas, 4 if name == "shoes.cel" else 8,
                                      body_origin if name == "blink.cel" else None)
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)

    def at(name, dx=0, dy=0):
        ox, oy = origin[name]
        return f"{ox + dx},{oy + dy}"

    # Objects: 0 floor, 1 body, 2 hat, 3 shirt, 4 skirt, 5 shoes. Set 0 dressed, set 1 with
    # the clothes laid out beside the doll, set 2 at dusk without the hat.
    dressed = [at("floor.cel"), at("body.cel"), at("hat.cel", 128, -2), at("shirt.cel", 128, 0),
               at("skirt.cel", 128, 14), at("shoes.cel", 144, 274)]
    laid_out = [at("floor.cel"), at("body.cel"), "330,20", "330,100", "320,180", "20,250"]
    lines = [
        "; TOLVEN sample doll",
        "; \"Tolven's sample doll\", drawn by tools/make_sample_doll.py",
        "(448,320)",
        "[15",
        "%sample.kcf",
        "#2.10 hat.cel :0 1   ; Hat",
        "#3.20 shirt.cel      ; Shirt",
        "#4.20 skirt.cel      ; Skirt",
        "#5 shoes.cel         ; Shoes",
        "#1.999 blink.cel     ; Closed eyes",
        "#1.999 body.cel      ; Body",
        "#0.999 floor.cel     ; Floor",
        ";",
        "$0 " + " ".join(dressed),
        "$0 " + " ".join(laid_out),
        "$1 " + " ".join(dressed[:2]) + " * " + " ".join(dressed[3:]),
        ";",
        "; The doll blinks every few seconds; a click on the hat tips it.",
        ";@EventHandler",
        ";@initialize() unmap(\"blink.cel\")",
        ";@begin() timer(1, 2500)",
        ";@alarm(1) map(\"blink.cel\") timer(2, 160)",
        ";@alarm(2) unmap(\"blink.cel\") timer(1, 3200)",
        ";@press(\"hat.cel\") move(#2, 0, -6) timer(3, 300)",
        ";@alarm(3) move(#2, 0, 6)",
    ]
    with open(os.path.join(out, "sample.cnf"), "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
