#!/usr/bin/env python3
"""Writes the golden surface files byte by byte from the file rules.

The surface: the unit square of points 1 (0,0,0), 2 (1,0,1), 3 (1,1,2),
4 (0,1,3); edges 1-2, 2-3, 3-4, 1-4, 1-3 (the diagonal, hard); triangle 1
runs 1-2, 2-3, 3-1 (edge refs 1, 2, -5, colour 300), triangle 2 runs 1-3,
3-4, 4-1 (refs 5, 3, -4, colour 5). One stored surface (full form only):
points (0,0,5), (2,0,5), (0,2,5), edges 1-2, 2-3, 1-3, triangle refs
1, 2, -3, properties mark=design, revision=2, active=0.
"""
import struct

HEADER = b"#Morwick DTM $Revision: 21435 $\n"
POINTS = [(0, 0, 0), (1, 0, 1), (1, 1, 2), (0, 1, 3)]
EDGES = [(1, 2, False), (2, 3, False), (3, 4, False), (1, 4, False), (1, 3, True)]
TRIANGLES_BY_EDGES = [((1, 2, -5), 300), ((5, 3, -4), 5)]
TRIANGLES_BY_POINTS = [((1, 2, 3), 300), ((1, 3, 4), 5)]


def rec(tag, payload):
    return bytes([tag, len(payload)]) + payload


def point(tag, n, p):
    return rec(tag, struct.pack("<iddd", n, *p))


def edge(tag, n, a, b, hard, mark=0):
    return rec(tag, struct.pack("<iiidBB4x", n, a, b, 0.0, 1 if hard else 0, mark))


def triangle(tag, refs, colour):
    out = rec(tag, struct.pack("<iiiB", *refs, colour if colour < 256 else 7))
    if colour >= 256:
        out += rec(17, struct.pack("<H", colour))
    return out


def head():
    return rec(0, HEADER + b"\0" * (255 - len(HEADER))) + rec(20, struct.pack("<dB", 1e-6, 0))


def full():
    out = head()
    out += b"".join(point(1, i + 1, p) for i, p in enumerate(POINTS))
    out += b"".join(edge(15, i + 1, a, b, h) for i, (a, b, h) in enumerate(EDGES))
    out += b"".join(triangle(3, r, c) for r, c in TRIANGLES_BY_EDGES)
    out += bytes([7, 13])
    out += b"".join(point(9, i + 1, p) for i, p in enumerate([(0, 0, 5), (2, 0, 5), (0, 2, 5)]))
    out += b"".join(edge(16, i + 1, a, b, False) for i, (a, b) in enumerate([(1, 2), (2, 3), (1, 3)]))
    out += triangle(11, (1, 2, -3), 0)
    for text in (b"mark=design", b"revision=2", b"active=0"):
        out += rec(13, text + b"\0")
    out += bytes([8, 13])
    return out


def compact():
    out = head()
    out += b"".join(point(1, i + 1, p) for i, p in enumerate(POINTS))
    out += edge(15, 1, 1, 3, True)
    out += b"".join(triangle(4, r, c) for r, c in TRIANGLES_BY_POINTS)
    return out


def text():
    lines = [HEADER.decode()]
    lines += ["PNT,%d,%.8f,%.8f,%.8f\n" % (i + 1, *p) for i, p in enumerate(POINTS)]
    lines += ["EDG,%d,%d,%d,%.8f\n" % (i + 1, a, b, 0.0) for i, (a, b, _) in enumerate(EDGES)]
    lines += ["TRI,%d,%d,%d,%d\n" % (*r, c) for r, c in TRIANGLES_BY_EDGES]
    return "".join(lines).encode()


def fault():
    # Every edge of the square, in edge order, lower point first.
    lines = ["#Tervox DTM 12.00 User defined fault file.\n"]
    for a, b, _ in EDGES:
        pa, pb = POINTS[a - 1], POINTS[b - 1]
        lines.append("S%.6f %.6f %.6f tin\n" % pa)
        lines.append(" %.6f %.6f %.6f\n" % pb)
    return "".join(lines).encode()


for name, data in (("square_full.tin", full()), ("square_compact.tin", compact()),
                   ("square_text.tin", text()), ("square.flt", fault())):
    with open(name, "wb") as f:
        f.write(data)
