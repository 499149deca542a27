#!/usr/bin/env python3
"""Writes the small pictures of the end-to-end scene (tests/data/e2e/pictures).

Run it again only to change them; the expected pixels in view_pixels.sh
follow from the values below.
"""
import os
import struct
import sys
import zlib


def png(path, width, height, rows, alpha):
    """rows: list of rows, each a list of (r, g, b) or (r, g, b, a) tuples, top row first."""
    raw = b"".join(b"\0" + b"".join(bytes(px) for px in row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    colour_type = 6 if alpha else 2
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


def main(folder):
    os.makedirs(folder, exist_ok=True)
    # 8 x 8 opaque red with a green top-left and a blue bottom-right pixel:
    # shows orientation and that every texel lands on one pixel.
    red = (200, 30, 40)
    rows = [[red] * 8 for _ in range(8)]
    rows[0][0] = (10, 220, 30)
    rows[7][7] = (30, 40, 230)
    png(os.path.join(folder, "marked8.png"), 8, 8, rows, False)
    # 8 x 8 plain yellow, for the aligned images (filtering cannot change it).
    png(os.path.join(folder, "yellow8.png"), 8, 8, [[(240, 220, 20)] * 8 for _ in range(8)], False)
    # 4 x 4 blue at half alpha (128), blended over what lies below.
    png(os.path.join(folder, "glass4.png"), 4, 4, [[(0, 0, 255, 128)] * 4 for _ in range(4)], True)
    # 6 x 6 white frame whose centre 2 x 2 is fully transparent.
    rows = [[(255, 255, 255, 255)] * 6 for _ in range(6)]
    for y in (2, 3):
        for x in (2, 3):
            rows[y][x] = (255, 255, 255, 0)
    png(os.path.join(folder, "hole6.png"), 6, 6, rows, True)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "e2e", "pictures"))
