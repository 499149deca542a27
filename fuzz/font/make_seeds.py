#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_font_face into corpus_face/.

Two kinds of input reach the face loader (see face_fuzzer.cpp):
  - a face file itself (it starts with a TrueType or OpenType tag): here a
    tiny face of our own with three square-ish glyphs, whole and cut short;
  - a damage recipe for the DejaVu Sans face the build uses: 4 bytes of
    truncation (big-endian; 0 keeps the whole file), then 5-byte edits
    (a big-endian offset, taken modulo the file's size, and the byte to put
    there).
Run it again after changing it; the fuzzer finds its way from these.
"""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus_face")


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def glyph(contours):
    """A simple glyph of straight contours, points in font units."""
    points = [p for c in contours for p in c]
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    out = struct.pack(">hhhhh", len(contours), min(xs), min(ys), max(xs), max(ys))
    end = -1
    for c in contours:
        end += len(c)
        out += struct.pack(">H", end)
    out += struct.pack(">H", 0)  # no instructions
    out += bytes([1] * len(points))  # on-curve, 16-bit deltas
    x = y = 0
    for px, _ in points:
        out += struct.pack(">h", px - x)
        x = px
    for _, py in points:
        out += struct.pack(">h", py - y)
        y = py
    return out + b"\0" * (len(out) % 2)


def tiny_face():
    upem = 1000
    glyphs = [
        b"",  # .notdef: empty
        glyph([[(100, 0), (100, 700), (500, 700), (500, 0)], [(200, 100), (400, 100), (400, 600), (200, 600)]]),
        glyph([[(250, 0), (250, 700), (350, 700), (350, 0)]]),
        glyph([[(0, -200), (300, 500), (600, -200)]]),
    ]
    chars = {ord("0"): 1, ord("1"): 2, ord("A"): 3}
    glyf = b"".join(glyphs)
    loca = b""
    offset = 0
    for g in glyphs:
        loca += struct.pack(">I", offset)
        offset += len(g)
    loca += struct.pack(">I", offset)
    n = len(glyphs)
    head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, upem, 0, 0,
                       0, -200, 600, 700, 0, 8, 2, 1, 0)
    hhea = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, 800, -200, 0, 600, 0, 0, 600, 1, 0, 0,
                       0, 0, 0, 0, 0, n)
    maxp = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, n, 16, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0)
    hmtx = b"".join(struct.pack(">Hh", 600, 50) for _ in range(n))
    # cmap format 4 with one segment per character and the closing one.
    codes = sorted(chars)
    segs = len(codes) + 1
    ends = codes + [0xFFFF]
    starts = codes + [0xFFFF]
    deltas = [(chars[c] - c) & 0xFFFF for c in codes] + [1]
    sub = struct.pack(">HHHHHHH", 4, 0, 0, segs * 2, 2, 0, 0)
    sub += b"".join(struct.pack(">H", e) for e in ends) + b"\0\0"
    sub += b"".join(struct.pack(">H", s) for s in starts)
    sub += b"".join(struct.pack(">H", d) for d in deltas)
    sub += b"\0\0" * segs
    sub = sub[:2] + struct.pack(">H", len(sub)) + sub[4:]
    cmap = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub
    name_text = "Seed".encode("utf-16-be")
    name = struct.pack(">HHH", 0, 1, 18) + struct.pack(">HHHHHH", 3, 1, 0x409, 1, len(name_text), 0) + name_text
    post = struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0)
    tables = {b"cmap": cmap, b"glyf": glyf, b"head": head, b"hhea": hhea, b"hmtx": hmtx,
              b"loca": loca, b"maxp": maxp, b"name": name, b"post": post}
    count = len(tables)
    out = struct.pack(">IHHHH", 0x00010000, count, 128, 3, count * 16 - 128)
    offset = 12 + 16 * count
    body = b""
    for tag in sorted(tables):
        data = tables[tag]
        out += tag + struct.pack(">III", checksum(data), offset, len(data))
        padded = data + b"\0" * (-len(data) % 4)
        body += padded
        offset += len(padded)
    return out + body


def main():
    os.makedirs(HERE, exist_ok=True)
    face = tiny_face()
    seeds = {
        "tiny_face.ttf": face,
        "tiny_face_cut.ttf": face[: len(face) * 3 // 4],
        "dejavu_whole.recipe": struct.pack(">I", 0),
        "dejavu_half.recipe": struct.pack(">I", 370000),
        "dejavu_bad_glyphs.recipe": struct.pack(">I", 0)
        + b"".join(struct.pack(">IB", 200000 + 977 * i, 0xFF) for i in range(40)),
        "dejavu_bad_directory.recipe": struct.pack(">I", 0) + struct.pack(">IB", 20, 0x7F) + struct.pack(">IB", 28, 0xFF),
    }
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
