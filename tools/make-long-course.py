#!/usr/bin/env python3
"""Writes a content folder whose level 8 runs its course K times in a row, for measuring how a
frame's cost grows with the length of a course:

    python3 tools/make-long-course.py K OUT

OUT gets a copy of content/ (the game reads nothing through links that lead out of its content
folder) with level 8's file (levels/level-7.json) written from make-levels.py's table with the
course, the path and the scenery repeated K times (each copy 300 units further on and 5 to the
side, so the road runs on straight where one copy meets the next). K=1 writes level 8 as
make-levels.py does. Play it with `dronerun sim --content OUT --level 8 --bot auto`."""

import importlib
import os
import shutil
import sys

sys.dont_write_bytecode = True  # keep tools/ free of __pycache__
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from contentlib import ROOT, Path, dumps

levels = importlib.import_module("make-levels")

LEVEL = 7  # level 8's file, levels/level-7.json
STRIDE_Z = 300.0
STRIDE_X = 5.0


def repeated(desc, copies):
    """The level's table entry with its course run `copies` times."""
    if copies == 1:
        return desc
    base = desc["points"]
    points = [(x + k * STRIDE_X, z + k * STRIDE_Z) for k in range(copies) for x, z in base]
    # Where each copy starts along the path, so its objects keep their distances from its start.
    path = Path(points)
    starts = [path.table[k * len(base) * Path.SAMPLES][0] for k in range(copies)]
    course = [(start + s, kind, what, x) for start in starts for s, kind, what, x in desc["course"]]
    out = dict(desc)
    out.update(points=points, course=course, finish=starts[-1] + desc["finish"])
    return out


def main():
    if len(sys.argv) != 3 or not sys.argv[1].isdigit() or int(sys.argv[1]) < 1:
        sys.exit("usage: make-long-course.py K OUT (K a whole number from 1 on)")
    copies = int(sys.argv[1])
    out = os.path.abspath(sys.argv[2])
    if os.path.realpath(out) == os.path.realpath(ROOT):
        sys.exit("make-long-course.py: OUT must not be the game's own content folder")
    shutil.copytree(ROOT, out, dirs_exist_ok=True)
    with open(os.path.join(out, "levels", "level-%d.json" % LEVEL), "w") as f:
        f.write(dumps(levels.level(LEVEL, repeated(levels.LEVELS[LEVEL], copies))) + "\n")


if __name__ == "__main__":
    main()
