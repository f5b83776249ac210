#!/usr/bin/env python3
"""Writes the eleven hand-built levels, content/levels/level-<k>.json, from the course tables
below. A level is a path (control points on the ground) and course objects placed by their
distance along the path and their sideways offset from it; the script turns those into world
positions and rotations on the path, adds the scenery beside the road and the finish line, and
writes a file that nests one template per object. Edit the tables, re-run, then check every
level with `dronerun validate` and `dronerun sim --level N --bot auto` (BALANCE.md)."""

import random

from contentlib import Path, r, vec, write

# Lanes across the road, world units from the path (the craft steers within +-3).
L, C, R = -2.2, 0.0, 2.2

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
#   block / barrier / pillar / saw / spinner  templates/obstacles/<kind>
#   hint    the steering hint trigger;  sample  the one-shot tutorial
#   arrow   a bobbing arrow over the road (decor);  belt  a conveyor strip (decor)
LEVELS = [
    dict(name="First Flight", drone=0, weapon=0,
         points=[(0, 0), (0, 60), (4, 110), (4, 150)], finish=185,
         course=[
             (10, "sample", None, C),
             (14, "hint", None, C),
             (32, "doors", "drone-weapon", C),
             (54, "wall", "1x-40", C),
             (74, "doors", "weapon-drone", C),
             (94, "block", None, L), (94, "block", None, R),
             (114, "doors", "drone-weapon-drone", C),
             (134, "wall", "1x-150", R), (137, "doors", "weapon", R), (134, "block", None, L),
             (164, "doors", "weapon-weapon", C),
         ]),
    dict(name="Side Step", drone=0, weapon=0,
         points=[(0, 0), (0, 50), (-5, 100), (-5, 150)], finish=200,
         course=[
             (24, "doors", "drone-weapon", C),
             (44, "barrier", None, C),
             (62, "doors", "weapon-drone", C),
             (82, "wall", "2x-40", -1.2), (82, "block", None, R),
             (102, "doors", "drone-weapon-drone", C),
             (122, "barrier", None, L), (122, "barrier", None, R),
             (142, "wall", "1x-150", L), (145, "doors", "drone", L), (142, "pillar", None, R),
             (172, "doors", "weapon-weapon", C),
         ]),
    dict(name="Turnstiles", drone=0, weapon=0,
         points=[(0, 0), (0, 55), (6, 105), (6, 160)], finish=215,
         course=[
             (24, "doors", "weapon-drone", C),
             (44, "spinner", None, R), (44, "block", None, L),
             (64, "doors", "drone-weapon", C),
             (84, "wall", "1x-150", C), (84, "barrier", None, L), (84, "barrier", None, R),
             (104, "doors", "drone-weapon-drone", C),
             (124, "spinner", None, L), (124, "spinner", None, R),
             (144, "wall", "2x-150", 1.2), (147, "doors", "drone", R), (144, "pillar", None, L),
             (174, "doors", "weapon-weapon", C),
             (194, "wall", "1x-350", L), (194, "block", None, C),
         ]),
    dict(name="Saw Mill", drone=0, weapon=0,
         points=[(0, 0), (0, 45), (-6, 95), (-6, 140), (0, 185)], finish=230,
         course=[
             (24, "doors", "drone-weapon", C),
             (44, "saw", None, L), (44, "saw", None, R),
             (62, "doors", "drone-weapon-drone", C),
             (82, "wall", "3x-40", C),
             (102, "doors", "drone-drone", C),
             (122, "saw", None, C), (122, "block", None, R),
             (142, "wall", "1x-150", L), (145, "doors", "weapon", L), (142, "spinner", None, R),
             (170, "doors", "weapon-drone", C),
             (190, "wall", "2x-350", -1.2), (190, "pillar", None, R),
             (210, "doors", "drone-weapon", C),
         ]),
    dict(name="Crossfire", drone=0, weapon=0,
         points=[(0, 0), (0, 50), (5, 100), (5, 150), (-3, 200)], finish=240,
         course=[
             (24, "doors", "weapon-drone", C),
             (44, "block", None, C),
             (62, "doors", "weapon-weapon", C),
             (82, "wall", "1x-150", R), (82, "spinner", None, L),
             (100, "doors", "drone-weapon-drone", C),
             (120, "barrier", None, C), (120, "saw", None, R),
             (140, "wall", "3x-150", C),
             (160, "doors", "drone-weapon", C),
             (180, "spinner", None, L), (180, "spinner", None, R),
             (200, "wall", "1x-350", C), (203, "doors", "drone", C), (200, "block", None, L), (200, "block", None, R),
             (222, "doors", "weapon-drone", C),
         ]),
    dict(name="Dunes", drone=0, weapon=0,
         points=[(0, 0), (0, 40), (-6, 90), (-6, 130), (3, 180), (3, 210)], finish=250,
         course=[
             (24, "doors", "drone-weapon", C),
             (42, "pillar", None, L), (42, "pillar", None, C),
             (60, "doors", "drone-weapon-drone", C),
             (80, "wall", "2x-150", -1.2), (80, "saw", None, R),
             (100, "doors", "weapon-weapon", C),
             (120, "spinner", None, C),
             (140, "wall", "1x-350", R), (143, "doors", "drone", R), (140, "barrier", None, L),
             (165, "doors", "drone-weapon", C),
             (185, "wall", "3x-150", C),
             (205, "saw", None, L), (205, "block", None, C),
             (225, "doors", "drone-drone", C),
         ]),
    dict(name="Gauntlet", drone=0, weapon=0,
         points=[(0, 0), (0, 50), (6, 100), (6, 145), (-4, 195), (-4, 225)], finish=260,
         course=[
             (24, "doors", "weapon-drone", C),
             (42, "block", None, C), (42, "saw", None, L),
             (60, "doors", "weapon-weapon-weapon", C),
             (80, "wall", "1x-150", L), (83, "doors", "drone", L), (80, "spinner", None, R),
             (108, "doors", "drone-weapon", C),
             (128, "wall", "3x-150", C),
             (146, "spinner", None, L), (146, "spinner", None, R),
             (166, "doors", "drone-weapon-drone", C),
             (186, "wall", "2x-350", 1.2), (189, "doors", "drone", R), (186, "pillar", None, L),
             (214, "barrier", None, C), (214, "saw", None, R),
             (234, "doors", "drone-weapon", C),
         ]),
    dict(name="Night Shift", drone=0, weapon=0,
         points=[(0, 0), (0, 45), (-5, 95), (-5, 140), (5, 190), (5, 230)], finish=270,
         course=[
             (24, "doors", "drone-weapon", C),
             (42, "saw", None, C), (42, "block", None, R),
             (60, "doors", "weapon-weapon", C),
             (80, "wall", "2x-150", -1.2), (80, "spinner", None, R),
             (100, "doors", "drone-weapon-drone", C),
             (120, "wall", "3x-150", C),
             (138, "block", None, L), (138, "block", None, C),
             (156, "doors", "weapon-drone", C),
             (176, "wall", "1x-350", C), (179, "doors", "drone", C), (176, "saw", None, L), (176, "saw", None, R),
             (206, "doors", "weapon-weapon-weapon", C),
             (226, "spinner", None, C),
             (246, "doors", "drone-weapon", C),
         ]),
    dict(name="Red Line", drone=0, weapon=0,
         points=[(0, 0), (0, 50), (6, 100), (6, 150), (-4, 200), (-4, 240)], finish=280,
         course=[
             (24, "doors", "weapon-drone", C),
             (42, "pillar", None, L), (42, "pillar", None, R),
             (60, "doors", "weapon-weapon", C),
             (80, "wall", "1x-150", R), (83, "doors", "drone", R), (80, "saw", None, L), (80, "block", None, C),
             (108, "doors", "drone-weapon-drone", C),
             (128, "wall", "3x-350", C),
             (146, "spinner", None, L), (146, "barrier", None, R),
             (164, "doors", "weapon-drone", C),
             (184, "wall", "2x-350", -1.2), (187, "doors", "drone", L), (184, "pillar", None, R),
             (212, "doors", "weapon-weapon", C),
             (232, "saw", None, C), (232, "block", None, R),
             (254, "doors", "drone-weapon", C),
         ]),
    dict(name="Frost Bite", drone=0, weapon=0,
         points=[(0, 0), (0, 45), (-6, 95), (-6, 140), (4, 190), (4, 250)], finish=290,
         course=[
             (24, "doors", "drone-weapon", C),
             (42, "saw", None, L), (42, "saw", None, R),
             (60, "doors", "weapon-weapon-weapon", C),
             (80, "wall", "2x-150", 1.2), (80, "block", None, L),
             (100, "doors", "drone-weapon-drone", C),
             (120, "spinner", None, C), (120, "pillar", None, R),
             (140, "wall", "3x-350", C),
             (160, "doors", "weapon-drone", C),
             (180, "wall", "1x-700", L), (183, "doors", "drone", L), (180, "saw", None, C), (180, "block", None, R),
             (208, "doors", "drone-weapon", C),
             (228, "spinner", None, L), (228, "spinner", None, R),
             (248, "wall", "3x-350", C),
             (268, "doors", "drone-drone", C),
         ]),
    dict(name="Last Stand", drone=0, weapon=0,
         points=[(0, 0), (0, 50), (6, 100), (6, 150), (-5, 200), (-5, 260)], finish=300,
         course=[
             (24, "doors", "weapon-drone", C),
             (42, "block", None, C), (42, "spinner", None, R),
             (60, "doors", "weapon-weapon", C),
             (80, "wall", "1x-150", L), (83, "doors", "drone", L), (80, "saw", None, C), (80, "saw", None, R),
             (108, "doors", "drone-weapon-drone", C),
             (128, "wall", "3x-350", C),
             (146, "spinner", None, L), (146, "block", None, C),
             (164, "doors", "weapon-weapon-weapon", C),
             (184, "wall", "2x-700", 1.2), (187, "doors", "drone", R), (184, "pillar", None, L),
             (212, "doors", "drone-weapon", C),
             (232, "saw", None, L), (232, "saw", None, C),
             (250, "wall", "3x-700", C),
             (272, "doors", "weapon-drone", C),
         ]),
]

TEMPLATES = {
    "doors": "templates/doors/%s",
    "wall": "templates/walls/wall-%s",
    "block": "templates/obstacles/block",
    "barrier": "templates/obstacles/barrier",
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
        s += rnd.uniform(8, 12)
    # Conveyor strips along both edges at the start and before the finish.
    for s in (20.0, end - 30.0):
        for side in (-1, 1):
            out.append(placed(path, s, "belt", None, side * 4.5))
    return out


def level(index, spec):
    path = Path(spec["points"] + [(spec["points"][-1][0], spec["finish"] + RUN_OUT)])
    course = []
    for s, kind, what, x in spec["course"]:
        node = placed(path, s, kind, what, x)
        course.append(node)
        if kind == "doors":
            # An arrow beside the road points the way in, on alternate sides.
            side = 1 if len([n for n in course if n["template"] == TEMPLATES["arrow"]]) % 2 else -1
            course.append(placed(path, s - 6, "arrow", None, side * 4.4))
    finish = placed(path, spec["finish"], "finish", None, 0)
    length = path.length
    return {
        "name": "Level %d %s" % (index, spec["name"]),
        "components": [{"type": "LevelContainer", "splineC": "@Path:SplinePath",
                        "droneStart": spec["drone"], "weaponStart": spec["weapon"]}],
        "children": [
            {"name": "Path", "components": [{"type": "SplinePath", "points": [
                {"position": vec(x, 0, z)} for x, z in path.points]}]},
            {"name": "Ground", "position": vec(0, -0.05, length / 2), "scale": vec(8, 1, length / 10 + 4),
             "components": [{"type": "MeshRenderer", "mesh": "Plane", "materials": ["materials/" + GROUNDS[index]]}]},
            {"name": "Course", "children": course},
            {"name": "Finish", "children": [finish]},
            {"name": "Scenery", "children": scenery(path, index, spec["finish"] + RUN_OUT - 10)},
        ],
    }


def main():
    for index, spec in enumerate(LEVELS):
        write("levels/level-%d" % index, level(index, spec))


if __name__ == "__main__":
    main()
