#!/usr/bin/env python3
"""What zntin writes, opened by other tools' libraries.

Run by CTest with the zntin program as the argument. OBJ files are read by
trimesh when Debian has it, else by the strict reader below; GeoJSON by the
json module and, where python3-shapely is installed, checked for valid
LineStrings; PNG pictures by python3-pil. A case whose library is missing
is skipped, saying which package to install.
"""
import json
import math
import os
import subprocess
import sys
import tempfile
import unittest

ZNTIN = None

SQUARE = "0 0 1\n10 0 2\n10 10 3\n0 10 4\n5 5 5.5\n"


def hill_points():
    """A round hill on a 21 x 21 grid, enough for several contour levels."""
    lines = []
    for i in range(21):
        for j in range(21):
            x, y = i * 5.0, j * 5.0
            z = 47.3 * math.exp(-((x - 50) ** 2 + (y - 50) ** 2) / 800.0)
            lines.append("%r %r %r" % (x, y, z))
    return "\n".join(lines) + "\n"


def read_obj_strictly(path):
    """Only 'v x y z' then 'f a b c' lines, 1-based indexes in range."""
    vertices, faces = [], []
    with open(path, encoding="ascii") as stream:
        for number, line in enumerate(stream, 1):
            fields = line.split()
            if not fields:
                raise ValueError("line %d: empty" % number)
            if fields[0] == "v" and len(fields) == 4:
                if faces:
                    raise ValueError("line %d: vertex after faces" % number)
                vertices.append(tuple(float(f) for f in fields[1:]))
            elif fields[0] == "f" and len(fields) == 4:
                face = tuple(int(f) for f in fields[1:])
                if not all(1 <= i <= len(vertices) for i in face):
                    raise ValueError("line %d: index out of range" % number)
                faces.append(tuple(i - 1 for i in face))
            else:
                raise ValueError("line %d: not a v or f line: %r" % (number, line))
    return vertices, faces


class ZntinInterop(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="zntin-interop-")
        self.addCleanup(self.folder.cleanup)

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def write(self, name, text):
        with open(self.path(name), "w", encoding="ascii") as stream:
            stream.write(text)
        return self.path(name)

    def zntin(self, *arguments):
        run = subprocess.run([ZNTIN, *arguments], cwd=self.folder.name, capture_output=True, text=True)
        if run.returncode == 2 and "not available in this build" in run.stderr:
            self.skipTest(run.stderr.strip())
        self.assertEqual(run.returncode, 0, run.stderr)
        return run

    def test_obj_opens_as_a_mesh_with_the_expected_counts(self):
        self.write("square.xyz", SQUARE)
        self.zntin("triangulate", "square.xyz", "square.obj")
        try:
            import trimesh  # noqa: F401  (not packaged by every Debian)
        except ImportError:
            trimesh = None
        if trimesh is not None:
            mesh = trimesh.load(self.path("square.obj"), process=False)
            vertices, faces = mesh.vertices.tolist(), mesh.faces.tolist()
        else:
            vertices, faces = read_obj_strictly(self.path("square.obj"))
        self.assertEqual(len(vertices), 5)
        self.assertEqual(len(faces), 4)
        for a, b, c in faces:
            turn = ((vertices[b][0] - vertices[a][0]) * (vertices[c][1] - vertices[a][1])
                    - (vertices[c][0] - vertices[a][0]) * (vertices[b][1] - vertices[a][1]))
            self.assertGreater(turn, 0, "face %s is not counter-clockwise from above" % ((a, b, c),))
        self.assertAlmostEqual(sum(abs(
            (vertices[b][0] - vertices[a][0]) * (vertices[c][1] - vertices[a][1])
            - (vertices[c][0] - vertices[a][0]) * (vertices[b][1] - vertices[a][1])) / 2
            for a, b, c in faces), 100.0)

    def test_geojson_contours_parse_and_are_valid_line_strings(self):
        self.write("hill.xyz", hill_points())
        self.zntin("contour", "hill.xyz", "hill.geojson", "--interval", "10")
        with open(self.path("hill.geojson"), encoding="utf-8") as stream:
            document = json.load(stream)
        self.assertEqual(document["type"], "FeatureCollection")
        features = document["features"]
        self.assertTrue(features)
        levels = set()
        for feature in features:
            self.assertEqual(feature["type"], "Feature")
            geometry = feature["geometry"]
            self.assertEqual(geometry["type"], "LineString")
            elevation = feature["properties"]["elevation"]
            levels.add(elevation)
            for point in geometry["coordinates"]:
                self.assertEqual(len(point), 3)
                self.assertAlmostEqual(point[2], elevation, places=9)
        self.assertEqual(levels, {10.0, 20.0, 30.0, 40.0})
        try:
            from shapely.geometry import shape
        except ImportError:
            self.skipTest("python3-shapely is not installed: LineString validity not checked")
        for feature in features:
            line = shape(feature["geometry"])
            self.assertTrue(line.is_valid, feature)
            self.assertGreater(line.length, 0)

    def test_png_from_render_opens_and_is_not_blank(self):
        try:
            from PIL import Image
        except ImportError:
            self.skipTest("python3-pil is not installed")
        self.write("hill.xyz", hill_points())
        run = subprocess.run([ZNTIN, "render", "hill.xyz", "hill.png", "--size", "160x120"],
                             cwd=self.folder.name, capture_output=True, text=True)
        if run.returncode != 0 and ("not available in this build" in run.stderr
                                    or "no OpenGL" in run.stderr):
            self.skipTest(run.stderr.strip())
        self.assertEqual(run.returncode, 0, run.stderr)
        with Image.open(self.path("hill.png")) as picture:
            self.assertEqual(picture.size, (160, 120))
            colours = picture.convert("RGB").getcolors(maxcolors=1 << 16)
        self.assertTrue(colours is None or len(colours) > 8, "the picture is (nearly) one colour")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print("usage: interop_test.py ZNTIN", file=sys.stderr)
        sys.exit(2)
    ZNTIN = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
