#!/usr/bin/python3
"""Builds the framework's style resources from style.css.in.

  make_style.py --sheets DIR  writes DIR/<colour>.css, one style sheet per
                              colour (blue, green, gray, purple): the template
                              with the colour's palette. The build runs this;
                              it needs Python 3 only.
  make_style.py               draws the committed pictures:
                              style/img/<colour>/*.png, the pictures the
                              sheets refer to (check boxes, radio buttons,
                              arrows, tree branches, the tool-bar background
                              and its grip), and res/png/*_16.png, the menu
                              icons of the window menu, the style entry and
                              a curve's vertical zoom.
                              Needs python3-pil.
"""

import argparse
import os

# The pictures need PIL; the sheets do not, so it is loaded only for them.
Image = ImageDraw = None


def load_pil():
    global Image, ImageDraw
    from PIL import Image as image_module, ImageDraw as draw_module
    Image, ImageDraw = image_module, draw_module

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))
SS = 4  # supersampling factor

# Per colour: window background, border (also the progress bar), text,
# highlight, and the four shades of the colour style from light to dark.
PALETTES = {
    "blue": dict(bg="#DBE6F5", border="#2B579A", text="#263B53", hl="#366FC4",
                 s0="#DCEBFF", s1="#BED7FA", s2="#82AAE1", s3="#4B7DC8"),
    "green": dict(bg="#DDEEDD", border="#2E6B3A", text="#223B27", hl="#3E8E4E",
                  s0="#E0FFE0", s1="#C8F0C8", s2="#B4EEB4", s3="#87B487"),
    "purple": dict(bg="#ECE2F6", border="#5B3889", text="#37264F", hl="#8156BE",
                   s0="#F5E6FF", s1="#EBCDFF", s2="#D7AFFF", s3="#BE80FF"),
    "gray": dict(bg="#E3E3E3", border="#4F4F4F", text="#2B2B2B", hl="#6E6E6E",
                 s0="#E0E0E0", s1="#C0C0C0", s2="#A0A0A0", s3="#808080"),
}
DISABLED = "#A4A4A4"
WHITE = "#FFFFFF"


def rgb(hexcolour, alpha=255):
    h = hexcolour.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4)) + (alpha,)


def mix(a, b, t):
    ca, cb = rgb(a), rgb(b)
    return "#%02X%02X%02X" % tuple(round(ca[i] + (cb[i] - ca[i]) * t) for i in range(3))


class Canvas:
    """A supersampled RGBA picture drawn in pixel coordinates of the result."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)

    def box(self, x0, y0, x1, y1):
        return [x0 * SS, y0 * SS, x1 * SS - 1, y1 * SS - 1]

    def rect(self, x0, y0, x1, y1, fill=None, outline=None, width=1, radius=0):
        self.d.rounded_rectangle(self.box(x0, y0, x1, y1), radius * SS, fill=fill and rgb(fill),
                                 outline=outline and rgb(outline), width=round(width * SS))

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=1):
        self.d.ellipse(self.box(x0, y0, x1, y1), fill=fill and rgb(fill),
                       outline=outline and rgb(outline), width=round(width * SS))

    def poly(self, points, fill):
        self.d.polygon([(x * SS, y * SS) for x, y in points], fill=rgb(fill))

    def line(self, points, colour, width):
        self.d.line([(x * SS, y * SS) for x, y in points], fill=rgb(colour), width=round(width * SS),
                    joint="curve")

    def save(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.img.resize((self.w, self.h), Image.LANCZOS).save(path, optimize=True)


# ---- style pictures ----

def check_box(p, state, enabled, path):
    c = Canvas(13, 13)
    frame = p["border"] if enabled else DISABLED
    face = WHITE if enabled else "#F0F0F0"
    c.rect(0, 0, 13, 13, fill=face, outline=frame, width=1, radius=2)
    mark = p["hl"] if enabled else DISABLED
    if state == "on":
        c.line([(3, 6.6), (5.4, 9.2), (10, 3.6)], mark, 1.8)
    elif state == "part":
        c.rect(3, 5.5, 10, 7.5, fill=mark)
    c.save(path)


def radio(p, state, enabled, path):
    c = Canvas(13, 13)
    frame = p["border"] if enabled else DISABLED
    c.ellipse(0, 0, 13, 13, fill=WHITE if enabled else "#F0F0F0", outline=frame, width=1)
    if state == "on":
        c.ellipse(3.5, 3.5, 9.5, 9.5, fill=p["hl"] if enabled else DISABLED)
    c.save(path)


def arrow(colour, direction, path):
    c = Canvas(9, 9)
    shapes = {
        "down": [(1, 2.5), (8, 2.5), (4.5, 7)],
        "up": [(1, 6.5), (8, 6.5), (4.5, 2)],
        "left": [(6.5, 1), (6.5, 8), (2, 4.5)],
        "right": [(2.5, 1), (2.5, 8), (7, 4.5)],
    }
    c.poly(shapes[direction], colour)
    c.save(path)


def toolbar_background(p, path):
    img = Image.new("RGBA", (1, 32))
    for y in range(32):
        img.putpixel((0, y), rgb(mix(p["s0"], p["s1"], y / 31.0)))
    img.save(path, optimize=True)


def grip(p, vertical, path):
    w, h = (6, 16) if vertical else (16, 6)
    c = Canvas(w, h)
    for i in range(4):
        x, y = (2, 1.5 + i * 3.5) if vertical else (1.5 + i * 3.5, 2)
        c.ellipse(x, y, x + 2, y + 2, fill=p["s3"])
    c.save(path)


def style_pictures(name, p):
    out = os.path.join(ROOT, "style", "img", name)
    for state in ("off", "on", "part"):
        check_box(p, state, True, os.path.join(out, "check_%s.png" % state))
        check_box(p, state, False, os.path.join(out, "check_%s_dis.png" % state))
    for state in ("off", "on"):
        radio(p, state, True, os.path.join(out, "radio_%s.png" % state))
        radio(p, state, False, os.path.join(out, "radio_%s_dis.png" % state))
    for direction in ("down", "up", "left", "right"):
        arrow(p["border"], direction, os.path.join(out, "arrow_%s.png" % direction))
        arrow(DISABLED, direction, os.path.join(out, "arrow_%s_dis.png" % direction))
    # Tree branches: closed points right, open points down, in the text colour.
    arrow(p["text"], "right", os.path.join(out, "branch_closed.png"))
    arrow(p["text"], "down", os.path.join(out, "branch_open.png"))
    toolbar_background(p, os.path.join(out, "toolbar_bg.png"))
    grip(p, True, os.path.join(out, "grip_v.png"))
    grip(p, False, os.path.join(out, "grip_h.png"))


def style_sheet(name, p, out):
    with open(os.path.join(HERE, "style.css.in"), encoding="utf-8") as f:
        text = f.read()
    values = dict(p)
    values.update(
        img=":style/style/img/" + name,
        name=name,
        disabled=DISABLED,
        white=WHITE,
        hover=mix(p["s1"], WHITE, 0.35),
        pressed=p["s2"],
        select=p["hl"],
        alt=mix(p["s0"], WHITE, 0.5),
        grid=mix(p["s1"], p["s2"], 0.5),
        menubar_top=mix(p["s0"], WHITE, 0.6),
        dark=mix(p["border"], "#000000", 0.25),
    )
    for key in sorted(values, key=len, reverse=True):
        text = text.replace("@%s@" % key, values[key])
    if "@" in text.replace("@charset", ""):
        raise SystemExit("unreplaced placeholder in the %s sheet" % name)
    with open(os.path.join(out, name + ".css"), "w", encoding="utf-8") as f:
        f.write("/* %s style of the framework; made by tools/make_style.py from style.css.in */\n" % name)
        f.write(text)


# ---- menu icons (16 x 16) ----

FRAME = "#2B579A"
PANE = "#DCEBFF"
TITLE = "#4B7DC8"


def window(c, x0, y0, x1, y1):
    c.rect(x0, y0, x1, y1, fill=PANE, outline=FRAME, width=1)
    c.rect(x0, y0, x1, y0 + 3, fill=TITLE)
    c.rect(x0, y0, x1, y1, outline=FRAME, width=1)


def menu_icons():
    out = os.path.join(ROOT, "res", "png")
    c = Canvas(16, 16)
    window(c, 1, 1, 10, 9)
    window(c, 4, 4, 13, 12)
    window(c, 7, 7, 16, 15)
    c.save(os.path.join(out, "wnd_layout_cascade_16.png"))

    c = Canvas(16, 16)  # side by side
    window(c, 0, 1, 8, 15)
    window(c, 8, 1, 16, 15)
    c.save(os.path.join(out, "wnd_layout_hor_16.png"))

    c = Canvas(16, 16)  # one above the other
    window(c, 1, 0, 15, 8)
    window(c, 1, 8, 15, 16)
    c.save(os.path.join(out, "wnd_layout_ver_16.png"))

    c = Canvas(16, 16)  # grid
    for x, y in ((0, 0), (8, 0), (0, 8), (8, 8)):
        window(c, x, y, x + 8, y + 8)
    c.save(os.path.join(out, "wnd_layout_box_16.png"))

    c = Canvas(16, 16)  # four colour drops: the style entry
    for (x, y), colour in zip(((1, 1), (9, 1), (1, 9), (9, 9)),
                              ("#4B7DC8", "#87B487", "#BE80FF", "#808080")):
        c.ellipse(x, y, x + 6, y + 6, fill=colour, outline="#263B53", width=0.8)
    c.save(os.path.join(out, "action_16.png"))

    # A curve's vertical zoom: arrows away from (expand) or towards (shrink)
    # the middle line.
    for name, outward in (("expand_16.png", True), ("shrink_16.png", False)):
        c = Canvas(16, 16)
        c.rect(1, 7, 15, 9, fill=TITLE)
        if outward:
            c.poly([(8, 0), (12.5, 5), (3.5, 5)], FRAME)
            c.poly([(8, 16), (12.5, 11), (3.5, 11)], FRAME)
        else:
            c.poly([(8, 6), (12.5, 1), (3.5, 1)], FRAME)
            c.poly([(8, 10), (12.5, 15), (3.5, 15)], FRAME)
        c.save(os.path.join(out, name))


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description="Builds the framework's style resources.")
    parser.add_argument("--sheets", metavar="DIR", help="write the four style sheets into DIR")
    args = parser.parse_args()
    if args.sheets:
        os.makedirs(args.sheets, exist_ok=True)
        for colour, palette in PALETTES.items():
            style_sheet(colour, palette, args.sheets)
    else:
        load_pil()
        for colour, palette in PALETTES.items():
            style_pictures(colour, palette)
        menu_icons()
