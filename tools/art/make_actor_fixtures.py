#!/usr/bin/env python3
"""Writes the small figure sheets, archives and textures the actor tests use.

Output (tests/lua/data/actors/ by default):
  local/bz/bz00000_dj.plist/.png   the placeholder figure: 3 frames of 24 x 32
  tx00042.plist/.png               the chase mark: 2 frames of 16 x 16
  Login/joystick_bg.png, Login/joystick_rocker.png   the pad's images (128 and 48 square)
  figures/<name>_<suffix>          the twenty files of a figure: ten sheets (.plist) each with
                                   its texture (.pvr.ccz), frames of 40 x 48; every sheet has a
                                   colour of its own so a test can tell the animations apart
  figures/<name>.zip               the same twenty files as one archive
Figures: "ms1001" (downloaded), "wz2002" (present locally), "ab3003" (wanderer),
"bz4004" (dropped before its download ends).
Run it again after changing it; the outputs are committed beside it.
"""
import os
import plistlib
import struct
import sys
import zipfile
import zlib

SUFFIXES = ["zl_11", "zl_15", "zl_16", "zl_17", "zl_18", "yd_01", "yd_05", "yd_06", "yd_07", "yd_08"]
FIGURES = ["ms1001", "wz2002", "ab3003", "bz4004"]


def png(width, height, rgba):
    raw = b"".join(b"\0" + bytes(rgba) * width for _ in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def pvr_ccz(width, height, rgba):
    # PVR (version 2 header) with 16-bit RGBA 4444 pixels, deflated behind a CCZ header.
    r, g, b, a = (c >> 4 for c in rgba)
    pixel = struct.pack("<H", (r << 12) | (g << 8) | (b << 4) | a)
    data = pixel * (width * height)
    header = struct.pack("<11I4sI", 52, height, width, 0, 0x10, len(data), 16,
                         0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, b"PVR!", 1)
    payload = header + data
    return b"CCZ!" + struct.pack(">HHII", 0, 1, 0, len(payload)) + zlib.compress(payload)


def sheet(texture, names, w, h):
    frames = {}
    for i, name in enumerate(names):
        frames[name] = {
            "frame": "{{%d,0},{%d,%d}}" % (i * w, w, h),
            "offset": "{0,0}",
            "rotated": False,
            "sourceColorRect": "{{0,0},{%d,%d}}" % (w, h),
            "sourceSize": "{%d,%d}" % (w, h),
        }
    meta = {"format": 2, "textureFileName": texture, "size": "{%d,%d}" % (w * len(names), h)}
    return plistlib.dumps({"frames": frames, "metadata": meta}, fmt=plistlib.FMT_XML)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main(out):
    write(os.path.join(out, "local/bz/bz00000_dj.png"), png(72, 32, (200, 200, 200, 255)))
    write(os.path.join(out, "local/bz/bz00000_dj.plist"),
          sheet("bz00000_dj.png", ["dj_%02d.png" % i for i in range(3)], 24, 32))
    write(os.path.join(out, "tx00042.png"), png(32, 16, (255, 0, 0, 255)))
    write(os.path.join(out, "tx00042.plist"), sheet("tx00042.png", ["tx00042_0.png", "tx00042_1.png"], 16, 16))
    write(os.path.join(out, "Login/joystick_bg.png"), png(128, 128, (90, 90, 200, 255)))
    write(os.path.join(out, "Login/joystick_rocker.png"), png(48, 48, (230, 230, 230, 255)))
    for f, figure in enumerate(FIGURES):
        files = {}
        for s, suffix in enumerate(SUFFIXES):
            colour = (20 * s + 40, 30 * f + 60, 120, 255)
            texture = "%s_%s.pvr.ccz" % (figure, suffix)
            # Four frames, listed out of order: the animation sorts them by name.
            names = ["%s_%s_%d.png" % (figure, suffix, i) for i in (3, 1, 0, 2)]
            files[texture] = pvr_ccz(160, 48, colour)
            files["%s_%s.plist" % (figure, suffix)] = sheet(texture, names, 40, 48)
        for name, data in files.items():
            write(os.path.join(out, "figures", name), data)
        with zipfile.ZipFile(os.path.join(out, "figures", figure + ".zip"), "w", zipfile.ZIP_DEFLATED) as z:
            for name in sorted(files):
                info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
                info.compress_type = zipfile.ZIP_DEFLATED
                z.writestr(info, files[name])


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "..", "tests", "lua", "data", "actors")
    main(os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else default))
