#!/usr/bin/env python3
"""Draws the demo game's title-screen art and writes it as sprite sheets.

Outputs (into game/res/ unless another folder is given):
  hero_walk.png + hero_walk.plist    the lantern-bearer, six walk frames of 32 x 48 pixels
                                     ("hero_walk_0.png" ... "hero_walk_5.png"), facing right
  moor_props.png + moor_props.plist  scenery: "tower.png", "tree.png", "stone.png", "glow.png"

The plists are sprite-sheet format 2 (frame, offset, rotated, sourceColorRect, sourceSize),
untrimmed. Everything is drawn from code with nothing but the standard library (zlib writes
the PNGs), so the art is reproducible: run it again after a change and commit the results.

    python3 tools/art/make_title_art.py [OUTPUT_DIR]
"""
import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------------------------------------
# Canvas and PNG


class Canvas:
    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = [[(0, 0, 0, 0)] * width for _ in range(height)]

    def set(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c if len(c) == 4 else (c[0], c[1], c[2], 255)

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.px[y][x]
        return (0, 0, 0, 0)

    def rect(self, x0, y0, x1, y1, c):
        """Fills x0..x1, y0..y1 inclusive."""
        for y in range(int(y0), int(y1) + 1):
            for x in range(int(x0), int(x1) + 1):
                self.set(x, y, c)

    def ellipse(self, cx, cy, rx, ry, c, clip=None):
        for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
            for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
                if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
                    if clip is None or clip(x, y):
                        self.set(x, y, c)

    def line(self, x0, y0, x1, y1, c, width=1):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        half = (width - 1) / 2.0
        for i in range(steps + 1):
            t = i / steps
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            for dy in range(-int(half), int(half + 0.5) + 1):
                for dx in range(-int(half), int(half + 0.5) + 1):
                    if dx * dx + dy * dy <= (half + 0.5) ** 2:
                        self.set(x + dx, y + dy, c)

    def outline(self, c):
        """Every transparent pixel next to an opaque one (4-neighbours) takes colour c."""
        edge = []
        for y in range(self.h):
            for x in range(self.w):
                if self.px[y][x][3] == 0:
                    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                        if self.get(x + dx, y + dy)[3] == 255:
                            edge.append((x, y))
                            break
        for x, y in edge:
            self.set(x, y, c)

    def blit(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                p = other.px[y][x]
                if p[3]:
                    self.px[oy + y][ox + x] = p


def write_png(path, canvas):
    raw = bytearray()
    for row in canvas.px:
        raw.append(0)  # filter: none
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_plist(path, texture_name, size, frames):
    """frames: list of (name, x, y, w, h); format 2, untrimmed, none rotated."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
           '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', "<dict>", "\t<key>frames</key>", "\t<dict>"]
    for name, x, y, w, h in frames:
        out += ["\t\t<key>%s</key>" % name, "\t\t<dict>",
                "\t\t\t<key>frame</key>", "\t\t\t<string>{{%d,%d},{%d,%d}}</string>" % (x, y, w, h),
                "\t\t\t<key>offset</key>", "\t\t\t<string>{0,0}</string>",
                "\t\t\t<key>rotated</key>", "\t\t\t<false/>",
                "\t\t\t<key>sourceColorRect</key>", "\t\t\t<string>{{0,0},{%d,%d}}</string>" % (w, h),
                "\t\t\t<key>sourceSize</key>", "\t\t\t<string>{%d,%d}</string>" % (w, h),
                "\t\t</dict>"]
    out += ["\t</dict>", "\t<key>metadata</key>", "\t<dict>",
            "\t\t<key>format</key>", "\t\t<integer>2</integer>",
            "\t\t<key>realTextureFileName</key>", "\t\t<string>%s</string>" % texture_name,
            "\t\t<key>size</key>", "\t\t<string>{%d,%d}</string>" % size,
            "\t\t<key>textureFileName</key>", "\t\t<string>%s</string>" % texture_name,
            "\t</dict>", "</dict>", "</plist>", ""]
    with open(path, "w") as f:
        f.write("\n".join(out))


# ---------------------------------------------------------------------------------------------
# Palette

OUTLINE = (22, 16, 30, 255)
CLOAK = (46, 92, 104, 255)      # the scenario test reads this colour off the figure's back
CLOAK_SHADE = (32, 64, 78, 255)
CLOAK_LIGHT = (74, 128, 138, 255)
SKIN = (236, 190, 152, 255)
SKIN_SHADE = (196, 142, 112, 255)
EYE = (22, 16, 30, 255)
SCARF = (176, 54, 48, 255)
SCARF_SHADE = (128, 36, 40, 255)
BELT = (122, 84, 42, 255)
BUCKLE = (226, 186, 84, 255)
LEG = (62, 50, 64, 255)
LEG_BACK = (42, 34, 46, 255)
BOOT = (100, 64, 40, 255)
BOOT_BACK = (72, 46, 30, 255)
IRON = (70, 64, 60, 255)
FLAME = (255, 214, 110, 255)
FLAME_CORE = (255, 248, 210, 255)

FRAME_W, FRAME_H = 32, 48
WALK_FRAMES = 6


# ---------------------------------------------------------------------------------------------
# The lantern-bearer


def draw_leg(c, hip_x, hip_y, foot_x, lift, leg, boot):
    ankle_y = 43 - lift
    c.line(hip_x, hip_y, foot_x, ankle_y, leg, width=3)
    c.rect(foot_x - 1, ankle_y, foot_x + 3, 45 - lift, boot)   # toe points forward (right)
    c.rect(foot_x - 1, 45 - lift, foot_x + 3, 45 - lift, OUTLINE)  # sole


def hero_frame(i):
    c = Canvas(FRAME_W, FRAME_H)
    phase = 2 * math.pi * i / WALK_FRAMES
    stride = math.sin(phase)
    bob = -1 if abs(stride) < 0.5 else 0          # highest while the legs pass each other
    flutter = int(round(1.5 * math.sin(phase + 1.0)))
    swing = int(round(math.cos(phase)))

    # Legs: the far one first (darker), then the near one.
    front = int(round(5 * stride))
    lift_front = 2 if math.cos(phase) > 0.3 else 0
    lift_back = 2 if math.cos(phase) < -0.3 else 0
    draw_leg(c, 15, 33 + bob, 15 - front, lift_back, LEG_BACK, BOOT_BACK)
    draw_leg(c, 17, 33 + bob, 17 + front, lift_front, LEG, BOOT)

    # Cloak: flares towards the hem; the back hem flutters with the step.
    top, hem = 18 + bob, 37 + bob
    for y in range(top, hem + 1):
        t = (y - top) / float(hem - top)
        left = int(round(11 - 3 * t)) - (flutter if y > hem - 4 else 0)
        right = int(round(21 + 2 * t))
        for x in range(left, right + 1):
            col = CLOAK
            if x <= left + 1:
                col = CLOAK_SHADE
            elif x >= right:
                col = CLOAK_LIGHT
            c.set(x, y, col)
    # Fold lines of the cloak below the belt.
    for y in range(29 + bob, hem):
        c.set(12, y, CLOAK_SHADE)
    # Belt and buckle.
    c.rect(11, 26 + bob, 21, 27 + bob, BELT)
    c.rect(19, 26 + bob, 20, 27 + bob, BUCKLE)

    # Hood with the face looking right out of it.
    c.ellipse(16, 12 + bob, 7, 7, CLOAK)
    c.ellipse(13, 10 + bob, 3, 3, CLOAK_LIGHT, clip=lambda x, y: y < 9 + bob)
    for y in range(13 + bob, 19 + bob):        # the hood's point hangs at the back
        c.set(9, y, CLOAK_SHADE)
        c.set(10, y, CLOAK_SHADE)
    c.ellipse(19.5, 13.5 + bob, 3.2, 3.8, SKIN, clip=lambda x, y: x >= 17)
    c.rect(17, 10 + bob, 22, 10 + bob, CLOAK_SHADE)     # shadow under the hood's brim
    c.set(17, 11 + bob, SKIN_SHADE)
    c.set(17, 12 + bob, SKIN_SHADE)
    c.set(20, 13 + bob, EYE)
    c.set(23, 14 + bob, SKIN)                            # nose

    # Scarf, its tail streaming behind.
    c.rect(12, 18 + bob, 21, 19 + bob, SCARF)
    c.rect(12, 19 + bob, 21, 19 + bob, SCARF_SHADE)
    for k, y in enumerate(range(19 + bob, 24 + bob)):
        c.set(10 - (flutter if k > 2 else 0), y, SCARF)
        c.set(11, y, SCARF_SHADE)

    # Near arm reaching forward with the lantern.
    hand_x, hand_y = 23 + swing, 26 + bob
    c.line(18, 20 + bob, hand_x - 1, hand_y - 1, CLOAK_LIGHT, width=3)
    c.rect(hand_x - 1, hand_y - 1, hand_x, hand_y, SKIN)
    lx = hand_x + 1
    c.set(lx, hand_y + 1, IRON)                          # handle
    c.rect(lx - 2, hand_y + 2, lx + 2, hand_y + 2, IRON)  # cap
    c.rect(lx - 2, hand_y + 3, lx + 2, hand_y + 8, IRON)
    c.rect(lx - 1, hand_y + 4, lx + 1, hand_y + 7, FLAME)
    c.rect(lx, hand_y + 5, lx, hand_y + 6, FLAME_CORE)
    c.rect(lx - 1, hand_y + 9, lx + 1, hand_y + 9, IRON)  # base

    c.outline(OUTLINE)
    return c


# ---------------------------------------------------------------------------------------------
# Scenery


def tower():
    """A ruined watchtower on the skyline, one window lit."""
    c = Canvas(40, 100)
    stone, dark = (40, 36, 62, 255), (30, 27, 48, 255)
    for y in range(18, 100):
        spread = (y - 18) // 22
        c.rect(9 - spread, y, 30 + spread, y, stone)
        c.rect(9 - spread, y, 12 - spread, y, dark)
    # Broken crenellations.
    for x0, h in ((9, 6), (15, 10), (21, 4), (27, 8)):
        c.rect(x0, 18 - h, x0 + 3, 17, stone)
    c.rect(18, 40, 21, 47, (255, 196, 96, 255))
    c.rect(19, 41, 20, 46, (255, 236, 170, 255))
    c.rect(16, 70, 18, 74, (255, 186, 90, 255))
    return c


def tree():
    """A bare, wind-bent moor tree."""
    c = Canvas(56, 64)
    bark = (26, 24, 36, 255)
    c.line(26, 63, 28, 36, bark, width=5)
    c.line(28, 40, 40, 24, bark, width=3)
    c.line(38, 26, 52, 22, bark, width=2)
    c.line(40, 25, 44, 12, bark, width=2)
    c.line(27, 38, 14, 24, bark, width=3)
    c.line(16, 26, 4, 22, bark, width=2)
    c.line(15, 25, 12, 10, bark, width=2)
    c.line(28, 36, 30, 14, bark, width=2)
    c.line(30, 16, 24, 4, bark, width=1)
    c.line(30, 16, 36, 6, bark, width=1)
    return c


def stone():
    """A leaning standing stone."""
    c = Canvas(18, 30)
    body, shade = (52, 52, 70, 255), (38, 38, 54, 255)
    for y in range(2, 30):
        half = 5 + min(y, 10) // 4
        cx = 9 + (30 - y) // 10
        c.rect(cx - half, y, cx + half, y, body)
        c.rect(cx - half, y, cx - half + 1, y, shade)
    return c


def glow():
    """A white disc fading out, tinted in the game (lantern light, moon halo)."""
    size = 64
    c = Canvas(size, size)
    r = size / 2.0
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - r, y + 0.5 - r) / r
            if d < 1:
                a = int(255 * (1 - d) ** 2)
                c.px[y][x] = (255, 255, 255, a)
    return c


# ---------------------------------------------------------------------------------------------


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "game", "res")
    os.makedirs(out, exist_ok=True)

    sheet = Canvas(FRAME_W * WALK_FRAMES, FRAME_H)
    frames = []
    for i in range(WALK_FRAMES):
        sheet.blit(hero_frame(i), i * FRAME_W, 0)
        frames.append(("hero_walk_%d.png" % i, i * FRAME_W, 0, FRAME_W, FRAME_H))
    write_png(os.path.join(out, "hero_walk.png"), sheet)
    write_plist(os.path.join(out, "hero_walk.plist"), "hero_walk.png", (sheet.w, sheet.h), frames)

    props = [("tower.png", tower()), ("tree.png", tree()), ("stone.png", stone()),
             ("glow.png", glow())]
    width = sum(p.w for _, p in props) + len(props) - 1
    height = max(p.h for _, p in props)
    sheet = Canvas(width, height)
    frames, x = [], 0
    for name, p in props:
        sheet.blit(p, x, 0)
        frames.append((name, x, 0, p.w, p.h))
        x += p.w + 1  # one clear column between frames, so filtering never bleeds
    write_png(os.path.join(out, "moor_props.png"), sheet)
    write_plist(os.path.join(out, "moor_props.plist"), "moor_props.png", (sheet.w, sheet.h), frames)


if __name__ == "__main__":
    main()
