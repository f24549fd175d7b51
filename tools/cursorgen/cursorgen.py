#!/usr/bin/env python3
"""Draws the box cursors into resources/cursors (35 x 35 RGBA PNG, hot spot
at the centre pixel (17, 17), but (8, 8) for the zoom lenses): four
double-headed resize arrows, a closed hand, the annotation layer's sketch
cross and move arrows, the timeline's zoom-in and zoom-out lenses, the
layer bars' trim and position cursors (drawn about y 10, where their hot
spots lie), and the blade (its cut line from the top, about x 12 to 15,
where the bars' and the clips' hot spots lie). Run from the repository's top folder; the outputs are
committed. Only the standard library: shapes are polygons and ellipses,
filled white over a black outline, anti-aliased by 4 x 4 supersampling."""

import math
import struct
import zlib
from pathlib import Path

SIZE = 35
CENTRE = 17.5
SAMPLES = 4


def inside_polygon(x, y, polygon):
    hit = False
    j = len(polygon) - 1
    for i, (xi, yi) in enumerate(polygon):
        xj, yj = polygon[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def distance_to_segment(x, y, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def near_polygon(x, y, polygon, width):
    if inside_polygon(x, y, polygon):
        return True
    return any(distance_to_segment(x, y, polygon[i - 1], polygon[i]) <= width for i in range(len(polygon)))


def render(shapes, lines=()):
    """shapes: polygons filled white with a 1.5 px black outline; lines:
    black segments (a, b, width) drawn on top."""
    pixels = bytearray()
    for py in range(SIZE):
        pixels.append(0)  # PNG filter: none
        for px in range(SIZE):
            white = black = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    if any(distance_to_segment(x, y, a, b) <= w for a, b, w in lines):
                        black += 1
                    elif any(inside_polygon(x, y, shape) for shape in shapes):
                        white += 1
                    elif any(near_polygon(x, y, shape, 1.5) for shape in shapes):
                        black += 1
            total = SAMPLES * SAMPLES
            alpha = (white + black) / total
            grey = 0 if white + black == 0 else round(255 * white / (white + black))
            pixels += bytes((grey, grey, grey, round(255 * alpha)))
    return bytes(pixels)


def png(raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def arrow(angle_degrees):
    """A double-headed arrow through the centre, turned clockwise on screen."""
    half, shaft, head, head_length = 13.0, 1.5, 5.5, 6.0
    outline = [(-half, 0), (-half + head_length, -head), (-half + head_length, -shaft),
               (half - head_length, -shaft), (half - head_length, -head), (half, 0),
               (half - head_length, head), (half - head_length, shaft),
               (-half + head_length, shaft), (-half + head_length, head)]
    a = math.radians(angle_degrees)
    return [(CENTRE + x * math.cos(a) - y * math.sin(a), CENTRE + x * math.sin(a) + y * math.cos(a))
            for x, y in outline]


def ellipse(cx, cy, rx, ry, steps=40):
    return [(cx + rx * math.cos(2 * math.pi * i / steps), cy + ry * math.sin(2 * math.pi * i / steps))
            for i in range(steps)]


def closed_hand():
    fist = ellipse(CENTRE, CENTRE + 1.5, 9.0, 7.5)
    thumb = ellipse(CENTRE - 7.5, CENTRE + 3.0, 3.0, 4.0)
    knuckles = [((CENTRE + dx, CENTRE - 5.5), (CENTRE + dx, CENTRE - 1.0), 0.6) for dx in (-4.5, -1.5, 1.5, 4.5)]
    return render([fist, thumb], knuckles)


def cross():
    """Four thin arms around the hot spot, which stays clear."""
    arm, gap, half_width = 12.0, 3.0, 0.75
    arms = []
    for sign in (-1, 1):
        near, far = sorted((sign * gap, sign * arm))
        arms.append([(CENTRE + near, CENTRE - half_width), (CENTRE + far, CENTRE - half_width),
                     (CENTRE + far, CENTRE + half_width), (CENTRE + near, CENTRE + half_width)])
        arms.append([(CENTRE - half_width, CENTRE + near), (CENTRE + half_width, CENTRE + near),
                     (CENTRE + half_width, CENTRE + far), (CENTRE - half_width, CENTRE + far)])
    return render(arms)


def magnifier(plus):
    """A lens about the hot spot (8, 8) with its handle down to the right,
    and a plus or a minus in the lens."""
    cx = cy = 8.5
    lens = ellipse(cx, cy, 6.5, 6.5)
    d, half = math.sqrt(0.5), 1.6
    start, end = (cx + 5.5 * d, cy + 5.5 * d), (cx + 16.0 * d, cy + 16.0 * d)
    handle = [(start[0] - half * d, start[1] + half * d), (end[0] - half * d, end[1] + half * d),
              (end[0] + half * d, end[1] - half * d), (start[0] + half * d, start[1] - half * d)]
    lines = [((cx - 3.5, cy), (cx + 3.5, cy), 0.8)]
    if plus:
        lines.append(((cx, cy - 3.5), (cx, cy + 3.5), 0.8))
    return render([handle, lens], lines)


def bar_trim():
    """A bar edge with arrows pointing away from it on both sides."""
    y, half = 10.0, 1.0
    edge = [(16.5, 1.5), (18.5, 1.5), (18.5, 18.5), (16.5, 18.5)]
    left = [(6.0, y), (12.0, y - 5.0), (12.0, y - half), (15.0, y - half), (15.0, y + half), (12.0, y + half),
            (12.0, y + 5.0)]
    right = [(29.0, y), (23.0, y - 5.0), (23.0, y - half), (20.0, y - half), (20.0, y + half), (23.0, y + half),
             (23.0, y + 5.0)]
    return render([edge, left, right])


def bar_position():
    """A double-headed arrow across a short bar: the layer moves in time."""
    y, half, head = 10.0, 1.5, 5.5
    arrow_shape = [(3.0, y), (9.0, y - head), (9.0, y - half), (21.0, y - half), (21.0, y - head), (27.0, y),
                   (21.0, y + head), (21.0, y + half), (9.0, y + half), (9.0, y + head)]
    block = [(10.0, y + 3.5), (20.0, y + 3.5), (20.0, y + 8.5), (10.0, y + 8.5)]
    return render([arrow_shape, block])


def blade():
    """A cut line from the top edge with a razor blade beside it."""
    line = [(12.0, 0.0), (15.5, 0.0), (15.5, 24.0), (12.0, 24.0)]
    razor = [(17.0, 4.0), (27.0, 4.0), (30.0, 9.5), (27.0, 15.0), (17.0, 15.0)]
    return render([line, razor])


def main():
    folder = Path("resources/cursors")
    folder.mkdir(parents=True, exist_ok=True)
    pictures = {
        "cur_resizeeastwest": render([arrow(0)]),
        "cur_resizenorthsouth": render([arrow(90)]),
        "cur_resizenortheastsouthwest": render([arrow(-45)]),
        "cur_resizenorthwestsoutheast": render([arrow(45)]),
        "cur_closedhand": closed_hand(),
        "cur_cross": cross(),
        "cur_move": render([arrow(0), arrow(90)]),
        "cur_zoomin": magnifier(True),
        "cur_zoomout": magnifier(False),
        "cur_qv_trim": bar_trim(),
        "cur_qv_position": bar_position(),
        "cur_qv_blade": blade(),
    }
    for name, raw in pictures.items():
        (folder / f"{name}.png").write_bytes(png(raw))


if __name__ == "__main__":
    main()
