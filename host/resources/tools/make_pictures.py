#!/usr/bin/env python3
"""Draws the pictures of the host's resource bundle: the toolbar strip (bitmap 210), the
TrueType mark strip (bitmap 113), the window and history icons (117, 248) and the splitter
cursor (179) with its hot spot.

    host/resources/tools/make_pictures.py [--preview FOLDER]

Writes into host/resources (the folder above this script). The output is the same on every run:
the glyphs are pixel maps written out below, the icons are shapes sampled on a fixed grid, and the
PNG writer uses fixed settings. --preview also writes every picture eight times enlarged on a
checkerboard, to look at.
"""

import argparse
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
BUNDLE = os.path.dirname(HERE)

TRANSPARENT = (0, 0, 0, 0)

# Colours of the pixel maps, one letter each; '.' leaves the pixel as it is.
PALETTE = {
    "k": (0, 0, 0, 255),
    "d": (64, 64, 64, 255),
    "g": (128, 128, 128, 255),
    "l": (192, 192, 192, 255),
    "w": (255, 255, 255, 255),
    "r": (220, 0, 0, 255),
    "b": (0, 0, 255, 255),
    "n": (0, 0, 128, 255),
    "c": (150, 200, 255, 255),
    "G": (0, 150, 0, 255),
    "y": (255, 210, 0, 255),
    "o": (200, 140, 0, 255),
}


class Canvas:
    def __init__(self, width, height, fill=TRANSPARENT):
        self.width = width
        self.height = height
        self.pixels = [[fill] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def draw_map(self, left, top, rows):
        """Paints a pixel map: one string per row, one letter per pixel."""
        for dy, row in enumerate(rows):
            for dx, letter in enumerate(row):
                if letter != ".":
                    self.put(left + dx, top + dy, PALETTE[letter])

    def fill_shape(self, inside, colour, samples=4):
        """Paints a shape given as inside(x, y) over the plane, with its coverage of each pixel
        (samples x samples points per pixel) as the paint's opacity."""
        for y in range(self.height):
            for x in range(self.width):
                hits = 0
                for sy in range(samples):
                    for sx in range(samples):
                        if inside(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples):
                            hits += 1
                if hits:
                    self.blend(x, y, colour, hits / (samples * samples))

    def blend(self, x, y, colour, coverage):
        r, g, b, a = colour
        a = a / 255.0 * coverage
        br, bg, bb, ba = self.pixels[y][x]
        ba = ba / 255.0
        out_a = a + ba * (1 - a)
        if out_a == 0:
            self.pixels[y][x] = TRANSPARENT
            return

        def mix(c, bc):
            return round((c * a + bc * ba * (1 - a)) / out_a)

        self.pixels[y][x] = (mix(r, br), mix(g, bg), mix(b, bb), round(out_a * 255))

    def write_png(self, path):
        raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in self.pixels)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
               chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
        with open(path, "wb") as out:
            out.write(png)

    def enlarged(self, factor):
        """The picture enlarged on a grey checkerboard, for looking at."""
        big = Canvas(self.width * factor, self.height * factor)
        for y in range(big.height):
            for x in range(big.width):
                light = ((x // 4) + (y // 4)) % 2 == 0
                big.pixels[y][x] = (230, 230, 230, 255) if light else (200, 200, 200, 255)
                r, g, b, a = self.pixels[y // factor][x // factor]
                if a:
                    big.blend(x, y, (r, g, b, 255), a / 255.0)
        return big


# ---- shapes ---------------------------------------------------------------------------------

def rounded_rect(left, top, right, bottom, radius):
    def inside(x, y):
        if not (left <= x <= right and top <= y <= bottom):
            return False
        cx = min(max(x, left + radius), right - radius)
        cy = min(max(y, top + radius), bottom - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
    return inside


def circle(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def triangle(a, b, c):
    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    def inside(x, y):
        s1, s2, s3 = side(a, b, x, y), side(b, c, x, y), side(c, a, x, y)
        return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)
    return inside


def union(*shapes):
    return lambda x, y: any(shape(x, y) for shape in shapes)


def grown(shape, by):
    """The shape with a border of `by` pixels around it (sampled in eight directions)."""
    steps = [(by, 0), (-by, 0), (0, by), (0, -by),
             (by * 0.7, by * 0.7), (-by * 0.7, by * 0.7), (by * 0.7, -by * 0.7),
             (-by * 0.7, -by * 0.7)]
    return lambda x, y: shape(x, y) or any(shape(x + dx, y + dy) for dx, dy in steps)


def bubble(left, top, right, bottom, tail):
    """A speech bubble: a rounded box with a tail (three points)."""
    return union(rounded_rect(left, top, right, bottom, (bottom - top) / 2.6), triangle(*tail))


# ---- the toolbar glyphs, 16 x 15 each, in the order of the toolbar's buttons ----------------

GLYPH_CLEAR = [  # clear the display: a written page, struck out in red
    "..kkkkkkkk......",
    "..kwwwwwwkk.....",
    "..kwwwwwwkwk....",
    "..kwggggwkkkk...",
    "..kwwwwwwwwwk...",
    "..kwgggggggwk...",
    "..kwwwwwwwwwk...",
    "..kwggggrrwwkrr.",
    "..kwwwwwwrrwrr..",
    "..kwggggggrrr...",
    "..kwwwwwwwrrr...",
    "..kwgggggrrwrr..",
    "..kwwwwwrrwwkrr.",
    "..kkkkkkkkkkk...",
    "................",
]

GLYPH_INSERT = [  # insert a file or picture: a framed landscape under a paper clip
    ".........ddd....",
    "........d...d...",
    "........d.d.d...",
    ".kkkkkkkdkdkdkk.",
    ".kcccccccdcdccyk",
    ".kccccccccdcyyyk",
    ".kcccccccccccyck",
    ".kccccGcccccccck",
    ".kcccGGGcccccGck",
    ".kccGGGGGcccGGGk",
    ".kcGGGGGGGcGGGGk",
    ".kGGGGGGGGGGGGGk",
    ".kGGGGGGGGGGGGGk",
    ".kkkkkkkkkkkkkkk",
    "................",
]

GLYPH_BOLD = [
    "................",
    "................",
    "...kkkkkkkk.....",
    "...kkk...kkk....",
    "...kkk...kkk....",
    "...kkk...kkk....",
    "...kkkkkkkk.....",
    "...kkk....kkk...",
    "...kkk....kkk...",
    "...kkk....kkk...",
    "...kkk....kkk...",
    "...kkkkkkkkk....",
    "................",
    "................",
    "................",
]

GLYPH_ITALIC = [
    "................",
    "................",
    "........kkkkkk..",
    "..........kk....",
    "..........kk....",
    ".........kk.....",
    ".........kk.....",
    "........kk......",
    "........kk......",
    ".......kk.......",
    ".......kk.......",
    ".....kkkkkk.....",
    "................",
    "................",
    "................",
]

GLYPH_UNDERLINE = [
    "................",
    "...kkkk..kkkk...",
    "....kk....kk....",
    "....kk....kk....",
    "....kk....kk....",
    "....kk....kk....",
    "....kk....kk....",
    "....kk....kk....",
    "....kk....kk....",
    ".....kk..kk.....",
    "......kkkk......",
    "................",
    "..kkkkkkkkkkkk..",
    "................",
    "................",
]

GLYPH_COLOUR = [  # text colour: a letter A over a bar of colour
    "................",
    ".......kk.......",
    ".......kk.......",
    "......kkkk......",
    "......k..k......",
    ".....kk..kk.....",
    ".....k....k.....",
    "....kkkkkkkk....",
    "....k......k....",
    "...kk......kk...",
    "..kkkk....kkkk..",
    "................",
    ".rrrrrrrrrrrrrr.",
    ".rrrrrrrrrrrrrr.",
    "................",
]

GLYPH_OPTION = [  # the discussion's notice option: a bell
    ".......kk.......",
    ".....kkyykk.....",
    "....kyyyyyyk....",
    "....kywyyyyk....",
    "...kywyyyyyyk...",
    "...kywyyyyyyk...",
    "...kyyyyyyyyk...",
    "...kyyyyyyyyk...",
    "..kyyyyyyyyyyk..",
    "..kyyyyyyyyyyk..",
    ".kyyyyyyyyyyyyk.",
    ".kkkkkkkkkkkkkk.",
    "......kook......",
    ".......kk.......",
    "................",
]

TOOLBAR_GLYPHS = [GLYPH_CLEAR, GLYPH_INSERT, GLYPH_BOLD, GLYPH_ITALIC, GLYPH_UNDERLINE,
                  GLYPH_COLOUR, GLYPH_OPTION]

# The face box's marks: at x = 16 the TrueType mark (two overlapping T's); x = 0 stays white.
# The strip is drawn combined with AND, so everything that is not the mark is white.
GLYPH_TRUETYPE = [
    "................",
    "................",
    "ggggggg.........",
    "g.ggg.g.........",
    "..ggg...........",
    "..ggnnnnnnnn....",
    "..ggn.nnn..n....",
    "..ggg.nnn.......",
    "..ggg.nnn.......",
    ".ggggnnnnn......",
    "......nnn.......",
    ".....nnnnn......",
    "................",
    "................",
    "................",
]


def check_glyph(glyph):
    assert len(glyph) == 15 and all(len(row) == 16 for row in glyph), glyph


def toolbar_strip():
    for glyph in TOOLBAR_GLYPHS + [GLYPH_TRUETYPE]:
        check_glyph(glyph)
    strip = Canvas(16 * len(TOOLBAR_GLYPHS), 15)
    for index, glyph in enumerate(TOOLBAR_GLYPHS):
        strip.draw_map(16 * index, 0, glyph)
    return strip


def truetype_strip():
    strip = Canvas(32, 15, fill=PALETTE["w"])
    strip.draw_map(16, 0, GLYPH_TRUETYPE)
    return strip


# ---- the splitter cursor: a double line with arrows up and down, black edged in white -------

CURSOR_SIZE = 32
CURSOR_HOT_SPOT = (15, 15)


def splitter_cursor():
    black = set()
    cx, cy = CURSOR_HOT_SPOT
    for step in range(6):  # arrow heads, 1 to 11 pixels wide
        for dx in range(-step, step + 1):
            black.add((cx + dx, cy - 13 + step))
            black.add((cx + dx, cy + 13 - step))
    for dy in range(7, 10):  # shafts
        for dx in (-1, 0, 1):
            black.add((cx + dx, cy - dy))
            black.add((cx + dx, cy + dy))
    for dy in (2, 3):  # the double line
        for dx in range(-10, 11):
            black.add((cx + dx, cy - dy))
            black.add((cx + dx, cy + dy))
    cursor = Canvas(CURSOR_SIZE, CURSOR_SIZE)
    for x, y in black:
        for ex in (-1, 0, 1):
            for ey in (-1, 0, 1):
                if (x + ex, y + ey) not in black:
                    cursor.put(x + ex, y + ey, PALETTE["w"])
    for x, y in black:
        cursor.put(x, y, PALETTE["k"])
    return cursor


# ---- icons ----------------------------------------------------------------------------------

def discussion_icon():
    """Icon 117, the discussion window: two speech bubbles, the front one with three dots."""
    icon = Canvas(32, 32)
    back = bubble(11, 3, 30, 17, ((24, 16), (28, 16), (28.5, 21.5)))
    front = bubble(2, 10, 23, 25, ((6, 24), (11, 24), (4, 30.5)))
    icon.fill_shape(grown(back, 1.2), (20, 90, 20, 255))
    icon.fill_shape(back, (90, 200, 90, 255))
    icon.fill_shape(grown(front, 1.2), (10, 50, 140, 255))
    icon.fill_shape(front, (60, 140, 235, 255))
    for x in (7.5, 12.5, 17.5):
        icon.fill_shape(circle(x, 17.5, 1.7), (255, 255, 255, 255))
    return icon


def history_icon():
    """Icon 248, a stored message in the history list: a small speech bubble, 16 pixels."""
    icon = Canvas(16, 16)
    shape = bubble(1, 1.5, 15, 11.5, ((3.5, 11), (7, 11), (2.5, 15)))
    icon.fill_shape(grown(shape, 1.0), (10, 50, 140, 255))
    icon.fill_shape(shape, (120, 180, 245, 255))
    for y in (4.5, 8):
        icon.fill_shape(lambda x, yy, y=y: 4 <= x <= 12 and y <= yy <= y + 1.2,
                        (255, 255, 255, 255))
    return icon


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--preview", help="also write enlarged copies into this folder")
    args = parser.parse_args()

    pictures = {
        "bitmaps/210.png": toolbar_strip(),
        "bitmaps/113.png": truetype_strip(),
        "icons/117.png": discussion_icon(),
        "icons/248.png": history_icon(),
        "cursors/179.png": splitter_cursor(),
    }
    for name, picture in pictures.items():
        path = os.path.join(BUNDLE, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        picture.write_png(path)
        if args.preview:
            os.makedirs(args.preview, exist_ok=True)
            picture.enlarged(8).write_png(
                os.path.join(args.preview, name.replace("/", "-")))

    with open(os.path.join(BUNDLE, "cursors/hotspots.txt"), "w", encoding="utf-8") as out:
        out.write("# cursor\tx\ty (written by tools/make_pictures.py)\n")
        out.write("179\t%d\t%d\n" % CURSOR_HOT_SPOT)


if __name__ == "__main__":
    main()
