#!/usr/bin/env python3
"""Writes the course templates that are tables more than drawings: the door groups
(templates/door-group-<n>.json and their typed variants in templates/doors/), the target walls
(templates/walls/wall-<lanes>x-<health>.json), the bonus wall (templates/bonus/bonus-wall.json
with materials/bonus-wall.json) and the finish line that nests it ten times
(templates/finish.json). Re-run after editing the tables; BALANCE.md explains the numbers."""

import sys

sys.dont_write_bytecode = True  # keep tools/ free of __pycache__

from contentlib import hex_colour, hsb_lerp, r, rgb_of, vec, write

# --- Door groups -----------------------------------------------------------------------------

GROUPS = {
    1: [("Door", 0.0)],
    2: [("Left", -1.6), ("Right", 1.6)],
    3: [("Left", -2.5), ("Middle", 0.0), ("Right", 2.5)],
}
LABEL_WIDTH = {1: 2.6, 2: 3.4, 3: 3.6}

# Variant name: door types from left to right and the group's label. A group with two weapon
# doors or more is dressed as a weapon choice (weapon names on doors 0 and 1, the other weapon
# icon on any door), so such groups hold weapon doors only.
DOOR_VARIANTS = {
    "drone": (["Drone"], "Drone"),
    "weapon": (["Weapon"], "Weapon"),
    "drone-weapon": (["Drone", "Weapon"], "Upgrade"),
    "weapon-drone": (["Weapon", "Drone"], "Upgrade"),
    "drone-drone": (["Drone", "Drone"], "Drone"),
    "weapon-weapon": (["Weapon", "Weapon"], "Weapon"),
    "drone-weapon-drone": (["Drone", "Weapon", "Drone"], "Upgrade"),
    "weapon-weapon-weapon": (["Weapon", "Weapon", "Weapon"], "Weapon"),
}


def door_group(count):
    doors = GROUPS[count]
    width = LABEL_WIDTH[count]
    types = DOOR_VARIANTS[{1: "drone", 2: "drone-weapon", 3: "drone-weapon-drone"}[count]][0]
    return {
        "name": "Doors",
        "components": [{
            "type": "DoorContainer",
            "doors": [{"door": "@%s:Door" % name, "doorType": t} for (name, _), t in zip(doors, types)],
            "doorIcons": "data/door-icons",
            "textArea": "@Label",
            "doorText": "@Label/Text:TextLabel",
            "otherWeaponIcon": "sprites/door-weapon-other",
        }],
        "children": [{"template": "templates/door", "name": name, "position": vec(x, 0, 0)} for name, x in doors] + [{
            "name": "Label",
            "position": [0, 3.85, 0],
            "children": [
                {"name": "Text", "position": [0, 0, -0.07], "components": [
                    {"type": "TextLabel", "text": "Upgrade", "fontSize": 0.46, "color": "#2D3142",
                     "size": [width, 0.6]}]},
                {"name": "Board", "scale": [width, 0.62, 0.1], "components": [
                    {"type": "MeshRenderer", "mesh": "Cube", "materials": ["materials/sign"]}]},
            ],
        }],
    }


def door_variant(name, types, label):
    count = len(types)
    return {
        "template": "templates/door-group-%d" % count,
        "name": "Doors " + name.replace("-", " ").title(),
        "components": [{"type": "DoorContainer", "doors": [
            {"door": "@%s:Door" % door, "doorType": t} for (door, _), t in zip(GROUPS[count], types)]}],
        "overrides": {"Label/Text": {"components": [{"type": "TextLabel", "text": label}]}},
    }


# --- Target walls ----------------------------------------------------------------------------

CELL = 0.8
WALL_HEIGHT = 2.4
# Health tiers and their colours; BALANCE.md gives the weapon level each one is meant for.
TIERS = {40: "wall-green", 150: "wall-yellow", 350: "wall-orange", 700: "wall-red"}
LANES = (1, 2, 3)


def cells(width, height, material):
    """Cells of a wall centred on its origin; each is kinematic until the wall knocks it off."""
    cols, rows = int(round(width / CELL)), int(round(height / CELL))
    out = []
    for j in range(rows):
        for i in range(cols):
            out.append({
                "name": "Cell %d %d" % (i, j),
                "layer": "Debris",
                "position": vec(-width / 2 + CELL * (i + 0.5), -height / 2 + CELL * (j + 0.5), 0),
                "scale": r(CELL * 0.95),
                "components": [
                    {"type": "Rigidbody", "isKinematic": True},
                    {"type": "MeshRenderer", "mesh": "Cube", "materials": ["materials/" + material]},
                ],
            })
    return out


def wall(lanes, health):
    material = TIERS[health]
    width = 2.4 * lanes
    return {
        "name": "Wall %d" % health,
        "layer": "PlayerDetector",
        "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": vec(width, WALL_HEIGHT, 0.6)},
            {"type": "HitTarget", "maxHealth": health, "cellParent": "@Cells"},
        ],
        "children": [
            {"name": "Model", "children": [
                {"name": "Block", "scale": vec(width, WALL_HEIGHT, 0.6), "components": [
                    {"type": "MeshRenderer", "mesh": "Cube", "materials": ["materials/" + material]}]},
                {"name": "Health", "position": [0, 0, -0.32], "components": [
                    {"type": "TextLabel", "text": str(health), "fontSize": 0.9, "size": vec(width, 1.2)}]},
            ]},
            {"name": "Cells", "active": False, "children": cells(width, WALL_HEIGHT, material)},
        ],
    }


# --- Bonus walls and the finish --------------------------------------------------------------

BONUS_COUNT = 10
BONUS_SPACING = 5.0
# The first bonus wall stands this far past the end marker, where the attack run starts.
BONUS_FIRST = 6.0
END_MARKER = (0, 1, 3)
BONUS_START = "#4CD964"
BONUS_END = "#FF3B30"
PANEL_WIDTH = 4.0
ROAD_WIDTH = 7.6


def bonus_health(k):
    return 50 * k


def bonus_colour(k):
    """The colour the finish line computes for wall k (1-based), for the wall's own look."""
    return hex_colour(hsb_lerp(rgb_of(BONUS_START), rgb_of(BONUS_END), (k - 1) / BONUS_COUNT))


def bonus_wall():
    """The one bonus wall every finish line nests ten times; the finish gives each copy its
    name and health, and at the start of the level the finish line numbers and colours them."""
    material = "bonus-wall"
    k = 1
    post_x = (PANEL_WIDTH / 2 + ROAD_WIDTH / 2) / 2
    post_w = ROAD_WIDTH / 2 - PANEL_WIDTH / 2
    return {
        "name": "Bonus Wall",
        "components": [{"type": "Bonus"}],
        "children": [
            # The label comes first: the wall's first text label is the one that gets "x<k>".
            {"name": "Sign", "position": [0, 3.1, -0.1], "children": [
                {"name": "Text", "position": [0, 0, -0.3], "components": [
                    {"type": "TextLabel", "text": "x%d" % k, "fontSize": 0.95, "size": [3, 1.1]}]},
                {"name": "Board", "scale": [2.2, 1.0, 0.5], "components": [
                    {"type": "MeshRenderer", "mesh": "Cube", "materials": ["materials/finish-dark"]}]},
            ]},
            {"name": "Target", "layer": "PlayerDetector", "position": vec(0, WALL_HEIGHT / 2, 0), "components": [
                {"type": "BoxCollider", "isTrigger": True, "size": vec(PANEL_WIDTH, WALL_HEIGHT, 0.6)},
                {"type": "HitTarget", "maxHealth": bonus_health(k), "cellParent": "@Target/Cells"},
            ], "children": [
                {"name": "Model", "scale": vec(PANEL_WIDTH, WALL_HEIGHT, 0.6), "components": [
                    {"type": "MeshRenderer", "mesh": "Cube", "materials": ["materials/" + material]}]},
                {"name": "Cells", "active": False, "children": cells(PANEL_WIDTH, WALL_HEIGHT, material)},
            ]},
            # What the craft stands over from this wall to the next: the runner's downward check
            # finds it and pays this wall's multiplier.
            {"name": "Floor", "layer": "Bonus", "components": [
                {"type": "BoxCollider", "center": vec(0, -0.1, BONUS_SPACING / 2),
                 "size": vec(ROAD_WIDTH, 0.2, BONUS_SPACING)},
            ], "children": [
                {"name": "Tile", "position": vec(0, 0.012, BONUS_SPACING / 2),
                 "scale": vec(ROAD_WIDTH, 0.02, BONUS_SPACING - 0.1),
                 "components": [{"type": "MeshRenderer", "mesh": "Cube", "materials": ["materials/" + material]}]},
            ]},
            {"name": "Posts", "children": [
                {"name": side, "position": vec(sign * post_x, 1.7, 0), "scale": vec(post_w, 3.4, 0.7),
                 "components": [{"type": "MeshRenderer", "mesh": "Cube", "materials": ["materials/bonus-post"]}]}
                for side, sign in (("Left", -1), ("Right", 1))
            ]},
        ],
    }


def confetti(name, x):
    return {"name": name, "position": vec(x, 3.5, 2), "rotation": [-70, 0, 0], "components": [{
        "type": "ParticleSystem", "shape": {"type": "Cone", "radius": 0.3, "angle": 30},
        "simulationSpace": "World", "playOnCreate": False, "duration": 1, "burstCount": 60, "startLifetime": [1.6, 2.4],
        "startSpeed": [6, 10], "startSize": [0.15, 0.3], "startColor": "#FFE066", "endColor": "#FF5FA2",
        "gravityModifier": 0.6, "sprite": "sprites/confetti", "randomSeed": 11 if x < 0 else 12}]}


def finish():
    last = BONUS_FIRST + END_MARKER[2] + BONUS_SPACING * (BONUS_COUNT - 1)
    checker = []
    for i in range(12):
        for j in range(2):
            checker.append({"name": "Check %d %d" % (i, j), "position": vec(-3.85 + 0.7 * i, 4.45 + 0.35 * j - 0.175, -0.16),
                            "scale": vec(0.7, 0.35, 0.02),
                            "components": [{"type": "MeshRenderer", "mesh": "Cube", "materials": [
                                "materials/" + ("white" if (i + j) % 2 == 0 else "finish-dark")]}]})
    return {
        "name": "Finish",
        "layer": "Trigger",
        "components": [
            {"type": "BoxCollider", "isTrigger": True, "center": [0, 1.5, 0], "size": [8, 3, 0.6]},
            {"type": "End", "endPos": "@EndPos", "particles": "@Celebration", "bonusParent": "@BonusWalls",
             "bonusStart": BONUS_START, "bonusEnd": BONUS_END},
        ],
        "children": [
            {"name": "Arch", "children": [
                {"name": "Left", "position": [-4.2, 2.4, 0], "scale": [0.5, 4.8, 0.5], "components": [
                    {"type": "MeshRenderer", "mesh": "Cube", "materials": ["materials/white"]}]},
                {"name": "Right", "position": [4.2, 2.4, 0], "scale": [0.5, 4.8, 0.5], "components": [
                    {"type": "MeshRenderer", "mesh": "Cube", "materials": ["materials/white"]}]},
                {"name": "Banner", "position": [0, 4.45, 0], "scale": [8.9, 0.8, 0.3], "components": [
                    {"type": "MeshRenderer", "mesh": "Cube", "materials": ["materials/finish-dark"]}]},
                {"name": "Checks", "children": checker},
                {"name": "Title", "position": [0, 5.4, -0.1], "components": [
                    {"type": "TextLabel", "text": "FINISH", "fontSize": 0.9, "color": "#FFFFFF", "size": [6, 1]}]},
            ]},
            {"name": "EndPos", "position": vec(*END_MARKER)},
            {"name": "Celebration", "children": [confetti("Left", -3.5), confetti("Right", 3.5)]},
            {"name": "BonusWalls", "children": [
                {"template": "templates/bonus/bonus-wall", "name": "Bonus Wall %d" % k,
                 "position": vec(0, 0, END_MARKER[2] + BONUS_FIRST + BONUS_SPACING * (k - 1)),
                 "overrides": {
                     "Sign/Text": {"components": [{"type": "TextLabel", "text": "x%d" % k}]},
                     "Target": {"components": [{"type": "HitTarget", "maxHealth": bonus_health(k)}]},
                 }}
                for k in range(1, BONUS_COUNT + 1)]},
            {"template": "templates/force-end", "position": vec(0, 0, last + 3)},
            # Bullets that outlive the last wall stop here instead of flying on for ever.
            {"name": "Backstop", "layer": "Obstacle", "position": vec(0, 0, last + 10), "components": [
                {"type": "BoxCollider", "center": [0, 4, 0], "size": [14, 8, 1]}], "children": [
                {"name": "Board", "position": [0, 3.5, 0], "scale": [9, 5, 0.4], "components": [
                    {"type": "MeshRenderer", "mesh": "Cube", "materials": ["materials/finish-dark"]}]},
                {"name": "Text", "position": [0, 3.6, -0.25], "components": [
                    {"type": "TextLabel", "text": "MAX BONUS", "fontSize": 1.2, "color": "#FFE066", "size": [8, 1.6]}]},
            ]},
        ],
    }


def main():
    for count in GROUPS:
        write("templates/door-group-%d" % count, door_group(count))
    for name, (types, label) in DOOR_VARIANTS.items():
        write("templates/doors/" + name, door_variant(name, types, label))
    for lanes in LANES:
        for health in TIERS:
            write("templates/walls/wall-%dx-%d" % (lanes, health), wall(lanes, health))
    write("materials/bonus-wall", {"shader": "Lit", "colors": {"_BaseColor": bonus_colour(1)}})
    write("templates/bonus/bonus-wall", bonus_wall())
    write("templates/finish", finish())


if __name__ == "__main__":
    main()
