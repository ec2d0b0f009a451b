#!/usr/bin/python3
"""Writes the DXF fixtures of the import tests with a real DXF writer
(ezdxf). Run once; the files are committed. /usr/bin/python3 make_dxf_fixtures.py (Debian python3-ezdxf)"""
import ezdxf

def faces():
    doc = ezdxf.new("R2000")
    doc.layers.add("GROUND", color=3)
    doc.layers.add("ROAD", color=1)
    msp = doc.modelspace()
    # A triangle whose fourth vertex repeats the first.
    msp.add_3dface([(0, 0, 1), (10, 0, 2), (0, 10, 3), (0, 0, 1)], dxfattribs={"layer": "GROUND"})
    # A quad whose elevations differ most across 1-3 (|0 - 9| > |1 - 2|).
    msp.add_3dface([(20, 0, 0), (30, 0, 1), (30, 10, 9), (20, 10, 2)], dxfattribs={"layer": "ROAD"})
    # A quad whose elevations differ most across 2-4 (|5 - 5| < |0 - 8|).
    msp.add_3dface([(40, 0, 5), (50, 0, 0), (50, 10, 5), (40, 10, 8)], dxfattribs={"layer": "GROUND"})
    # Three vertices only: the writer repeats the third as the fourth.
    msp.add_3dface([(60, 0, 1), (70, 0, 1), (60, 10, 1)])
    doc.saveas("faces.dxf")

def terrain():
    # A 4 x 3 lattice of quads sharing their corners, for triangulation.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    z = lambda x, y: 0.5 * x + 0.25 * y + (1.0 if (x, y) == (2, 1) else 0.0)
    for i in range(4):
        for j in range(3):
            corners = [(i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1)]
            msp.add_3dface([(x * 10.0, y * 10.0, z(x, y)) for x, y in corners])
    doc.saveas("terrain.dxf")

faces()
terrain()
