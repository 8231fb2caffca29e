#!/usr/bin/env python3
"""Draws the window pictures (coin, haptics toggle, buttons, the start window's hand) and the
way doors' signs into assets/ as PNG files.

Plain Python: anti-aliased shapes from signed distances, written with zlib. Run from the
repository root: python3 tools/ui_textures.py [ASSETS] (default: the assets folder)
"""
import math
import os
import struct
import sys
import zlib

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "assets")


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            r, g, b, a = pixel(x + 0.5, y + 0.5)
            rows += bytes(max(0, min(255, int(round(c * 255)))) for c in (r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def cover(distance):
    """Coverage of a pixel whose centre lies `distance` outside a shape's edge."""
    return max(0.0, min(1.0, 0.5 - distance))


def over(top, bottom):
    """`top` (straight alpha) composited over `bottom`."""
    ta, ba = top[3], bottom[3]
    a = ta + ba * (1 - ta)
    if a <= 0:
        return (0, 0, 0, 0)
    return tuple((top[i] * ta + bottom[i] * ba * (1 - ta)) / a for i in range(3)) + (a,)


def with_alpha(color, alpha):
    return color[:3] + (color[3] * alpha,)


def rounded_box(x, y, cx, cy, hw, hh, radius):
    qx = abs(x - cx) - (hw - radius)
    qy = abs(y - cy) - (hh - radius)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - radius


def coin(x, y):
    size = 128
    c = size / 2
    d = math.hypot(x - c, y - c)
    px = (0, 0, 0, 0)
    px = over(with_alpha((0.55, 0.33, 0.02, 1), cover(d - 62)), px)           # dark rim
    px = over(with_alpha((0.98, 0.73, 0.10, 1), cover(d - 56)), px)           # gold face
    px = over(with_alpha((1.00, 0.86, 0.30, 1), cover(d - 44)), px)           # raised centre
    px = over(with_alpha((0.85, 0.55, 0.05, 1), cover(abs(d - 44) - 2.5)), px)  # inner ring
    # A five-pointed star in the centre.
    angle = math.atan2(c - y, x - c)
    sector = (angle + math.pi / 2) % (2 * math.pi / 5) - math.pi / 5
    radius = 26 * (0.55 + 0.45 * abs(math.cos(sector * 2.5)) ** 3)
    px = over(with_alpha((0.80, 0.48, 0.02, 1), cover(d - radius)), px)
    # Shine, top left.
    shine = math.hypot(x - 44, y - 40) - 14
    px = over(with_alpha((1, 1, 0.9, 0.55), cover(shine)), px)
    return px


def toggle(on):
    face = (0.20, 0.75, 0.35, 1) if on else (0.55, 0.55, 0.58, 1)

    def pixel(x, y):
        px = (0, 0, 0, 0)
        px = over(with_alpha((0, 0, 0, 0.35), cover(rounded_box(x, y, 64, 68, 58, 58, 24))), px)
        px = over(with_alpha(face, cover(rounded_box(x, y, 64, 62, 58, 58, 24))), px)
        # A phone.
        px = over(with_alpha((1, 1, 1, 1), cover(rounded_box(x, y, 64, 62, 17, 30, 6))), px)
        px = over(with_alpha(face, cover(rounded_box(x, y, 64, 58, 11, 20, 2))), px)
        if on:  # vibration waves either side
            for side in (-1, 1):
                for k, off in enumerate((28, 38)):
                    d = math.hypot(x - 64, (y - 62) * 0.8)
                    arc = abs(d - off) - 2.5
                    if (x - 64) * side > 18 and abs(y - 62) < 18 - k * 2:
                        px = over(with_alpha((1, 1, 1, 1), cover(arc)), px)
        else:  # a slash
            t = ((x - 34) * 0.7071 + (y - 32) * 0.7071)
            n = abs((x - 34) * 0.7071 - (y - 32) * 0.7071)
            if -4 < t < 88:
                px = over(with_alpha((0.85, 0.15, 0.15, 1), cover(n - 5)), px)
        return px

    return pixel


def sound_toggle(on):
    face = (0.20, 0.55, 0.90, 1) if on else (0.55, 0.55, 0.58, 1)

    def pixel(x, y):
        px = (0, 0, 0, 0)
        px = over(with_alpha((0, 0, 0, 0.35), cover(rounded_box(x, y, 64, 68, 58, 58, 24))), px)
        px = over(with_alpha(face, cover(rounded_box(x, y, 64, 62, 58, 58, 24))), px)
        # A loudspeaker: a box and a cone opening to the right.
        px = over(with_alpha((1, 1, 1, 1), cover(rounded_box(x, y, 44, 62, 9, 12, 2))), px)
        cone = max(x - 70, 46 - x, abs(y - 62) - 8 - (x - 46) * 0.75)
        px = over(with_alpha((1, 1, 1, 1), cover(cone)), px)
        if on:  # sound waves
            for off in (16, 28):
                d = math.hypot(x - 70, y - 62)
                if x > 74 and abs(y - 62) < (x - 70) * 1.2:
                    px = over(with_alpha((1, 1, 1, 1), cover(abs(d - off) - 2.5)), px)
        else:  # a slash
            t = ((x - 34) * 0.7071 + (y - 32) * 0.7071)
            n = abs((x - 34) * 0.7071 - (y - 32) * 0.7071)
            if -4 < t < 88:
                px = over(with_alpha((0.85, 0.15, 0.15, 1), cover(n - 5)), px)
        return px

    return pixel


def button(face, width=512, height=160):
    hw, hh = width / 2 - 6, height / 2 - 10
    dark = tuple(c * 0.7 for c in face[:3]) + (1,)

    def pixel(x, y):
        px = (0, 0, 0, 0)
        px = over(with_alpha(dark, cover(rounded_box(x, y, width / 2, height / 2 + 6, hw, hh, hh))), px)
        px = over(with_alpha(face, cover(rounded_box(x, y, width / 2, height / 2 - 2, hw, hh, hh))), px)
        gloss = rounded_box(x, y, width / 2, height / 2 - 26, hw - 24, hh * 0.35, hh * 0.35)
        px = over(with_alpha((1, 1, 1, 0.22), cover(gloss)), px)
        return px

    return pixel


def bar(x, y):
    return with_alpha((1, 1, 1, 1), cover(rounded_box(x, y, 128, 16, 124, 12, 12)))


def capsule(x, y, ax, ay, bx, by, r):
    """Signed distance from (x, y) to a capsule round the segment a-b."""
    px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
    t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - dx * t, py - dy * t) - r


def smooth_union(a, b, k):
    h = max(0.0, min(1.0, 0.5 + 0.5 * (b - a) / k))
    return b + (a - b) * h - k * h * (1 - h)


def sign(shape, size=128, spread=14):
    """A sign's picture: white, its alpha the signed distance to `shape` (in units of the
    picture's width, negative inside) as the Sign shader reads it: 0.5 on the edge, falling to 0
    `spread` pixels outside, so the sign stays crisp and takes an outline at any size."""
    def pixel(x, y):
        d = shape(x / size, y / size) * size
        return (1, 1, 1, max(0.0, min(1.0, 0.5 - d / (2 * spread))))
    return pixel


def wing(x, y):
    """A raised wing: its leading edge sweeping up to the tip, feathers hanging from it."""
    d = smooth_union(capsule(x, y, 0.12, 0.58, 0.50, 0.32, 0.085),
                     capsule(x, y, 0.50, 0.32, 0.90, 0.12, 0.07), 0.05)
    for (ax, ay, bx, by, r) in ((0.86, 0.16, 0.70, 0.60, 0.055), (0.72, 0.22, 0.54, 0.70, 0.06),
                                (0.57, 0.29, 0.38, 0.74, 0.065), (0.42, 0.38, 0.24, 0.74, 0.07)):
        d = smooth_union(d, capsule(x, y, ax, ay, bx, by, r), 0.03)
    return d


def fin(x, y):
    """A fish with its fins: the body, a forked tail, a dorsal fin; an eye cut out."""
    body = (math.hypot((x - 0.42) / 0.30, (y - 0.52) / 0.19) - 1) * 0.19
    d = smooth_union(body, capsule(x, y, 0.68, 0.52, 0.90, 0.30, 0.07), 0.05)
    d = smooth_union(d, capsule(x, y, 0.68, 0.52, 0.90, 0.74, 0.07), 0.05)
    d = smooth_union(d, capsule(x, y, 0.34, 0.38, 0.50, 0.22, 0.06), 0.05)
    eye = math.hypot(x - 0.26, y - 0.48) - 0.035
    return max(d, -eye)


def hand(x, y):
    """A hand pointing up, white with a dark rim: the finger that slides on the start window."""
    u, v = x / 160, y / 160
    d = capsule(u, v, 0.42, 0.16, 0.42, 0.56, 0.085)                      # the index finger
    d = smooth_union(d, rounded_box(u, v, 0.55, 0.70, 0.22, 0.20, 0.10), 0.06)  # the palm
    for cx in (0.58, 0.72):                                                # folded fingers
        d = smooth_union(d, capsule(u, v, cx, 0.50, cx, 0.58, 0.075), 0.03)
    d = smooth_union(d, capsule(u, v, 0.34, 0.70, 0.22, 0.56, 0.07), 0.04)   # the thumb
    d *= 160
    px = (0, 0, 0, 0)
    px = over(with_alpha((0, 0, 0, 0.3), cover(d - 9)), px)                # soft shadow
    px = over(with_alpha((0.13, 0.16, 0.28, 1), cover(d - 5)), px)         # rim
    px = over(with_alpha((1, 1, 1, 1), cover(d)), px)
    return px


def main():
    write_png(os.path.join(ROOT, "Coin.png"), 128, 128, coin)
    textures = os.path.join(ROOT, "UI", "Textures")
    write_png(os.path.join(textures, "VibratorOn.png"), 128, 128, toggle(True))
    write_png(os.path.join(textures, "VibratorOff.png"), 128, 128, toggle(False))
    write_png(os.path.join(textures, "SoundOn.png"), 128, 128, sound_toggle(True))
    write_png(os.path.join(textures, "SoundOff.png"), 128, 128, sound_toggle(False))
    write_png(os.path.join(textures, "ButtonGreen.png"), 512, 160, button((0.22, 0.78, 0.36, 1)))
    write_png(os.path.join(textures, "ButtonOrange.png"), 512, 160, button((1.0, 0.55, 0.15, 1)))
    write_png(os.path.join(textures, "Bar.png"), 256, 32, bar)
    write_png(os.path.join(textures, "Hand.png"), 160, 160, hand)
    signs = os.path.join(ROOT, "Textures", "Signs")
    write_png(os.path.join(signs, "Wing.png"), 128, 128, sign(wing))
    write_png(os.path.join(signs, "Fin.png"), 128, 128, sign(fin))


if __name__ == "__main__":
    main()
