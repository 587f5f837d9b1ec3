#!/usr/bin/env python3
"""Makes the game's shipped art: low-poly glTF models with their clips, UI pictures and sounds.

Everything is built from numbers in this file (Python's standard library only; sounds are
encoded to OGG Vorbis with oggenc from Debian's vorbis-tools), so anyone can make the art again
or change it:

    tools/art/make_art.py [CONTENT_DIR]     # writes models/, images/, sounds/ (default: content)

Models (flat-shaded, one material per colour):
  models/stage_N.glb      the runner's four stages and
  models/character_N.glb  the four kinds of track character: each one skinned mesh, node Figure,
                          over the joints Body and below it Head, ArmL, ArmR, LegL, LegR (the
                          Animator's parts and the ragdoll's muscles), blended at the neck,
                          shoulders and hips; clips Idle, Walk, Win and Lose
  models/coin.glb         a gold coin standing on its edge with a star on each face, node Coin
                          (coarse version CoinFar)
  models/shadow.glb       a blob shadow's disc, node Shadow
  models/finish.glb       the finish gate: nodes PostL, PostR, Banner, Line
Pictures: images/panel.png, images/button.png (nine-slice, white to be tinted), images/coin.png.
Sounds: sounds/pop1..4, fruit1..2, confetti1..2, coin.ogg, knock.ogg, music.ogg (a loop).
"""

import json
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

# ----------------------------------------------------------------------------- meshes


def hex_colour(text, alpha=1.0):
    text = text.lstrip("#")
    return [int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4)] + [alpha]


class Mesh:
    """Triangles grouped by colour; every triangle has its own three vertices (flat shading)."""

    def __init__(self):
        self.groups = {}  # colour tuple -> list of (p0, p1, p2)

    def triangle(self, colour, a, b, c):
        self.groups.setdefault(tuple(colour), []).append((a, b, c))

    def quad(self, colour, a, b, c, d):
        self.triangle(colour, a, b, c)
        self.triangle(colour, a, c, d)

    def add(self, other, offset=(0, 0, 0), scale=(1, 1, 1)):
        for colour, triangles in other.groups.items():
            for t in triangles:
                self.triangle(colour, *[tuple(p[i] * scale[i] + offset[i] for i in range(3))
                                        for p in t])
        return self


def ring(radius, y, sides, phase=0.0, squash=1.0):
    return [(radius * math.cos(phase + 2 * math.pi * i / sides), y,
             squash * radius * math.sin(phase + 2 * math.pi * i / sides)) for i in range(sides)]


def lathe(colour, profile, sides=8, phase=0.0, squash=1.0):
    """A solid of revolution about Y from (radius, y) pairs, bottom to top; closed ends."""
    m = Mesh()
    rings = [ring(r, y, sides, phase, squash) for r, y in profile]
    for lower, upper in zip(rings, rings[1:]):
        for i in range(sides):
            j = (i + 1) % sides
            # Counter-clockwise seen from outside.
            m.quad(colour, lower[i], upper[i], upper[j], lower[j])
    bottom, top = rings[0], rings[-1]
    by, ty = profile[0][1], profile[-1][1]
    if profile[0][0] > 0:
        for i in range(sides):
            m.triangle(colour, (0, by, 0), bottom[i], bottom[(i + 1) % sides])
    if profile[-1][0] > 0:
        for i in range(sides):
            m.triangle(colour, (0, ty, 0), top[(i + 1) % sides], top[i])
    return m


def capsule(colour, radius, height, sides=8, caps=2, squash=1.0):
    """Centred on the origin along Y, `height` tall overall."""
    half = max(height / 2 - radius, 0.0)
    profile = []
    for k in range(caps + 1):
        a = -math.pi / 2 + (math.pi / 2) * k / caps
        profile.append((radius * math.cos(a), -half + radius * math.sin(a)))
    for k in range(caps + 1):
        a = (math.pi / 2) * k / caps
        profile.append((radius * math.cos(a), half + radius * math.sin(a)))
    profile = [(max(r, 0.0), y) for r, y in profile]
    return lathe(colour, profile, sides, math.pi / sides, squash)


def ball(colour, radius, sides=8, bands=5):
    profile = []
    for k in range(bands + 1):
        a = -math.pi / 2 + math.pi * k / bands
        profile.append((max(radius * math.cos(a), 0.0), radius * math.sin(a)))
    return lathe(colour, profile, sides, math.pi / sides)


def cylinder(colour, radius, height, sides=12):
    return lathe(colour, [(radius, -height / 2), (radius, height / 2)], sides)


def box(colour, size, centre=(0, 0, 0)):
    m = Mesh()
    sx, sy, sz = (s / 2 for s in size)
    cx, cy, cz = centre
    corners = [(cx + x * sx, cy + y * sy, cz + z * sz) for x in (-1, 1) for y in (-1, 1)
               for z in (-1, 1)]

    def c(x, y, z):
        return corners[(x > 0) * 4 + (y > 0) * 2 + (z > 0)]
    for axis in range(3):
        for side in (-1, 1):
            def p(u, v):
                q = [0, 0, 0]
                q[axis] = side
                q[(axis + 1) % 3] = u
                q[(axis + 2) % 3] = v
                return c(*q)
            quad = [p(-1, -1), p(1, -1), p(1, 1), p(-1, 1)]
            if side < 0:
                quad.reverse()
            m.quad(colour, *quad)
    return m


def cone(colour, radius, height, sides=6):
    return lathe(colour, [(radius, 0.0), (0.0, height)], sides)


def rotate_z(mesh, degrees):
    a = math.radians(degrees)
    out = Mesh()
    for colour, triangles in mesh.groups.items():
        for t in triangles:
            out.triangle(colour, *[(p[0] * math.cos(a) - p[1] * math.sin(a),
                                    p[0] * math.sin(a) + p[1] * math.cos(a), p[2]) for p in t])
    return out


def rotate_x(mesh, degrees):
    a = math.radians(degrees)
    out = Mesh()
    for colour, triangles in mesh.groups.items():
        for t in triangles:
            out.triangle(colour, *[(p[0], p[1] * math.cos(a) - p[2] * math.sin(a),
                                    p[1] * math.sin(a) + p[2] * math.cos(a)) for p in t])
    return out


# ----------------------------------------------------------------------------- glTF files


def quat(axis, degrees):
    """glTF's x, y, z, w of a turn about one of the axes "x", "y", "z"."""
    h = math.radians(degrees) / 2
    v = {"x": (1, 0, 0), "y": (0, 1, 0), "z": (0, 0, 1)}[axis]
    return [v[0] * math.sin(h), v[1] * math.sin(h), v[2] * math.sin(h), math.cos(h)]


class Gltf:
    def __init__(self):
        self.doc = {"asset": {"version": "2.0", "generator": "tools/art/make_art.py"},
                    "scene": 0, "scenes": [{"nodes": []}], "nodes": [], "meshes": [],
                    "materials": [], "accessors": [], "bufferViews": [], "buffers": []}
        self.bin = bytearray()
        self.materials = {}

    def accessor(self, fmt, values, count, type_, component, target=None, bounds=False):
        while len(self.bin) % 4:
            self.bin.append(0)
        offset = len(self.bin)
        self.bin += struct.pack("<%d%s" % (len(values), fmt), *values)
        view = {"buffer": 0, "byteOffset": offset, "byteLength": len(self.bin) - offset}
        if target:
            view["target"] = target
        self.doc["bufferViews"].append(view)
        acc = {"bufferView": len(self.doc["bufferViews"]) - 1, "componentType": component,
               "count": count, "type": type_}
        if bounds:
            width = len(values) // count
            acc["min"] = [min(values[i::width]) for i in range(width)]
            acc["max"] = [max(values[i::width]) for i in range(width)]
        self.doc["accessors"].append(acc)
        return len(self.doc["accessors"]) - 1

    def packed(self, fmt, rows, type_, component, normalized=False, stride=None, target=None):
        """An accessor over rows packed with one struct format each (quantised attributes)."""
        while len(self.bin) % 4:
            self.bin.append(0)
        offset = len(self.bin)
        for row in rows:
            self.bin += struct.pack("<" + fmt, *row)
        view = {"buffer": 0, "byteOffset": offset, "byteLength": len(self.bin) - offset}
        if stride:
            view["byteStride"] = stride
        if target:
            view["target"] = target
        self.doc["bufferViews"].append(view)
        acc = {"bufferView": len(self.doc["bufferViews"]) - 1, "componentType": component,
               "count": len(rows), "type": type_}
        if normalized:
            acc["normalized"] = True
        self.doc["accessors"].append(acc)
        return len(self.doc["accessors"]) - 1

    def material(self, colour):
        key = tuple(round(c, 4) for c in colour)
        if key not in self.materials:
            m = {"pbrMetallicRoughness": {"baseColorFactor": list(key), "metallicFactor": 0.0,
                                          "roughnessFactor": 0.9}}
            if key[3] < 1:
                m["alphaMode"] = "BLEND"
            self.doc["materials"].append(m)
            self.materials[key] = len(self.doc["materials"]) - 1
        return self.materials[key]

    def mesh(self, name, mesh):
        primitives = []
        for colour, triangles in mesh.groups.items():
            positions, normals = [], []
            for a, b, c in triangles:
                u = [b[i] - a[i] for i in range(3)]
                v = [c[i] - a[i] for i in range(3)]
                n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                     u[0] * v[1] - u[1] * v[0]]
                length = math.sqrt(sum(x * x for x in n)) or 1.0
                n = [x / length for x in n]
                for p in (a, b, c):
                    positions += [round(x, 5) for x in p]
                    normals += n
            count = len(positions) // 3
            p = self.accessor("f", positions, count, "VEC3", 5126, 34962, bounds=True)
            n = self.accessor("f", normals, count, "VEC3", 5126, 34962)
            i = self.accessor("H", list(range(count)), count, "SCALAR", 5123, 34963)
            primitives.append({"attributes": {"POSITION": p, "NORMAL": n}, "indices": i,
                               "material": self.material(colour)})
        self.doc["meshes"].append({"name": name, "primitives": primitives})
        return len(self.doc["meshes"]) - 1

    def skinned_mesh(self, name, mesh):
        """A SkinnedMesh as indexed primitives: corners that share a place, a face direction and
        weights are one vertex; normals are bytes and weights byte fractions (the file needs the
        mesh quantization extension for the normals)."""
        primitives = []
        for colour, triangles in mesh.groups.items():
            index_of, rows, indices = {}, [], []
            for corners in triangles:
                a, b, c = (p for p, _ in corners)
                u = [b[i] - a[i] for i in range(3)]
                v = [c[i] - a[i] for i in range(3)]
                n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                     u[0] * v[1] - u[1] * v[0]]
                length = math.sqrt(sum(x * x for x in n))
                if length < 1e-9:
                    continue  # the poles of a lathe: no area, nothing to draw
                normal = tuple(round(127 * x / length) for x in n)
                for p, weights in corners:
                    key = (tuple(round(x, 5) for x in p), normal, byte_weights(weights))
                    if key not in index_of:
                        index_of[key] = len(rows)
                        rows.append(key)
                    indices.append(index_of[key])
            positions = [x for row in rows for x in row[0]]
            p = self.accessor("f", positions, len(rows), "VEC3", 5126, 34962, bounds=True)
            n = self.packed("bbbx", [row[1] for row in rows], "VEC3", 5120, True, 4, 34962)
            j = self.packed("BBBB", [row[2][0] for row in rows], "VEC4", 5121, target=34962)
            w = self.packed("BBBB", [row[2][1] for row in rows], "VEC4", 5121, True, None, 34962)
            i = self.accessor("H", indices, len(indices), "SCALAR", 5123, 34963)
            primitives.append({"attributes": {"POSITION": p, "NORMAL": n, "JOINTS_0": j,
                                              "WEIGHTS_0": w},
                               "indices": i, "material": self.material(colour)})
        self.doc["meshes"].append({"name": name, "primitives": primitives})
        for key in ("extensionsUsed", "extensionsRequired"):
            self.doc[key] = ["KHR_mesh_quantization"]
        return len(self.doc["meshes"]) - 1

    def skin(self, node, joints, rest):
        """Gives `node` a skin over `joints` (node indices), bound where `rest` (their places in
        the model) puts them: the joints here only move, so each inverse bind is a shift back."""
        binds = []
        for x, y, z in rest:
            binds += [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -x, -y, -z, 1]
        m = self.accessor("f", binds, len(joints), "MAT4", 5126)
        self.doc.setdefault("skins", []).append(
            {"joints": joints, "inverseBindMatrices": m, "skeleton": joints[0]})
        self.doc["nodes"][node]["skin"] = len(self.doc["skins"]) - 1

    def node(self, name, mesh=None, translation=None, parent=None, rotation=None):
        n = {"name": name}
        if mesh is not None:
            n["mesh"] = self.mesh(name, mesh)
        if translation:
            n["translation"] = list(translation)
        if rotation:
            n["rotation"] = rotation
        self.doc["nodes"].append(n)
        index = len(self.doc["nodes"]) - 1
        if parent is None:
            self.doc["scenes"][0]["nodes"].append(index)
        else:
            self.doc["nodes"][parent].setdefault("children", []).append(index)
        return index

    def clip(self, name, length, channels, keys=9):
        """channels: (node, path, f(t) -> values) sampled at `keys` times over the loop."""
        samplers, targets = [], []
        times = [length * k / (keys - 1) for k in range(keys)]
        t = self.accessor("f", times, keys, "SCALAR", 5126, bounds=True)
        for node, path, f in channels:
            values = []
            for time in times:
                values += [round(v, 6) for v in f(time)]
            width = 4 if path == "rotation" else 3
            out = self.accessor("f", values, keys, "VEC4" if width == 4 else "VEC3", 5126)
            samplers.append({"input": t, "output": out, "interpolation": "LINEAR"})
            targets.append({"sampler": len(samplers) - 1, "target": {"node": node, "path": path}})
        self.doc.setdefault("animations", []).append(
            {"name": name, "samplers": samplers, "channels": targets})

    def write(self, path):
        self.doc["buffers"] = [{"byteLength": len(self.bin)}]
        text = json.dumps(self.doc, separators=(",", ":")).encode()
        text += b" " * (-len(text) % 4)
        body = bytes(self.bin) + b"\0" * (-len(self.bin) % 4)
        out = struct.pack("<III", 0x46546C67, 2, 12 + 8 + len(text) + 8 + len(body))
        out += struct.pack("<II", len(text), 0x4E4F534A) + text
        out += struct.pack("<II", len(body), 0x004E4942) + body
        with open(path, "wb") as f:
            f.write(out)


# ----------------------------------------------------------------------------- figures

EYE = hex_colour("#111827")
WHITE = hex_colour("#F8FAFC")
GOLD = hex_colour("#FACC15")
GOLD_DARK = hex_colour("#D69E0B")

# The runner's stages and the track's kinds of character share their colours: the body, the
# limbs, and what each stage wears on its head.
KINDS = [("#FFC83D", "#E08A00"), ("#4ADE80", "#16A34A"), ("#38BDF8", "#0369A1"),
         ("#C084FC", "#7E22CE")]


def head_mesh(body, kind, radius, eye_z, eye_size, far=False):
    """far: the head of a figure's coarse version, with fewer sides to each round part."""
    m = ball(body, radius, sides=8 if far else 10, bands=5 if far else 6)
    for x in (-1, 1):
        m.add(ball(EYE, eye_size, sides=4 if far else 6, bands=3 if far else 4),
              (x * radius * 0.37, radius * 0.2, eye_z))
        m.add(ball(WHITE, eye_size * 0.35, sides=4 if far else 5, bands=2 if far else 3),
              (x * radius * 0.37 + eye_size * 0.3, radius * 0.2 + eye_size * 0.35,
               eye_z + eye_size * 0.7))
    # Cheeks and a smile, so a face reads from the camera's height.
    smile = hex_colour("#7F1D1D")
    m.add(box(smile, (radius * 0.5, radius * 0.07, radius * 0.1)), (0, -radius * 0.28, eye_z))
    top = radius * 0.95
    round_sides = 6 if far else 10
    if kind == 1:  # a sprout
        leaf = hex_colour("#15803D")
        m.add(cylinder(leaf, radius * 0.05, radius * 0.4, sides=3 if far else 5),
              (0, top + radius * 0.15, 0))
        m.add(rotate_z(capsule(leaf, radius * 0.12, radius * 0.5, sides=4 if far else 5, caps=1,
                               squash=0.4), 55), (radius * 0.18, top + radius * 0.35, 0))
    elif kind == 2:  # a cap with a peak
        cap = hex_colour("#1E3A8A")
        m.add(lathe(cap, [(radius * 0.98, 0.0), (radius * 0.9, radius * 0.3),
                          (radius * 0.5, radius * 0.55), (0.0, radius * 0.6)], sides=round_sides),
              (0, top - radius * 0.35, 0))
        m.add(box(cap, (radius * 1.2, radius * 0.08, radius * 0.7)),
              (0, top - radius * 0.33, radius * 0.75))
    elif kind == 3:  # a crown
        band = lathe(GOLD, [(radius * 0.62, 0.0), (radius * 0.62, radius * 0.25)],
                     sides=round_sides)
        m.add(band, (0, top - radius * 0.1, 0))
        for i in range(5):
            a = 2 * math.pi * i / 5
            m.add(cone(GOLD, radius * 0.16, radius * 0.4, sides=3 if far else 4),
                  (radius * 0.52 * math.cos(a), top + radius * 0.12, radius * 0.52 * math.sin(a)))
        m.add(ball(hex_colour("#EF4444"), radius * 0.1, sides=4 if far else 6, bands=2 if far else 3),
              (0, top + radius * 0.05, radius * 0.62))
    return m


class SkinnedMesh:
    """Triangles grouped by colour whose corners each carry their (joint, weight) pairs."""

    def __init__(self):
        self.groups = {}  # colour tuple -> list of three (point, [(joint, weight)...])

    def add(self, mesh, offset, weigh):
        """`mesh` made in a joint's space, `offset` the joint's place in the model, weigh(point)
        the corner's weights from its place in the model."""
        for colour, triangles in mesh.groups.items():
            for t in triangles:
                corners = []
                for p in t:
                    q = tuple(p[i] + offset[i] for i in range(3))
                    corners.append((q, weigh(q)))
                self.groups.setdefault(tuple(colour), []).append(corners)


def byte_weights(weights):
    """Up to four (joint, weight) pairs as glTF's joint bytes and weight bytes summing to 255."""
    kept = sorted((w, j) for j, w in weights if w > 0.5 / 255)[::-1][:4]
    total = sum(w for w, _ in kept)
    levels = [round(255 * w / total) for w, _ in kept]
    levels[0] += 255 - sum(levels)
    joints = [j for _, j in kept]
    return (tuple(joints + [0] * (4 - len(joints))), tuple(levels + [0] * (4 - len(levels))))


# The figures' joints, in the skin's order; the parts hang from Body as the templates nest them.
JOINTS = ["Body", "Head", "ArmL", "ArmR", "LegL", "LegR"]


def skinned_figure(root_name, body_at, parts, seams, far=None):
    """One skinned mesh over the six joints. parts: joint name -> (place, mesh made in the
    joint's space), places relative to Body (Body's own relative to the root); seams: joint name
    -> (where it meets Body, relative to Body, and the radius over which the two blend). Near a
    seam the corners of either side share their weight with the other, half and half at the seam
    itself, so shoulders, hips and the neck bend smoothly. far: (parts of a coarse version, the
    part of the screen's height below which it is drawn), a second mesh FigureFar on the same
    skin that the Figure node names."""
    g = Gltf()
    root = g.node(root_name)
    figure = g.node("Figure", parent=root)
    nodes = {"Body": g.node("Body", translation=body_at, parent=root)}
    for name in JOINTS[1:]:
        nodes[name] = g.node(name, translation=parts[name][0], parent=nodes["Body"])

    def at(name):
        if name == "Body":
            return tuple(body_at)
        return tuple(body_at[i] + parts[name][0][i] for i in range(3))

    seam_at = {n: tuple(body_at[i] + seams[n][0][i] for i in range(3)) for n in seams}

    def share(name, q):
        x = math.dist(q, seam_at[name]) / seams[name][1]
        return 0.5 * (1 - x) ** 2 if x < 1 else 0.0

    def weigh_for(own):
        index = JOINTS.index(own)
        if own == "Body":
            def weigh(q):
                shares = [(JOINTS.index(n), share(n, q)) for n in seams]
                return [(index, 1 - sum(w for _, w in shares))] + shares
        else:
            def weigh(q):
                w = share(own, q)
                return [(index, 1 - w), (0, w)]
        return weigh

    def skinned(parts):
        mesh = SkinnedMesh()
        for name in JOINTS:
            mesh.add(parts[name][1], at(name), weigh_for(name))
        return mesh

    g.doc["nodes"][figure]["mesh"] = g.skinned_mesh("Figure", skinned(parts))
    g.skin(figure, [nodes[n] for n in JOINTS], [at(n) for n in JOINTS])
    if far:
        far_parts, below = far
        coarse = g.node("FigureFar", parent=root)
        g.doc["nodes"][coarse]["mesh"] = g.skinned_mesh("FigureFar", skinned(far_parts))
        g.doc["nodes"][coarse]["skin"] = g.doc["nodes"][figure]["skin"]
        g.doc["nodes"][figure]["extras"] = {"coarse": "FigureFar", "coarseBelow": below}
    return g, nodes


def stage_model(kind):
    """The runner at one stage, in the layout of Runner/Stage_N: Body at the origin (the object's
    pivot is the body's middle), Head 0.95 up, arms from the shoulders, legs from the hips."""
    body_hex, limb_hex = KINDS[kind]
    body, limb = hex_colour(body_hex), hex_colour(limb_hex)
    torso = capsule(body, 0.375, 1.4, sides=10, caps=3)
    torso.add(box(hex_colour(limb_hex), (0.5, 0.09, 0.5)), (0, -0.3, 0.12))  # a belt
    arm = Mesh().add(capsule(limb, 0.1, 0.6, sides=6, caps=2), (0, -0.25, 0))
    leg = capsule(limb, 0.11, 0.54, sides=6, caps=2)
    leg.add(box(limb, (0.22, 0.1, 0.3)), (0, -0.23, 0.05))  # feet
    leg = Mesh().add(leg, (0, -0.25, 0))
    parts = {"Body": ((0, 0, 0), torso),
             "Head": ((0, 0.95, 0), head_mesh(body, kind, 0.3, 0.24, 0.055)),
             "ArmL": ((-0.45, 0.25, 0), arm), "ArmR": ((0.45, 0.25, 0), arm),
             "LegL": ((-0.17, -0.5, 0), leg), "LegR": ((0.17, -0.5, 0), leg)}
    seams = {"Head": ((0, 0.68, 0), 0.3),
             "ArmL": ((-0.42, 0.27, 0), 0.3), "ArmR": ((0.42, 0.27, 0), 0.3),
             "LegL": ((-0.17, -0.5, 0), 0.3), "LegR": ((0.17, -0.5, 0), 0.3)}
    g, n = skinned_figure("Stage", (0, 0, 0), parts, seams)
    figure_clips(g, n["Body"], n["Head"], [n["ArmL"], n["ArmR"]], [n["LegL"], n["LegR"]],
                 (0, 0, 0))
    return g


def character_model(kind):
    """A track character in the layout of Characters/Character_N: Body 0.8 up holding the arms
    and legs, Head 0.9 above the body; the arms lean out 15 degrees in their own shape. Its
    coarse version has fewer sides to every round part: a track holds a hundred characters, most
    of them far down it and small on the screen."""
    body_hex, limb_hex = KINDS[kind]
    body, limb = hex_colour(body_hex), hex_colour(limb_hex)

    def character_parts(far):
        limb_sides, caps = (4, 1) if far else (6, 2)
        arm = capsule(limb, 0.09, 0.56, sides=limb_sides, caps=caps)
        leg = capsule(limb, 0.1, 0.5, sides=limb_sides, caps=caps)
        torso = capsule(body, 0.35, 1.3, sides=8 if far else 10, caps=2 if far else 3)
        return {"Body": ((0, 0.8, 0), torso),
                "Head": ((0, 0.9, 0), head_mesh(body, kind, 0.275, 0.22, 0.05, far)),
                "ArmL": ((-0.42, 0.05, 0), rotate_z(arm, 15)),
                "ArmR": ((0.42, 0.05, 0), rotate_z(arm, -15)),
                "LegL": ((-0.16, -0.62, 0), leg), "LegR": ((0.16, -0.62, 0), leg)}

    seams = {"Head": ((0, 0.64, 0), 0.3),
             "ArmL": ((-0.36, 0.3, 0), 0.28), "ArmR": ((0.36, 0.3, 0), 0.28),
             "LegL": ((-0.16, -0.4, 0), 0.28), "LegR": ((0.16, -0.4, 0), 0.28)}
    g, n = skinned_figure("Character", (0, 0.8, 0), character_parts(False), seams,
                          (character_parts(True), CHARACTER_COARSE_BELOW))
    figure_clips(g, n["Body"], n["Head"], [n["ArmL"], n["ArmR"]], [n["LegL"], n["LegR"]],
                 (0, 0.8, 0))
    return g


# A character whose figure is smaller than this part of the screen's height is drawn coarse.
CHARACTER_COARSE_BELOW = 0.06


def figure_clips(g, body, head, arms, legs, body_at):
    """Idle, Walk, Win and Lose: the built-in clips' moves, as keyframes in the file."""
    tau = 2 * math.pi

    def at(base, dy=0.0):
        return [base[0], base[1] + dy, base[2]]

    def mul(a, b):
        ax, ay, az, aw = a
        bx, by, bz, bw = b
        return [aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
                aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz]

    # Idle: a slow breath, two seconds a loop.
    g.clip("Idle", 2.0, [
        (body, "translation", lambda t: at(body_at, 0.02 * math.sin(tau * t / 2))),
        (head, "rotation", lambda t: quat("z", 3 * math.sin(tau * t / 2))),
        (arms[0], "rotation", lambda t: quat("z", -4 * math.sin(tau * t / 2))),
        (arms[1], "rotation", lambda t: quat("z", 4 * math.sin(tau * t / 2))),
    ])
    # Walk: two strides a second, legs opposite each other and arms opposite the legs.
    swing = lambda t: math.sin(tau * 2 * t)  # noqa: E731
    g.clip("Walk", 0.5, [
        (legs[0], "rotation", lambda t: quat("x", 35 * swing(t))),
        (legs[1], "rotation", lambda t: quat("x", -35 * swing(t))),
        (arms[0], "rotation", lambda t: quat("x", -30 * swing(t))),
        (arms[1], "rotation", lambda t: quat("x", 30 * swing(t))),
        (body, "translation", lambda t: at(body_at, 0.06 * abs(swing(t)))),
        (body, "rotation", lambda t: quat("x", 4)),
        (head, "rotation", lambda t: quat("z", 3 * swing(t))),
    ], keys=17)
    # Win: arms up and little hops, one and a half a second.
    hop = lambda t: abs(math.sin(tau * 1.5 * t))  # noqa: E731
    g.clip("Win", 2 / 3, [
        (arms[0], "rotation", lambda t: quat("z", -150 + 20 * hop(t))),
        (arms[1], "rotation", lambda t: quat("z", 150 - 20 * hop(t))),
        (body, "translation", lambda t: at(body_at, 0.25 * hop(t))),
        (legs[0], "rotation", lambda t: quat("x", -10 * hop(t))),
        (legs[1], "rotation", lambda t: quat("x", -10 * hop(t))),
        (head, "rotation", lambda t: quat("x", -10 * hop(t))),
    ], keys=17)
    # Lose: slumped with the arms hanging, the head shaking slowly, one shake in 1.25 s.
    shake = lambda t: math.sin(tau * 0.8 * t)  # noqa: E731
    g.clip("Lose", 1.25, [
        (body, "translation", lambda t: at(body_at, -0.05)),
        (body, "rotation", lambda t: quat("x", 12)),
        (head, "rotation", lambda t: mul(quat("x", 20), quat("y", 25 * shake(t)))),
        (arms[0], "rotation", lambda t: quat("x", 10)),
        (arms[1], "rotation", lambda t: quat("x", 10)),
    ], keys=17)


def coin_model():
    """The coin, and its coarse version CoinFar with half the sides: a level holds dozens of
    coins, most of them far down the track and small on the screen."""
    g = Gltf()
    fine = g.node("Coin", rotate_x(coin_mesh(16), 90), (0, 0.9, 0))
    g.node("CoinFar", rotate_x(coin_mesh(8), 90), (0, 0.9, 0))
    g.doc["nodes"][fine]["extras"] = {"coarse": "CoinFar", "coarseBelow": COIN_COARSE_BELOW}
    return g


# A coin smaller than this part of the screen's height is drawn coarse.
COIN_COARSE_BELOW = 0.04


def coin_mesh(sides):
    """Standing on its edge, facing the runner (along Z) once turned, as Level/Coin's Spinner
    holds it."""
    coin = cylinder(GOLD, 0.4, 0.16, sides=sides)
    coin.add(cylinder(GOLD_DARK, 0.29, 0.18, sides=sides))
    star = Mesh()
    for i in range(5):
        a = math.pi / 2 + 2 * math.pi * i / 5
        tip = (0.24 * math.cos(a), 0.095, 0.24 * math.sin(a))
        left = (0.1 * math.cos(a + 0.63), 0.095, 0.1 * math.sin(a + 0.63))
        right = (0.1 * math.cos(a - 0.63), 0.095, 0.1 * math.sin(a - 0.63))
        star.triangle(hex_colour("#FEF3C7"), (0, 0.095, 0), right, tip)
        star.triangle(hex_colour("#FEF3C7"), (0, 0.095, 0), tip, left)
    coin.add(star)
    coin.add(rotate_x(star, 180))
    return coin


def shadow_model():
    """A blob shadow: a white disc 1 across facing up, at the height of the top of the built-in
    Cylinder (1), tinted and flattened by its MeshRenderer. A flat cylinder drew four times the
    triangles for the same pixels, and a level holds a shadow under every character and coin."""
    g = Gltf()
    disc = Mesh()
    rim = ring(0.5, 1.0, 12)
    for i in range(12):
        disc.triangle([1.0, 1.0, 1.0, 1.0], (0, 1.0, 0), rim[(i + 1) % 12], rim[i])
    g.node("Shadow", disc)
    return g


def finish_model():
    g = Gltf()
    root = g.node("Finish")
    post = cylinder(WHITE, 0.175, 3.2, sides=10)
    post.add(ball(hex_colour("#EF4444"), 0.25, sides=8, bands=4), (0, 1.7, 0))
    g.node("PostL", post, (-3.6, 1.6, 0), root)
    g.node("PostR", post, (3.6, 1.6, 0), root)
    banner = Mesh()
    # A checkered banner, eight squares by two.
    for i in range(8):
        for j in range(2):
            colour = hex_colour("#111827") if (i + j) % 2 else WHITE
            banner.add(box(colour, (0.95, 0.35, 0.25)), (-3.325 + 0.95 * i, -0.175 + 0.35 * j, 0))
    g.node("Banner", banner, (0, 3.3, 0), root)
    line = Mesh()
    for i in range(12):
        for j in range(2):
            colour = hex_colour("#111827") if (i + j) % 2 else WHITE
            x0, z0 = -3.3 + 0.55 * i, -0.6 + 0.6 * j
            line.quad(colour, (x0, 0, z0), (x0, 0, z0 + 0.6), (x0 + 0.55, 0, z0 + 0.6),
                      (x0 + 0.55, 0, z0))
    g.node("Line", line, (0, 0.02, 0), root)
    return g


# ----------------------------------------------------------------------------- pictures


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) bytes, y from the top."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows += bytes(pixel(x, y))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0,
                                                               0, 0))
    out += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(out)


def rounded_box(width, height, radius, x, y):
    """Coverage (0..1) of a rounded box over the pixel at x, y, smoothed over one pixel."""
    px, py = x + 0.5 - width / 2, y + 0.5 - height / 2
    qx, qy = abs(px) - width / 2 + radius, abs(py) - height / 2 + radius
    d = math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius
    return min(max(0.5 - d, 0.0), 1.0)


def panel_pixel(size, radius, shade):
    def pixel(x, y):
        cover = rounded_box(size, size, radius, x, y)
        # A lighter top edge and a darker bottom lip, white enough to be tinted.
        inner = rounded_box(size - 6, size - 8, radius - 3, x, y - 1)
        level = 255 if inner > 0.5 else shade
        if y < size * 0.45 and inner > 0.5:
            level = 255
        elif inner > 0.5:
            level = 236
        return (level, level, level, round(255 * cover))
    return pixel


def coin_pixel(size):
    def pixel(x, y):
        cx, cy = x + 0.5 - size / 2, y + 0.5 - size / 2
        r = math.hypot(cx, cy) / (size / 2)
        cover = min(max((1 - r) * size / 2 + 0.5, 0.0), 1.0)
        colour = (250, 204, 21) if r < 0.78 else (214, 158, 11)
        if abs(r - 0.62) < 0.05:
            colour = (214, 158, 11)
        if math.hypot(cx + size * 0.15, cy + size * 0.17) < size * 0.08:
            colour = (254, 243, 199)
        return colour + (round(255 * cover),)
    return pixel


# ----------------------------------------------------------------------------- sounds

RATE = 44100


def envelope(samples, attack=0.005, release=0.01):
    n = len(samples)
    a, r = int(attack * RATE), int(release * RATE)
    for i in range(min(a, n)):
        samples[i] *= 0.5 - 0.5 * math.cos(math.pi * i / a)
    for i in range(min(r, n)):
        samples[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / r)
    peak = max(abs(s) for s in samples) or 1.0
    return [s / peak for s in samples]


def pluck(hz, seconds, decay):
    out = []
    for i in range(int(seconds * RATE)):
        t = i / RATE
        f = hz * (1 + 0.08 * math.exp(-t / 0.012))
        s = sum(math.sin(2 * math.pi * f * k * t) * math.exp(-t * k / decay) / k
                for k in range(1, 6))
        out.append(s)
    return [0.5 * s for s in envelope(out)]


def mallet(hz, seconds, decay):
    out = []
    for i in range(int(seconds * RATE)):
        t = i / RATE
        s = (math.sin(2 * math.pi * hz * t) * math.exp(-t / decay) +
             0.4 * math.sin(2 * math.pi * hz * 3.9 * t) * math.exp(-t / (decay * 0.3)) +
             0.2 * math.sin(2 * math.pi * hz * 9.2 * t) * math.exp(-t / (decay * 0.12)))
        out.append(s)
    return [0.5 * s for s in envelope(out)]


def sparkle(seed, from_hz, to_hz, seconds):
    rng = random.Random(seed)
    n = int(seconds * RATE)
    out, low, band = [], 0.0, 0.0
    grains = [(rng.uniform(0, seconds * 0.6), rng.uniform(2500, 6000)) for _ in range(10)]
    for i in range(n):
        t = i / RATE
        centre = from_hz * (to_hz / from_hz) ** (t / seconds)
        # A state-variable band-pass over white noise, its centre gliding.
        f = 2 * math.sin(math.pi * centre / RATE)
        high = rng.uniform(-1, 1) - low - 0.5 * band
        band += f * high
        low += f * band
        s = band * (1 - t / seconds)
        for start, hz in grains:
            if start <= t < start + 0.08:
                s += 0.6 * math.sin(2 * math.pi * hz * (t - start)) * math.exp(-(t - start) / 0.02)
        out.append(s)
    return [0.35 * s for s in envelope(out)]


def coin_sound():
    # Two bright notes a fourth apart, the second sooner gone: the classic pick-up.
    first = pluck(1318.5, 0.09, 0.05)
    second = pluck(1760.0, 0.22, 0.08)
    return first + second


def knock_sound():
    """A character knocked away: a short low thud falling in pitch, with a click of noise."""
    rng = random.Random(7)
    out, phase = [], 0.0
    for i in range(int(0.18 * RATE)):
        t = i / RATE
        phase += 2 * math.pi * 120.0 * (1 + 1.8 * math.exp(-t / 0.012)) / RATE
        s = math.sin(phase) * math.exp(-t / 0.045) + 0.6 * rng.uniform(-1, 1) * math.exp(-t / 0.006)
        out.append(s)
    return [0.6 * s for s in envelope(out)]


def music_loop():
    """Eight seconds that loop without a seam: four bars at 120 beats a minute over C, G, Am, F,
    with bass, off-beat chords, a plucked tune, kick and hats. Every note is added modulo the
    loop's length, so the tails of the last bar ring on into the first."""
    beat = 0.5
    n = int(16 * beat * RATE)
    out = [0.0] * n

    def add(start, samples, gain):
        first = int(start * RATE)
        for i, s in enumerate(samples):
            out[(first + i) % n] += gain * s

    def tone(hz, seconds, decay, partials):
        return [sum(a * math.sin(2 * math.pi * hz * k * i / RATE) for k, a in partials) *
                math.exp(-i / RATE / decay) * min(1.0, i / (0.004 * RATE))
                for i in range(int(seconds * RATE))]

    def note(midi):
        return 440.0 * 2 ** ((midi - 69) / 12)

    chords = [(48, (60, 64, 67)), (43, (59, 62, 67)), (45, (60, 64, 69)), (41, (60, 65, 69))]
    tune = [(0, 76), (1, 79), (2.5, 76), (3, 74), (4, 74), (5, 71), (6.5, 74), (7, 79),
            (8, 76), (9, 72), (10.5, 76), (11, 81), (12, 77), (13, 76), (14, 74), (15, 72)]
    for bar, (root, triad) in enumerate(chords):
        t0 = bar * 4 * beat
        for b in (0, 2, 2.5):
            add(t0 + b * beat, tone(note(root), 0.45, 0.18, ((1, 1.0), (2, 0.3))), 0.55)
        for b in (1, 3):
            for m in triad:
                add(t0 + b * beat, tone(note(m), 0.35, 0.12, ((1, 1.0), (3, 0.15))), 0.12)
    for b, m in tune:
        add(b * beat, tone(note(m), 0.4, 0.14, ((1, 1.0), (2, 0.25), (3, 0.1))), 0.3)
    rng = random.Random(3)
    kick, phase = [], 0.0
    for i in range(int(0.25 * RATE)):
        t = i / RATE
        phase += 2 * math.pi * 50.0 * (1 + 2 * math.exp(-t / 0.03)) / RATE
        kick.append(math.sin(phase) * math.exp(-t / 0.12))
    hat = [rng.uniform(-1, 1) * math.exp(-i / RATE / 0.012) for i in range(int(0.06 * RATE))]
    for b in range(16):
        if b % 2 == 0:
            add(b * beat, kick, 0.5)
        add(b * beat + beat / 2, hat, 0.08)
    peak = max(abs(s) for s in out) or 1.0
    return [0.7 * s / peak for s in out]


def write_ogg(path, samples):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "s.wav")
        data = b"".join(struct.pack("<h", max(-32768, min(32767, round(s * 32767))))
                        for s in samples)
        with open(wav, "wb") as f:
            f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " +
                    struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16) + b"data" +
                    struct.pack("<I", len(data)) + data)
        subprocess.run(["oggenc", "--quiet", "-q", "3", "--serial", "1", "-o", path, wav],
                       check=True)


# ----------------------------------------------------------------------------- main


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
    if not shutil.which("oggenc"):
        sys.exit("make_art: oggenc is missing (apt-get install vorbis-tools)")
    for folder in ("models", "images", "sounds"):
        os.makedirs(os.path.join(content, folder), exist_ok=True)
    models = os.path.join(content, "models")
    for kind in range(4):
        stage_model(kind).write(os.path.join(models, "stage_%d.glb" % kind))
        character_model(kind).write(os.path.join(models, "character_%d.glb" % kind))
    coin_model().write(os.path.join(models, "coin.glb"))
    shadow_model().write(os.path.join(models, "shadow.glb"))
    finish_model().write(os.path.join(models, "finish.glb"))

    images = os.path.join(content, "images")
    write_png(os.path.join(images, "panel.png"), 96, 96, panel_pixel(96, 32, 200))
    write_png(os.path.join(images, "button.png"), 96, 96, panel_pixel(96, 44, 170))
    write_png(os.path.join(images, "coin.png"), 64, 64, coin_pixel(64))

    sounds = os.path.join(content, "sounds")
    for i, hz in enumerate((523.25, 659.26, 783.99, 1046.5)):
        write_ogg(os.path.join(sounds, "pop%d.ogg" % (i + 1)), pluck(hz, 0.25, 0.08))
    write_ogg(os.path.join(sounds, "fruit1.ogg"), mallet(880.0, 0.32, 0.12))
    write_ogg(os.path.join(sounds, "fruit2.ogg"), mallet(1174.66, 0.32, 0.12))
    write_ogg(os.path.join(sounds, "confetti1.ogg"), sparkle(1, 1500.0, 6000.0, 0.4))
    write_ogg(os.path.join(sounds, "confetti2.ogg"), sparkle(2, 5000.0, 1800.0, 0.35))
    write_ogg(os.path.join(sounds, "coin.ogg"), coin_sound())
    write_ogg(os.path.join(sounds, "knock.ogg"), knock_sound())
    write_ogg(os.path.join(sounds, "music.ogg"), music_loop())


if __name__ == "__main__":
    main()
