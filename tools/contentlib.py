"""Helpers shared by the content scripts: JSON written the way the hand-made content files are
(short arrays and objects on one line), colour conversions, and the level path as the game
evaluates it (a centripetal Catmull-Rom curve with mirrored end points), so that course objects
can be placed by distance along the path and sideways offset from it."""

import colorsys
import json
import math
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "content"))
WIDTH = 100


def dumps(value, indent=0, lead=0):
    """JSON text with every array or object that fits on one line kept on one line; `lead` is
    how much of the line is taken before the value starts (a key)."""
    flat = json.dumps(value, ensure_ascii=False)
    if len(flat) + indent + lead <= WIDTH or not isinstance(value, (list, dict)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        items = [pad + dumps(v, indent + 2) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = []
    for k, v in value.items():
        key = json.dumps(k) + ": "
        items.append(pad + key + dumps(v, indent + 2, len(key)))
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def write(path, value):
    """Writes content/<path>.json."""
    file = os.path.join(ROOT, path + ".json")
    os.makedirs(os.path.dirname(file), exist_ok=True)
    with open(file, "w") as f:
        f.write(dumps(value) + "\n")


def r(v, digits=3):
    """A number rounded for content files (no "-0")."""
    x = round(v, digits)
    if x == 0:
        return 0
    if x == int(x):
        return int(x)
    return x


def vec(*values):
    return [r(v) for v in values]


def hex_colour(rgb):
    return "#%02X%02X%02X" % tuple(max(0, min(255, int(round(c * 255)))) for c in rgb)


def rgb_of(code):
    code = code.lstrip("#")
    return tuple(int(code[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def hsb_lerp(a, b, t):
    """The HSB interpolation the finish line and the battery bar use, RGB in and out."""
    ha, sa, va = colorsys.rgb_to_hsv(*a)
    hb, sb, vb = colorsys.rgb_to_hsv(*b)
    t = max(0.0, min(1.0, t))
    if va == 0:
        ha, sa = hb, sb
    elif vb == 0:
        hb, sb = ha, sa
    elif sa == 0:
        ha = hb
    elif sb == 0:
        hb = ha
    d = ((hb - ha) * 360.0 + 540.0) % 360.0 - 180.0
    h = (ha * 360.0 + d * t) % 360.0 / 360.0
    return colorsys.hsv_to_rgb(h, sa + (sb - sa) * t, va + (vb - va) * t)


class Path:
    """A level path through control points on the ground (x, z), evaluated like SplinePath."""

    SAMPLES = 400

    def __init__(self, points):
        self.points = [(float(x), float(z)) for x, z in points]
        p = self.points
        n = len(p)

        def at(i):
            if i < 0:
                return (2 * p[0][0] - p[1][0], 2 * p[0][1] - p[1][1])
            if i >= n:
                return (2 * p[n - 1][0] - p[n - 2][0], 2 * p[n - 1][1] - p[n - 2][1])
            return p[i]

        def sub(u, v):
            return (u[0] - v[0], u[1] - v[1])

        def add(u, v):
            return (u[0] + v[0], u[1] + v[1])

        def mul(u, s):
            return (u[0] * s, u[1] * s)

        def norm(u):
            return math.hypot(u[0], u[1])

        self.segments = []
        for i in range(n - 1):
            p0, p1, p2, p3 = at(i - 1), at(i), at(i + 1), at(i + 2)
            t0, t1, t2 = (math.sqrt(norm(sub(p1, p0))), math.sqrt(norm(sub(p2, p1))),
                          math.sqrt(norm(sub(p3, p2))))
            m1 = mul(add(sub(mul(sub(p1, p0), 1 / t0), mul(sub(p2, p0), 1 / (t0 + t1))),
                         mul(sub(p2, p1), 1 / t1)), t1)
            m2 = mul(add(sub(mul(sub(p2, p1), 1 / t1), mul(sub(p3, p1), 1 / (t1 + t2))),
                         mul(sub(p3, p2), 1 / t2)), t1)
            a = add(add(sub(mul(p1, 2), mul(p2, 2)), m1), m2)
            b = sub(sub(add(mul(p1, -3), mul(p2, 3)), mul(m1, 2)), m2)
            self.segments.append((a, b, m1, p1))
        # Arc length table: (distance, segment, u).
        self.table = [(0.0, 0, 0.0)]
        total = 0.0
        for k in range(len(self.segments)):
            prev = self._pos(k, 0.0)
            for j in range(1, self.SAMPLES + 1):
                u = j / self.SAMPLES
                cur = self._pos(k, u)
                total += math.hypot(cur[0] - prev[0], cur[1] - prev[1])
                self.table.append((total, k, u))
                prev = cur
        self.length = total

    def _pos(self, k, u):
        a, b, c, d = self.segments[k]
        return (((a[0] * u + b[0]) * u + c[0]) * u + d[0], ((a[1] * u + b[1]) * u + c[1]) * u + d[1])

    def _tangent(self, k, u):
        a, b, c, _ = self.segments[k]
        return (3 * a[0] * u * u + 2 * b[0] * u + c[0], 3 * a[1] * u * u + 2 * b[1] * u + c[1])

    def _locate(self, s):
        s = max(0.0, min(self.length, s))
        lo, hi = 0, len(self.table) - 1
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if self.table[mid][0] < s:
                lo = mid
            else:
                hi = mid
        d0, k0, u0 = self.table[lo]
        d1, k1, u1 = self.table[hi]
        if k0 != k1:
            k0, u0 = k1, 0.0
        f = 0.0 if d1 == d0 else (s - d0) / (d1 - d0)
        return k1, u0 + (u1 - u0) * f

    def yaw(self, s):
        """Degrees about world up of the path's direction at distance s."""
        k, u = self._locate(s)
        t = self._tangent(k, u)
        return math.degrees(math.atan2(t[0], t[1]))

    def place(self, s, x=0.0):
        """World (x, z) at distance s along the path and x to its right, and the path's yaw."""
        k, u = self._locate(s)
        px, pz = self._pos(k, u)
        yaw = self.yaw(s)
        rad = math.radians(yaw)
        return px + math.cos(rad) * x, pz - math.sin(rad) * x, yaw
