#!/usr/bin/env python3
"""Draws the 3D models of the demo cards as binary glTF (.glb) files: low-poly shapes coloured by vertex
colour, each about one unit tall, standing on y = 0 and looking towards +z (glTF's front), with an idle
animation named "Idle" for the animals, the atoms and the planets.

Standard library only, and deterministic: the same run writes the same bytes.

    python3 make_models.py OUT_FOLDER [NAME...]     every model, or the named ones
    import make_models; make_models.build("Lion")   the .glb bytes of one model (used by generate.py)
"""
import json
import math
import os
import struct
import sys

sys.dont_write_bytecode = True  # keep the asset folders free of caches
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import pngfile  # noqa: E402

# ---- meshes ------------------------------------------------------------------------------------------


class Mesh:
    """Triangles with per-vertex normals and colours; shapes are added in the node's own space."""

    def __init__(self, material=0):
        self.positions, self.normals, self.colours, self.indices, self.uvs = [], [], [], [], []
        self.material = material  # index into the model's materials; 0 is plain vertex colour

    def _vertex(self, p, n, c, uv=None):
        self.positions.append(p)
        self.normals.append(n)
        self.colours.append(c)
        if uv is not None:
            self.uvs.append(uv)
        return len(self.positions) - 1

    def grid(self, rows, cols, point, colour, smooth=True):
        """A surface from point(u, v) -> (x, y, z) over u, v in [0, 1]; faces wound counter-clockwise
        seen from outside when point() runs u around and v from bottom to top."""
        if smooth:
            base = len(self.positions)
            for j in range(rows + 1):
                for i in range(cols + 1):
                    u, v = i / cols, j / rows
                    p = point(u, v)
                    n = _normal_at(point, u, v)
                    self._vertex(p, n, colour(u, v, p) if callable(colour) else colour)
            for j in range(rows):
                for i in range(cols):
                    a = base + j * (cols + 1) + i
                    b, c, d = a + 1, a + cols + 2, a + cols + 1
                    self.indices += [a, b, c, a, c, d]
        else:
            for j in range(rows):
                for i in range(cols):
                    corners = [point(i / cols, j / rows), point((i + 1) / cols, j / rows),
                               point((i + 1) / cols, (j + 1) / rows), point(i / cols, (j + 1) / rows)]
                    self.quad(corners, colour((i + .5) / cols, (j + .5) / rows, corners[0])
                              if callable(colour) else colour)

    def tri(self, a, b, c, colour):
        n = _unit(_cross(_sub(b, a), _sub(c, a)))
        base = len(self.positions)
        for p in (a, b, c):
            self._vertex(p, n, colour)
        self.indices += [base, base + 1, base + 2]

    def quad(self, corners, colour, uvs=(None,) * 4):
        a, b, c, d = corners
        n = _unit(_cross(_sub(b, a), _sub(c, a)))
        if n == (0.0, 0.0, 0.0):
            n = _unit(_cross(_sub(c, a), _sub(d, a)))
        base = len(self.positions)
        for p, uv in zip(corners, uvs):
            self._vertex(p, n, colour, uv)
        self.indices += [base, base + 1, base + 2, base, base + 2, base + 3]

    # Shapes. `at` is the centre, `size` the half-extents (radii).
    def ellipsoid(self, at, size, colour, rows=8, cols=12):
        def point(u, v):
            a, b = u * 2 * math.pi, (v - 0.5) * math.pi
            return (at[0] + size[0] * math.cos(b) * math.sin(a), at[1] + size[1] * math.sin(b),
                    at[2] + size[2] * math.cos(b) * math.cos(a))
        self.grid(rows, cols, point, colour)

    def box(self, at, size, colour):
        x, y, z = at
        sx, sy, sz = size
        p = lambda i, j, k: (x + i * sx, y + j * sy, z + k * sz)
        faces = [((1, -1, 1), (1, -1, -1), (1, 1, -1), (1, 1, 1)), ((-1, -1, -1), (-1, -1, 1), (-1, 1, 1), (-1, 1, -1)),
                 ((-1, 1, 1), (1, 1, 1), (1, 1, -1), (-1, 1, -1)), ((-1, -1, -1), (1, -1, -1), (1, -1, 1), (-1, -1, 1)),
                 ((-1, -1, 1), (1, -1, 1), (1, 1, 1), (-1, 1, 1)), ((1, -1, -1), (-1, -1, -1), (-1, 1, -1), (1, 1, -1))]
        for i, face in enumerate(faces):
            self.quad([p(*c) for c in face], colour[i] if isinstance(colour, list) else colour)

    def tube(self, start, end, r0, r1, colour, sides=8, cap=True):
        """A cylinder or cone from `start` (radius r0) to `end` (radius r1)."""
        axis = _sub(end, start)
        u, w = _basis(axis)

        def point(s, t):
            a = s * 2 * math.pi
            r = r0 + (r1 - r0) * t
            return _add(_add(start, _scale(axis, t)), _add(_scale(u, r * math.cos(a)), _scale(w, r * math.sin(a))))
        self.grid(1, sides, point, colour)
        if cap:
            for centre, radius, flip in ((start, r0, True), (end, r1, False)):
                if radius <= 0:
                    continue
                ring = [_add(centre, _add(_scale(u, radius * math.cos(i * 2 * math.pi / sides)),
                                          _scale(w, radius * math.sin(i * 2 * math.pi / sides)))) for i in range(sides)]
                for i in range(sides):
                    a, b = ring[i], ring[(i + 1) % sides]
                    self.tri(centre, b, a, colour) if flip else self.tri(centre, a, b, colour)

    def ring(self, at, rx, ry, thickness, colour, cols=20, start=0.0, end=1.0):
        """A band round the z axis (an ellipse in the xy plane) from angle start to end (turns)."""
        def point(u, v):
            a = 2 * math.pi * (start + (end - start) * u)
            b = v * 2 * math.pi
            return (at[0] + (rx + thickness * math.cos(b)) * math.cos(a),
                    at[1] + (ry + thickness * math.cos(b)) * math.sin(a), at[2] - thickness * math.sin(b))
        self.grid(4, cols, point, colour)

    def torus(self, at, radius, thickness, colour, rows=6, cols=24, flat=False):
        def point(u, v):
            a, b = -u * 2 * math.pi, v * 2 * math.pi
            r = radius + thickness * math.cos(b)
            return (at[0] + r * math.cos(a), at[1] + thickness * math.sin(b) * (0.15 if flat else 1), at[2] + r * math.sin(a))
        self.grid(rows, cols, point, colour)


def _sub(a, b): return (a[0] - b[0], a[1] - b[1], a[2] - b[2])
def _add(a, b): return (a[0] + b[0], a[1] + b[1], a[2] + b[2])
def _scale(a, s): return (a[0] * s, a[1] * s, a[2] * s)
def _cross(a, b): return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _unit(a):
    n = math.sqrt(a[0] ** 2 + a[1] ** 2 + a[2] ** 2)
    return (a[0] / n, a[1] / n, a[2] / n) if n > 1e-12 else (0.0, 0.0, 0.0)


def _basis(axis):
    a = _unit(axis)
    other = (1.0, 0.0, 0.0) if abs(a[0]) < 0.9 else (0.0, 1.0, 0.0)
    u = _unit(_cross(a, other))
    return u, _cross(a, u)  # turning from u towards the second runs counter-clockwise about the axis


def _normal_at(point, u, v, e=1e-3):
    du = _sub(point(min(u + e, 1), v), point(max(u - e, 0), v))
    dv = _sub(point(u, min(v + e, 1)), point(u, max(v - e, 0)))
    n = _unit(_cross(du, dv))
    # At a pole of an ellipsoid the surface has no u direction: it faces straight up or down.
    return n if n != (0.0, 0.0, 0.0) else (0.0, 1.0 if v > 0.5 else -1.0, 0.0)


# ---- models ------------------------------------------------------------------------------------------


def rgb(hex_colour):
    return tuple(int(hex_colour[i:i + 2], 16) for i in (1, 3, 5)) + (255,)


class Model:
    """Nodes (name, parent, translation, mesh) and animations sampled into keys."""

    def __init__(self, name):
        self.name = name
        self.nodes = []
        self.animations = []
        self.pictures = []  # PNG bytes; a material with "picture": i shows picture i
        self.materials = [{"name": "VertexColour"}]

    def node(self, name, parent=None, at=(0, 0, 0), material=0):
        self.nodes.append({"name": name, "parent": parent, "at": at, "mesh": Mesh(material)})
        return len(self.nodes) - 1

    def mesh(self, node):
        return self.nodes[node]["mesh"]

    def animate(self, name, length, channels, keys=16):
        """channels: [(node, "translation"|"rotation"|"scale", f(t) -> values)], sampled over one loop."""
        self.animations.append((name, length, keys, channels))


def turn(axis, degrees):
    """A quaternion (x, y, z, w) turning `degrees` about `axis`."""
    a = math.radians(degrees) / 2
    x, y, z = _unit(axis)
    return (x * math.sin(a), y * math.sin(a), z * math.sin(a), math.cos(a))


def wave(t, length, amplitude, phase=0.0):
    return amplitude * math.sin(2 * math.pi * t / length + phase)


def quadruped(name, body, legs, head, extras=None, stripes=None):
    """Four legs, a body, a head on a neck and a tail: the shape of most of the land animals."""
    m = Model(name)
    root = m.node("Body", at=(0, body["height"], 0))
    bx, by, bz = body["size"]
    colour = body["colour"]
    m.mesh(root).ellipsoid((0, 0, 0), (bx, by, bz), colour, rows=10, cols=16)
    if stripes:
        dark, count = stripes
        for k in range(count):
            z = bz * (-0.8 + 1.6 * (k + 0.5) / count)
            f = math.sqrt(max(0.0, 1 - (z / bz) ** 2))
            # From low on one flank over the back to the other.
            m.mesh(root).ring((0, 0, z), bx * f * 1.02, by * f * 1.02, 0.018, dark, cols=12, start=-0.1, end=0.6)
    for i, (lx, lz) in enumerate(((-1, 1), (1, 1), (-1, -1), (1, -1))):
        top = (lx * bx * 0.55, -by * 0.3, lz * bz * 0.6)
        m.mesh(root).tube(top, (top[0], -body["height"] + 0.03, top[2]), legs["radius"], legs["radius"] * 0.8,
                          legs["colour"], sides=7)
        m.mesh(root).box((top[0], -body["height"] + 0.03, top[2] + 0.02), (legs["radius"], 0.03, legs["radius"] * 1.2),
                         legs.get("hoof", legs["colour"]))
    neck = m.node("Head", root, at=(0, by * 0.5, bz * 0.85))
    hx, hy, hz = head["size"]
    m.mesh(neck).tube((0, -by * 0.4, -bz * 0.1), (0, head["lift"], hz * 0.3), head["neck"], head["neck"] * 0.8,
                      head.get("neckColour", head["colour"]), sides=8)
    m.mesh(neck).ellipsoid((0, head["lift"], hz * 0.6), (hx, hy, hz), head["colour"], rows=8, cols=12)
    for side in (-1, 1):  # eyes
        m.mesh(neck).ellipsoid((side * hx * 0.6, head["lift"] + hy * 0.35, hz * 1.2), (0.025, 0.025, 0.025),
                               rgb("#111111"), rows=3, cols=5)
    tail = m.node("Tail", root, at=(0, by * 0.3, -bz * 0.95))
    m.mesh(tail).tube((0, 0, 0), (0, -0.25, -0.2), 0.03, 0.012, body.get("tailColour", body["colour"]), sides=5)
    if body.get("tuft"):
        m.mesh(tail).ellipsoid((0, -0.26, -0.21), (0.05, 0.06, 0.05), body["tuft"], rows=4, cols=6)
    m.animate("Idle", 3.0, [
        (root, "scale", lambda t: (1 + wave(t, 3.0, 0.02), 1 + wave(t, 3.0, 0.03), 1)),
        (tail, "rotation", lambda t: turn((0, 1, 0), wave(t, 1.5, 25))),
        (neck, "rotation", lambda t: turn((0, 1, 0), wave(t, 3.0, 15, 1.0))),
    ])
    if extras:
        extras(m, root, neck, tail)
    return m


def lion():
    mane = rgb("#8a4b12")

    def extras(m, root, head, tail):
        m.mesh(head).ring((0, 0.12, 0.12), 0.17, 0.17, 0.09, mane, cols=16)
        m.mesh(head).ellipsoid((0, 0.1, 0.38), (0.06, 0.04, 0.04), rgb("#3a2210"), rows=3, cols=6)  # nose
        for side in (-1, 1):
            m.mesh(head).ellipsoid((side * 0.14, 0.3, 0.16), (0.05, 0.05, 0.03), mane, rows=3, cols=6)
    return quadruped("Lion", {"height": 0.45, "size": (0.22, 0.2, 0.45), "colour": rgb("#d9a441"), "tuft": mane},
                     {"radius": 0.06, "colour": rgb("#c99236")},
                     {"size": (0.16, 0.15, 0.17), "colour": rgb("#e0b050"), "neck": 0.12, "lift": 0.12},
                     extras)


def zebra():
    def extras(m, root, head, tail):
        m.mesh(head).box((0, 0.28, 0.05), (0.02, 0.1, 0.2), rgb("#111111"))  # mane
        for side in (-1, 1):
            m.mesh(head).tube((side * 0.07, 0.36, 0.12), (side * 0.1, 0.48, 0.1), 0.03, 0.0, rgb("#eeeeee"), sides=5)
    return quadruped("Zebra", {"height": 0.55, "size": (0.17, 0.18, 0.42), "colour": rgb("#f4f4f4"),
                               "tailColour": rgb("#202020")},
                     {"radius": 0.045, "colour": rgb("#f0f0f0"), "hoof": rgb("#222222")},
                     {"size": (0.09, 0.1, 0.2), "colour": rgb("#eeeeee"), "neck": 0.08, "lift": 0.26,
                      "neckColour": rgb("#e6e6e6")},
                     extras, stripes=(rgb("#1a1a1a"), 7))


def elephant():
    grey = rgb("#8d8f96")

    def extras(m, root, head, tail):
        trunk = m.node("Trunk", head, at=(0, 0.05, 0.45))
        m.mesh(trunk).tube((0, 0, 0), (0, -0.35, 0.12), 0.07, 0.035, grey, sides=7)
        for side in (-1, 1):
            m.mesh(head).ellipsoid((side * 0.24, 0.1, 0.12), (0.16, 0.2, 0.03), rgb("#9a9ca3"), rows=5, cols=8)
            m.mesh(head).tube((side * 0.08, -0.02, 0.4), (side * 0.1, -0.12, 0.55), 0.025, 0.008, rgb("#f2ecd8"), sides=5)
        m.animations[0][3].append((trunk, "rotation", lambda t: turn((1, 0, 0), wave(t, 3.0, 12))))
    return quadruped("Elephant", {"height": 0.6, "size": (0.32, 0.3, 0.5), "colour": grey},
                     {"radius": 0.1, "colour": rgb("#83858c")},
                     {"size": (0.22, 0.22, 0.2), "colour": grey, "neck": 0.2, "lift": 0.12}, extras)


def dinosaur(name, colour, belly, kind):
    m = Model(name)
    upright = kind == "rex"
    root = m.node("Body", at=(0, 0.55 if upright else 0.42, 0))
    shade = lambda u, v, p: belly if p[1] < -0.05 else colour
    m.mesh(root).ellipsoid((0, 0, 0), (0.2, 0.22, 0.42) if upright else (0.28, 0.24, 0.45), shade, rows=10, cols=16)
    legs = ((-1, 0), (1, 0)) if upright else ((-1, 1), (1, 1), (-1, -1), (1, -1))
    for lx, lz in legs:
        top = (lx * 0.16, -0.08, lz * 0.28)
        r = 0.09 if upright else 0.08
        m.mesh(root).tube(top, (top[0], -(0.55 if upright else 0.42) + 0.04, top[2] + (0.06 if upright else 0)),
                          r, r * 0.7, colour, sides=7)
        m.mesh(root).box((top[0], -(0.55 if upright else 0.42) + 0.03, top[2] + 0.1), (r, 0.03, r * 1.6), belly)
    head = m.node("Head", root, at=(0, 0.28 if upright else 0.05, 0.42))
    if upright:
        m.mesh(head).tube((0, -0.2, -0.1), (0, 0.05, 0.05), 0.13, 0.11, colour, sides=8)
        # A deep skull narrowing to the snout, brow ridges over the eyes, and a lower jaw that opens.
        m.mesh(head).tube((0, 0.13, -0.02), (0, 0.1, 0.42), 0.14, 0.075, colour, sides=6)
        for side in (-1, 1):
            m.mesh(head).box((side * 0.09, 0.24, 0.17), (0.035, 0.025, 0.06), colour)
        jaw = m.node("Jaw", head, at=(0, 0.02, 0.05))
        m.mesh(jaw).tube((0, 0.01, -0.05), (0, 0.02, 0.33), 0.1, 0.055, belly, sides=6)
        for i in range(5):  # teeth
            for side in (-1, 1):
                z = 0.08 + i * 0.065
                x = side * (0.14 - 0.065 * (z + 0.02) / 0.44) * 0.7  # along the narrowing snout
                m.mesh(head).tube((x, 0.03, z), (x, -0.02, z), 0.015, 0.0, rgb("#fbf7e8"), sides=4, cap=False)
        for side in (-1, 1):
            m.mesh(root).tube((side * 0.14, 0.05, 0.3), (side * 0.18, -0.08, 0.42), 0.03, 0.02, colour, sides=5)
            m.mesh(head).ellipsoid((side * 0.1, 0.2, 0.2), (0.03, 0.03, 0.03), rgb("#f7d000"), rows=3, cols=5)
    else:
        m.mesh(head).ellipsoid((0, 0.02, 0.14), (0.12, 0.11, 0.17), colour, rows=6, cols=10)
        for side in (-1, 1):
            m.mesh(head).ellipsoid((side * 0.09, 0.08, 0.2), (0.025, 0.025, 0.025), rgb("#111111"), rows=3, cols=5)
    if kind == "tri":
        m.mesh(head).grid(3, 10, lambda u, v: (math.cos(math.pi * (u * 1.2 - 0.1)) * (0.18 + 0.14 * v),
                                               0.05 + math.sin(math.pi * (u * 1.2 - 0.1)) * (0.18 + 0.14 * v), 0.02 - 0.05 * v),
                          rgb("#c07a3a"), smooth=False)
        m.mesh(head).grid(3, 10, lambda u, v: (-math.cos(math.pi * (u * 1.2 - 0.1)) * (0.18 + 0.14 * v),
                                               0.05 + math.sin(math.pi * (u * 1.2 - 0.1)) * (0.18 + 0.14 * v), 0.02 - 0.05 * v),
                          rgb("#c07a3a"), smooth=False)
        for start, end in (((-0.06, 0.12, 0.15), (-0.09, 0.3, 0.32)), ((0.06, 0.12, 0.15), (0.09, 0.3, 0.32)),
                           ((0, 0.04, 0.3), (0, 0.12, 0.42))):
            m.mesh(head).tube(start, end, 0.03, 0.0, rgb("#f4efdd"), sides=6)
    if kind == "steg":
        for i in range(7):
            z = -0.36 + i * 0.11
            h = 0.12 + 0.1 * math.sin(math.pi * (i + 0.5) / 7)
            m.mesh(root).quad([(0, 0.2, z - 0.06), (0, 0.2, z + 0.06), (0, 0.2 + h, z), (0, 0.2 + h, z - 0.01)],
                              rgb("#d9572b"))
            m.mesh(root).quad([(0, 0.2, z + 0.06), (0, 0.2, z - 0.06), (0, 0.2 + h, z - 0.01), (0, 0.2 + h, z)],
                              rgb("#d9572b"))
    tail = m.node("Tail", root, at=(0, 0.05, -0.4))
    m.mesh(tail).tube((0, 0, 0), (0, -0.05 if upright else 0.02, -0.55), 0.12, 0.01, colour, sides=8)
    if kind == "steg":
        for side in (-1, 1):
            m.mesh(tail).tube((0, 0, -0.45), (side * 0.12, 0.1, -0.5), 0.02, 0.0, rgb("#f4efdd"), sides=5)
    channels = [
        (root, "scale", lambda t: (1 + wave(t, 3.0, 0.02), 1 + wave(t, 3.0, 0.03), 1)),
        (tail, "rotation", lambda t: turn((0, 1, 0), wave(t, 2.0, 18))),
        (head, "rotation", lambda t: turn((0, 1, 0), wave(t, 3.0, 14, 1.0))),
    ]
    if upright:
        channels.append((jaw, "rotation", lambda t: turn((1, 0, 0), max(0.0, wave(t, 3.0, 20)))))
    m.animate("Idle", 3.0, channels, keys=24)
    return m


def owl():
    m = Model("Owl")
    brown, light = rgb("#7a5230"), rgb("#d8c09a")
    body = m.node("Body", at=(0, 0.35, 0))
    m.mesh(body).ellipsoid((0, 0, 0), (0.24, 0.32, 0.22), lambda u, v, p: light if p[2] > 0.08 and p[1] < 0.15 else brown,
                           rows=10, cols=14)
    for side in (-1, 1):
        m.mesh(body).ellipsoid((side * 0.22, -0.02, -0.02), (0.06, 0.24, 0.16), rgb("#5e3d22"), rows=5, cols=8)
        m.mesh(body).tube((side * 0.08, -0.3, 0.05), (side * 0.08, -0.34, 0.12), 0.03, 0.01, rgb("#e0a020"), sides=5)
    head = m.node("Head", body, at=(0, 0.38, 0))
    m.mesh(head).ellipsoid((0, 0, 0), (0.22, 0.18, 0.2), brown, rows=8, cols=12)
    for side in (-1, 1):
        m.mesh(head).ellipsoid((side * 0.09, 0.02, 0.15), (0.075, 0.075, 0.04), rgb("#f4e9c8"), rows=5, cols=8)
        m.mesh(head).ellipsoid((side * 0.09, 0.02, 0.19), (0.035, 0.035, 0.02), rgb("#f2a900"), rows=3, cols=6)
        m.mesh(head).ellipsoid((side * 0.09, 0.02, 0.205), (0.018, 0.018, 0.01), rgb("#111111"), rows=3, cols=5)
        m.mesh(head).tube((side * 0.14, 0.12, 0.0), (side * 0.18, 0.26, -0.02), 0.04, 0.0, brown, sides=5)
    m.mesh(head).tube((0, -0.02, 0.18), (0, -0.08, 0.23), 0.025, 0.0, rgb("#e0a020"), sides=5)
    # An owl turns its head far round, and blinks its body feathers up and down as it breathes.
    m.animate("Idle", 4.0, [
        (head, "rotation", lambda t: turn((0, 1, 0), wave(t, 4.0, 70))),
        (body, "scale", lambda t: (1 + wave(t, 2.0, 0.03), 1 + wave(t, 2.0, 0.02), 1 + wave(t, 2.0, 0.03))),
    ], keys=24)
    return m


def planet(name, radius, colour, spin=8.0, ring=None, rays=None):
    m = Model(name)
    pivot = m.node("Planet", at=(0, 0.55, 0))
    m.mesh(pivot).ellipsoid((0, 0, 0), (radius, radius, radius), colour, rows=12, cols=20)
    if ring:
        m.mesh(pivot).torus((0, 0, 0), radius * 1.7, radius * 0.45, ring, rows=4, cols=32, flat=True)
    if rays:
        corona = m.node("Corona", pivot)
        for i in range(12):
            a = i * 2 * math.pi / 12
            d = (math.cos(a), math.sin(a), 0)
            m.mesh(corona).tube(_scale(d, radius * 0.9), _scale(d, radius * 1.45), 0.06, 0.0, rays, sides=5)
        m.animate("Idle", spin, [(pivot, "rotation", lambda t: turn((0, 1, 0), 360 * t / spin)),
                                 (corona, "scale", lambda t: (1 + wave(t, spin / 4, 0.06),) * 3)], keys=33)
    else:
        tilt = 20 if ring else 0
        m.animate("Idle", spin, [(pivot, "rotation",
                                  lambda t: _mul(turn((0, 0, 1), tilt), turn((0, 1, 0), 360 * t / spin)))], keys=33)
    return m


def _mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)


def _noise(p, seed):
    """A smooth deterministic pattern on a sphere: continents, craters."""
    x, y, z = p
    return (math.sin(3.1 * x + seed) * math.cos(2.3 * y - seed) + math.sin(2.7 * z + 1.7 * x + seed * 2)) / 2


CRATERS = [_unit(d) for d in ((0.3, 0.4, 1), (-0.6, -0.2, 0.8), (0.7, -0.5, 0.4), (-0.2, 0.8, 0.5), (0.1, -0.3, -1),
                                (-0.8, 0.3, -0.4), (0.9, 0.2, -0.3))]


def _crater(p):
    d = _unit(p)
    return any(d[0] * c[0] + d[1] * c[1] + d[2] * c[2] > 0.96 for c in CRATERS)


def atom(name, protons, neutrons, shells):
    """A nucleus of red protons and grey neutrons with electrons circling on tilted rings."""
    m = Model(name)
    centre = m.node("Nucleus", at=(0, 0.55, 0))
    balls = protons + neutrons
    r = 0.07 if balls > 1 else 0.1
    for i in range(balls):
        # Points spread over a small sphere (golden spiral), protons and neutrons taking turns.
        k = (i + 0.5) / balls
        phi, theta = math.acos(1 - 2 * k), math.pi * (1 + 5 ** 0.5) * i
        spread = 0.0 if balls == 1 else 0.08 + 0.01 * balls
        at = (spread * math.sin(phi) * math.cos(theta), spread * math.cos(phi), spread * math.sin(phi) * math.sin(theta))
        m.mesh(centre).ellipsoid(at, (r, r, r), rgb("#e53935") if i % 2 == 0 or neutrons == 0 else rgb("#9e9e9e"),
                                 rows=6, cols=8)
    channels = []
    for s, electrons in enumerate(shells):
        radius = 0.3 + 0.15 * s
        orbit = m.node("Shell%d" % (s + 1), centre)
        tilt = turn((1, 0, 0.3 * s), 20 + 35 * s)
        m.nodes[orbit]["rotation"] = tilt
        m.mesh(orbit).torus((0, 0, 0), radius, 0.006, rgb("#90caf9"), rows=3, cols=32)
        spinner = m.node("Electrons%d" % (s + 1), orbit)
        for e in range(electrons):
            a = e * 2 * math.pi / electrons
            m.mesh(spinner).ellipsoid((radius * math.cos(a), 0, radius * math.sin(a)), (0.035,) * 3, rgb("#1e88e5"),
                                      rows=5, cols=6)
        period = 2.0 + s
        channels.append((spinner, "rotation", lambda t, p=period: turn((0, 1, 0), -360 * t / p)))
    # Each shell's period divides the loop, so the idle animation loops without a jump.
    length = 1.0
    for s in range(len(shells)):
        length = length * (2 + s) // math.gcd(int(length), 2 + s)
    m.animate("Idle", float(length), channels, keys=int(8 * length) + 1)
    return m


# The first 96 elements, and the family of each, for the tiles of the periodic table's cube.
ELEMENTS = ("H He Li Be B C N O F Ne Na Mg Al Si P S Cl Ar K Ca Sc Ti V Cr Mn Fe Co Ni Cu Zn Ga Ge As Se Br Kr "
            "Rb Sr Y Zr Nb Mo Tc Ru Rh Pd Ag Cd In Sn Sb Te I Xe Cs Ba La Ce Pr Nd Pm Sm Eu Gd Tb Dy Ho Er Tm Yb "
            "Lu Hf Ta W Re Os Ir Pt Au Hg Tl Pb Bi Po At Rn Fr Ra Ac Th Pa U Np Pu Am Cm").split()
FAMILIES = [
    ("Li Na K Rb Cs Fr", "#ef5350"), ("Be Mg Ca Sr Ba Ra", "#ffa726"), ("H C N O P S Se", "#66bb6a"),
    ("F Cl Br I", "#4dd0e1"), ("He Ne Ar Kr Xe Rn", "#ab47bc"), ("B Si Ge As Sb Te At", "#26a69a"),
    ("Al Ga In Sn Tl Pb Bi Po", "#90a4ae"), ("La Ce Pr Nd Pm Sm Eu Gd Tb Dy Ho Er Tm Yb Lu", "#f48fb1"),
    ("Ac Th Pa U Np Pu Am Cm", "#ce93d8"),
]
TRANSITION = "#ffee58"
# Capitals 5 x 7 (rows of five columns) for an element's first letter, small capitals 3 x 5 for its second.
SMALL = {
    "a": "010101111101101", "b": "110101110101110", "c": "011100100100011", "d": "110101101101110",
    "e": "111100110100111", "f": "111100110100100", "g": "011100101101011", "h": "101101111101101",
    "i": "111010010010111", "k": "101101110101101", "l": "100100100100111", "m": "101111111101101",
    "n": "110101101101101", "o": "010101101101010", "p": "110101110100100", "r": "110101110101101",
    "s": "011100010001110", "t": "111010010010010", "u": "101101101101111", "y": "101101010010010",
}
TILE, ATLAS_COLUMNS = 32, 12


def element_atlas():
    """One 32 x 32 tile per element (12 x 8 tiles), its family's colour with its symbol in dark letters."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "store"))
    import cards  # the cards' own block letters
    rows = len(ELEMENTS) // ATLAS_COLUMNS
    width, height = TILE * ATLAS_COLUMNS, TILE * rows
    pixels = [[(40, 44, 52)] * width for _ in range(height)]
    families = {symbol: colour for names, colour in FAMILIES for symbol in names.split()}
    for k, symbol in enumerate(ELEMENTS):
        x0, y0 = (k % ATLAS_COLUMNS) * TILE, (k // ATLAS_COLUMNS) * TILE
        fill = rgb(families.get(symbol, TRANSITION))[:3]
        for y in range(y0 + 1, y0 + TILE - 1):
            for x in range(x0 + 1, x0 + TILE - 1):
                pixels[y][x] = fill
        glyphs = [(cards.FONT[symbol[0]], 5, 7)] + [(SMALL[c], 3, 5) for c in symbol[1:]]
        scale = 3 if len(symbol) == 1 else 2
        span = sum(w * scale for _, w, _ in glyphs) + scale * (len(glyphs) - 1)
        x = x0 + (TILE - span) // 2
        base = y0 + (TILE + 7 * scale) // 2  # letters share a baseline
        for bits, w, h in glyphs:
            for row in range(h):
                for col in range(w):
                    if bits[row * w + col] == "1":
                        for dy in range(scale):
                            for dx in range(scale):
                                pixels[base - (h - row) * scale + dy][x + col * scale + dx] = (25, 25, 30)
            x += (w + 1) * scale
    data = b"".join(bytes(c for p in row for c in p) for row in pixels)
    return pngfile.encode(width, height, data, 3)


def periodic_cube():
    """The periodic table's cube: every face a grid of element tiles, a symbol on each in its family's colour."""
    m = Model("PeriodicCube")
    m.pictures.append(element_atlas())
    m.materials.append({"name": "Elements", "picture": 0})
    cube = m.node("Cube", at=(0, 0.5, 0))
    tiles = m.node("Tiles", cube, material=1)
    n, half, gap = 4, 0.4, 0.012
    step = 2 * half / n
    faces = [((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((1, 0, 0), (0, 0, -1), (0, 1, 0)), ((0, 0, -1), (-1, 0, 0), (0, 1, 0)),
             ((-1, 0, 0), (0, 0, 1), (0, 1, 0)), ((0, 1, 0), (1, 0, 0), (0, 0, -1)), ((0, -1, 0), (1, 0, 0), (0, 0, 1))]
    m.mesh(cube).box((0, 0, 0), (half * 0.995,) * 3, rgb("#263238"))
    rows = len(ELEMENTS) // ATLAS_COLUMNS
    for f, (normal, right, up) in enumerate(faces):
        for j in range(n):
            for i in range(n):
                k = f * n * n + (n - 1 - j) * n + i  # reading order: left to right, top row first
                c = _add(_scale(normal, half + 0.002), _add(_scale(right, -half + (i + 0.5) * step),
                                                            _scale(up, -half + (j + 0.5) * step)))
                h = step / 2 - gap
                corners = [_add(c, _add(_scale(right, sx * h), _scale(up, sy * h))) for sx, sy in ((-1, -1), (1, -1), (1, 1), (-1, 1))]
                u0 = ((k % ATLAS_COLUMNS) * TILE + 0.5) / (TILE * ATLAS_COLUMNS)
                u1 = ((k % ATLAS_COLUMNS + 1) * TILE - 0.5) / (TILE * ATLAS_COLUMNS)
                v0 = ((k // ATLAS_COLUMNS) * TILE + 0.5) / (TILE * rows)  # v runs down the picture
                v1 = ((k // ATLAS_COLUMNS + 1) * TILE - 0.5) / (TILE * rows)
                m.mesh(tiles).quad(corners, (255, 255, 255, 255), [(u0, v1), (u1, v1), (u1, v0), (u0, v0)])
    m.animate("Idle", 12.0, [(cube, "rotation", lambda t: _mul(turn((1, 0, 0), 20), turn((0, 1, 0), 30 * t)))], keys=49)
    return m


def still(name, draw):
    m = Model(name)
    root = m.node(name, at=(0, 0, 0))
    draw(m.mesh(root))
    return m


def draw_on(mesh):
    mesh.box((0, 0.15, 0), (0.4, 0.15, 0.3), rgb("#8d6e63"))
    mesh.ellipsoid((0, 0.45, 0), (0.15, 0.15, 0.15), rgb("#e53935"), rows=8, cols=12)


def draw_under(mesh):
    mesh.box((0, 0.62, 0), (0.45, 0.04, 0.3), rgb("#a1887f"))
    for x in (-0.4, 0.4):
        for z in (-0.25, 0.25):
            mesh.box((x, 0.3, z), (0.03, 0.3, 0.03), rgb("#6d4c41"))
    mesh.ellipsoid((0, 0.15, 0), (0.15, 0.15, 0.15), rgb("#1e88e5"), rows=8, cols=12)


def draw_cube(mesh):
    mesh.box((0, 0.35, 0), (0.35, 0.35, 0.35), [rgb("#ef5350"), rgb("#ef5350"), rgb("#66bb6a"), rgb("#66bb6a"),
                                                 rgb("#42a5f5"), rgb("#42a5f5")])


def draw_ruler(mesh):
    mesh.box((0, 0.03, 0), (0.5, 0.03, 0.08), rgb("#fdd835"))
    for i in range(21):
        x = -0.48 + i * 0.048
        length = 0.06 if i % 5 == 0 else 0.03
        mesh.box((x, 0.061, 0.08 - length), (0.004, 0.001, length), rgb("#212121"))


def draw_stamp(mesh):
    mesh.box((0, 0.06, 0), (0.3, 0.06, 0.3), rgb("#5d4037"))
    mesh.box((0, 0.005, 0), (0.28, 0.005, 0.28), rgb("#c62828"))
    mesh.tube((0, 0.12, 0), (0, 0.45, 0), 0.07, 0.07, rgb("#8d6e63"), sides=10)
    mesh.ellipsoid((0, 0.52, 0), (0.12, 0.1, 0.12), rgb("#a1887f"), rows=6, cols=10)


def draw_marker(mesh):
    mesh.tube((-0.4, 0.06, 0), (0.3, 0.06, 0), 0.06, 0.06, rgb("#fafafa"), sides=10)
    mesh.tube((0.3, 0.06, 0), (0.45, 0.06, 0), 0.06, 0.025, rgb("#eeeeee"), sides=10)
    mesh.tube((0.45, 0.06, 0), (0.5, 0.06, 0), 0.025, 0.008, rgb("#1565c0"), sides=8)
    mesh.tube((-0.45, 0.06, 0), (-0.15, 0.06, 0), 0.068, 0.068, rgb("#1565c0"), sides=10)


def demo_card():
    """The demo card's star: a five-pointed star that spins and bobs."""
    m = Model("DemoCard")
    star = m.node("Star", at=(0, 0.5, 0))
    mesh = m.mesh(star)
    outer, inner, depth = 0.4, 0.17, 0.08
    points = []
    for i in range(10):
        a = math.pi / 2 + i * math.pi / 5
        r = outer if i % 2 == 0 else inner
        points.append((r * math.cos(a), r * math.sin(a)))
    gold = rgb("#ffca28")
    for i in range(10):
        (x0, y0), (x1, y1) = points[i], points[(i + 1) % 10]
        mesh.tri((0, 0, depth), (x0, y0, 0), (x1, y1, 0), gold)
        mesh.tri((0, 0, -depth), (x1, y1, 0), (x0, y0, 0), rgb("#ffb300"))
    m.animate("Idle", 4.0, [(star, "rotation", lambda t: turn((0, 1, 0), 90 * t)),
                            (star, "translation", lambda t: (0, 0.5 + wave(t, 2.0, 0.05), 0))], keys=33)
    return m


def rocket():
    """A rocket on its pad: a white body, a red nose and fins, a flame; "Launch" lifts it off and away."""
    m = Model("Rocket")
    ship = m.node("Ship", at=(0, 0.0, 0))
    body = m.mesh(ship)
    body.tube((0, 0.15, 0), (0, 0.75, 0), 0.12, 0.12, rgb("#eceff1"), sides=12)
    body.tube((0, 0.75, 0), (0, 1.0, 0), 0.12, 0.01, rgb("#e53935"), sides=12)
    body.ellipsoid((0, 0.55, 0.115), (0.05, 0.05, 0.01), rgb("#4fc3f7"), rows=5, cols=8)
    for i in range(3):
        a = 2 * math.pi * i / 3
        x, z = math.cos(a), math.sin(a)
        body.tri((0.1 * x, 0.35, 0.1 * z), (0.24 * x, 0.08, 0.24 * z), (0.1 * x, 0.15, 0.1 * z), rgb("#c62828"))
        body.tri((0.1 * x, 0.15, 0.1 * z), (0.24 * x, 0.08, 0.24 * z), (0.1 * x, 0.35, 0.1 * z), rgb("#c62828"))
    flame = m.node("Flame", ship, at=(0, 0.15, 0))
    m.mesh(flame).tube((0, 0, 0), (0, -0.22, 0), 0.08, 0.01, rgb("#ffb300"), sides=8)
    m.animate("Launch", 3.0, [(ship, "translation", lambda t: (0, 1.6 * (t / 3.0) ** 2, 0)),
                              (flame, "scale", lambda t: (1, 1 + 0.4 * abs(wave(t, 0.3, 1)), 1))], keys=31)
    m.animate("Idle", 2.0, [(flame, "scale", lambda t: (0.2, 0.2, 0.2))], keys=3)
    return m


def soil_layers():
    """Four layers of the ground, stacked; "Explode" lifts them apart over a second and "ExplodeReversed"
    brings them back together."""
    m = Model("SoilLayers")
    layers = [("Bedrock", "#6d6d73"), ("ParentRock", "#a1887f"), ("Subsoil", "#c58b4e"), ("Topsoil", "#5d4037")]
    nodes = []
    for i, (name, colour) in enumerate(layers):
        n = m.node(name, at=(0, 0.1 + i * 0.2, 0))
        m.mesh(n).box((0, 0, 0), (0.45, 0.1, 0.45), rgb(colour))
        nodes.append(n)
    grass = m.node("Grass", nodes[-1], at=(0, 0.1, 0))
    m.mesh(grass).box((0, 0, 0), (0.45, 0.02, 0.45), rgb("#66bb6a"))
    ease = lambda t: 0.5 - 0.5 * math.cos(math.pi * min(max(t, 0.0), 1.0))
    def channels(opening):
        out = []
        for i, n in enumerate(nodes):
            def lift(t, i=i):
                share = ease(t) if opening else 1 - ease(t)
                return (0, 0.1 + i * 0.2 + i * 0.25 * share, 0)
            out.append((n, "translation", lift))
        return out
    m.animate("Explode", 1.0, channels(True), keys=17)
    m.animate("ExplodeReversed", 1.0, channels(False), keys=17)
    return m


MODELS = {
    "Tyrannosaurus": lambda: dinosaur("Tyrannosaurus", rgb("#4e7d3a"), rgb("#a9c47f"), "rex"),
    "Triceratops": lambda: dinosaur("Triceratops", rgb("#8d6e4a"), rgb("#d2b48c"), "tri"),
    "Stegosaurus": lambda: dinosaur("Stegosaurus", rgb("#5b7f6e"), rgb("#b8cfa0"), "steg"),
    "Lion": lion,
    "Zebra": zebra,
    "Elephant": elephant,
    "Owl": owl,
    "Sun": lambda: planet("Sun", 0.35, lambda u, v, p: rgb("#ffb300") if _noise(p, 0.3) > 0.2 else rgb("#ffd54f"),
                          spin=12.0, rays=rgb("#ff8f00")),
    "Earth": lambda: planet("Earth", 0.4, lambda u, v, p: rgb("#f5f5f5") if abs(p[1]) > 0.36 else
                            (rgb("#43a047") if _noise(p, 1.1) > 0.25 else rgb("#1e63c8"))),
    "Saturn": lambda: planet("Saturn", 0.3, lambda u, v, p: rgb("#e3c58a") if int((p[1] + 1) * 12) % 2 else rgb("#c9a66b"),
                             spin=10.0, ring=rgb("#d7c29a")),
    "Moon": lambda: planet("Moon", 0.35, lambda u, v, p: rgb("#8e8e8e") if _crater(p) else rgb("#c8c8c8"),
                           spin=16.0),
    "Hydrogen": lambda: atom("Hydrogen", 1, 0, [1]),
    "Helium": lambda: atom("Helium", 2, 2, [2]),
    "Carbon": lambda: atom("Carbon", 6, 6, [2, 4]),
    "Oxygen": lambda: atom("Oxygen", 8, 8, [2, 6]),
    "Lithium": lambda: atom("Lithium", 3, 4, [2, 1]),
    "PeriodicCube": periodic_cube,
    "On": lambda: still("On", draw_on),
    "Under": lambda: still("Under", draw_under),
    "Cube": lambda: still("Cube", draw_cube),
    "Ruler": lambda: still("Ruler", draw_ruler),
    "Stamp": lambda: still("Stamp", draw_stamp),
    "Marker": lambda: still("Marker", draw_marker),
    "DemoCard": demo_card,
    "Rocket": rocket,
    "SoilLayers": soil_layers,
}

# ---- writing glTF ------------------------------------------------------------------------------------


def _round(values):
    # Rounded so that the bytes do not depend on the last bits of the platform's trigonometry.
    return [round(v, 5) + 0.0 for v in values]


def glb(model):
    bin_parts, views, accessors = [], [], []

    def add(data, component, count, kind, target=None, bounds=None):
        offset = sum(len(p) for p in bin_parts)
        bin_parts.append(data + b"\0" * (-len(data) % 4))
        view = {"buffer": 0, "byteOffset": offset, "byteLength": len(data)}
        if target:
            view["target"] = target
        views.append(view)
        accessor = {"bufferView": len(views) - 1, "componentType": component, "count": count, "type": kind}
        if component == 5121:
            accessor["normalized"] = True
        if bounds:
            accessor["min"], accessor["max"] = bounds
        accessors.append(accessor)
        return len(accessors) - 1

    meshes, nodes = [], []
    for index, n in enumerate(model.nodes):
        node = {"name": n["name"]}
        if any(n["at"]):
            node["translation"] = _round(n["at"])
        if "rotation" in n:
            node["rotation"] = _round(n["rotation"])
        children = [i for i, c in enumerate(model.nodes) if c["parent"] == index]
        if children:
            node["children"] = children
        mesh = n["mesh"]
        if mesh.indices:
            flat = [c for p in mesh.positions for c in _round(p)]
            lo = [min(flat[i::3]) for i in range(3)]
            hi = [max(flat[i::3]) for i in range(3)]
            count = len(mesh.positions)
            pos = add(struct.pack("<%df" % len(flat), *flat), 5126, count, "VEC3", 34962, (lo, hi))
            normals = [c for p in mesh.normals for c in _round(p)]
            nor = add(struct.pack("<%df" % len(normals), *normals), 5126, count, "VEC3", 34962)
            colours = bytes(c for col in mesh.colours for c in col)
            col = add(colours, 5121, count, "VEC4", 34962)
            attributes = {"POSITION": pos, "NORMAL": nor, "COLOR_0": col}
            if mesh.uvs:
                uvs = [c for uv in mesh.uvs for c in _round(uv)]
                attributes["TEXCOORD_0"] = add(struct.pack("<%df" % len(uvs), *uvs), 5126, count, "VEC2", 34962)
            wide = count > 65535
            idx = add(struct.pack("<%d%s" % (len(mesh.indices), "I" if wide else "H"), *mesh.indices),
                      5125 if wide else 5123, len(mesh.indices), "SCALAR", 34963)
            meshes.append({"name": n["name"], "primitives": [
                {"attributes": attributes, "indices": idx, "material": mesh.material}]})
            node["mesh"] = len(meshes) - 1
        nodes.append(node)

    animations = []
    for name, length, keys, channels in model.animations:
        times = [length * k / (keys - 1) for k in range(keys)]
        time_accessor = add(struct.pack("<%df" % keys, *_round(times)), 5126, keys, "SCALAR",
                            bounds=([0.0], [_round([length])[0]]))
        samplers, targets = [], []
        for node, path, f in channels:
            values = [c for t in times for c in _round(f(t))]
            width = 4 if path == "rotation" else 3
            out = add(struct.pack("<%df" % len(values), *values), 5126, keys, "VEC4" if width == 4 else "VEC3")
            samplers.append({"input": time_accessor, "output": out, "interpolation": "LINEAR"})
            targets.append({"sampler": len(samplers) - 1, "target": {"node": node, "path": path}})
        animations.append({"name": name, "samplers": samplers, "channels": targets})

    images = []
    for picture in model.pictures:
        offset = sum(len(p) for p in bin_parts)
        bin_parts.append(picture + b"\0" * (-len(picture) % 4))
        views.append({"buffer": 0, "byteOffset": offset, "byteLength": len(picture)})
        images.append({"bufferView": len(views) - 1, "mimeType": "image/png"})
    materials = []
    for material in model.materials:
        pbr = {"baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0, "roughnessFactor": 1}
        if "picture" in material:
            pbr["baseColorTexture"] = {"index": material["picture"]}
        materials.append({"name": material["name"], "doubleSided": True, "pbrMetallicRoughness": pbr})

    binary = b"".join(bin_parts)
    roots = [i for i, n in enumerate(model.nodes) if n["parent"] is None]
    doc = {
        "asset": {"version": "2.0", "generator": "Quorrel make_models.py"},
        "scene": 0, "scenes": [{"name": model.name, "nodes": roots}],
        "nodes": nodes, "meshes": meshes,
        "materials": materials,
        "accessors": accessors, "bufferViews": views, "buffers": [{"byteLength": len(binary)}],
    }
    if animations:
        doc["animations"] = animations
    if images:
        doc["images"] = images
        doc["samplers"] = [{"magFilter": 9728, "minFilter": 9729}]  # crisp letters up close
        doc["textures"] = [{"source": i, "sampler": 0} for i in range(len(images))]
    text = json.dumps(doc, separators=(",", ":"), sort_keys=True).encode()
    text += b" " * (-len(text) % 4)
    total = 12 + 8 + len(text) + 8 + len(binary)
    return (struct.pack("<III", 0x46546C67, 2, total) + struct.pack("<II", len(text), 0x4E4F534A) + text +
            struct.pack("<II", len(binary), 0x004E4942) + binary)


def triangles(model):
    return sum(len(n["mesh"].indices) // 3 for n in model.nodes)


def build(name):
    return glb(MODELS[name]())


def main(argv):
    if not argv:
        print(__doc__, file=sys.stderr)
        return 2
    out, names = argv[0], argv[1:] or list(MODELS)
    os.makedirs(out, exist_ok=True)
    for name in names:
        model = MODELS[name]()
        data = glb(model)
        with open(os.path.join(out, name + ".glb"), "wb") as f:
            f.write(data)
        print("%-14s %6d triangles %7d bytes" % (name, triangles(model), len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
