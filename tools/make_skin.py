#!/usr/bin/env python3
"""Builds Cadenzo's default skin: 39 PNG images plus skin.cfg and colour.cfg.

Usage: tools/make_skin.py [--variant NAME] [OUTPUT_DIR]
       (default: the default skin into assets/skin beside this script's folder)
       tools/make_skin.py --all   (the default skin and every variant, into assets/skin and
                                   assets/skins/NAME)

Variants change the palette and the layout below: "Midnight" is a dark skin with a box for the
album cover (skin.txt) and "Contrast" a high-contrast skin with tall rows and heavy lines. Each
variant also gets a small preview.png, shown in the player's Skins list.

Only the Python standard library is used: a small signed-distance rasteriser draws anti-aliased
shapes (circles, rings, rounded boxes, thick segments, polygons) into RGBA canvases, and zlib +
struct write the PNG files. Change the palette or the layout below and run it again.

The layout is made for a 132 x 176 screen: the button bar at the top (previous, play status, next,
play mode, key lock), the progress bar, the elapsed time, volume scale and track length, then the
six-row playlist with its scroll bar, and the track counter at the bottom.
"""

import math
import os
import struct
import sys
import zlib

W, H = 132, 176

# ---- Palette ---------------------------------------------------------------------------------

ACCENT = (61, 214, 198)
ACCENT_DARK = (34, 150, 140)
BG_TOP = (27, 31, 42)
BG_BOTTOM = (12, 14, 19)
PANEL = (36, 41, 55)
ICON = (222, 228, 236)
ICON_DIM = (150, 158, 172)
CURSOR_FILL = (44, 52, 72)
DISC_TOP, DISC_BOTTOM, DISC_RING = (48, 55, 73), (33, 38, 51), (70, 78, 98)
PANEL_TOP, PANEL_BOTTOM = (38, 44, 58), (28, 32, 43)
PANEL_LINE, LIST_LINE = (70, 80, 102), (60, 68, 88)
CURSOR_TOP, CURSOR_BOTTOM = (58, 69, 95), (42, 50, 70)

# colour.cfg, colours 0..11: red, green, blue, opacity 0..100.
COLOURS = [
    (246, 248, 251, 100),  # 0 text of the cursor row
    (170, 178, 192, 100),  # 1 times and counter
    (16, 18, 24, 100),  # 2 screen fill under the background
    (44, 52, 72, 100),  # 3 not drawn by the player
    (140, 148, 163, 100),  # 4 text of the other rows
    ACCENT + (100,),  # 5 playing row, marked rows, format line
    (40, 45, 59, 100),  # 6 scroll bar track
    ACCENT + (100,),  # 7 scroll bar thumb
    (38, 43, 56, 100),  # 8 progress bar fill
    (52, 58, 75, 100),  # 9 progress bar outline
    ACCENT + (100,),  # 10 elapsed part fill
    ACCENT_DARK + (100,),  # 11 elapsed part outline
]

# ---- Layout ------------------------------------------------------------------------------------

ROW = 13  # "Interval": the row pitch; font 7 is about 12 px high
LIST_X, LIST_Y = 10, 66
BAR_X, BAR_Y1, BAR_Y2, BAR_W = 127, 66, 155, 3
PREV = (5, 9)
STATUS = (29, 5)
NEXT = (61, 9)
MODE = (88, 9)
KEYLOCK = (113, 9)
PROGRESS = (5, 38, 126, 43)
PAST_TIME = (5, 47)
LENGTH = (97, 47)
VOLUME = (44, 47)
NUMBER = (6, 162)

PANEL_Y2 = 62  # the control panel's foot
LIST_LINE_Y = 159.5  # the faint line above the counter
CURSOR_H = 18
COVER = None  # (x, y, w, h): the album cover's box, written into skin.txt

BUTTON = 20  # prev, next, mode
STATUS_SIZE = 28
MENU_ICON = 16
IDLE_ICON = 16


def slots():
    """The 45 coordinate slots in file order; every "_y+" slot carries what a byte can't."""

    def y(v):
        return [min(v, 255), max(v - 255, 0)]

    s = [BAR_X] + y(BAR_Y1) + y(BAR_Y2) + [BAR_W, BAR_X, BAR_W, ROW]
    s += [LIST_X] + y(LIST_Y)
    for x, yy in (VOLUME, STATUS, NUMBER, MODE, KEYLOCK, NEXT, PREV, PAST_TIME, LENGTH):
        s += [x] + y(yy)
    s += [PROGRESS[0]] + y(PROGRESS[1]) + [PROGRESS[2]] + y(PROGRESS[3])
    assert len(s) == 45
    return s


# ---- Rasteriser --------------------------------------------------------------------------------


class Canvas:
    """RGBA with straight alpha in floats 0..1; shapes composite "over" with coverage from an SDF."""

    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        r, g, b, a = fill
        self.px = [[r / 255, g / 255, b / 255, a] for _ in range(w * h)]

    def blend(self, x, y, rgb, alpha):
        if alpha <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        p = self.px[y * self.w + x]
        r, g, b = rgb[0] / 255, rgb[1] / 255, rgb[2] / 255
        out_a = alpha + p[3] * (1 - alpha)
        if out_a <= 0:
            return
        for k, c in enumerate((r, g, b)):
            p[k] = (c * alpha + p[k] * p[3] * (1 - alpha)) / out_a
        p[3] = out_a

    def shape(self, sdf, colour, box=None, opacity=1.0):
        """Fills where sdf(x, y) < 0 with a one-pixel anti-aliased edge. colour is an RGB tuple
        or a function (x, y) -> RGB (gradients)."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(int(math.floor(x0)) - 1, 0), max(int(math.floor(y0)) - 1, 0)
        x1, y1 = min(int(math.ceil(x1)) + 1, self.w), min(int(math.ceil(y1)) + 1, self.h)
        for py in range(y0, y1):
            for px in range(x0, x1):
                d = sdf(px + 0.5, py + 0.5)
                cover = min(max(0.5 - d, 0.0), 1.0)
                if cover > 0:
                    rgb = colour(px, py) if callable(colour) else colour
                    self.blend(px, py, rgb, cover * opacity)

    def rgba_bytes(self):
        out = bytearray()
        for p in self.px:
            out += bytes(int(round(min(max(v, 0.0), 1.0) * 255)) for v in p)
        return bytes(out)


# Signed distance functions (negative inside).


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def rbox(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def f(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0), max(qy, 0))
        return outside + min(max(qx, qy), 0) - r

    return f


def segment(ax, ay, bx, by, width):
    def f(x, y):
        px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy or 1)))
        return math.hypot(px - dx * t, py - dy * t) - width / 2

    return f


def polyline(points, width):
    parts = [segment(*points[k], *points[k + 1], width) for k in range(len(points) - 1)]
    return union(*parts)


def polygon(points):
    n = len(points)

    def f(x, y):
        d = float("inf")
        sign = 1.0
        for k in range(n):
            ax, ay = points[k]
            bx, by = points[k - 1]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            d = min(d, math.hypot(wx - ex * t, wy - ey * t))
            c1, c2, c3 = y >= ay, y < by, ex * wy > ey * wx
            if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
                sign = -sign
        return sign * d

    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def arc(cx, cy, r, width, start, end):
    """A ring between two angles (degrees, counter-clockwise from +x; y grows downwards) with
    round ends."""
    a0, a1 = math.radians(start), math.radians(end)

    def inside_angle(x, y):
        a = math.atan2(-(y - cy), x - cx) % (2 * math.pi)
        lo, hi = a0 % (2 * math.pi), a1 % (2 * math.pi)
        return lo <= a <= hi if lo <= hi else (a >= lo or a <= hi)

    e0 = (cx + r * math.cos(a0), cy - r * math.sin(a0))
    e1 = (cx + r * math.cos(a1), cy - r * math.sin(a1))

    def f(x, y):
        if inside_angle(x, y):
            return abs(math.hypot(x - cx, y - cy) - r) - width / 2
        return min(math.hypot(x - e0[0], y - e0[1]), math.hypot(x - e1[0], y - e1[1])) - width / 2

    return f


def vgradient(top, bottom, y0, y1):
    def f(x, y):
        t = min(max((y - y0) / max(y1 - y0, 1), 0.0), 1.0)
        return tuple(top[k] + (bottom[k] - top[k]) * t for k in range(3))

    return f


# ---- PNG -------------------------------------------------------------------------------------------


def write_png(path, canvas):
    raw = canvas.rgba_bytes()
    stride = canvas.w * 4
    rows = b"".join(b"\x00" + raw[y * stride:(y + 1) * stride] for y in range(canvas.h))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 6, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


# ---- Glyphs (drawn into a square canvas of size s) -------------------------------------------


def glyph_play(c, s, colour, scale=1.0):
    k = s * 0.2 * scale
    cx, cy = s / 2 + k * 0.25, s / 2
    c.shape(union(polygon([(cx - k, cy - k * 1.2), (cx + k * 1.1, cy), (cx - k, cy + k * 1.2)])),
            colour)


def glyph_pause(c, s, colour, scale=1.0):
    k = s * 0.2 * scale
    cx, cy = s / 2, s / 2
    bw = k * 0.55
    c.shape(rbox(cx - k * 0.85 - bw / 2, cy - k * 1.1, cx - k * 0.85 + bw / 2 + 0.6, cy + k * 1.1,
                 0.8), colour)
    c.shape(rbox(cx + k * 0.85 - bw / 2 - 0.6, cy - k * 1.1, cx + k * 0.85 + bw / 2, cy + k * 1.1,
                 0.8), colour)


def glyph_stop(c, s, colour, scale=1.0):
    k = s * 0.19 * scale
    cx, cy = s / 2, s / 2
    c.shape(rbox(cx - k, cy - k, cx + k, cy + k, 1.2), colour)


def glyph_skip(c, s, colour, forward):
    k = s * 0.22
    cx, cy = s / 2, s / 2
    d = 1 if forward else -1
    tip = cx + d * k * 0.9
    base = cx - d * k * 0.9
    c.shape(polygon([(base, cy - k), (tip, cy), (base, cy + k)]), colour)
    bar = tip + d * 0.4
    c.shape(rbox(min(bar, bar + d * 2.2), cy - k, max(bar, bar + d * 2.2), cy + k, 0.6), colour)


def glyph_wind(c, s, colour, forward):
    k = s * 0.2
    cy = s / 2
    d = 1 if forward else -1
    for off in (-k * 0.95, k * 0.95):
        cx = s / 2 + off * 0.5
        tip = cx + d * k * 0.95
        base = cx - d * k * 0.95
        c.shape(polygon([(base, cy - k), (tip, cy), (base, cy + k)]), colour)


def button_disc(c, s, fill, ring_colour=None, pressed=False):
    r = s / 2 - 1
    if pressed:
        c.shape(circle(s / 2, s / 2, r), fill)
    else:
        c.shape(circle(s / 2, s / 2, r), vgradient(DISC_TOP, DISC_BOTTOM, 0, s))
        c.shape(ring(s / 2, s / 2, r - 0.5, 1.0), ring_colour or DISC_RING, opacity=0.9)


def button_base(c, s, pressed, active=False):
    """Draws a button's disc, pressed or at rest, and gives the colour of the glyph on it."""
    if pressed:
        button_disc(c, s, ACCENT, pressed=True)
        return (16, 20, 26)
    button_disc(c, s, None, ACCENT if active else None)
    return ACCENT if active else ICON


# ---- The images ------------------------------------------------------------------------------


def make_background():
    c = Canvas(W, H, (0, 0, 0, 255))
    c.shape(lambda x, y: -1, vgradient(BG_TOP, BG_BOTTOM, 0, H))
    # the control panel behind the buttons, the progress bar and the times
    c.shape(rbox(2, 2, W - 2, PANEL_Y2, 6), vgradient(PANEL_TOP, PANEL_BOTTOM, 2, PANEL_Y2),
            opacity=0.95)
    c.shape(segment(8, 2.5, W - 8, 2.5, 1), PANEL_LINE, opacity=0.5)
    # a faint line between the list and the counter
    c.shape(segment(6, LIST_LINE_Y, W - 6, LIST_LINE_Y, 1), LIST_LINE, opacity=0.6)
    if COVER:
        # the cover box's frame, seen while a track has no cover
        x, y, w, h = COVER
        c.shape(rbox(x - 1, y - 1, x + w + 1, y + h + 1, 2), (0, 0, 0), opacity=0.6)
        c.shape(ring(x + w / 2, y + h / 2, min(w, h) / 4, 1.2), DISC_RING)
        c.shape(circle(x + w / 2, y + h / 2, 2), DISC_RING)
    return c


def make_splash():
    c = Canvas(W, H, (0, 0, 0, 255))
    c.shape(lambda x, y: -1, vgradient((30, 35, 48), (10, 12, 16), 0, H))
    cx, cy = W / 2, 64
    # soft glow
    for r, a in ((40, 0.06), (34, 0.08), (29, 0.1)):
        c.shape(circle(cx, cy, r), ACCENT, opacity=a)
    c.shape(circle(cx, cy, 25), vgradient((52, 60, 80), (30, 35, 47), cy - 25, cy + 25))
    c.shape(ring(cx, cy, 25, 2.2), ACCENT)
    k = 11
    c.shape(polygon([(cx - k * 0.7, cy - k), (cx + k, cy), (cx - k * 0.7, cy + k)]), ACCENT)
    draw_word(c, "CADENZO", 112, ICON)
    c.shape(segment(44, 130.5, 88, 130.5, 1.2), ACCENT, opacity=0.8)
    return c


# A stroke font for the splash word: polylines on a 6 x 10 grid per letter.
def _arc_points(cx, cy, rx, ry, a0, a1, n=10):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * t / n)),
             cy - ry * math.sin(math.radians(a0 + (a1 - a0) * t / n))) for t in range(n + 1)]


LETTERS = {
    "C": [_arc_points(3.2, 5, 3.2, 5, 50, 310, 16)],
    "A": [[(0, 10), (3, 0), (6, 10)], [(1.2, 6.5), (4.8, 6.5)]],
    "D": [[(0, 0), (0, 10)], [(0, 0), (2, 0)] + _arc_points(2, 5, 4, 5, 90, -90, 14) + [(0, 10)]],
    "E": [[(5.5, 0), (0, 0), (0, 10), (5.5, 10)], [(0, 5), (4.5, 5)]],
    "N": [[(0, 10), (0, 0), (6, 10), (6, 0)]],
    "Z": [[(0, 0), (6, 0), (0, 10), (6, 10)]],
    "O": [_arc_points(3.2, 5, 3.2, 5, 0, 360, 24)],
}


def draw_word(c, word, y, colour):
    scale, gap = 1.25, 3.2
    widths = {"C": 5.2, "O": 6.4}
    widths = [widths.get(ch, 6) for ch in word]
    total = sum(widths) * scale + gap * (len(word) - 1)
    x = (W - total) / 2
    for ch, w in zip(word, widths):
        for line in LETTERS[ch]:
            pts = [(x + px * scale, y + py * scale) for px, py in line]
            xs = [p[0] for p in pts]
            ys = [p[1] for p in pts]
            c.shape(polyline(pts, 1.7), colour, box=(min(xs) - 2, min(ys) - 2, max(xs) + 2,
                                                     max(ys) + 2))
        x += w * scale + gap


def make_cursor():
    # The row's text starts at the bar's very left column (the bar is drawn one pixel left of the
    # row, the text one pixel left of its box), so the bar has no outline that letters would sit
    # on: a filled bar with a soft top light and an accent line along its foot.
    w, h = 117, CURSOR_H
    c = Canvas(w, h)
    c.shape(rbox(0.5, 0.5, w - 0.5, h - 0.5, 4), vgradient(CURSOR_TOP, CURSOR_BOTTOM, 0, h))
    c.shape(segment(4, 1.5, w - 4, 1.5, 1), (96, 110, 140), opacity=0.35)
    c.shape(segment(3, h - 1.5, w - 3, h - 1.5, 1), ACCENT, opacity=0.7)
    return c


def make_volume():
    w, h = 44, 14
    c = Canvas(w, h)
    # a ramp that grows to the right, above the knob's track
    c.shape(polygon([(3, 7.5), (41, 1), (41, 7.5)]), (80, 90, 112))
    c.shape(polygon([(3, 7.5), (41, 1), (41, 7.5)]), ACCENT, opacity=0.25)
    c.shape(segment(3, 10.5, 41, 10.5, 1), (64, 72, 92))
    return c


def make_volume_knob():
    w, h = 7, 6
    c = Canvas(w, h)
    c.shape(polygon([(0.3, 5.7), (3.5, 0.3), (6.7, 5.7)]), ACCENT)
    return c


def make_status(kind, pressed):
    s = STATUS_SIZE
    c = Canvas(s, s)
    active = kind == "play"
    colour = button_base(c, s, pressed, active)
    {"play": glyph_play, "pause": glyph_pause, "stop": glyph_stop}[kind](c, s, colour)
    return c


def make_idle(kind):
    s = IDLE_ICON
    c = Canvas(s, s)
    c.shape(rbox(0.5, 0.5, s - 0.5, s - 0.5, 4), (20, 24, 32), opacity=0.85)
    colour = ACCENT if kind == "play" else ICON
    {"play": glyph_play, "pause": glyph_pause, "stop": glyph_stop}[kind](c, s, colour, 1.15)
    return c


def make_track_button(kind, pressed):
    s = BUTTON
    c = Canvas(s, s)
    colour = button_base(c, s, pressed)
    if kind in ("next", "prev"):
        glyph_skip(c, s, colour, kind == "next")
    else:
        button_disc(c, s, ACCENT_DARK, pressed=True)
        glyph_wind(c, s, (16, 20, 26), kind == "rewte")
    return c


def make_mode(kind, pressed):
    s = BUTTON
    c = Canvas(s, s)
    colour = button_base(c, s, pressed)
    m = s / 2
    if kind == "playall":
        # a list with an arrow: play everything once
        for k, yy in enumerate((6.5, 10, 13.5)):
            c.shape(segment(5.5, yy, 10.5 if k == 1 else 12, yy, 1.4), colour)
        c.shape(polygon([(12.2, 7.2), (15.6, 10), (12.2, 12.8)]), colour)
    elif kind in ("repeat", "repeatone"):
        # a loop of two arrows, the upper one going right, the lower one going left
        upper = [(4.8, 11.2)] + _arc_points(7.6, 8.6, 2.8, 2.6, 180, 90, 6) + [(12.4, 6.0)]
        lower = [(15.2, 8.8)] + _arc_points(12.4, 11.4, 2.8, 2.6, 0, -90, 6) + [(7.6, 14.0)]
        c.shape(polyline(upper, 1.5), colour)
        c.shape(polyline(lower, 1.5), colour)
        c.shape(polygon([(12.0, 3.4), (15.6, 6.0), (12.0, 8.6)]), colour)
        c.shape(polygon([(8.0, 11.4), (4.4, 14.0), (8.0, 16.6)]), colour)
        if kind == "repeatone":
            c.shape(polyline([(8.9, 8.9), (10.3, 7.8), (10.3, 12.3)], 1.3), colour)
    elif kind == "random":
        c.shape(polyline([(4.5, 6.5), (7.5, 6.5), (12.5, 13.5), (14.5, 13.5)], 1.4), colour)
        c.shape(polyline([(4.5, 13.5), (7.5, 13.5), (12.5, 6.5), (14.5, 6.5)], 1.4), colour)
        c.shape(polygon([(14, 4.2), (16.6, 6.5), (14, 8.8)]), colour)
        c.shape(polygon([(14, 11.2), (16.6, 13.5), (14, 15.8)]), colour)
    return c


def make_keylock():
    w, h = 14, 20
    c = Canvas(w, h)
    c.shape(rbox(0.5, 0.5, w - 0.5, h - 0.5, 4), (20, 24, 32), opacity=0.85)
    c.shape(arc(7, 8, 3, 1.6, 0, 180), ACCENT)
    c.shape(segment(4, 8, 4, 10, 1.6), ACCENT)
    c.shape(segment(10, 8, 10, 10, 1.6), ACCENT)
    c.shape(rbox(2.5, 9.5, 11.5, 17, 1.5), ACCENT)
    c.shape(circle(7, 12.6, 1.1), (20, 24, 32))
    c.shape(segment(7, 13, 7, 15, 1.0), (20, 24, 32))
    return c


def make_menu_icon(kind):
    s = MENU_ICON
    c = Canvas(s, s)
    col, acc = ICON, ACCENT
    m = s / 2
    if kind == "setnexttrack":  # a list with the next line picked
        c.shape(segment(2.5, 4, 13.5, 4, 1.4), ICON_DIM)
        c.shape(rbox(1, 6.5, 15, 10.5, 1.5), acc)
        c.shape(segment(2.5, 13, 13.5, 13, 1.4), ICON_DIM)
    elif kind == "showid3":  # an information badge
        c.shape(ring(m, m, 6.3, 1.4), col)
        c.shape(circle(m, 4.8, 1.1), acc)
        c.shape(segment(m, 7.3, m, 11.6, 1.8), acc)
    elif kind == "fm":  # a folder
        c.shape(polygon([(1.5, 3.5), (6, 3.5), (7.5, 5.2), (14.5, 5.2), (14.5, 13), (1.5, 13)]),
                col)
        c.shape(rbox(1.5, 6.5, 14.5, 13, 1), acc)
    elif kind == "setsmenu":  # sliders
        for yy, knob in ((4, 10), (8, 5), (12, 9)):
            c.shape(segment(2, yy, 14, yy, 1.2), ICON_DIM)
            c.shape(circle(knob, yy, 1.9), acc)
    elif kind == "settings":  # a gear
        teeth = []
        for k in range(8):
            a = k * math.pi / 4
            teeth.append(segment(m, m, m + 6.2 * math.cos(a), m + 6.2 * math.sin(a), 2.4))
        c.shape(subtract(union(circle(m, m, 4.6), *teeth), circle(m, m, 2.0)), col)
    elif kind == "about":  # a note
        c.shape(circle(5.3, 11.8, 2.6), acc)
        c.shape(segment(7.4, 11.5, 7.4, 2.6, 1.4), acc)
        c.shape(polygon([(6.7, 2.0), (13.2, 3.6), (13.2, 6.8), (6.7, 5.2)]), acc)
        c.shape(circle(11.5, 10.8, 2.3), col)
        c.shape(segment(13.2, 10.6, 13.2, 5.0, 1.3), col)
    elif kind == "exit":  # a door with an arrow
        c.shape(polyline([(8.5, 2.5), (2.5, 2.5), (2.5, 13.5), (8.5, 13.5)], 1.4), col)
        c.shape(segment(6, m, 12.5, m, 1.6), acc)
        c.shape(polygon([(11, 4.8), (14.8, m), (11, 11.2)]), acc)
    elif kind == "coordinates":  # a crosshair over a grid
        c.shape(rbox(2, 2, 14, 14, 1.5), col, opacity=0.25)
        c.shape(segment(m, 1.5, m, 14.5, 1.2), col)
        c.shape(segment(1.5, m, 14.5, m, 1.2), col)
        c.shape(ring(m, m, 3.5, 1.4), acc)
    elif kind == "colours":  # three colour dots
        c.shape(circle(5.4, 6.0, 3.3), (236, 92, 92))
        c.shape(circle(10.6, 6.0, 3.3), (96, 200, 120), opacity=0.9)
        c.shape(circle(8.0, 10.6, 3.3), (90, 140, 240), opacity=0.9)
    elif kind == "refresh":  # a circular arrow
        c.shape(arc(m, m, 5.0, 1.6, 60, 340), acc)
        c.shape(polygon([(m + 1.5, 0.8), (m + 5.6, 3.3), (m + 1.5, 6.4)]), acc)
    return c


# ---- Variants -----------------------------------------------------------------------------------

VARIANTS = {
    "Midnight": dict(
        ACCENT=(122, 132, 255), ACCENT_DARK=(82, 90, 200),
        BG_TOP=(10, 11, 20), BG_BOTTOM=(0, 0, 4), ICON=(214, 218, 240), ICON_DIM=(120, 124, 150),
        DISC_TOP=(30, 32, 52), DISC_BOTTOM=(18, 19, 32), DISC_RING=(56, 60, 96),
        PANEL_TOP=(22, 24, 40), PANEL_BOTTOM=(14, 15, 26), PANEL_LINE=(56, 60, 96),
        LIST_LINE=(40, 44, 70),
        CURSOR_TOP=(40, 44, 80), CURSOR_BOTTOM=(28, 30, 58),
        COLOURS=[(240, 242, 255, 100), (150, 156, 190, 100), (4, 4, 10, 100), (40, 44, 80, 100),
                 (128, 134, 168, 100), (122, 132, 255, 100), (26, 28, 46, 100),
                 (122, 132, 255, 100), (24, 26, 42, 100), (44, 48, 76, 100),
                 (122, 132, 255, 100), (82, 90, 200, 100)],
        # buttons in two rows on the left, the cover box on the right of the panel
        COVER=(84, 4, 44, 44), PREV=(4, 8), STATUS=(27, 4), NEXT=(58, 8), MODE=(4, 34),
        KEYLOCK=(64, 32), VOLUME=(28, 37), PROGRESS=(4, 52, 127, 57), PAST_TIME=(4, 59),
        LENGTH=(97, 59), PANEL_Y2=72, LIST_Y=75, BAR_Y1=75, BAR_Y2=161, NUMBER=(6, 163),
        LIST_LINE_Y=162.5,
    ),
    "Contrast": dict(
        ACCENT=(255, 221, 0), ACCENT_DARK=(200, 170, 0),
        BG_TOP=(0, 0, 0), BG_BOTTOM=(0, 0, 0), ICON=(255, 255, 255), ICON_DIM=(255, 255, 255),
        DISC_TOP=(0, 0, 0), DISC_BOTTOM=(0, 0, 0), DISC_RING=(255, 255, 255),
        PANEL_TOP=(0, 0, 0), PANEL_BOTTOM=(0, 0, 0), PANEL_LINE=(255, 255, 255),
        LIST_LINE=(255, 255, 255),
        CURSOR_TOP=(0, 0, 110), CURSOR_BOTTOM=(0, 0, 110),
        COLOURS=[(255, 255, 255, 100), (255, 255, 255, 100), (0, 0, 0, 100), (0, 0, 110, 100),
                 (255, 255, 255, 100), (0, 255, 255, 100), (255, 255, 255, 100),
                 (255, 221, 0, 100), (0, 0, 0, 100), (255, 255, 255, 100),
                 (255, 221, 0, 100), (255, 255, 255, 100)],
        # tall rows and a tall cursor: room for the large "font size" settings
        ROW=17, CURSOR_H=22, LIST_Y=64, BAR_Y1=64, BAR_Y2=160, BAR_W=4, BAR_X=126,
        NUMBER=(6, 162), LIST_LINE_Y=160.5,
    ),
}


def apply_variant(name):
    globals().update(VARIANTS[name])


def preview(images):
    """The skin's screen in small: the background with its buttons, scaled by area to 27 x 36."""
    screen = Canvas(W, H, (0, 0, 0, 255))
    for name, (x, y) in (("background", (0, 0)), ("prev", PREV), ("play", STATUS), ("next", NEXT),
                         ("playall", MODE), ("volume", VOLUME),
                         ("cursor", (LIST_X - 1, LIST_Y + ROW))):
        image = images[name]
        for yy in range(image.h):
            for xx in range(image.w):
                p = image.px[yy * image.w + xx]
                screen.blend(x + xx, y + yy, [v * 255 for v in p[:3]], p[3])
    x1, y1, x2, y2 = PROGRESS
    screen.shape(rbox(x1, y1, x2, y2, 1), [v for v in COLOURS[10][:3]])
    if COVER:
        x, y, w, h = COVER
        screen.shape(rbox(x, y, x + w, y + h, 1), (200, 120, 60))
    pw, ph = 27, 36
    small = Canvas(pw, ph)
    for py in range(ph):
        for px in range(pw):
            ys = range(py * H // ph, (py + 1) * H // ph)
            xs = range(px * W // pw, (px + 1) * W // pw)
            cells = [screen.px[yy * W + xx] for yy in ys for xx in xs]
            small.px[py * pw + px] = [sum(c[k] for c in cells) / len(cells) for k in range(4)]
    return small


def build(out, variant=None):
    os.makedirs(out, exist_ok=True)
    images = {
        "splash": make_splash(),
        "background": make_background(),
        "cursor": make_cursor(),
        "volume": make_volume(),
        "volume1": make_volume_knob(),
        "keylock": make_keylock(),
        "rewtb": make_track_button("rewtb", False),
        "rewte": make_track_button("rewte", False),
    }
    for kind in ("stop", "pause", "play"):
        images[kind] = make_status(kind, False)
        images[kind + "_down"] = make_status(kind, True)
        images[kind + "_idle"] = make_idle(kind)
    for kind in ("playall", "repeat", "random", "repeatone"):
        images[kind] = make_mode(kind, False)
        images[kind + "_down"] = make_mode(kind, True)
    for kind in ("next", "prev"):
        images[kind] = make_track_button(kind, False)
        images[kind + "_down"] = make_track_button(kind, True)
    for kind in ("setnexttrack", "showid3", "fm", "setsmenu", "settings", "about", "exit",
                 "coordinates", "colours", "refresh"):
        images[kind] = make_menu_icon(kind)
    assert len(images) == 39, len(images)
    for name, canvas in images.items():
        write_png(os.path.join(out, name + ".png"), canvas)

    coord = bytes([0, 0, 1] + slots() + [0])
    assert len(coord) == 49
    with open(os.path.join(out, "skin.cfg"), "wb") as f:
        f.write(coord)
    colour = bytes([0, 0, 0] + [v for c in COLOURS for v in c] + [0])
    assert len(colour) == 52
    with open(os.path.join(out, "colour.cfg"), "wb") as f:
        f.write(colour)
    if variant:
        write_png(os.path.join(out, "preview.png"), preview(images))
    if COVER:
        with open(os.path.join(out, "skin.txt"), "w") as f:
            f.write("# %s: made by tools/make_skin.py\n" % variant)
            f.write("cover = %d %d %d %d\n" % COVER)


if __name__ == "__main__":
    import subprocess

    assets = os.path.normpath(
        os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets"))
    args = sys.argv[1:]
    if args == ["--all"]:
        # each skin in a process of its own: a variant changes this module's settings
        me = os.path.abspath(__file__)
        subprocess.check_call([sys.executable, me, os.path.join(assets, "skin")])
        for name in VARIANTS:
            subprocess.check_call([sys.executable, me, "--variant", name,
                                   os.path.join(assets, "skins", name)])
    elif args[:1] == ["--variant"]:
        apply_variant(args[1])
        build(os.path.normpath(args[2] if len(args) > 2 else os.path.join(assets, "skins", args[1])),
              args[1])
    else:
        build(os.path.normpath(args[0] if args else os.path.join(assets, "skin")))
