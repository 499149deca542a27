#!/bin/bash
# play-window runs level01 offscreen for 180 frames: the last frame must
# show the sky over most of the window and many pixels of at least three
# shape colours (shapes placed by the level and shapes the cannons shot).
# A level that does not exist fails with its name on stderr.
set -u
bin=$(dirname "$TARBELL_TOOL")
shot="$E2E_TMP/play.png"
if ! "$TARBELL_TOOL" play-window "$bin/data/levels/level01.xml" --root "$bin" --frames 180 \
        --screenshot "$shot" >"$E2E_TMP/out" 2>"$E2E_TMP/log"; then
    echo "play-window failed:"; tail -n 20 "$E2E_TMP/log"; exit 1
fi
python3 - "$shot" <<'PY' || exit 1
import struct, sys, zlib

def read_png(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        sys.exit(f"{path}: not a PNG")
    pos, idat = 8, b''
    while pos < len(data):
        size, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
            if depth != 8 or colour not in (2, 6):
                sys.exit(f"{path}: want 8-bit RGB or RGBA, not depth {depth} colour type {colour}")
        elif kind == b'IDAT':
            idat += body
        pos += 12 + size
    bpp = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(idat), width * bpp
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, bpp, rows

width, height, bpp, rows = read_png(sys.argv[1])
counts = {'sky': 0, 'red': 0, 'yellow': 0, 'blue': 0, 'purple': 0}
for row in rows:
    for x in range(0, width * bpp, bpp):
        r, g, b = row[x], row[x + 1], row[x + 2]
        if r > 150 and g < 80 and b < 80:
            counts['red'] += 1
        elif r > 180 and g > 130 and b < 70:
            counts['yellow'] += 1
        elif b > 150 and r < 60 and g < 140:
            counts['blue'] += 1
        elif r > 90 and b > 130 and g < 80:
            counts['purple'] += 1
        elif b > 200 and 60 < r < 210 and g > 150:
            counts['sky'] += 1
print(f"{width}x{height}", counts)
shapes = counts['red'] + counts['yellow'] + counts['blue'] + counts['purple']
colours = sum(1 for k in ('red', 'yellow', 'blue', 'purple') if counts[k] >= 3000)
if (width, height) != (960, 640):
    sys.exit("the screenshot is not 960x640")
if counts["sky"] < 250000:
    sys.exit("too little sky: the background is missing or misplaced")
if shapes < 40000 or colours < 3:
    sys.exit(f"too few shape pixels ({shapes}, {colours} colours): shapes were not shot or not drawn")
PY

if "$TARBELL_TOOL" play-window "$bin/data/levels/no_such_level.xml" --root "$bin" --frames 3 \
        >"$E2E_TMP/out" 2>"$E2E_TMP/log"; then
    echo "a missing level was played"; exit 1
fi
grep -q "data/levels/no_such_level.xml" "$E2E_TMP/log" || { echo "the error does not name the level:"; cat "$E2E_TMP/log"; exit 1; }
echo ok
