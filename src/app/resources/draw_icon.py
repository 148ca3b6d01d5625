#!/usr/bin/env python3
"""Draws the program's icon (tarnwick.png, 128 x 128): a globe on a blue
tile with an orange arrow into a tray, the page and its harvest. Plain
Python: shapes sampled 4 x 4 per pixel, written as an RGBA PNG."""
import math
import struct
import sys
import zlib

SIZE, SS = 128, 4


def inside_rounded(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and x0 <= x <= x1 and y0 <= y <= y1


def ring(x, y, cx, cy, rx, ry, w):
    d = math.hypot((x - cx) / rx, (y - cy) / ry)
    return abs(d - 1) * min(rx, ry) <= w / 2


def colour(x, y):
    """The colour at a point (0..128), or None for transparent."""
    if not inside_rounded(x, y, 4, 4, 124, 124, 22):
        return None
    t = y / SIZE
    col = (int(0x2a + (0x12 - 0x2a) * t), int(0x7b + (0x4a - 0x7b) * t), int(0xe0 + (0x9c - 0xe0) * t))
    cx, cy, r = 56, 54, 34
    white = (255, 255, 255)
    if ring(x, y, cx, cy, r, r, 6):
        col = white
    elif math.hypot(x - cx, y - cy) < r:
        if ring(x, y, cx, cy, r * 0.45, r, 4) or abs(y - cy) <= 2 or abs(x - cx) <= 2:
            col = white
        elif abs(abs(y - cy) - r * 0.55) <= 1.8:
            col = white
    orange = (0xff, 0x9a, 0x1f)
    # The arrow: a shaft and a head pointing down into the tray.
    ax = 96
    if ax - 5 <= x <= ax + 5 and 64 <= y <= 92:
        col = orange
    if 84 <= y <= 104 and abs(x - ax) <= (104 - y) * 0.85:
        col = orange
    # The tray below the arrow.
    if 106 <= y <= 112 and 76 <= x <= 116:
        col = orange
    return col


def main(path):
    rows = []
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            acc = [0, 0, 0, 0]
            for sy in range(SS):
                for sx in range(SS):
                    c = colour(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                    if c:
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
                        acc[3] += 1
            n = acc[3]
            if n:
                row += bytes([acc[0] // n, acc[1] // n, acc[2] // n, 255 * n // (SS * SS)])
            else:
                row += bytes(4)
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tarnwick.png")
