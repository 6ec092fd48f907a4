#!/usr/bin/env python3
"""Draws the analyser's icon and writes it as a Windows icon file holding
PNG images of 16, 32, 48 and 64 pixels: a rounded blue tile with two bus
lines and a white signal trace across them."""

import math
import struct
import sys
import zlib


def pixel(size, x, y):
    s = size / 64.0
    cx, cy = (x + 0.5) / s, (y + 0.5) / s
    # Rounded tile, radius 12, with a soft edge.
    r = 12.0
    dx = max(r - cx, 0.0, cx - (64.0 - r))
    dy = max(r - cy, 0.0, cy - (64.0 - r))
    edge = r - math.hypot(dx, dy)
    if edge <= -0.5 * (1.0 / s):
        return (0, 0, 0, 0)
    alpha = int(255 * max(0.0, min(1.0, edge * s + 0.5)))
    shade = cy / 64.0
    colour = (int(40 + 30 * (1 - shade)), int(90 + 40 * (1 - shade)), int(170 + 40 * (1 - shade)))
    # The bus: two horizontal lines (CAN high and low).
    for line_y in (46.0, 52.0):
        if abs(cy - line_y) < 1.2 and 8.0 < cx < 56.0:
            colour = (150, 200, 255)
    # A signal trace: square-ish pulses smoothed by a sine.
    wave = 28.0 - 12.0 * math.tanh(3.0 * math.sin((cx - 8.0) / 48.0 * 4.0 * math.pi))
    if 8.0 <= cx <= 56.0 and abs(cy - wave) < 2.2:
        colour = (255, 255, 255)
    return colour + (alpha,)


def png(size):
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            rows.extend(pixel(size, x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
            + chunk(b"IEND", b""))


def ico(sizes):
    images = [png(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as f:
        f.write(ico([16, 32, 48, 64]))
