#!/usr/bin/env python3
"""Writes palkeep.ico: the program's picture (two friends side by side) at 16, 24, 32 and
48 pixels, drawn on the same 48-unit grid as the Linux icon. Run it again after changing the
picture and commit the result:  python3 src/win32/make_icon.py src/win32/palkeep.ico"""

import struct
import sys

BACKGROUND = (0x1F, 0x5F, 0xA8)
SAMPLES = 8  # per pixel and axis, for smooth edges


def in_rounded_rect(x, y, left, top, width, height, radius):
    if not (left <= x <= left + width and top <= y <= top + height):
        return False
    cx = min(max(x, left + radius), left + width - radius)
    cy = min(max(y, top + radius), top + height - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def in_person(x, y, centre, top, grow):
    """Head and shoulders centred at `centre`; `grow` widens the outline by that many units."""
    head = (x - centre) ** 2 + (y - top - 7) ** 2 <= (7 + grow) ** 2
    body = in_rounded_rect(x, y, centre - 12 - grow, top + 16 - grow, 24 + 2 * grow, 20 + 2 * grow, 10 + grow)
    return head or body


# Painted in order, each over the ones before: the tile, then each friend with a rim of the
# tile's colour that keeps the two apart where they overlap.
LAYERS = [
    (BACKGROUND, lambda x, y: in_rounded_rect(x, y, 1, 1, 46, 46, 9)),
    (BACKGROUND, lambda x, y: in_person(x, y, 31, 7, 1)),
    ((0xF2, 0xC1, 0x4E), lambda x, y: in_person(x, y, 31, 7, 0)),
    (BACKGROUND, lambda x, y: in_person(x, y, 18, 11, 1)),
    ((0xFF, 0xFF, 0xFF), lambda x, y: in_person(x, y, 18, 11, 0)),
]


def pixel(px, py, size):
    """Straight-alpha (r, g, b, a) of one pixel, a from 0 to 1."""
    r = g = b = a = 0.0
    for colour, inside in LAYERS:
        hits = 0
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                x = (px + (sx + 0.5) / SAMPLES) * 48 / size
                y = (py + (sy + 0.5) / SAMPLES) * 48 / size
                hits += inside(x, y)
        cover = hits / SAMPLES ** 2
        if cover == 0:
            continue
        out = cover + a * (1 - cover)
        r, g, b = ((c * cover + old * a * (1 - cover)) / out for c, old in zip(colour, (r, g, b)))
        a = out
    return r, g, b, a


def dib(size):
    """A 32-bit bottom-up DIB with its AND mask, as an icon entry holds it."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for py in reversed(range(size)):
        row = bytearray()
        for px in range(size):
            r, g, b, a = pixel(px, py, size)
            row += bytes((round(b), round(g), round(r), round(a * 255)))
        rows.append(bytes(row))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytes(mask_stride * size)  # the alpha channel decides; the mask shows everything
    return header + b"".join(rows) + mask


def icon(sizes):
    images = [dib(size) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as file:
        file.write(icon([16, 24, 32, 48]))
