#!/usr/bin/python3
"""Builds the plain images of the shared icon set (utility/resources/res/img).

Each icon is either a Tango icon (public domain, Debian package
tango-icon-theme) rendered at 128 x 128, optionally with a small emblem or a
text badge laid over it, or a glyph drawn here in the Tango palette for the
names the theme has no picture for. derive_variants.py then makes the
"_dis", "_black" and "_black_dis" files.

Needs: tango-icon-theme, librsvg2-bin (rsvg-convert), python3-pil,
fonts-dejavu-core. Run from anywhere: /usr/bin/python3 make_icons.py
"""

import io
import math
import os
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFont

from derive_variants import black

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "res", "img"))
TANGO = "/usr/share/icons/Tango/scalable"
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SIZE = 128
SS = 4  # supersampling factor of drawn glyphs

# Tango palette
BUTTER = ("#fce94f", "#edd400", "#c4a000")
ORANGE = ("#fcaf3e", "#f57900", "#ce5c00")
CHOC = ("#e9b96e", "#c17d11", "#8f5902")
GREEN = ("#8ae234", "#73d216", "#4e9a06")
BLUE = ("#729fcf", "#3465a4", "#204a87")
PLUM = ("#ad7fa8", "#75507b", "#5c3566")
RED = ("#ef2929", "#cc0000", "#a40000")
ALU = ("#eeeeec", "#d3d7cf", "#babdb6", "#888a85", "#555753", "#2e3436")
DARK = ALU[5]
WHITE = "#ffffff"


def tango_path(name):
    for sub in ("actions", "apps", "categories", "devices", "emblems", "mimetypes", "places", "status"):
        p = os.path.join(TANGO, sub, name + ".svg")
        if os.path.exists(p):
            return p
    raise SystemExit("no Tango icon named " + name)


def tango(name, size=SIZE):
    png = subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), tango_path(name)],
                         check=True, capture_output=True).stdout
    return Image.open(io.BytesIO(png)).convert("RGBA")


class Canvas:
    """A supersampled drawing surface in 128-unit coordinates."""

    def __init__(self):
        self.img = Image.new("RGBA", (SIZE * SS, SIZE * SS), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)

    @staticmethod
    def s(v):
        return v * SS

    def pts(self, pts):
        return [(x * SS, y * SS) for x, y in pts]

    def rect(self, x0, y0, x1, y1, fill=None, outline=None, width=3, radius=0):
        box = [x0 * SS, y0 * SS, x1 * SS, y1 * SS]
        if radius:
            self.d.rounded_rectangle(box, radius * SS, fill=fill, outline=outline, width=int(width * SS) if outline else 0)
        else:
            self.d.rectangle(box, fill=fill, outline=outline, width=int(width * SS) if outline else 0)

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=3):
        self.d.ellipse([x0 * SS, y0 * SS, x1 * SS, y1 * SS], fill=fill, outline=outline,
                       width=int(width * SS) if outline else 0)

    def poly(self, pts, fill=None, outline=None, width=3):
        p = self.pts(pts)
        self.d.polygon(p, fill=fill)
        if outline:
            self.line(pts + [pts[0]], outline, width)

    def line(self, pts, color, width=3, round_caps=True):
        p = self.pts(pts)
        self.d.line(p, fill=color, width=int(width * SS), joint="curve")
        if round_caps:
            r = width * SS / 2
            for x, y in (p[0], p[-1]):
                self.d.ellipse([x - r, y - r, x + r, y + r], fill=color)

    def arc(self, x0, y0, x1, y1, start, end, color, width=3):
        self.d.arc([x0 * SS, y0 * SS, x1 * SS, y1 * SS], start, end, fill=color, width=int(width * SS))

    def text(self, cx, cy, txt, size, fill, stroke=None, stroke_width=0):
        font = ImageFont.truetype(FONT, int(size * SS))
        self.d.text((cx * SS, cy * SS), txt, font=font, fill=fill, anchor="mm",
                    stroke_width=int(stroke_width * SS), stroke_fill=stroke)

    def image(self):
        return self.img.resize((SIZE, SIZE), Image.LANCZOS)


def paste(base, over, x, y, size):
    o = over.resize((size, size), Image.LANCZOS)
    base.alpha_composite(o, (x, y))
    return base


def with_emblem(base, emblem):
    """A small second picture in the lower right corner."""
    img = base.copy()
    e = emblem if isinstance(emblem, Image.Image) else tango(emblem)
    return paste(img, e, 60, 60, 68)


def badge(base, txt, color=BLUE, top=False):
    """A text label in a rounded box across the lower (or upper) part."""
    img = base.copy()
    c = Canvas()
    size = 40 if len(txt) <= 2 else (32 if len(txt) == 3 else 25)
    h = size + 10
    y0 = 4 if top else 124 - h
    w = min(124, 16 + len(txt) * size * 0.72)
    x0 = 128 - 4 - w
    c.rect(x0, y0, x0 + w, y0 + h, fill=color[1], outline=color[2], width=3, radius=10)
    c.text(x0 + w / 2, y0 + h / 2 + 1, txt, size, WHITE)
    img.alpha_composite(c.image())
    return img


# ---------------------------------------------------------------- drawn glyphs

def g_cross(fill=WHITE, edge=DARK):
    c = Canvas()
    for a, b in (((30, 30), (98, 98)), ((98, 30), (30, 98))):
        c.line([a, b], edge, 26)
    for a, b in (((30, 30), (98, 98)), ((98, 30), (30, 98))):
        c.line([a, b], fill, 16)
    return c.image()


def g_window(kind):
    c = Canvas()
    if kind == "min":
        c.rect(22, 84, 106, 106, fill=WHITE, outline=DARK, width=5, radius=4)
    elif kind == "max":
        c.rect(18, 18, 110, 110, fill=None, outline=DARK, width=20, radius=6)
        c.rect(18, 18, 110, 110, fill=None, outline=WHITE, width=10, radius=6)
        c.rect(24, 24, 104, 42, fill=WHITE)
    else:  # normal size: two overlapping frames
        for (x0, y0) in ((40, 16), (16, 40)):
            c.rect(x0, y0, x0 + 72, y0 + 72, fill=None, outline=DARK, width=18, radius=6)
            c.rect(x0, y0, x0 + 72, y0 + 72, fill=None, outline=WHITE, width=9, radius=6)
    return c.image()


def g_menu():
    c = Canvas()
    for y in (32, 64, 96):
        c.line([(22, y), (106, y)], DARK, 22)
        c.line([(22, y), (106, y)], WHITE, 12)
    return c.image()


def g_chip(label=None):
    c = Canvas()
    for i in range(5):
        y = 30 + i * 17
        c.rect(8, y - 4, 24, y + 4, fill=ALU[2], outline=ALU[4], width=2)
        c.rect(104, y - 4, 120, y + 4, fill=ALU[2], outline=ALU[4], width=2)
    c.rect(22, 16, 106, 112, fill=ALU[4], outline=DARK, width=4, radius=6)
    c.ellipse(32, 26, 44, 38, fill=ALU[3])
    if label:
        c.text(64, 70, label, 26 if len(label) > 2 else 34, WHITE)
    return c.image()


def g_database(full=False):
    c = Canvas()
    top, bot, x0, x1 = 18, 110, 20, 108
    c.rect(x0, top + 12, x1, bot - 12, fill=BLUE[0])
    c.ellipse(x0, bot - 24, x1, bot, fill=BLUE[0], outline=BLUE[2], width=4)
    c.rect(x0 + 2, top + 12, x1 - 2, bot - 12, fill=BLUE[0])
    c.line([(x0, top + 12), (x0, bot - 12)], BLUE[2], 4, False)
    c.line([(x1, top + 12), (x1, bot - 12)], BLUE[2], 4, False)
    for y in (48, 76):
        c.arc(x0, y - 12, x1, y + 12, 0, 180, BLUE[2], 4)
    if full:
        for y in (48, 76):
            c.arc(x0 + 4, y - 10, x1 - 4, y + 14, 20, 160, BLUE[1], 6)
    c.ellipse(x0, top, x1, top + 24, fill=BLUE[0] if not full else BLUE[1], outline=BLUE[2], width=4)
    img = c.image()
    if full:
        img = with_emblem(img, "list-add")
    return img


def g_filter():
    c = Canvas()
    c.poly([(14, 18), (114, 18), (74, 66), (74, 104), (54, 116), (54, 66)], fill=BLUE[0], outline=BLUE[2], width=5)
    c.line([(22, 24), (106, 24)], WHITE, 4)
    return c.image()


def g_forbidden(size=SIZE):
    c = Canvas()
    c.ellipse(12, 12, 116, 116, fill=None, outline=RED[2], width=20)
    c.ellipse(14, 14, 114, 114, fill=None, outline=RED[1], width=14)
    c.line([(30, 98), (98, 30)], RED[2], 20, False)
    c.line([(32, 96), (96, 32)], RED[1], 14, False)
    return c.image()


def g_plug():
    c = Canvas()
    c.line([(64, 96), (64, 122)], DARK, 14, False)
    c.rect(30, 40, 98, 100, fill=ALU[3], outline=DARK, width=4, radius=14)
    for x in (48, 80):
        c.rect(x - 5, 10, x + 5, 42, fill=ALU[1], outline=ALU[4], width=3, radius=3)
    c.poly([(68, 52), (52, 74), (64, 74), (58, 92), (78, 66), (66, 66)], fill=BUTTER[0], outline=BUTTER[2], width=2)
    return c.image()


def g_obd():
    c = Canvas()
    c.poly([(8, 30), (120, 30), (106, 100), (22, 100)], fill=ALU[4], outline=DARK, width=5)
    for row, y in enumerate((52, 78)):
        for i in range(8):
            x = 24 + i * 11.5 + (row * 3)
            c.rect(x - 3.5, y - 7, x + 3.5, y + 7, fill=BUTTER[1])
    return c.image()


def g_pin():
    c = Canvas()
    c.poly([(64, 122), (30, 62), (98, 62)], fill=RED[1], outline=RED[2], width=4)
    c.ellipse(26, 8, 102, 84, fill=RED[1], outline=RED[2], width=4)
    c.rect(34, 58, 94, 70, fill=RED[1])
    c.ellipse(48, 30, 80, 62, fill=WHITE)
    return c.image()


def g_meter():
    c = Canvas()
    c.ellipse(8, 16, 120, 128, fill=ALU[0], outline=DARK, width=6)
    c.arc(20, 28, 108, 116, 180, 250, GREEN[1], 10)
    c.arc(20, 28, 108, 116, 250, 310, BUTTER[1], 10)
    c.arc(20, 28, 108, 116, 310, 360, RED[1], 10)
    for k in range(0, 11):
        a = math.radians(180 + k * 18)
        c.line([(64 + 38 * math.cos(a), 72 + 38 * math.sin(a)), (64 + 30 * math.cos(a), 72 + 30 * math.sin(a))], DARK, 3)
    a = math.radians(300)
    c.line([(64, 72), (64 + 40 * math.cos(a), 72 + 40 * math.sin(a))], RED[2], 7)
    c.ellipse(56, 64, 72, 80, fill=DARK)
    return c.image()


def g_check(color=GREEN, disc=False):
    c = Canvas()
    if disc:
        c.ellipse(6, 6, 122, 122, fill=color[1], outline=color[2], width=5)
        c.line([(34, 66), (56, 88), (96, 42)], WHITE, 16)
    else:
        c.line([(18, 68), (50, 100), (110, 30)], color[2], 26)
        c.line([(18, 68), (50, 100), (110, 30)], color[0], 14)
    return c.image()


def g_fail():
    c = Canvas()
    c.ellipse(6, 6, 122, 122, fill=RED[1], outline=RED[2], width=5)
    c.line([(42, 42), (86, 86)], WHITE, 16)
    c.line([(86, 42), (42, 86)], WHITE, 16)
    return c.image()


def g_mail():
    """A closed envelope: the message of a CAN database list row."""
    c = Canvas()
    c.rect(12, 30, 116, 98, fill=ALU[0], outline=DARK, width=6, radius=6)
    c.line([(16, 34), (64, 72), (112, 34)], BLUE[2], 7)
    c.line([(16, 94), (52, 64)], ALU[3], 5)
    c.line([(112, 94), (76, 64)], ALU[3], 5)
    return c.image()


def g_standby():
    c = Canvas()
    c.ellipse(6, 6, 122, 122, fill=ALU[2], outline=ALU[3], width=5)
    c.arc(34, 34, 94, 94, 300, 240, ALU[4], 10)
    c.line([(64, 24), (64, 62)], ALU[4], 10)
    return c.image()


def g_gear(fill, edge):
    c = Canvas()
    pts = []
    for k in range(16):
        a = math.radians(k * 22.5 - 5.6)
        r = 56 if k % 2 == 0 else 42
        pts.append((64 + r * math.cos(a), 64 + r * math.sin(a)))
        a2 = math.radians(k * 22.5 + 5.6)
        pts.append((64 + r * math.cos(a2), 64 + r * math.sin(a2)))
    c.poly(pts, fill=fill, outline=edge, width=4)
    c.ellipse(46, 46, 82, 82, fill=(0, 0, 0, 0), outline=edge, width=4)
    img = c.image()
    hole = Canvas()
    hole.ellipse(48, 48, 80, 80, fill="#000000")
    mask = hole.image().getchannel("A")
    a = img.getchannel("A")
    a = Image.composite(Image.new("L", a.size, 0), a, mask)
    img.putalpha(a)
    ring = Canvas()
    ring.ellipse(46, 46, 82, 82, outline=edge, width=4)
    img.alpha_composite(ring.image())
    return img


def g_checkbox(checked):
    c = Canvas()
    c.rect(16, 16, 112, 112, fill=WHITE, outline=ALU[4], width=6, radius=10)
    if checked:
        c.line([(32, 64), (56, 88), (96, 40)], GREEN[2], 14)
    return c.image()


def g_treebox(minus):
    c = Canvas()
    c.rect(18, 18, 110, 110, fill=ALU[0], outline=ALU[4], width=6, radius=8)
    c.line([(38, 64), (90, 64)], BLUE[2], 12)
    if not minus:
        c.line([(64, 38), (64, 90)], BLUE[2], 12)
    return c.image()


def g_blank():
    c = Canvas()
    for i in range(8):
        t0, t1 = i / 8, (i + 0.5) / 8
        for (a, b) in (((20, 20), (108, 20)), ((108, 20), (108, 108)), ((108, 108), (20, 108)), ((20, 108), (20, 20))):
            p0 = (a[0] + (b[0] - a[0]) * t0, a[1] + (b[1] - a[1]) * t0)
            p1 = (a[0] + (b[0] - a[0]) * t1, a[1] + (b[1] - a[1]) * t1)
            c.line([p0, p1], ALU[3], 5)
    return c.image()


def g_eye(slash=False):
    c = Canvas()
    c.poly([(8, 64), (36, 36), (64, 28), (92, 36), (120, 64), (92, 92), (64, 100), (36, 92)], fill=WHITE, outline=DARK, width=6)
    c.ellipse(42, 42, 86, 86, fill=BLUE[1], outline=BLUE[2], width=3)
    c.ellipse(56, 56, 72, 72, fill=DARK)
    c.ellipse(62, 50, 72, 60, fill=WHITE)
    if slash:
        c.line([(20, 112), (108, 16)], WHITE, 20)
        c.line([(20, 112), (108, 16)], RED[1], 11)
    return c.image()


def arrow(c, p0, p1, color, width=10, head=22):
    ang = math.atan2(p1[1] - p0[1], p1[0] - p0[0])
    back = (p1[0] - head * 0.8 * math.cos(ang), p1[1] - head * 0.8 * math.sin(ang))
    c.line([p0, back], color, width)
    left = (p1[0] - head * math.cos(ang) + head * 0.6 * math.sin(ang), p1[1] - head * math.sin(ang) - head * 0.6 * math.cos(ang))
    right = (p1[0] - head * math.cos(ang) - head * 0.6 * math.sin(ang), p1[1] - head * math.sin(ang) + head * 0.6 * math.cos(ang))
    c.poly([p1, left, right], fill=color)


def g_long_arrow():
    c = Canvas()
    arrow(c, (8, 64), (122, 64), BLUE[2], 14, 36)
    return c.image()


def g_align(side):
    c = Canvas()
    box = lambda x0, y0, x1, y1, col: c.rect(x0, y0, x1, y1, fill=col[0], outline=col[2], width=4, radius=3)
    if side in ("left", "right", "h_center"):
        x = {"left": 14, "right": 114, "h_center": 64}[side]
        c.line([(x, 6), (x, 122)], DARK, 6, False)
        for (w, y, col) in ((78, 18, BLUE), (50, 72, ORANGE)):
            x0 = {"left": 20, "right": 108 - w, "h_center": 64 - w / 2}[side]
            box(x0, y, x0 + w, y + 38, col)
    else:
        y = {"top": 14, "bottom": 114, "v_center": 64}[side]
        c.line([(6, y), (122, y)], DARK, 6, False)
        for (h, x, col) in ((78, 18, BLUE), (50, 72, ORANGE)):
            y0 = {"top": 20, "bottom": 108 - h, "v_center": 64 - h / 2}[side]
            box(x, y0, x + 38, y0 + h, col)
    return c.image()


def g_dist(horizontal):
    c = Canvas()
    for i, col in enumerate((BLUE, ORANGE, BLUE)):
        a = 10 + i * 40
        if horizontal:
            c.rect(a, 30, a + 28, 98, fill=col[0], outline=col[2], width=4, radius=3)
        else:
            c.rect(30, a, 98, a + 28, fill=col[0], outline=col[2], width=4, radius=3)
    return c.image()


def g_size(which):
    c = Canvas()
    c.rect(24, 24, 104, 104, fill=ALU[0], outline=ALU[4], width=4, radius=3)
    if which in ("width", "size"):
        arrow(c, (64, 64), (118, 64), BLUE[2], 8, 20)
        arrow(c, (64, 64), (10, 64), BLUE[2], 8, 20)
    if which in ("height", "size"):
        arrow(c, (64, 64), (64, 118), ORANGE[2], 8, 20)
        arrow(c, (64, 64), (64, 10), ORANGE[2], 8, 20)
    return c.image()


def g_flip(horizontal):
    c = Canvas()
    if horizontal:
        c.poly([(56, 20), (56, 108), (10, 108)], fill=BLUE[0], outline=BLUE[2], width=4)
        c.poly([(72, 20), (72, 108), (118, 108)], fill=ALU[1], outline=ALU[3], width=4)
        c.line([(64, 6), (64, 122)], DARK, 3, False)
    else:
        c.poly([(20, 56), (108, 56), (108, 10)], fill=BLUE[0], outline=BLUE[2], width=4)
        c.poly([(20, 72), (108, 72), (108, 118)], fill=ALU[1], outline=ALU[3], width=4)
        c.line([(6, 64), (122, 64)], DARK, 3, False)
    return c.image()


def g_rotate(clockwise):
    c = Canvas()
    c.rect(36, 50, 92, 106, fill=BLUE[0], outline=BLUE[2], width=4, radius=4)
    if clockwise:
        c.arc(14, 14, 114, 114, 200, 320, GREEN[2], 10)
        a = math.radians(320)
        p = (64 + 50 * math.cos(a), 64 + 50 * math.sin(a))
        c.poly([(p[0] + 14, p[1] - 12), (p[0] + 8, p[1] + 18), (p[0] - 16, p[1] - 2)], fill=GREEN[2])
    else:
        c.arc(14, 14, 114, 114, 220, 340, GREEN[2], 10)
        a = math.radians(220)
        p = (64 + 50 * math.cos(a), 64 + 50 * math.sin(a))
        c.poly([(p[0] - 14, p[1] - 12), (p[0] - 8, p[1] + 18), (p[0] + 16, p[1] - 2)], fill=GREEN[2])
    return c.image()


def g_sort(ascending, label=None):
    c = Canvas()
    for i in range(4):
        w = 16 + i * 16 if ascending else 64 - i * 16
        y = 18 + i * 26
        c.rect(10, y, 10 + w, y + 16, fill=BLUE[0], outline=BLUE[2], width=3, radius=2)
    if ascending:
        arrow(c, (104, 12), (104, 118), GREEN[2], 10, 26)
    else:
        arrow(c, (104, 118), (104, 12), ORANGE[2], 10, 26)
    img = c.image()
    if label:
        img = badge(img, label, top=False)
    return img


def panel(c, dark=False):
    if dark:
        c.rect(6, 14, 122, 114, fill=ALU[4], outline=DARK, width=4, radius=10)
        c.rect(16, 24, 112, 104, fill="#1b2b1b", outline="#000000", width=2, radius=4)
        for i in range(1, 4):
            c.line([(16 + i * 24, 26), (16 + i * 24, 102)], "#2f4f2f", 1.5, False)
        for i in range(1, 3):
            c.line([(18, 24 + i * 26.7), (110, 24 + i * 26.7)], "#2f4f2f", 1.5, False)
    else:
        c.rect(6, 10, 122, 118, fill=WHITE, outline=ALU[3], width=4, radius=6)
        c.line([(18, 20), (18, 106), (114, 106)], DARK, 4, False)


def curve(c, f, x0, x1, color, width=5, n=60):
    pts = [(x0 + (x1 - x0) * i / n, f(i / n)) for i in range(n + 1)]
    c.line(pts, color, width)


def g_scope():
    c = Canvas()
    panel(c, True)
    curve(c, lambda t: 64 - 26 * math.sin(t * 4 * math.pi), 18, 110, GREEN[0], 5)
    return c.image()


def g_graph():
    c = Canvas()
    panel(c)
    curve(c, lambda t: 92 - 60 * t + 14 * math.sin(t * 9), 22, 110, BLUE[1], 5)
    curve(c, lambda t: 70 + 18 * math.sin(t * 6), 22, 110, RED[1], 5)
    return c.image()


def g_wave():
    c = Canvas()
    curve(c, lambda t: 64 - 40 * math.sin(t * 4 * math.pi), 8, 120, BLUE[2], 12)
    curve(c, lambda t: 64 - 40 * math.sin(t * 4 * math.pi), 8, 120, BLUE[0], 5)
    return c.image()


def g_div_curve():
    c = Canvas()
    c.rect(6, 6, 122, 60, fill=WHITE, outline=ALU[3], width=4, radius=5)
    c.rect(6, 68, 122, 122, fill=WHITE, outline=ALU[3], width=4, radius=5)
    curve(c, lambda t: 33 - 16 * math.sin(t * 2 * math.pi), 14, 114, BLUE[1], 5)
    curve(c, lambda t: 95 - 16 * math.cos(t * 3 * math.pi), 14, 114, RED[1], 5)
    return c.image()


def g_gather():
    c = Canvas()
    panel(c)
    for amp, col in ((26, BLUE[1]), (-20, RED[1]), (12, GREEN[2])):
        curve(c, lambda t, a=amp: 62 - a * (1 - t) * math.cos(t * 6), 22, 110, col, 5)
    return c.image()


def g_map(label):
    c = Canvas()
    panel(c)
    if label == "3D":
        c.line([(18, 106), (52, 78)], DARK, 4, False)
        for k in range(4):
            y = 40 + k * 14
            curve(c, lambda t, y=y, k=k: y + 10 * math.sin(t * 6 + k), 26 + k * 6, 110 - k * 2, (BLUE[1], GREEN[2], ORANGE[1], RED[1])[k], 4)
    else:
        for x in range(28, 112, 14):
            for y in range(28, 100, 14):
                c.ellipse(x - 3, y - 3, x + 3, y + 3, fill=BLUE[1] if (x + y) % 28 else ORANGE[1])
    return badge(c.image(), label, top=True)


def g_vector():
    c = Canvas()
    panel(c)
    for i, h in enumerate((40, 64, 30, 76, 52, 20)):
        x = 28 + i * 14
        c.line([(x, 104), (x, 104 - h)], BLUE[1], 6, False)
        c.ellipse(x - 5, 99 - h, x + 5, 109 - h, fill=ORANGE[1])
    return c.image()


def g_sampling():
    c = Canvas()
    panel(c)
    f = lambda t: 62 - 30 * math.sin(t * 2 * math.pi)
    curve(c, f, 22, 110, ALU[2], 3)
    for i in range(9):
        t = i / 8
        x, y = 22 + 88 * t, f(t)
        c.line([(x, 104), (x, y)], ALU[3], 2, False)
        c.ellipse(x - 5, y - 5, x + 5, y + 5, fill=RED[1], outline=RED[2], width=1.5)
    return c.image()


def g_battery(bolt=True):
    c = Canvas()
    c.rect(48, 6, 80, 20, fill=ALU[3], outline=DARK, width=3, radius=3)
    c.rect(26, 16, 102, 122, fill=ALU[0], outline=DARK, width=6, radius=8)
    c.rect(34, 62, 94, 114, fill=GREEN[1], radius=4)
    if bolt:
        c.poly([(70, 28), (44, 74), (62, 74), (54, 108), (86, 58), (68, 58), (78, 28)], fill=BUTTER[0], outline=BUTTER[2], width=3)
    return c.image()


def g_wand():
    c = Canvas()
    c.line([(18, 112), (82, 48)], DARK, 16)
    c.line([(18, 112), (82, 48)], ALU[1], 8)
    pts = []
    for k in range(10):
        a = math.radians(-90 + k * 36)
        r = 28 if k % 2 == 0 else 12
        pts.append((92 + r * math.cos(a), 36 + r * math.sin(a)))
    c.poly(pts, fill=BUTTER[0], outline=BUTTER[2], width=3)
    return c.image()


def g_view(style):
    c = Canvas()
    edge, title, body = {
        "actv": (BLUE[2], BLUE[1], WHITE),
        "white": (ALU[1], WHITE, (255, 255, 255, 60)),
        "inav": (ALU[3], ALU[2], ALU[0]),
    }[style]
    c.rect(10, 16, 118, 112, fill=body, outline=edge, width=6, radius=6)
    c.rect(10, 16, 118, 38, fill=title, outline=edge, width=6, radius=6)
    if style == "actv":
        c.line([(26, 58), (100, 58)], ALU[2], 5, False)
        c.line([(26, 74), (86, 74)], ALU[2], 5, False)
        c.line([(26, 90), (94, 90)], ALU[2], 5, False)
    elif style == "white":
        for y in (58, 74, 90):
            c.line([(26, y), (94, y)], WHITE, 5, False)
    return c.image()


def g_option(letter):
    c = Canvas()
    c.ellipse(8, 8, 120, 120, fill=BLUE[1], outline=BLUE[2], width=5)
    c.ellipse(18, 14, 110, 70, fill=(255, 255, 255, 50))
    c.text(64, 66, letter, 66, WHITE)
    return c.image()


def g_question():
    c = Canvas()
    c.ellipse(6, 6, 122, 122, fill=BLUE[1], outline=BLUE[2], width=5)
    c.ellipse(16, 12, 112, 70, fill=(255, 255, 255, 50))
    c.text(64, 66, "?", 86, WHITE)
    return c.image()


def g_group(label):
    img = tango("folder")
    return badge(img, label)


def g_play():
    c = Canvas()
    c.poly([(26, 12), (116, 64), (26, 116)], fill=GREEN[1], outline=GREEN[2], width=6)
    c.poly([(36, 30), (92, 62), (36, 62)], fill=(255, 255, 255, 70))
    return c.image()


def g_stop():
    c = Canvas()
    c.rect(16, 16, 112, 112, fill=RED[1], outline=RED[2], width=6, radius=12)
    c.rect(26, 26, 102, 62, fill=(255, 255, 255, 60), radius=8)
    return c.image()


def g_skip():
    c = Canvas()
    for x in (8, 50):
        c.poly([(x, 20), (x + 50, 64), (x, 108)], fill=GREEN[1], outline=GREEN[2], width=5)
    c.rect(102, 20, 118, 108, fill=GREEN[1], outline=GREEN[2], width=5, radius=2)
    return c.image()


def g_arrows_exchange():
    c = Canvas()
    arrow(c, (14, 44), (114, 44), BLUE[2], 12, 30)
    arrow(c, (114, 86), (14, 86), GREEN[2], 12, 30)
    return c.image()


# ---------------------------------------------------------------- the set

def L(fn, *args, emblem=None, label=None, color=BLUE):
    """An icon from a drawing function, with an optional emblem and label."""
    def make():
        img = fn(*args)
        if emblem is not None:
            img = with_emblem(img, emblem() if callable(emblem) else emblem)
        if label:
            img = badge(img, label, color)
        return img
    return make


def T(name, **kw):
    """An icon from a Tango picture, with an optional emblem and label."""
    return L(tango, name, **kw)


ICONS = {
    # all four variants
    "3847": T("weather-overcast", label="3847", color=ALU[3:6]),
    "add": T("list-add"),
    "add_edit": T("accessories-text-editor", emblem="list-add"),
    "array_edit": T("x-office-spreadsheet", emblem="accessories-text-editor"),
    "atask": T("appointment-new", emblem=g_play),
    "buffer": T("package-x-generic", label="BUF"),
    "build": T("applications-development"),
    "businf_view": T("utilities-system-monitor", label="BUS"),
    "bussts_view": T("network-transmit-receive", label="STS"),
    "channel": T("network-wired", label="CH"),
    "charge_view": L(g_battery, emblem="system-search"),
    "chg_bms": L(g_battery, False, label="BMS", color=GREEN),
    "chg_gun": L(g_plug),
    "chip": L(g_chip),
    "clear": T("edit-clear"),
    "computer": T("computer"),
    "config": T("preferences-system"),
    "connect": T("network-idle"),
    "const": T("accessories-calculator", label="C"),
    "cvtlog": T("text-x-generic", emblem="view-refresh"),
    "database": L(g_database),
    "delete": T("edit-delete"),
    "detect": T("system-search"),
    "device": T("drive-removable-media"),
    "diagnosis": T("applications-system", label="DIAG", color=ORANGE),
    "discnnt": T("network-offline"),
    "div_curve": L(g_div_curve),
    "down": T("go-down"),
    "driver": T("system-installer"),
    "dtc": T("text-x-generic", label="DTC", color=RED),
    "edit": T("accessories-text-editor"),
    "elf": T("application-x-executable", label="ELF"),
    "exec": T("application-x-executable", emblem=g_play),
    "exit": L(g_cross),
    "expand_axis": T("view-fullscreen"),
    "file_new": T("document-new"),
    "file_open": T("document-open"),
    "file_save": T("document-save"),
    "filter": L(g_filter),
    "flash": T("media-flash", emblem="go-down"),
    "flw_view": T("utilities-terminal"),
    "folder": T("folder"),
    "forbidden": L(g_forbidden),
    "fresh": T("view-refresh"),
    "gather": L(g_gather),
    "gps": L(g_pin),
    "grph_view": L(g_graph),
    "home": T("go-home"),
    "id_view": T("text-x-generic", label="ID"),
    "import": T("text-x-generic", emblem="go-down"),
    "inf": T("dialog-information"),
    "item_adjust": T("document-properties"),
    "kline": T("network-wired", label="K", color=ORANGE),
    "logging": T("media-record"),
    "map_2d": L(g_map, "2D"),
    "map_3d": L(g_map, "3D"),
    "menu": L(g_menu),
    "noinf": T("dialog-information", emblem=g_forbidden),
    "obd": L(g_obd),
    "open_log": T("document-open", label="LOG"),
    "osc_view": L(g_scope),
    "qc": T("emblem-important", label="QC", color=GREEN),
    "ram": L(g_chip, "RAM"),
    "report": T("x-office-document"),
    "sa": T("network-workgroup", label="SA"),
    "script": T("text-x-script"),
    "sdcard": T("gnome-dev-media-sdmmc"),
    "send": T("mail-forward"),
    "sort_inc": L(g_sort, True),
    "sortid": L(g_sort, True, "ID"),
    "sync_save": T("document-save", emblem="view-refresh"),
    "system_start": T("computer", emblem=g_play),
    "system_stop": T("computer", emblem=g_stop),
    "tool": T("applications-accessories"),
    "trst_view": T("network-transmit"),
    "up": T("go-up"),
    "uplevel": T("folder", emblem="go-up"),
    "using": T("emblem-system"),
    "variant_view": T("text-x-generic", label="VAR", color=PLUM),
    "vector_1d": L(g_vector),
    "viewlog": T("text-x-generic", emblem="system-search"),
    "viewosc": L(g_scope, emblem="system-search"),
    "wnd_max": L(g_window, "max"),
    "wnd_min": L(g_window, "min"),
    "wnd_nml": L(g_window, "nml"),
    "write_to_dev": T("drive-removable-media", emblem="go-down"),
    # plain and "_dis"
    "action_blank": L(g_blank),
    "actv_view": L(g_view, "actv"),
    "actv_view_white": L(g_view, "white"),
    "align_bottom": L(g_align, "bottom"),
    "align_h_center": L(g_align, "h_center"),
    "align_left": L(g_align, "left"),
    "align_right": L(g_align, "right"),
    "align_top": L(g_align, "top"),
    "align_v_center": L(g_align, "v_center"),
    "arrow_right_long": L(g_long_arrow),
    "auto_color": T("applications-graphics"),
    "back": T("go-previous"),
    "charge": L(g_battery),
    "check": L(g_check),
    "collapse": L(g_treebox, True),
    "expand": L(g_treebox, False),
    "copy": T("edit-copy"),
    "cut": T("edit-cut"),
    "database_full": L(g_database, True),
    "dataflow": L(g_arrows_exchange),
    "design": T("x-office-drawing"),
    "dist_hor": L(g_dist, True),
    "dist_ver": L(g_dist, False),
    "dtc_full": T("x-office-spreadsheet", label="DTC", color=RED),
    "file_new_user": T("document-new", emblem="system-users"),
    "format_dec": T("text-x-generic", label="DEC"),
    "format_hex": T("text-x-generic", label="HEX", color=ORANGE),
    "freeze": T("weather-snow"),
    "group_by_channel": L(g_group, "CH"),
    "group_by_drct": L(g_group, "TX"),
    "group_by_id": L(g_group, "ID"),
    "height": L(g_size, "height"),
    "help": T("help-browser"),
    "help2": T("x-office-document", label="?", color=GREEN),
    "import_full": T("x-office-spreadsheet", emblem="go-down"),
    "inav_view": L(g_view, "inav"),
    "internet": T("internet-web-browser"),
    "invsl": L(g_eye, True),
    "jump": T("go-jump"),
    "load_frm_dev": T("drive-removable-media", emblem="go-up"),
    "lookup": T("edit-find"),
    "memcard_read": T("gnome-dev-media-sdmmc", emblem="go-up"),
    "memcard_write": T("gnome-dev-media-sdmmc", emblem="go-down"),
    "meter": L(g_meter),
    "new_folder": T("folder-new"),
    "next": T("go-next"),
    "opt_a": L(g_option, "A"),
    "opt_b": L(g_option, "B"),
    "opt_c": L(g_option, "C"),
    "opt_d": L(g_option, "D"),
    "paste": T("edit-paste"),
    "read": T("document-print-preview"),
    "redo": T("edit-redo"),
    "remove": T("list-remove"),
    "sampling": L(g_sampling),
    "sel": L(g_checkbox, True),
    "shakehand": T("network-transmit-receive"),
    "show": L(g_eye),
    "size": L(g_size, "size"),
    "sort_dec": L(g_sort, False),
    "start_check": L(g_play, emblem=g_check),
    "start_sub": L(g_skip),
    "sync": T("mail-send-receive"),
    "terminate": T("process-stop"),
    "to_left": T("go-previous"),
    "to_left_all": T("go-first"),
    "to_right": T("go-next"),
    "to_right_all": T("go-last"),
    "turn_hor": L(g_flip, True),
    "turn_left": L(g_rotate, False),
    "turn_right": L(g_rotate, True),
    "turn_ver": L(g_flip, False),
    "undo": T("edit-undo"),
    "unsel": L(g_checkbox, False),
    "variant": T("accessories-calculator", label="VAR", color=PLUM),
    "wave": L(g_wave),
    "width": L(g_size, "width"),
    "wizard": L(g_wand),
    "working": L(g_gear, ALU[2], ALU[4]),
    # black variants only: the plain picture is only a source for the script
    "cancel": T("process-stop"),
    "close": L(g_cross),
    "msg": T("dialog-information"),
    "question": L(g_question),
    "warn": T("dialog-warning"),
    # plain only
    "fail_red": L(g_fail),
    "mail_small": L(g_mail),
    "logging_black_forbidden": L(lambda: black(tango("media-record")), emblem=g_forbidden),
    "pass_green": L(g_check, GREEN, True),
    "standby_gray": L(g_standby),
    "working_white": L(g_gear, WHITE, ALU[3]),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    src = os.path.join(HERE, "src")
    os.makedirs(src, exist_ok=True)
    only = set(sys.argv[1:])
    for name, make in ICONS.items():
        if only and name not in only:
            continue
        img = make()
        assert img.size == (SIZE, SIZE) and img.mode == "RGBA", name
        # The plain images of the black-only names are kept beside the
        # script, not in the resource set.
        target = src if name in ("cancel", "close", "msg", "question", "warn") else OUT
        img.save(os.path.join(target, name + ".png"), optimize=True)
    print(len(ICONS), "icons")


if __name__ == "__main__":
    main()
