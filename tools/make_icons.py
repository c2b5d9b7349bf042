#!/usr/bin/env python3
"""Builds Cadenzo's desktop icon from the default skin's drawing: the skin's panel as a rounded
tile with its pressed play button on it, as PNG at 48, 128 and 256 pixels and as SVG.

Usage: tools/make_icons.py [OUTPUT_DIR]   (default: desktop/icons beside this script's folder)
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_skin import (ACCENT, ACCENT_DARK, BG_BOTTOM, BG_TOP, Canvas, circle, glyph_play,  # noqa: E402
                       rbox, ring, vgradient, write_png)
ICON_SIZES = (48, 128, 256)


def make_app_icon(s):
    """The desktop icon: the skin's panel as a rounded tile with the pressed play button on it."""
    c = Canvas(s, s)
    c.shape(rbox(s * 0.04, s * 0.04, s * 0.96, s * 0.96, s * 0.2),
            vgradient(BG_TOP, BG_BOTTOM, 0, s))
    c.shape(ring(s / 2, s / 2, s * 0.33, max(s * 0.03, 1.0)), ACCENT_DARK, opacity=0.8)
    c.shape(circle(s / 2, s / 2, s * 0.29), ACCENT)
    glyph_play(c, s, BG_BOTTOM, scale=1.15)
    return c


def app_icon_svg():
    """The same icon as a scalable drawing (256 units square)."""
    s = 256.0
    k = s * 0.2 * 1.15
    cx, cy = s / 2 + k * 0.25, s / 2
    tri = [(cx - k, cy - k * 1.2), (cx + k * 1.1, cy), (cx - k, cy + k * 1.2)]
    hexc = lambda rgb: "#%02x%02x%02x" % rgb
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">\n'
        '  <defs><linearGradient id="panel" x1="0" y1="0" x2="0" y2="1">'
        f'<stop offset="0" stop-color="{hexc(BG_TOP)}"/>'
        f'<stop offset="1" stop-color="{hexc(BG_BOTTOM)}"/></linearGradient></defs>\n'
        f'  <rect x="{s * 0.04:.1f}" y="{s * 0.04:.1f}" width="{s * 0.92:.1f}" '
        f'height="{s * 0.92:.1f}" rx="{s * 0.2:.1f}" fill="url(#panel)"/>\n'
        f'  <circle cx="128" cy="128" r="{s * 0.33:.1f}" fill="none" '
        f'stroke="{hexc(ACCENT_DARK)}" stroke-opacity="0.8" stroke-width="{s * 0.03:.1f}"/>\n'
        f'  <circle cx="128" cy="128" r="{s * 0.29:.1f}" fill="{hexc(ACCENT)}"/>\n'
        '  <polygon points="' + " ".join(f"{x:.1f},{y:.1f}" for x, y in tri) +
        f'" fill="{hexc(BG_BOTTOM)}"/>\n'
        '</svg>\n')


def build_icons(out):
    """Writes cadenzo-48.png, cadenzo-128.png, cadenzo-256.png and cadenzo.svg into out."""
    os.makedirs(out, exist_ok=True)
    for size in ICON_SIZES:
        write_png(os.path.join(out, "cadenzo-%d.png" % size), make_app_icon(size))
    with open(os.path.join(out, "cadenzo.svg"), "w") as f:
        f.write(app_icon_svg())


if __name__ == "__main__":
    default = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop", "icons")
    build_icons(os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else default))
