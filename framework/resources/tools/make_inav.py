#!/usr/bin/python3
"""Draws res/png/inav.png: the band laid across the middle third of an
inactive pixmap button that has no inactive picture of its own (a grey,
half-transparent band with diagonal hatching). Needs python3-pil."""

import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
W, H, SS = 96, 32, 4

img = Image.new("RGBA", (W * SS, H * SS), (0, 0, 0, 0))
d = ImageDraw.Draw(img)
d.rounded_rectangle([0, 0, W * SS - 1, H * SS - 1], 6 * SS, fill=(85, 87, 83, 150))
for x in range(-H, W, 8):
    d.line([(x * SS, H * SS), ((x + H) * SS, 0)], fill=(238, 238, 236, 120), width=2 * SS)
mask = Image.new("L", img.size, 0)
ImageDraw.Draw(mask).rounded_rectangle([0, 0, W * SS - 1, H * SS - 1], 6 * SS, fill=255)
img.putalpha(Image.composite(img.getchannel("A"), mask, mask))
img.resize((W, H), Image.LANCZOS).save(os.path.join(HERE, "..", "res", "png", "inav.png"), optimize=True)
