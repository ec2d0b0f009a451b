#!/usr/bin/env python3
"""Writes torus.stl: a closed torus (major radius 3, minor radius 1) of
64 x 32 quads split into 4096 outward-facing triangles, as binary STL whose
header begins with "solid" (a binary file must be told by its size)."""
import math
import struct
import sys

U, V, R, r = 64, 32, 3.0, 1.0

def vertex(i, j):
    u = 2 * math.pi * (i % U) / U
    v = 2 * math.pi * (j % V) / V
    return ((R + r * math.cos(v)) * math.cos(u), (R + r * math.cos(v)) * math.sin(u), r * math.sin(v))

def main(path):
    facets = []
    for i in range(U):
        for j in range(V):
            a, b, c, d = vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1), vertex(i, j + 1)
            # u grows anticlockwise about z and v outwards over the tube:
            # a, b, c runs anticlockwise seen from outside.
            facets += [(a, b, c), (a, c, d)]
    header = b"solid torus from make_torus_stl.py".ljust(80, b" ")
    with open(path, "wb") as out:
        out.write(header + struct.pack("<I", len(facets)))
        for facet in facets:
            out.write(struct.pack("<3f", 0, 0, 0))
            for p in facet:
                out.write(struct.pack("<3f", *p))
            out.write(b"\0\0")

main(sys.argv[1] if len(sys.argv) > 1 else "torus.stl")
