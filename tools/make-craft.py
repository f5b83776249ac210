#!/usr/bin/env python3
"""Writes the craft's drone and weapon models: content/templates/craft/drone-<k>.json and
weapon-<k>.json. Each model is one stack level: a root with the stack component and the
"Player" collider, and its look built from primitive meshes. Re-run after editing the tables."""

import math

from contentlib import r, vec, write

# Drone levels: name, hull colour, hull size, rotor ring radius, rotor count, extra parts.
DRONES = [
    ("Scout", "drone-0", (0.46, 0.16, 0.56), 0.40, 4, []),
    ("Hornet", "drone-1", (0.52, 0.18, 0.64), 0.46, 4, ["fins"]),
    ("Falcon", "drone-2", (0.58, 0.2, 0.72), 0.52, 4, ["fins", "wings"]),
    ("Titan", "drone-3", (0.62, 0.22, 0.76), 0.56, 6, ["fins", "wings"]),
    ("Phoenix", "drone-4", (0.66, 0.24, 0.8), 0.60, 8, ["fins", "wings", "halo"]),
]

# Weapon levels: name, fire point offsets across, damage per bullet, volleys per second.
WEAPONS = [
    ("Blaster", [0.0], 10, 4),
    ("Twin Blaster", [-0.16, 0.16], 12, 5),
    ("Tri Cannon", [-0.24, 0.0, 0.24], 15, 6),
    ("Quad Cannon", [-0.33, -0.11, 0.11, 0.33], 20, 7),
]

BLADE = (0.46, 0.025, 0.07)


def mesh(name, kind, material, position=(0, 0, 0), scale=1, rotation=None, **extra):
    node = {"name": name}
    if any(position):
        node["position"] = vec(*position)
    if rotation is not None:
        node["rotation"] = vec(*rotation)
    node["scale"] = scale if isinstance(scale, (int, float)) else vec(*scale)
    node["components"] = [{"type": "MeshRenderer", "mesh": kind, "materials": ["materials/" + material]}]
    node.update(extra)
    return node


def propeller(index, x, z, spin):
    """A rotor: a solid blade shown only once it comes loose, and a blur disc while it spins.
    The children sit in the blade's scaled space, so their scales undo the blade's."""
    sx, sy, sz = BLADE
    return {
        "name": "Prop %d" % index,
        "position": vec(x, 0.13, z),
        "scale": vec(*BLADE),
        "components": [
            {"type": "MeshRenderer", "mesh": "Cube", "materials": ["materials/propeller"], "enabled": False},
            {"type": "Rigidbody", "isKinematic": True},
            {"type": "RotateTween", "rotateDuration": 0.18, "endRotate": [0, spin, 0],
             "loopType": "Restart", "ease": "Linear"},
        ],
        "children": [
            mesh("Blur", "Cylinder", "propeller-blur", scale=(0.5 / sx, 0.35, 0.5 / sz)),
        ],
    }


def drone(level):
    name, colour, (hx, hy, hz), ring, count, extras = DRONES[level]
    parts = [
        mesh("Hull", "Cube", colour, scale=(hx, hy, hz)),
        mesh("Canopy", "Sphere", "glass", position=(0, hy * 0.55, hz * 0.12), scale=(hx * 0.55, hy * 1.1, hz * 0.5)),
    ]
    props = []
    # Four rotors sit on the diagonals; six and eight go round evenly.
    first = 45.0 if count == 4 else 0.0
    for i in range(count):
        angle = math.radians(first + 360.0 * i / count)
        x, z = math.sin(angle) * ring, math.cos(angle) * ring
        yaw = math.degrees(angle)
        parts.append(mesh("Arm %d" % i, "Cube", "dark", position=(x / 2, 0.02, z / 2), rotation=(0, yaw, 0),
                          scale=(0.06, 0.05, ring)))
        props.append(propeller(i, x, z, 360 if i % 2 == 0 else -360))
    if "fins" in extras:
        parts.append(mesh("Fin", "Cube", colour, position=(0, hy * 0.7, -hz * 0.42), scale=(0.04, hy * 1.4, hz * 0.3)))
    if "wings" in extras:
        for side in (-1, 1):
            parts.append(mesh("Wing %s" % ("L" if side < 0 else "R"), "Cube", "white",
                              position=(side * (hx * 0.5 + 0.1), 0, -hz * 0.1), rotation=(0, 0, -side * 8),
                              scale=(0.22, 0.03, hz * 0.45)))
    if "halo" in extras:
        parts.append(mesh("Halo", "Cylinder", "glow", position=(0, -hy * 0.6, 0), scale=(ring * 1.2, 0.01, ring * 1.2)))
    return {
        "name": "Drone %d" % level,
        "tag": "Player",
        "layer": "Player",
        "active": False,
        "components": [
            {"type": "Vehicle", "propellers": ["@Props/Prop %d" % i for i in range(count)],
             "properties": "data/drone-%d" % level},
            {"type": "BoxCollider", "center": [0, 0.02, 0], "size": vec(min(1.1, ring * 2), 0.36, min(1.1, ring * 2))},
        ],
        "children": [
            {"name": "Frame", "children": parts},
            {"name": "Props", "children": props},
        ],
    }


def weapon(level):
    name, offsets, damage, rate = WEAPONS[level]
    width = max(0.3, (max(offsets) - min(offsets)) + 0.24)
    parts = [
        mesh("Mount", "Cube", "gun", position=(0, -0.05, 0), scale=(0.14, 0.12, 0.2)),
        mesh("Housing", "Cube", "gun", position=(0, -0.2, 0.06), scale=(width, 0.16, 0.34)),
        mesh("Stripe", "Cube", "gun-accent", position=(0, -0.2, 0.06), scale=(width + 0.02, 0.05, 0.2)),
    ]
    muzzles = []
    for i, x in enumerate(offsets):
        length = 0.3 + 0.04 * level
        parts.append(mesh("Barrel %d" % i, "Cylinder", "metal", position=(x, -0.2, 0.2 + length / 2),
                          rotation=(90, 0, 0), scale=(0.07, length / 2, 0.07)))
        parts.append(mesh("Tip %d" % i, "Cylinder", "gun-accent", position=(x, -0.2, 0.22 + length),
                          rotation=(90, 0, 0), scale=(0.09, 0.025, 0.09)))
        muzzles.append({"name": "Muzzle %d" % i, "position": vec(x, -0.2, 0.3 + length)})
    return {
        "name": "Weapon %d" % level,
        "tag": "Player",
        "layer": "Player",
        "active": False,
        "components": [
            {"type": "Weapon", "firerate": rate, "firePoints": ["@Muzzles/Muzzle %d" % i for i in range(len(offsets))],
             "damage": damage},
            {"type": "BoxCollider", "center": [0, -0.25, 0.15], "size": vec(width + 0.06, 0.3, 0.6)},
        ],
        "children": [
            {"name": "Frame", "children": parts},
            {"name": "Muzzles", "children": muzzles},
        ],
    }


def main():
    for level in range(len(DRONES)):
        write("templates/craft/drone-%d" % level, drone(level))
    for level in range(len(WEAPONS)):
        write("templates/craft/weapon-%d" % level, weapon(level))


if __name__ == "__main__":
    main()
