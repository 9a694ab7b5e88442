#!/usr/bin/env python3
"""Writes a small bitmap font for the engine's label tests: pixel_font.png and pixel_font.fnt
(the BMFont text format) into tests/render/data/ (or OUTPUT_DIR).

The glyphs are 3 x 5 pixel patterns drawn 2 x 2 times larger: a 6 x 10 cell per glyph, in
white on transparent. Metrics of every glyph: xoffset 1, yoffset 1, xadvance 8; the line is 12
high. "#" is a full block (the tests probe it); the pair "#" "#" is kerned by -2.

Usage: make_bitmap_font.py [OUTPUT_DIR]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_title_art import Canvas, write_png  # noqa: E402

GLYPHS = {
    "0": ["###", "#.#", "#.#", "#.#", "###"],
    "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["###", "..#", "###", "#..", "###"],
    "3": ["###", "..#", ".##", "..#", "###"],
    "4": ["#.#", "#.#", "###", "..#", "..#"],
    "5": ["###", "#..", "###", "..#", "###"],
    "6": ["###", "#..", "###", "#.#", "###"],
    "7": ["###", "..#", ".#.", ".#.", ".#."],
    "8": ["###", "#.#", "###", "#.#", "###"],
    "9": ["###", "#.#", "###", "..#", "###"],
    "#": ["###", "###", "###", "###", "###"],
    "-": ["...", "...", "###", "...", "..."],
    "!": [".#.", ".#.", ".#.", "...", ".#."],
}
SCALE = 2
CELL_W, CELL_H = 8, 12
PAGE_W, PAGE_H = 128, 32
WHITE = (255, 255, 255, 255)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "tests", "render", "data")
    os.makedirs(out, exist_ok=True)
    page = Canvas(PAGE_W, PAGE_H)
    lines = ['info face="pixel" size=12 bold=0 italic=0 charset="" unicode=1 stretchH=100 '
             'smooth=0 aa=1 padding=0,0,0,0 spacing=1,1',
             "common lineHeight=12 base=10 scaleW=%d scaleH=%d pages=1 packed=0" % (PAGE_W, PAGE_H),
             'page id=0 file="pixel_font.png"',
             "chars count=%d" % (len(GLYPHS) + 1),
             "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=15"]
    per_row = PAGE_W // CELL_W
    for n, (ch, rows) in enumerate(sorted(GLYPHS.items())):
        cx, cy = (n % per_row) * CELL_W, (n // per_row) * CELL_H
        for gy, row in enumerate(rows):
            for gx, bit in enumerate(row):
                if bit == "#":
                    page.rect(cx + gx * SCALE, cy + gy * SCALE,
                              cx + (gx + 1) * SCALE - 1, cy + (gy + 1) * SCALE - 1, WHITE)
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=1 yoffset=1 xadvance=8 "
                     "page=0 chnl=15" % (ord(ch), cx, cy, 3 * SCALE, 5 * SCALE))
    lines.append("kernings count=1")
    lines.append("kerning first=%d second=%d amount=-2" % (ord("#"), ord("#")))
    write_png(os.path.join(out, "pixel_font.png"), page)
    with open(os.path.join(out, "pixel_font.fnt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
