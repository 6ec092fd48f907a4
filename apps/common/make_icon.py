#!/usr/bin/env python3
"""Draws a companion program's icon and writes it as a Windows icon file
holding PNG images of 16, 32, 48 and 64 pixels: a rounded tile with the
program's sign on it.

    make_icon.py database|curve <output.ico>

database: a green tile with a table of three rows (the CAN database editor);
curve: a violet tile with a grid and two curves (the curve viewer)."""

import math
import struct
import sys
import zlib


def tile(cx, cy, top, bottom):
    r = 12.0
    dx = max(r - cx, 0.0, cx - (64.0 - r))
    dy = max(r - cy, 0.0, cy - (64.0 - r))
    edge = r - math.hypot(dx, dy)
    shade = cy / 64.0
    colour = tuple(int(b + (t - b) * (1 - shade)) for t, b in zip(top, bottom))
    return edge, colour


def database(cx, cy, colour):
    if 12.0 <= cx <= 52.0 and 14.0 <= cy <= 50.0:
        colour = (245, 250, 245)
        if abs(cy - 26.0) < 1.0 or abs(cy - 38.0) < 1.0 or abs(cx - 26.0) < 1.0:
            colour = (40, 110, 60)
        if cy < 24.0:
            colour = (60, 150, 90)
    return colour


def curve(cx, cy, colour):
    if 8.0 <= cx <= 56.0 and 10.0 <= cy <= 54.0:
        if abs((cx - 8.0) % 12.0) < 0.6 or abs((cy - 10.0) % 11.0) < 0.6:
            colour = (150, 130, 200)
        wave = 32.0 - 14.0 * math.sin((cx - 8.0) / 48.0 * 2.0 * math.pi)
        if abs(cy - wave) < 2.0:
            colour = (255, 255, 255)
        ramp = 50.0 - (cx - 8.0) * 0.7
        if abs(cy - ramp) < 1.6:
            colour = (255, 210, 90)
    return colour


SIGNS = {
    "database": ((60, 170, 100), (20, 100, 50), database),
    "curve": ((120, 90, 190), (60, 40, 120), curve),
}


def pixel(kind, size, x, y):
    top, bottom, sign = SIGNS[kind]
    s = size / 64.0
    cx, cy = (x + 0.5) / s, (y + 0.5) / s
    edge, colour = tile(cx, cy, top, bottom)
    if edge <= -0.5 * (1.0 / s):
        return (0, 0, 0, 0)
    alpha = int(255 * max(0.0, min(1.0, edge * s + 0.5)))
    return sign(cx, cy, colour) + (alpha,)


def png(kind, size):
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            rows.extend(pixel(kind, size, x, y))

    def chunk(name, data):
        body = name + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
            + chunk(b"IEND", b""))


def main():
    kind, output = sys.argv[1], sys.argv[2]
    sizes = (16, 32, 48, 64)
    images = [png(kind, s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(output, "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main()
