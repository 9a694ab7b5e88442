#!/usr/bin/env python3
"""Draws the creatures of the demo's map scene and packs their figure archives.

A figure is ten sprite sheets, each a property list with its CCZ-packed PVR texture (RGBA 8888),
named <figure>_<sheet>.plist / .pvr.ccz; the sheets "yd_01", "yd_05", "yd_07", "yd_08", "yd_06"
walk up, down, left, up-left and down-left (four frames), "zl_11", "zl_15", "zl_17", "zl_18",
"zl_16" stand the same ways (two frames). Right-facing directions mirror the left-facing art.
Frames are FRAME x FRAME points: pixel art drawn at PIXEL points a pixel.

Outputs:
  tools/devserver/files/ms/ms2001.zip   the peat toad, a monster downloaded on demand
                                        (MonsterSprite: "ms/" + name + ".zip")
  tools/devserver/files/rw3001.zip      the marsh imp, a wanderer (RandomSprite: name + ".zip")
  tools/devserver/files/rw3002.zip      the moor wisp, a mystic wanderer
  game/res/engine/local/bz/bz00000_dj.plist + .png
                                        the placeholder a figure shows while it downloads: a
                                        puff of grey mist, three frames of FRAME x FRAME
  game/res/engine/tx00042.plist + .png  the mark over a wanderer that chases: a "!" that
                                        flashes, two frames of 24 x 24

    python3 tools/art/make_creature_art.py [REPOSITORY_ROOT]
"""
import os
import struct
import sys
import tempfile
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_title_art import Canvas, write_png, write_plist  # noqa: E402

PIXEL = 4
SIZE = 20                 # pixels a side of a creature's frame
FRAME = SIZE * PIXEL      # points a side
OUTLINE = (22, 16, 30, 255)

# Sheet, way it faces ("down", "left", "downleft", "up", "upleft"), walking or standing.
SHEETS = [("yd_01", "up", True), ("yd_05", "down", True), ("yd_07", "left", True),
          ("yd_08", "upleft", True), ("yd_06", "downleft", True),
          ("zl_11", "up", False), ("zl_15", "down", False), ("zl_17", "left", False),
          ("zl_18", "upleft", False), ("zl_16", "downleft", False)]
# How far the eyes sit toward the left (pixels) for each way; None: seen from behind.
EYE_SHIFT = {"down": 0, "downleft": -2, "left": -4, "upleft": None, "up": None}

TOAD = {"body": (112, 92, 44, 255), "shade": (78, 62, 30, 255), "light": (150, 130, 70, 255),
        "belly": (196, 178, 110, 255), "eye": (250, 226, 96, 255)}
IMP = {"body": (92, 58, 120, 255), "shade": (62, 38, 86, 255), "light": (128, 90, 156, 255),
       "eye": (255, 150, 60, 255), "leg": (40, 30, 46, 255)}
WISP = {"body": (120, 190, 230, 200), "shade": (80, 140, 200, 200), "light": (200, 236, 255, 220),
        "eye": (255, 255, 255, 255), "leg": (90, 150, 210, 120)}


def scaled(c, k):
    out = Canvas(c.w * k, c.h * k)
    for y in range(out.h):
        for x in range(out.w):
            out.px[y][x] = c.px[y // k][x // k]
    return out


def eyes(c, cx, y, shift, colour, gap=3):
    if shift is None:
        return
    for ex in (cx - gap + shift, cx + gap - 1 + shift):
        if 1 <= ex < SIZE - 1:
            c.rect(ex, y, ex + 1, y + 1, colour)
            c.set(ex + (0 if shift < 0 else 1), y + 1, OUTLINE)


def toad(way, walking, phase):
    """A squat peat toad that hops: four frames of squash and stretch, two of breathing."""
    c = Canvas(SIZE, SIZE)
    lift = (0, 2, 3, 1)[phase] if walking else 0
    squash = (1, 0, -1, 0)[phase] if walking else (0, 1)[phase]
    cx, base = 10, SIZE - 2 - lift
    rx, ry = 7 + squash, 5 - squash
    c.ellipse(cx, base - ry, rx, ry, TOAD["body"])
    c.ellipse(cx + 1, base - ry + 2, rx - 2, ry - 2, TOAD["shade"])
    c.ellipse(cx - 1, base - ry - 1, rx - 3, ry - 2, TOAD["light"])
    shift = EYE_SHIFT[way]
    if shift is not None:
        c.ellipse(cx + shift, base - 2, rx - 3, 2, TOAD["belly"])
    else:
        for sx, sy in ((cx - 3, base - ry), (cx + 2, base - ry - 1), (cx, base - ry + 2)):
            c.rect(sx, sy, sx + 1, sy, TOAD["shade"])
    top = base - 2 * ry
    eyes(c, cx, top, shift, TOAD["eye"])
    c.rect(cx - rx + 1, base, cx - rx + 3, base, TOAD["shade"])   # feet
    c.rect(cx + rx - 3, base, cx + rx - 1, base, TOAD["shade"])
    c.outline(OUTLINE)
    return c


def imp(way, walking, phase, palette):
    """A small hooded imp on two legs (the marsh imp; the wisp is the same shape, paler)."""
    c = Canvas(SIZE, SIZE)
    bob = (0, 1, 0, 1)[phase] if walking else (0, 1)[phase]
    cx, feet = 10, SIZE - 2
    stride = (2, 0, -2, 0)[phase] if walking else 0
    for leg, dx in ((0, -2), (1, 2)):
        step = stride if leg == 0 else -stride
        lx = cx + dx + (step // 2 if way in ("left", "downleft", "upleft") else 0)
        lift = 1 if walking and step > 0 else 0
        c.rect(lx, feet - 3 - lift, lx, feet - lift, palette["leg"])
    body_top = 4 + bob
    c.ellipse(cx, feet - 6 + bob * 0.5, 5, 5, palette["body"])
    c.ellipse(cx, body_top + 4, 4, 4, palette["body"])            # hood
    c.set(cx + (-1 if way in ("left", "downleft", "upleft") else 1), body_top - 1, palette["body"])
    c.ellipse(cx + 1, feet - 5, 3, 3, palette["shade"])
    c.ellipse(cx - 1, body_top + 3, 2, 2, palette["light"])
    shift = EYE_SHIFT[way]
    if shift is not None:
        c.ellipse(cx + shift // 2, body_top + 5, 3, 2, OUTLINE)    # the hood's dark opening
        eyes(c, cx, body_top + 5, shift // 2, palette["eye"], gap=2)
    c.outline(OUTLINE)
    return c


def mist(phase):
    """The placeholder: three puffs of grey mist that drift round."""
    c = Canvas(SIZE, SIZE)
    for i in range(3):
        k = (i + phase) % 3
        x = (6, 13, 10)[k]
        y = (12, 11, 7)[k]
        c.ellipse(x, y, 4 + (k == 2), 3, (150, 150, 160, 150))
    c.ellipse(10, 11, 3, 2, (190, 190, 200, 170))
    return c


def alert(phase):
    """The chase mark: a "!" in a round badge, bright and dim."""
    c = Canvas(12, 12)
    fill = (250, 210, 60, 255) if phase == 0 else (230, 120, 40, 255)
    c.ellipse(5.5, 5.5, 5, 5, fill)
    c.rect(5, 2, 6, 6, OUTLINE)
    c.rect(5, 8, 6, 9, OUTLINE)
    c.outline(OUTLINE)
    return c


def pvr_ccz(canvas):
    """A PVR (version 2 header) with RGBA 8888 pixels, top row first, behind a CCZ header."""
    data = bytearray()
    for row in canvas.px:
        for r, g, b, a in row:
            data += bytes((r, g, b, a))
    header = struct.pack("<11I4sI", 52, canvas.h, canvas.w, 0, 0x12, len(data), 32,
                         0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, b"PVR!", 1)
    payload = header + bytes(data)
    return b"CCZ!" + struct.pack(">HHII", 0, 1, 0, len(payload)) + zlib.compress(payload, 9)


def strip(frames, pad=1):
    """The frames side by side with a clear column between them; the sheet and frame boxes."""
    w = sum(f.w for f in frames) + pad * (len(frames) - 1)
    h = max(f.h for f in frames)
    sheet, boxes, x = Canvas(w, h), [], 0
    for f in frames:
        sheet.blit(f, x, 0)
        boxes.append((x, 0, f.w, f.h))
        x += f.w + pad
    return sheet, boxes


def plist_bytes(texture, size, frames):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "sheet.plist")
        write_plist(path, texture, size, frames)
        with open(path, "rb") as f:
            return f.read()


def figure_files(name, draw):
    files = {}
    for sheet_key, way, walking in SHEETS:
        count = 4 if walking else 2
        frames = [scaled(draw(way, walking, i), PIXEL) for i in range(count)]
        sheet, boxes = strip(frames)
        texture = "%s_%s.pvr.ccz" % (name, sheet_key)
        names = [("%s_%s_%d.png" % (name, sheet_key, i),) + boxes[i] for i in range(count)]
        files[texture] = pvr_ccz(sheet)
        files["%s_%s.plist" % (name, sheet_key)] = plist_bytes(texture, (sheet.w, sheet.h), names)
    return files


def write_zip(path, files):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for entry in sorted(files):
            info = zipfile.ZipInfo(entry, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, files[entry])


def write_sheet(folder, name, frames):
    os.makedirs(folder, exist_ok=True)
    sheet, boxes = strip(frames)
    write_png(os.path.join(folder, name + ".png"), sheet)
    write_plist(os.path.join(folder, name + ".plist"), name + ".png", (sheet.w, sheet.h),
                [("%s_%d.png" % (name, i),) + boxes[i] for i in range(len(frames))])


def main(root):
    served = os.path.join(root, "tools", "devserver", "files")
    write_zip(os.path.join(served, "ms", "ms2001.zip"), figure_files("ms2001", toad))
    write_zip(os.path.join(served, "rw3001.zip"),
              figure_files("rw3001", lambda w, k, p: imp(w, k, p, IMP)))
    write_zip(os.path.join(served, "rw3002.zip"),
              figure_files("rw3002", lambda w, k, p: imp(w, k, p, WISP)))
    engine = os.path.join(root, "game", "res", "engine")
    write_sheet(os.path.join(engine, "local", "bz"), "bz00000_dj",
                [scaled(mist(i), PIXEL) for i in range(3)])
    write_sheet(engine, "tx00042", [scaled(alert(i), 2) for i in range(2)])


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    main(os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..")))
