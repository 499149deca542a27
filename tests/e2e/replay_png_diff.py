#!/usr/bin/env python3
"""replay_png_diff.py A.png B.png MAX_FRACTION: compares two PNG pictures of
the same size (8-bit RGB or RGBA, not interlaced) and prints the fraction of
pixels that differ by more than 8 in a channel. Exits 0 when it is at most
MAX_FRACTION, 1 when it is more or the sizes differ, 2 when a file cannot be
read (naming it)."""
import struct
import sys
import zlib


def read_png(path):
    try:
        data = open(path, "rb").read()
    except OSError as error:
        sys.exit(f"{path}: {error.strerror}")
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        print(f"{path}: not a PNG file", file=sys.stderr)
        sys.exit(2)
    pos, idat, header = 8, b"", None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if not header or header[2] != 8 or header[3] not in (2, 6) or header[6] != 0:
        print(f"{path}: only 8-bit RGB or RGBA pictures without interlacing", file=sys.stderr)
        sys.exit(2)
    width, height, channels = header[0], header[1], 3 if header[3] == 2 else 4
    raw, stride = zlib.decompress(idat), width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(row)
        previous = row
    return width, height, channels, rows


def main():
    a, b = read_png(sys.argv[1]), read_png(sys.argv[2])
    limit = float(sys.argv[3])
    if a[:2] != b[:2]:
        print(f"sizes differ: {a[0]}x{a[1]} and {b[0]}x{b[1]}")
        return 1
    width, height = a[0], a[1]
    differing = 0
    for y in range(height):
        ra, rb = a[3][y], b[3][y]
        for x in range(width):
            pa, pb = x * a[2], x * b[2]
            if any(abs(ra[pa + k] - rb[pb + k]) > 8 for k in range(3)):
                differing += 1
    fraction = differing / (width * height)
    print(f"{differing} of {width * height} pixels differ ({fraction:.4f})")
    return 0 if fraction <= limit else 1


if __name__ == "__main__":
    sys.exit(main())
