#!/usr/bin/python3
"""Draws Tarnwick's icon: two market lists side by side on a blue tile, an
orange arrow taking a row from one to the other. Writes app/icons/tarnwick.ico
(16, 32, 48 and 256 px) and the PNG files the Linux desktop entry and the Qt
window use. Pure Python (zlib and struct only), so anyone can draw it again:
    scripts/make-icon.py
"""
import os
import struct
import zlib

BLUE_TOP = (42, 110, 187)
BLUE_BOTTOM = (23, 74, 133)
WHITE = (250, 250, 250)
ROW = (42, 110, 187)
ORANGE = (243, 156, 18)


def in_round_rect(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def in_triangle(x, y, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


def colour_at(x, y, size):
    """The colour (RGBA) of the point x, y in [0, 1], or None outside the tile."""
    if not in_round_rect(x, y, 0.03, 0.03, 0.97, 0.97, 0.18):
        return None
    small = size <= 20
    colour = tuple(int(t + (b - t) * y) for t, b in zip(BLUE_TOP, BLUE_BOTTOM))
    for left, rows in ((0.13, (0.33, 0.48, 0.63)), (0.57, (0.33,))):
        if in_round_rect(x, y, left, 0.2, left + 0.3, 0.8, 0.04):
            colour = WHITE
            for top in rows if not small else rows[:2]:
                if left + 0.05 <= x <= left + 0.25 and top <= y <= top + (0.09 if small else 0.07):
                    colour = ROW
    if 0.34 <= x <= 0.58 and 0.535 <= y <= 0.625:
        colour = ORANGE
    if in_triangle(x, y, (0.56, 0.45), (0.56, 0.71), (0.74, 0.58)):
        colour = ORANGE
    return colour + (255,)


def render(size):
    """size x size RGBA pixels, each the mean of 4 x 4 samples."""
    pixels = []
    n = 4
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    c = colour_at((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size, size)
                    if c:
                        for i in range(3):
                            acc[i] += c[i] * c[3]
                        acc[3] += c[3]
            alpha = acc[3] / (n * n)
            if acc[3]:
                row.append(tuple(int(acc[i] / acc[3]) for i in range(3)) + (int(alpha),))
            else:
                row.append((0, 0, 0, 0))
        pixels.append(row)
    return pixels


def png(pixels):
    size = len(pixels)
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def bmp_entry(pixels):
    """A 32-bit DIB as an icon image holds it: BGRA rows bottom up, then the AND mask."""
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((p[2], p[1], p[0], p[3])) for row in reversed(pixels) for p in row)
    mask_row = ((size + 31) // 32) * 4
    mask = b""
    for row in reversed(pixels):
        bits = 0
        line = bytearray(mask_row)
        for x, p in enumerate(row):
            if p[3] == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(line)
    return header + colour + mask


def ico(images):
    entries = b""
    data = b""
    offset = 6 + 16 * len(images)
    for size, blob in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        data += blob
        offset += len(blob)
    return struct.pack("<HHH", 0, 1, len(images)) + entries + data


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "icons")
    os.makedirs(out, exist_ok=True)
    rendered = {size: render(size) for size in (16, 32, 48, 256)}
    images = [(s, bmp_entry(rendered[s])) for s in (16, 32, 48)] + [(256, png(rendered[256]))]
    with open(os.path.join(out, "tarnwick.ico"), "wb") as f:
        f.write(ico(images))
    for size in (48, 256):
        with open(os.path.join(out, "tarnwick-%d.png" % size), "wb") as f:
            f.write(png(rendered[size]))


if __name__ == "__main__":
    main()
