#!/usr/bin/env python3
"""Draws the update scene's progress bar (app/update.lua).

Outputs (into game/res/ unless another folder is given):
  update_trough.png  488 x 26  the bar's dark trough with a gold edge (the toasts' banner shape)
  update_bar.png     480 x 18  the bar's fill: lantern gold, lighter along its top, rounded ends;
                               a CCProgressTimer shows the part that is done

    python3 tools/art/make_update_art.py [OUTPUT_DIR]
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_title_art import Canvas, write_png  # noqa: E402
from make_demo_art import banner  # noqa: E402

BAR_W, BAR_H = 480, 18
TOP, BOTTOM = (255, 224, 140), (214, 150, 52)


def bar():
    c = Canvas(BAR_W, BAR_H)
    r = BAR_H / 2.0
    for y in range(BAR_H):
        t = y / (BAR_H - 1)
        col = tuple(int(TOP[i] + (BOTTOM[i] - TOP[i]) * t) for i in range(3)) + (255,)
        for x in range(BAR_W):
            dx = max(0.0, abs(x + 0.5 - BAR_W / 2.0) - (BAR_W / 2.0 - r))
            if math.hypot(dx, y + 0.5 - r) <= r:
                c.px[y][x] = col
    return c


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "game", "res")
    write_png(os.path.join(out, "update_trough.png"), banner(BAR_W + 8, BAR_H + 8))
    write_png(os.path.join(out, "update_bar.png"), bar())


if __name__ == "__main__":
    main()
