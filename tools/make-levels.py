#!/usr/bin/env python3
"""Writes the eleven hand-built levels, content/levels/level-<k>.json, from the course tables
below. A level is a path (control points on the ground) and course objects placed by their
distance along the path and their sideways offset from it; the script turns those into world
positions and rotations on the path, adds the scenery beside the road and the finish line, and
writes a file that nests one template per object. Edit the tables, re-run, then check every
level with `dronerun validate` and `dronerun sim --level N --bot auto` (BALANCE.md)."""

import random
import sys

sys.dont_write_bytecode = True  # keep tools/ free of __pycache__

from contentlib import Path, r, vec, write

# Lanes across the road, world units from the path (the craft steers within +-3).
L, C, R = -2.2, 0.0, 2.2
# A door a wall guards stands right behind it: no way into it but through the wall.
G = 0.5

# Heights at which object kinds stand (a target wall's origin is its middle).
HEIGHT = {"wall": 1.2, "arrow": 2.6}

# Ground colour by level, for variety between levels.
GROUNDS = ["ground", "ground", "ground-dark", "ground", "ground-sand", "ground-sand", "ground-dark",
           "ground-dusk", "ground-dusk", "ground-snow", "ground-snow"]

# How far the path runs on past the finish line: the approach, the ten bonus walls, the force
# end and the backstop all stand on it.
RUN_OUT = 80.0

# Each level: name, starting drone and weapon levels, path control points (x, z), the finish
# line's distance along the path, and the course as (distance, kind, what, sideways offset).
#   doors   templates/doors/<what>           a door group (offset 0 unless it is a single door)
#   wall    templates/walls/wall-<what>      a target wall: lanes x health
#   block / barrier / low-barrier / pillar / saw / spinner  templates/obstacles/<kind>
#   hint    the steering hint trigger;  sample  the one-shot tutorial
#   arrow   a bobbing arrow over the road (decor);  belt  a conveyor strip (decor)
LEVELS = [
    dict(name="First Flight", drone=0, weapon=0,
         points=[(0, 0), (0, 60), (4, 110), (4, 150)], finish=190,
         course=[
             (10, "sample", None, C),
             (16, "hint", None, C),
             (24, "doors", "drone-weapon", C),
             (44, "wall", "1x-40", C),
             (83, "doors", "drone-weapon-drone", C),
             (103, "block", None, L), (103, "block", None, R),
             (142, "doors", "weapon-weapon", C),
             (162, "wall", "1x-150", R), (162 + G, "doors", "weapon", R), (162, "pillar", None, L),
         ]),
    dict(name="Side Step", drone=0, weapon=0,
         points=[(0, 0), (0, 50), (-5, 100), (-5, 150)], finish=225,
         course=[
             (24, "doors", "drone-weapon", C),
             (44, "low-barrier", None, C),
             (83, "doors", "weapon-drone", C),
             (103, "wall", "2x-40", -1.2), (103, "block", None, R),
             (142, "doors", "drone-weapon-drone", C),
             (162, "pillar", None, L), (162, "pillar", None, R),
             (201, "doors", "drone-weapon", C),
         ]),
    dict(name="Turnstiles", drone=0, weapon=0,
         points=[(0, 0), (0, 55), (6, 105), (6, 160)], finish=245,
         course=[
             (24, "doors", "weapon-drone", C),
             (44, "spinner", None, R),
             (83, "doors", "drone-weapon-drone", C),
             (103, "pillar", None, C),
             (142, "doors", "weapon-weapon", C),
             (162, "wall", "1x-150", R), (162 + G, "doors", "drone", R), (162, "block", None, C),
             (201, "doors", "drone-weapon", C),
             (221, "spinner", None, L),
         ]),
    dict(name="Saw Mill", drone=0, weapon=0,
         points=[(0, 0), (0, 45), (-6, 95), (-6, 140), (0, 185)], finish=250,
         course=[
             (24, "doors", "drone-weapon", C),
             (44, "saw", None, C),
             (83, "doors", "weapon-drone", C),
             (103, "wall", "3x-40", C),
             (142, "doors", "drone-weapon-drone", C),
             (162, "saw", None, L), (162, "saw", None, R),
             (201, "doors", "weapon-weapon", C),
             (221, "wall", "1x-150", L), (221 + G, "doors", "drone", L), (221, "saw", None, C),
         ]),
    dict(name="Crossfire", drone=0, weapon=0,
         points=[(0, 0), (0, 50), (5, 100), (5, 150), (-3, 200)], finish=285,
         course=[
             (24, "doors", "weapon-drone", C),
             (44, "block", None, C),
             (83, "doors", "drone-weapon", C),
             (103, "spinner", None, L),
             (142, "doors", "drone-weapon-drone", C),
             (162, "wall", "2x-150", -1.2), (162 + G, "doors", "drone", -1.2),
             (201, "doors", "weapon-weapon", C),
             (221, "pillar", None, L), (221, "pillar", None, R),
             (260, "doors", "drone", C),
         ]),
    dict(name="Dunes", drone=0, weapon=0,
         points=[(0, 0), (0, 40), (-6, 90), (-6, 130), (3, 180), (3, 210)], finish=305,
         course=[
             (24, "doors", "drone-weapon", C),
             (44, "pillar", None, C), (44, "low-barrier", None, L),
             (83, "doors", "weapon-drone", C),
             (103, "spinner", None, R),
             (142, "doors", "weapon-weapon-weapon", C),
             (162, "wall", "1x-150", C), (162 + G, "doors", "weapon", C), (162, "block", None, L),
             (201, "doors", "drone-weapon", C),
             (221, "saw", None, C),
             (260, "doors", "drone-drone", C),
             (280, "wall", "2x-350", 1.2), (280 + G, "doors", "drone", 1.2),
         ]),
    dict(name="Gauntlet", drone=0, weapon=0,
         points=[(0, 0), (0, 50), (6, 100), (6, 145), (-4, 195), (-4, 225)], finish=305,
         course=[
             (24, "doors", "weapon-drone", C),
             (44, "saw", None, L), (44, "saw", None, R),
             (83, "doors", "weapon", C),
             (103, "spinner", None, C),
             (142, "doors", "drone-weapon-drone", C),
             (162, "barrier", None, C),
             (201, "doors", "drone-weapon", C),
             (221, "wall", "1x-350", L), (221 + G, "doors", "drone", L), (221, "low-barrier", None, R),
             (260, "doors", "weapon-drone", C),
             (280, "pillar", None, C), (280, "spinner", None, R),
             (64, "pillar", None, R),
             (182, "block", None, L),
             (241, "saw", None, R),
         ]),
    dict(name="Night Shift", drone=0, weapon=0,
         points=[(0, 0), (0, 45), (-5, 95), (-5, 140), (5, 190), (5, 230)], finish=305,
         course=[
             (24, "doors", "drone-weapon", C),
             (44, "block", None, L), (44, "block", None, R),
             (83, "doors", "drone", C),
             (103, "wall", "2x-150", -1.2), (103 + G, "doors", "weapon", -1.2),
             (142, "doors", "weapon-weapon", C),
             (162, "saw", None, C),
             (201, "doors", "drone-weapon", C),
             (221, "wall", "1x-350", C), (221 + G, "doors", "drone", C), (221, "saw", None, L),
             (260, "doors", "drone-drone", C),
             (280, "spinner", None, L),
             (64, "pillar", None, L),
             (182, "block", None, R),
             (241, "pillar", None, C),
         ]),
    dict(name="Red Line", drone=0, weapon=0,
         points=[(0, 0), (0, 50), (6, 100), (6, 150), (-4, 200), (-4, 240)], finish=305,
         course=[
             (24, "doors", "weapon-drone", C),
             (44, "pillar", None, C), (44, "low-barrier", None, R),
             (83, "doors", "weapon-weapon-weapon", C),
             (103, "wall", "1x-150", R), (103 + G, "doors", "drone", R), (103, "saw", None, L),
             (142, "doors", "drone-weapon", C),
             (162, "wall", "3x-150", C),
             (201, "doors", "weapon-drone", C),
             (221, "barrier", None, C),
             (260, "doors", "drone-weapon", C),
             (280, "wall", "2x-700", -1.2), (280 + G, "doors", "drone", -1.2),
             (123, "block", None, L),
             (182, "pillar", None, R),
             (241, "saw", None, L),
         ]),
    dict(name="Frost Bite", drone=0, weapon=0,
         points=[(0, 0), (0, 45), (-6, 95), (-6, 140), (4, 190), (4, 250)], finish=305,
         course=[
             (24, "doors", "drone-weapon", C),
             (44, "saw", None, L), (44, "saw", None, R),
             (83, "doors", "weapon", C),
             (103, "spinner", None, R),
             (142, "doors", "drone-weapon-drone", C),
             (162, "block", None, C),
             (201, "doors", "weapon-weapon", C),
             (221, "wall", "1x-700", L), (221 + G, "doors", "drone", L), (221, "saw", None, C),
             (260, "doors", "drone-weapon", C),
             (280, "wall", "2x-350", -1.2),
             (64, "block", None, C),
             (123, "pillar", None, L),
             (182, "saw", None, R),
             (241, "block", None, L),
         ]),
    dict(name="Last Stand", drone=0, weapon=0,
         points=[(0, 0), (0, 50), (6, 100), (6, 150), (-5, 200), (-5, 260)], finish=305,
         course=[
             (24, "doors", "weapon-drone", C),
             (44, "block", None, C), (44, "low-barrier", None, R),
             (83, "doors", "drone", -1.2),
             (103, "spinner", None, R),
             (142, "doors", "weapon-weapon", C),
             (162, "wall", "1x-350", L), (162 + G, "doors", "drone", L), (162, "saw", None, C),
             (201, "doors", "drone-weapon-drone", C),
             (221, "barrier", None, C),
             (260, "doors", "weapon-weapon-weapon", C),
             (280, "wall", "2x-700", 1.2), (280 + G, "doors", "drone", 1.2),
             (64, "pillar", None, R),
             (123, "saw", None, L),
             (182, "pillar", None, C),
             (241, "block", None, R),
         ]),
]

TEMPLATES = {
    "doors": "templates/doors/%s",
    "wall": "templates/walls/wall-%s",
    "block": "templates/obstacles/block",
    "barrier": "templates/obstacles/barrier",
    "low-barrier": "templates/obstacles/low-barrier",
    "pillar": "templates/obstacles/pillar",
    "saw": "templates/obstacles/saw",
    "spinner": "templates/obstacles/spinner",
    "hint": "templates/steering-hint",
    "sample": "templates/tutorial-sample",
    "arrow": "templates/decor/arrow",
    "belt": "templates/decor/belt",
    "finish": "templates/finish",
}

LEAVES = ["#43A647", "#2E9B5B", "#7CB342", "#00A389", "#5DBB63"]
PILLARS = ["#FF6FA8", "#6FA8FF", "#FFB347", "#B388FF", "#4DD0E1"]


def placed(path, s, kind, what, x):
    px, pz, yaw = path.place(s, x)
    node = {"template": TEMPLATES[kind] % what if "%s" in TEMPLATES[kind] else TEMPLATES[kind]}
    node["position"] = vec(px, HEIGHT.get(kind, 0), pz)
    node["rotation"] = vec(0, yaw, 0)
    return node


def scenery(path, level, end):
    """Trees, rocks and colour pillars beside the road, belts along its edges and arrows over
    the door groups; the same every run (seeded by the level number)."""
    rnd = random.Random(1000 + level)
    out = []
    s = 6.0
    while s < end:
        for side in (-1, 1):
            kind = rnd.choice(["tree", "tree", "tree", "rock", "pillar"])
            x = side * rnd.uniform(5.2, 9.0)
            px, pz, yaw = path.place(s + rnd.uniform(-2, 2), x)
            node = {"template": "templates/decor/" + kind, "position": vec(px, 0, pz),
                    "rotation": vec(0, yaw + rnd.uniform(-40, 40), 0)}
            size = rnd.uniform(0.8, 1.25)
            node["scale"] = r(size, 2)
            if kind == "tree":
                node["overrides"] = {"Crown": {"components": [{"type": "ColorSetter", "col": rnd.choice(LEAVES)}]}}
            elif kind == "pillar":
                node["overrides"] = {"Column": {"components": [{"type": "ColorSetter", "col": rnd.choice(PILLARS)}]}}
            out.append(node)
        s += rnd.uniform(11, 16)
    # Conveyor strips along both edges at the start and before the finish.
    for s in (20.0, end - 30.0):
        for side in (-1, 1):
            out.append(placed(path, s, "belt", None, side * 4.5))
    return out


def level(index, desc):
    path = Path(desc["points"] + [(desc["points"][-1][0], desc["finish"] + RUN_OUT)])
    course = []
    for s, kind, what, x in desc["course"]:
        node = placed(path, s, kind, what, x)
        course.append(node)
        if kind == "doors":
            # An arrow beside the road points the way in, on alternate sides.
            side = 1 if len([n for n in course if n["template"] == TEMPLATES["arrow"]]) % 2 else -1
            course.append(placed(path, s - 6, "arrow", None, side * 4.4))
    finish = placed(path, desc["finish"], "finish", None, 0)
    length = path.length
    return {
        "name": "Level %d %s" % (index, desc["name"]),
        "components": [{"type": "LevelContainer", "splineC": "@Path:SplinePath",
                        "droneStart": desc["drone"], "weaponStart": desc["weapon"]}],
        "children": [
            {"name": "Path", "components": [{"type": "SplinePath", "points": [
                {"position": vec(x, 0, z)} for x, z in path.points]}]},
            {"name": "Ground", "position": vec(0, -0.05, length / 2), "scale": vec(8, 1, length / 10 + 4),
             "components": [{"type": "MeshRenderer", "mesh": "Plane", "materials": ["materials/" + GROUNDS[index]]}]},
            {"name": "Course", "children": course},
            {"name": "Finish", "children": [finish]},
            {"name": "Scenery", "children": scenery(path, index, desc["finish"] + RUN_OUT - 10)},
        ],
    }


def main():
    for index, desc in enumerate(LEVELS):
        write("levels/level-%d" % index, level(index, desc))


if __name__ == "__main__":
    main()
