#!/usr/bin/env python3
"""Writes the terrain fixtures beside this script from the Jacksboro fault
elevation model in Debian's python-matplotlib-data package:

  apt-get download python-matplotlib-data && dpkg-deb -x python-matplotlib-data_*.deb pkg
  ./make_jacksboro.py pkg/usr/share/matplotlib/mpl-data/sample_data/jacksboro_fault_dem.npz

Run once when the fixtures are prepared, not by the tests. Needs only the
standard library. Plan coordinates are metres on a local grid (the model's
cells are 3 arc-seconds, taken as 74.32 m east-west and 92.46 m
north-south at its latitude), offset to survey-sized values.
"""
import ast
import random
import struct
import sys
import zipfile

X0, Y0 = 700000.0, 4070000.0
CELL_X, CELL_Y = 74.32, 92.46


def read_npy(data):
    assert data[:6] == b"\x93NUMPY"
    header_length = struct.unpack("<H", data[8:10])[0]
    header = ast.literal_eval(data[10:10 + header_length].decode("latin1"))
    body = data[10 + header_length:]
    shape = header["shape"]
    if header["descr"] == "<i2":
        values = struct.unpack("<%dh" % (len(body) // 2), body)
    else:
        values = struct.unpack("<%dd" % (len(body) // 8), body)
    return shape, values


def main(path):
    archive = zipfile.ZipFile(path)
    (rows, cols), heights = read_npy(archive.read("elevation.npy"))

    def z(row, col):
        return heights[row * cols + col]

    def location(row, col):
        # Row 0 is the northern edge.
        return X0 + col * CELL_X, Y0 + (rows - 1 - row) * CELL_Y

    # A regular grid: every fourth cell each way.
    with open("jacksboro_grid.xyz", "w") as out:
        for row in range(0, rows, 4):
            for col in range(0, cols, 4):
                x, y = location(row, col)
                out.write("%.2f %.2f %d\n" % (x, y, z(row, col)))

    # Scattered, as a survey would be: cell centres picked at random.
    rng = random.Random(18)
    picked = set()
    while len(picked) < 6000:
        picked.add((rng.randrange(rows), rng.randrange(cols)))
    with open("jacksboro_scattered.xyz", "w") as out:
        for row, col in sorted(picked):
            x, y = location(row, col)
            out.write("%.2f %.2f %d\n" % (x, y, z(row, col)))

    # A surveyed stream line, to be joined point to point as breaklines: in
    # every second column, the lowest cell of a band 60 rows high around
    # the model's lowest cell; one point per column, so the line never
    # crosses itself. Cells already among the scattered ones are left out.
    lowest = min(range(rows * cols), key=lambda i: heights[i]) // cols
    band = range(max(0, lowest - 30), min(rows, lowest + 30))
    with open("jacksboro_stream.xyz", "w") as out:
        for col in range(0, cols, 2):
            row = min(band, key=lambda r: z(r, col))
            if (row, col) in picked:
                continue
            x, y = location(row, col)
            out.write("%.2f %.2f %d\n" % (x, y, z(row, col)))


if __name__ == "__main__":
    main(sys.argv[1])
