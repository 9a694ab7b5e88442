#!/usr/bin/env python3
"""Draws the demo game's world art and writes its map configuration.

Outputs (into game/res/ unless another folder is given):
  moor_tiles.png + .plist  32 x 32 ground tiles: "tile_grass.png", "tile_path.png",
                           "tile_water.png", "tile_stone.png"
  items.png + .plist       48 x 48 inventory icons "item_<name>.png" (ITEMS below), the round
                           mask "mask_round.png" and the hero's face "portrait.png" (64 x 64)
  Terrain/moor.bin         the map configuration (read with FileTools getInstanceConfig)
  placeholder.png          the grey figure shown while a figure downloads
  engine/res/effect/progress.png + .plist
                           the loading overlay's spinner: twelve 48 x 48 frames
                           "loading_0001.png" ... "loading_0012.png", a ring of lanterns with
                           one lit, turning clockwise (engine/ goes on the search path at launch)
  engine/a/na098_1.png     the toasts' moving banner, 400 x 56
  engine/a/na099.png       the scene toast's banner, 460 x 72
  engine/Login/joystick_bg.png, joystick_rocker.png
                           the direction pad's ring (128 x 128) and its thumb (56 x 56)

and, into tools/devserver/files/ (what the dev server serves over HTTP):
  figures/wanderer.png     a wanderer of the moor, 32 x 48, downloaded by the map scene on demand

The map configuration is little-endian, read in this order by app/map.lua:
  int   width, height        tiles
  int   tile size            points
  char  tile[width * height] row by row from the bottom row up: TILE_CODES below
  int   spawn x, spawn y     tile of the hero's start
  short name length, then the name's bytes

    python3 tools/art/make_demo_art.py [OUTPUT_DIR]
"""
import math
import os
import random
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_title_art import Canvas, write_png, write_plist, hero_frame  # noqa: E402

TILE = 32
TILE_CODES = {"grass": 0, "path": 1, "water": 2, "stone": 3}
ICON = 48
ITEMS = ["potion", "sword", "shield", "key", "gem", "scroll", "ring", "boots", "lantern",
         "map", "bread", "coin"]

MAP_W, MAP_H = 30, 20
MAP_NAME = "The lantern moor"


def tile(kind, seed):
    rnd = random.Random(seed)
    c = Canvas(TILE, TILE)
    base = {"grass": (58, 92, 54), "path": (150, 122, 84), "water": (40, 78, 128),
            "stone": (96, 94, 102)}[kind]
    for y in range(TILE):
        for x in range(TILE):
            n = rnd.randint(-10, 10)
            c.px[y][x] = tuple(max(0, min(255, v + n)) for v in base) + (255,)
    if kind == "grass":
        for _ in range(14):
            x, y = rnd.randint(1, TILE - 2), rnd.randint(3, TILE - 1)
            c.line(x, y, x + rnd.choice((-1, 0, 1)), y - 3, (92, 138, 70, 255))
    elif kind == "water":
        for y in (8, 20):
            for x in range(4, TILE - 4):
                c.set(x, y + round(math.sin(x / 3.0)), (120, 160, 210, 255))
    elif kind == "stone":
        c.ellipse(16, 17, 12, 9, (130, 128, 136, 255))
        c.ellipse(13, 14, 5, 3, (160, 158, 166, 255))
    return c


def icon(name, index):
    c = Canvas(ICON, ICON)
    hue = [(200, 60, 60), (190, 190, 200), (120, 90, 60), (230, 190, 70), (90, 200, 220),
           (220, 210, 170), (240, 200, 90), (130, 90, 60), (250, 210, 110), (200, 180, 130),
           (210, 160, 90), (240, 200, 60)][index % 12]
    col = hue + (255,)
    dark = tuple(v // 2 for v in hue) + (255,)
    if name in ("potion", "gem", "ring", "coin"):
        c.ellipse(24, 26, 14, 14, col)
        c.ellipse(20, 21, 4, 4, (255, 255, 255, 255))
    elif name in ("sword", "key", "lantern"):
        c.line(12, 38, 36, 10, col, width=5)
        c.rect(8, 34, 16, 42, dark)
    elif name in ("shield", "boots", "bread"):
        c.rect(10, 10, 38, 38, col)
        c.rect(16, 16, 32, 32, dark)
    else:  # scroll, map
        c.rect(8, 14, 40, 34, col)
        c.line(12, 20, 36, 20, dark)
        c.line(12, 26, 30, 26, dark)
    c.outline((22, 16, 30, 255))
    return c


def mask_round():
    c = Canvas(64, 64)
    c.ellipse(31.5, 31.5, 31, 31, (255, 255, 255, 255))
    return c


def portrait():
    """The hero's head and shoulders, scaled up from the first walk frame."""
    frame = hero_frame(0)
    c = Canvas(64, 64)
    for y in range(64):
        for x in range(64):
            c.px[y][x] = (74, 60, 98, 255)
    for y in range(64):
        for x in range(64):
            p = frame.get(8 + x // 4, y // 4)
            if p[3]:
                c.px[y][x] = p
    return c


def wanderer():
    """The hero's first frame recoloured: a wanderer in a red cloak."""
    frame = hero_frame(0)
    c = Canvas(frame.w, frame.h)
    for y in range(frame.h):
        for x in range(frame.w):
            r, g, b, a = frame.px[y][x]
            if a and b > r and b > 60:  # the cloak's blues and teals
                r, g, b = min(255, b + 70), g // 3, g // 3
            c.px[y][x] = (r, g, b, a)
    return c


def placeholder():
    """A grey silhouette the size of a figure."""
    frame = hero_frame(0)
    c = Canvas(frame.w, frame.h)
    for y in range(frame.h):
        for x in range(frame.w):
            if frame.px[y][x][3]:
                c.px[y][x] = (128, 128, 128, 160)
    return c


SPINNER = 48
SPINNER_LIT = (250, 212, 118)   # the lit lantern of each frame


def spinner(step):
    """Frame `step` of the spinner: twelve dots on a ring, the lit one at `step` (clockwise from
    the top), the three before it fading, the rest dim."""
    c = Canvas(SPINNER, SPINNER)
    for i in range(12):
        a = math.pi / 2 - i * math.pi / 6
        x, y = 23.5 + 17 * math.cos(a), 23.5 - 17 * math.sin(a)
        behind = (step - i) % 12
        if behind == 0:
            col = SPINNER_LIT + (255,)
        elif behind <= 3:
            k = 1 - behind / 4.0
            col = tuple(int(v * k + 70 * (1 - k)) for v in SPINNER_LIT) + (230,)
        else:
            col = (70, 64, 86, 200)
        c.ellipse(x, y, 4, 4, col)
    return c


BANNER = (28, 22, 46, 235)
BANNER_EDGE = (212, 168, 84, 255)


def banner(w, h):
    """A dark panel with a gold edge and rounded ends, behind a toast's text."""
    c = Canvas(w, h)
    r = h / 2.0
    for y in range(h):
        for x in range(w):
            dx = max(0.0, abs(x + 0.5 - w / 2.0) - (w / 2.0 - r))
            d = math.hypot(dx, y + 0.5 - r)
            if d <= r - 3:
                c.px[y][x] = BANNER
            elif d <= r:
                c.px[y][x] = BANNER_EDGE
    return c


def ring(size, width, col, fill=None):
    """A ring of `width` pixels in `col` around a disc of `fill` (or nothing)."""
    c = Canvas(size, size)
    r = size / 2.0
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - r, y + 0.5 - r)
            if r - width <= d <= r:
                c.px[y][x] = col
            elif d < r - width and fill:
                c.px[y][x] = fill
    return c


def pack(out, sheet_name, parts):
    width = sum(p.w for _, p in parts) + len(parts) - 1
    height = max(p.h for _, p in parts)
    sheet = Canvas(width, height)
    frames, x = [], 0
    for name, p in parts:
        sheet.blit(p, x, 0)
        frames.append((name, x, 0, p.w, p.h))
        x += p.w + 1  # one clear column between frames, so filtering never bleeds
    write_png(os.path.join(out, sheet_name + ".png"), sheet)
    write_plist(os.path.join(out, sheet_name + ".plist"), sheet_name + ".png",
                (sheet.w, sheet.h), frames)


def moor_map():
    """Tile kinds, bottom row first: grass, a path winding north, a pond and stones."""
    rnd = random.Random(7)
    rows = [["grass"] * MAP_W for _ in range(MAP_H)]
    x = 4
    for y in range(MAP_H):
        rows[y][x] = "path"
        rows[y][min(MAP_W - 1, x + 1)] = "path"
        if y % 3 == 2:
            x = max(2, min(MAP_W - 4, x + rnd.choice((1, 2, 2, 3))))
            for step in range(x - 3, x + 1):
                rows[y][max(0, step)] = "path"
    for y in range(12, 17):
        for xx in range(20, 27):
            if (xx - 23) ** 2 / 9.0 + (y - 14) ** 2 / 4.0 <= 1:
                rows[y][xx] = "water"
    for sx, sy in ((9, 4), (15, 8), (25, 5), (12, 15), (28, 18), (2, 12)):
        rows[sy][sx] = "stone"
    return rows


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "game", "res")
    os.makedirs(os.path.join(out, "Terrain"), exist_ok=True)

    pack(out, "moor_tiles", [("tile_%s.png" % k, tile(k, i)) for i, k in enumerate(TILE_CODES)])
    parts = [("item_%s.png" % n, icon(n, i)) for i, n in enumerate(ITEMS)]
    parts += [("mask_round.png", mask_round()), ("portrait.png", portrait())]
    pack(out, "items", parts)

    write_png(os.path.join(out, "placeholder.png"), placeholder())
    effect = os.path.join(out, "engine", "res", "effect")
    os.makedirs(effect, exist_ok=True)
    pack(effect, "progress", [("loading_%04d.png" % (i + 1), spinner(i)) for i in range(12)])
    banners = os.path.join(out, "engine", "a")
    os.makedirs(banners, exist_ok=True)
    write_png(os.path.join(banners, "na098_1.png"), banner(400, 56))
    write_png(os.path.join(banners, "na099.png"), banner(460, 72))
    pad = os.path.join(out, "engine", "Login")
    os.makedirs(pad, exist_ok=True)
    write_png(os.path.join(pad, "joystick_bg.png"), ring(128, 6, (226, 220, 236, 255), (40, 34, 60, 200)))
    write_png(os.path.join(pad, "joystick_rocker.png"), ring(56, 4, BANNER_EDGE, (250, 212, 118, 255)))
    served = os.path.join(root, "tools", "devserver", "files", "figures")
    os.makedirs(served, exist_ok=True)
    write_png(os.path.join(served, "wanderer.png"), wanderer())

    rows = moor_map()
    data = struct.pack("<iii", MAP_W, MAP_H, TILE)
    data += bytes(TILE_CODES[k] for row in rows for k in row)
    data += struct.pack("<ii", 4, 1)
    name = MAP_NAME.encode()
    data += struct.pack("<h", len(name)) + name
    with open(os.path.join(out, "Terrain", "moor.bin"), "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
