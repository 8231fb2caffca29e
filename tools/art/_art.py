"""Shared helpers of the model scripts (run inside Blender: blender -b --python NAME.py -- OUT).

Shapes are written in the game's own space (left-handed: x right, y up, z forward, metres) and
placed under the prefab objects they are drawn by: a part's mesh is given in that object's
local space (its scale included), read from the committed prefab, so the prefab's transforms,
names and hierarchy stay exactly as they are. The glTF loader mirrors x back into the game's
space; here each mesh is mapped into Blender's right-handed, z-up space with the inverse of
that mapping, so what is written below in game coordinates is what the game draws.

Every mesh is a smooth control cage subdivided with Catmull-Clark steps (catmull_clark: Blender's
own modifier is not reproducible to the bit), then given texture coordinates (project_uvs).
Skeletons, weights and clips (Model.skin, Model.clip) are written into the file here as well,
after the export, in Python's floats: joints in the body's space, each vertex weighted by a
function of where it lies, keys as Euler angles. The export is byte for byte the same on each run of the same Blender: the
scene is built from nothing (--factory-startup), in a fixed order, with no time stamps.
"""
import json
import math
import os
import sys
from pathlib import Path

import bmesh
import bpy
from mathutils import Vector

REPO = Path(__file__).resolve().parent.parent.parent

# The exporter's output order depends on Python's string hashes, salted afresh on each start:
# start again unsalted (and on one thread), so that each run takes the same paths. What is left
# of the exporter's own variation canonical_glb below takes out.
if sys.flags.hash_randomization:
    script = next(a for i, a in enumerate(sys.argv) if i and sys.argv[i - 1] == "--python")
    rest = sys.argv[sys.argv.index("--"):] if "--" in sys.argv else []
    sys.stdout.flush()
    os.execve(bpy.app.binary_path,
              [bpy.app.binary_path, "-b", "--factory-startup", "-t", "1", "--python-exit-code", "1",
               "--python-use-system-env",
               "--python", script, *rest],
              {**os.environ, "PYTHONHASHSEED": "0"})


def out_path(default_name):
    """The .glb to write: the argument after "--", or assets/Models/NAME.glb."""
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    return Path(argv[0]) if argv else REPO / "assets" / "Models" / (default_name + ".glb")


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    for block in (bpy.data.meshes, bpy.data.materials, bpy.data.objects):
        for item in list(block):
            block.remove(item)


# --- Prefab transforms -------------------------------------------------------------------

# Matrices are 4x4 lists of Python floats: mathutils' own products and inverses differ in
# their last bits from run to run, which would change the exported bytes.

def mat_mul(a, b):
    return [[sum(a[r][k] * b[k][c] for k in range(4)) for c in range(4)] for r in range(4)]


def mat_translation(p):
    return [[1.0, 0.0, 0.0, p[0]], [0.0, 1.0, 0.0, p[1]], [0.0, 0.0, 1.0, p[2]], [0.0, 0.0, 0.0, 1.0]]


def mat_scale(s):
    return [[s[0], 0.0, 0.0, 0.0], [0.0, s[1], 0.0, 0.0], [0.0, 0.0, s[2], 0.0], [0.0, 0.0, 0.0, 1.0]]


def mat_quat(w, x, y, z):
    return [[1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y), 0.0],
            [2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x), 0.0],
            [2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y), 0.0],
            [0.0, 0.0, 0.0, 1.0]]


def mat_axis(axis, degrees):
    h = math.radians(degrees) / 2
    q = [math.cos(h), 0.0, 0.0, 0.0]
    q[1 + axis] = math.sin(h)
    return mat_quat(*q)


def mat_euler(deg):
    """The engine's Euler order: q = qy * qx * qz."""
    return mat_mul(mat_mul(mat_axis(1, deg[1]), mat_axis(0, deg[0])), mat_axis(2, deg[2]))


def mat_inverse(m):
    """Inverse by Gauss-Jordan elimination with partial pivoting."""
    a = [list(map(float, row)) + [1.0 if r == c else 0.0 for c in range(4)] for r, row in enumerate(m)]
    for c in range(4):
        pivot = max(range(c, 4), key=lambda r: abs(a[r][c]))
        a[c], a[pivot] = a[pivot], a[c]
        d = a[c][c]
        a[c] = [v / d for v in a[c]]
        for r in range(4):
            if r != c and a[r][c] != 0.0:
                f = a[r][c]
                a[r] = [v - f * w for v, w in zip(a[r], a[c])]
    return [row[4:] for row in a]


def trs_parts(transform):
    """An object's placement as (translation, rotation matrix, scale)."""
    t = transform or {}
    pos = [float(v) for v in t.get("position", (0, 0, 0))]
    rot = [float(v) for v in t.get("rotation", (0, 0, 0))]
    r = mat_quat(rot[3], rot[0], rot[1], rot[2]) if len(rot) == 4 else mat_euler(rot)
    s = [float(v) for v in t.get("scale", (1, 1, 1))]
    return pos, r, s


def trs(transform):
    pos, r, s = trs_parts(transform)
    return mat_mul(mat_mul(mat_translation(pos), r), mat_scale(s))


class Frames(dict):
    """Matrices of a prefab's objects by path, with each one's chain: the (translation,
    rotation, scale) of every object from the top one down to it, whose product it is."""

    def __init__(self):
        super().__init__()
        self.chains = {}


def prefab_frames(prefab, root_path):
    """Matrices (game space, relative to the object at root_path) of every object below it,
    by their path below it ("Head", "Head/EyeL")."""
    doc = json.loads((REPO / "assets" / (prefab + ".json")).read_text())
    node = doc["root"]
    for name in root_path.split("/")[1:] if "/" in root_path else []:
        node = next(c for c in node.get("children", []) if c["name"] == name)
    frames = Frames()

    def walk(obj, parent, chain, prefix):
        for child in obj.get("children", []):
            path = prefix + child["name"]
            m = mat_mul(parent, trs(child.get("transform")))
            frames[path] = m
            frames.chains[path] = chain + [trs_parts(child.get("transform"))]
            walk(child, m, frames.chains[path], path + "/")

    walk(node, mat_scale((1.0, 1.0, 1.0)), [], "")
    return frames


# --- Shapes in game space ----------------------------------------------------------------

class Shape:
    """A control cage under construction, in game coordinates."""

    def __init__(self):
        self.bm = bmesh.new()

    def add(self, other):
        other.bm.verts.ensure_lookup_table()
        mesh = bpy.data.meshes.new("tmp")
        other.bm.to_mesh(mesh)
        self.bm.from_mesh(mesh)
        bpy.data.meshes.remove(mesh)
        other.bm.free()
        return self

    def transform(self, matrix):
        # In Python's floats: mathutils' own products differ in their last bits between runs.
        m = matrix
        for v in self.bm.verts:
            x, y, z = (float(c) for c in v.co)
            v.co = tuple(m[r][0] * x + m[r][1] * y + m[r][2] * z + m[r][3] for r in range(3))
        return self

    def deform(self, fn):
        for v in self.bm.verts:
            v.co = Vector(fn(v.co.copy()))
        return self


def catmull_clark(shape):
    """One step of Catmull-Clark subdivision of a closed cage, in place. Blender's own
    subdivision (OpenSubdiv) and even mathutils' float vectors give results whose last bits
    change from run to run, so this works in Python's floats, in a fixed order."""
    bm = shape.bm
    bm.verts.index_update()
    points = [tuple(v.co) for v in bm.verts]
    faces = [[v.index for v in f.verts] for f in bm.faces]

    def mean(ps):
        n = len(ps)
        return tuple(sum(p[i] for p in ps) / n for i in range(3))

    face_points = [mean([points[i] for i in f]) for f in faces]
    edge_faces = {}
    vert_faces = [[] for _ in points]
    vert_edges = [[] for _ in points]
    for fi, f in enumerate(faces):
        for k, a in enumerate(f):
            b = f[(k + 1) % len(f)]
            key = (min(a, b), max(a, b))
            if key not in edge_faces:
                edge_faces[key] = []
                vert_edges[a].append(key)
                vert_edges[b].append(key)
            edge_faces[key].append(fi)
            vert_faces[a].append(fi)
    edge_points = {}
    for key, fs in edge_faces.items():
        a, b = key
        if len(fs) == 2:
            edge_points[key] = mean([points[a], points[b], face_points[fs[0]], face_points[fs[1]]])
        else:
            edge_points[key] = mean([points[a], points[b]])
    new_points = []
    for i, p in enumerate(points):
        n = len(vert_faces[i])
        if n < 3 or any(len(edge_faces[e]) != 2 for e in vert_edges[i]):
            new_points.append(p)
            continue
        f_avg = mean([face_points[f] for f in vert_faces[i]])
        r_avg = mean([mean([points[e[0]], points[e[1]]]) for e in vert_edges[i]])
        new_points.append(tuple((f_avg[c] + 2 * r_avg[c] + (n - 3) * p[c]) / n for c in range(3)))
    out = bmesh.new()
    verts = [out.verts.new(p) for p in new_points]
    edge_index = {}
    for key in edge_faces:
        edge_index[key] = len(verts)
        verts.append(out.verts.new(edge_points[key]))
    for fi, f in enumerate(faces):
        centre = out.verts.new(face_points[fi])
        for k, a in enumerate(f):
            b = f[(k + 1) % len(f)]
            z = f[k - 1]
            out.faces.new((verts[a], verts[edge_index[(min(a, b), max(a, b))]], centre,
                           verts[edge_index[(min(z, a), max(z, a))]]))
    bm.free()
    shape.bm = out
    return shape


def place(shape, at=(0, 0, 0), size=(1, 1, 1), rot=(0, 0, 0)):
    m = mat_mul(mat_mul(mat_translation([float(v) for v in at]), mat_euler(rot)),
                mat_scale([float(v) for v in size]))
    return shape.transform(m)


def ball(at=(0, 0, 0), radius=(0.5, 0.5, 0.5), rot=(0, 0, 0), segments=10, rings=6):
    """An ellipsoid cage (radii per axis)."""
    s = Shape()
    bmesh.ops.create_uvsphere(s.bm, u_segments=segments, v_segments=rings, radius=1.0)
    return place(s, at, radius, rot)


def box(at=(0, 0, 0), size=(1, 1, 1), rot=(0, 0, 0), cuts=0):
    """A box cage (full sizes); subdivided it rounds into a pillow."""
    s = Shape()
    bmesh.ops.create_cube(s.bm, size=1.0)
    if cuts:
        bmesh.ops.subdivide_edges(s.bm, edges=s.bm.edges[:], cuts=cuts, use_grid_fill=True)
    return place(s, at, size, rot)


def tube(at=(0, 0, 0), radius=0.5, depth=1.0, rot=(0, 0, 0), segments=10, radius2=None):
    """A capped cylinder or cone cage along y (radius at the bottom, radius2 at the top)."""
    s = Shape()
    r2 = radius if radius2 is None else radius2
    bmesh.ops.create_cone(s.bm, cap_ends=True, cap_tris=False, segments=segments,
                          radius1=1.0, radius2=max(r2 / radius, 0.0) if radius else 0.0, depth=1.0)
    # Blender's cone runs along its z: turn it to run along y.
    s.transform(mat_axis(0, -90.0))
    return place(s, at, (radius, depth, radius), rot)


def ring(at=(0, 0, 0), radius=0.5, thickness=0.1, rot=(0, 0, 0), segments=16, sides=6):
    """A torus cage around y: `radius` to the middle of its tube, `thickness` across it."""
    s = Shape()
    grid = []
    for i in range(segments):
        a = 2 * math.pi * i / segments
        row = []
        for j in range(sides):
            b = 2 * math.pi * j / sides
            r = radius + thickness / 2 * math.cos(b)
            row.append(s.bm.verts.new((r * math.cos(a), thickness / 2 * math.sin(b), r * math.sin(a))))
        grid.append(row)
    for i in range(segments):
        for j in range(sides):
            i2, j2 = (i + 1) % segments, (j + 1) % sides
            s.bm.faces.new((grid[i][j], grid[i2][j], grid[i2][j2], grid[i][j2]))
    return place(s, at, (1, 1, 1), rot)


def blade(outline, thickness, at=(0, 0, 0), rot=(0, 0, 0)):
    """A flat shape: a polygon in its xz plane (game units) thickened along y, with a middle
    ring of vertices so the subdivided edge stays rounded and the faces flat."""
    s = Shape()
    n = len(outline)
    top = [s.bm.verts.new((x, thickness / 2, z)) for x, z in outline]
    mid = [s.bm.verts.new((x * 1.0, 0.0, z * 1.0)) for x, z in outline]
    bot = [s.bm.verts.new((x, -thickness / 2, z)) for x, z in outline]
    s.bm.faces.new(top)
    s.bm.faces.new(list(reversed(bot)))
    for i in range(n):
        j = (i + 1) % n
        s.bm.faces.new((top[j], top[i], mid[i], mid[j]))
        s.bm.faces.new((mid[j], mid[i], bot[i], bot[j]))
    bmesh.ops.recalc_face_normals(s.bm, faces=s.bm.faces[:])
    return place(s, at, (1, 1, 1), rot)


# --- Writing ------------------------------------------------------------------------------

# Game space to Blender's: the exporter turns Blender (x, y, z) into glTF (x, z, -y) and the
# loader glTF (x, y, z) into the game's (-x, y, z).
GAME_TO_BLENDER = [[-1.0, 0.0, 0.0, 0.0], [0.0, 0.0, -1.0, 0.0], [0.0, 1.0, 0.0, 0.0],
                   [0.0, 0.0, 0.0, 1.0]]


def material(name, color):
    m = bpy.data.materials.get(name)
    if m is None:
        m = bpy.data.materials.new(name)
        m.diffuse_color = (*color, 1.0)
    return m


def signed_volume(shape):
    total = 0.0
    for face in shape.bm.faces:
        ps = [tuple(v.co) for v in face.verts]
        a = ps[0]
        for b, c in zip(ps[1:-1], ps[2:]):
            total += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                      a[2] * (b[0] * c[1] - b[1] * c[0]))
    return total / 6


def project_uvs(mesh):
    """Texture coordinates projected from the front onto the finished (subdivided) mesh: u
    across its width, v up its height, one pair a vertex, so no vertex is split by a seam."""
    if not mesh.vertices:
        return
    co = [v.co for v in mesh.vertices]
    lo = Vector([min(c[i] for c in co) for i in range(3)])
    hi = Vector([max(c[i] for c in co) for i in range(3)])
    # Blender's -x is the game's x and its z the game's y.
    width = hi.x - lo.x or 1.0
    height = hi.z - lo.z or 1.0
    layer = mesh.uv_layers.new(name="UVMap")
    for loop in mesh.loops:
        c = co[loop.vertex_index]
        layer.data[loop.index].uv = ((hi.x - c.x) / width, (c.z - lo.z) / height)


def _read(doc, blob, index):
    import struct
    a = doc["accessors"][index]
    view = doc["bufferViews"][a["bufferView"]]
    width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4}[a["type"]]
    code = {5121: "B", 5123: "H", 5125: "I", 5126: "f"}[a["componentType"]]
    size = struct.calcsize("<" + code) * width
    if view.get("byteStride", size) != size:
        raise ValueError(f"interleaved accessor {index}")
    flat = struct.unpack_from(f"<{width * a['count']}{code}", blob,
                              view.get("byteOffset", 0) + a.get("byteOffset", 0))
    return [flat[i * width:(i + 1) * width] for i in range(a["count"])]


def _smooth_normals(positions, triangles):
    """Area-weighted vertex normals, summed in a fixed order in Python's floats."""
    sums = [[0.0, 0.0, 0.0] for _ in positions]
    for t in triangles:
        p0, p1, p2 = (positions[i] for i in t)
        u = [p1[k] - p0[k] for k in range(3)]
        v = [p2[k] - p0[k] for k in range(3)]
        n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
        for i in t:
            for k in range(3):
                sums[i][k] += n[k]
    out = []
    for s in sums:
        length = math.sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2])
        out.append(tuple(c / length for c in s) if length > 0 else (0.0, 1.0, 0.0))
    return out


def _game_point(frame, p):
    """A file point of a part's mesh in the body's game space (the file mirrors x)."""
    x, y, z = -p[0], p[1], p[2]
    return tuple(frame[r][0] * x + frame[r][1] * y + frame[r][2] * z + frame[r][3] for r in range(3))


def _quat_of(m):
    """The unit quaternion (w, x, y, z) of a rotation matrix (rows)."""
    t = m[0][0] + m[1][1] + m[2][2]
    if t > 0:
        r = math.sqrt(1.0 + t) * 2
        q = (0.25 * r, (m[2][1] - m[1][2]) / r, (m[0][2] - m[2][0]) / r, (m[1][0] - m[0][1]) / r)
    elif m[0][0] > m[1][1] and m[0][0] > m[2][2]:
        r = math.sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2
        q = ((m[2][1] - m[1][2]) / r, 0.25 * r, (m[0][1] + m[1][0]) / r, (m[0][2] + m[2][0]) / r)
    elif m[1][1] > m[2][2]:
        r = math.sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2
        q = ((m[0][2] - m[2][0]) / r, (m[0][1] + m[1][0]) / r, 0.25 * r, (m[1][2] + m[2][1]) / r)
    else:
        r = math.sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2
        q = ((m[1][0] - m[0][1]) / r, (m[0][2] + m[2][0]) / r, (m[1][2] + m[2][1]) / r, 0.25 * r)
    return q


def _euler_quat(deg):
    """The engine's Euler order as a quaternion (w, x, y, z): q = qy * qx * qz."""
    def axis(i, d):
        h = math.radians(d) / 2
        q = [math.cos(h), 0.0, 0.0, 0.0]
        q[1 + i] = math.sin(h)
        return q

    def mul(a, b):
        return [a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3],
                a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
                a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1],
                a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]]
    return mul(mul(axis(1, deg[1]), axis(0, deg[0])), axis(2, deg[2]))


def _file_node(name, t=(0.0, 0.0, 0.0), q=(1.0, 0.0, 0.0, 0.0), scale=None):
    """A glTF node of a game-space placement: x mirrored, the rotation's y and z turned."""
    node = {"name": name, "translation": [-t[0], t[1], t[2]], "rotation": [q[1], -q[2], -q[3], q[0]]}
    if scale is not None:
        node["scale"] = list(scale)
    return node


def _add_skins(doc, write, skins, clips):
    """Joint nodes under each skinned part's node, its skin, and the clips over them. A part's
    mesh is in its prefab object's space, F = (T1 R1 S1) ... (Tn Rn Sn) of the body's: a chain
    of nodes undoing each object's placement from the part up (the scale 1/Sk, then Rk^-1 and
    -Rk^-1 Tk) takes the joints below them to the body's space, where they are placed and
    turned. F itself is no single T R S when an object turned under a stretched parent (a
    fluke below the stretched mer-tail): it shears, but each object's own placement does not."""
    joint_index = {}
    node_of = {n["name"]: i for i, n in enumerate(doc["nodes"])}
    for part in sorted(skins):
        frame, joints, chain = skins[part]["frame"], skins[part]["joints"], skins[part]["chain"]
        product = mat_scale((1.0, 1.0, 1.0))
        for pos, rot, size in chain:
            product = mat_mul(product, mat_mul(mat_mul(mat_translation(pos), rot), mat_scale(size)))
        if any(abs(product[r][c] - frame[r][c]) > 1e-9 for r in range(4) for c in range(4)):
            raise ValueError(f"{part}: its prefab chain does not make its frame")
        holder = node_of[part]
        up = holder
        for level, (pos, rot, size) in enumerate(reversed(chain)):
            steps = []
            if any(v != 1.0 for v in size):
                steps.append(_file_node(f"{part}:Unscale{level}", scale=[1.0 / v for v in size]))
            inv_rot = [[rot[c][r] for c in range(3)] for r in range(3)]
            back = [-sum(inv_rot[r][k] * pos[k] for k in range(3)) for r in range(3)]
            q = _quat_of(rot)
            if any(v != 0.0 for v in pos) or abs(q[0]) < 1.0:
                steps.append(_file_node(f"{part}:Unplace{level}", back,
                                        (q[0], -q[1], -q[2], -q[3])))
            for node in steps:
                doc["nodes"].append(node)
                doc["nodes"][up].setdefault("children", []).append(len(doc["nodes"]) - 1)
                up = len(doc["nodes"]) - 1
        body = up
        # Where each joint sits in the mesh's space at rest, for its inverse bind matrix.
        to_body = mat_inverse(frame)
        binds, indices = [], []
        for k, (name, parent, head) in enumerate(joints):
            parent_head = joints[parent][2] if parent >= 0 else (0.0, 0.0, 0.0)
            offset = tuple(head[c] - parent_head[c] for c in range(3))
            index = len(doc["nodes"])
            doc["nodes"].append(_file_node(f"{part}:{name}", offset))
            up = body if parent < 0 else indices[parent]
            doc["nodes"][up].setdefault("children", []).append(index)
            indices.append(index)
            joint_index[(part, name)] = index
            # Joints are unturned at rest: the bind is F^-1 * translation(head).
            bind = mat_mul(to_body, mat_translation(head))
            inv = mat_inverse(bind)
            # Mirrored into the file's space (S M S), column by column.
            mirrored = [[inv[r][c] * (-1.0 if (r == 0) != (c == 0) else 1.0) for c in range(4)]
                        for r in range(4)]
            binds.append(tuple(mirrored[r][c] for c in range(4) for r in range(4)))
        doc.setdefault("skins", []).append(
            {"name": part, "joints": indices,
             "inverseBindMatrices": write(binds, "f", "MAT4", None, False)})
        doc["nodes"][holder]["skin"] = len(doc["skins"]) - 1
    for name in sorted(clips):
        channels, samplers = [], []
        for (part, joint, times, angles, axis) in clips[name]:
            quats = []
            for a in angles:
                if axis is None:
                    w, x, y, z = _euler_quat(a)
                else:
                    h = math.radians(a) / 2
                    w, x, y, z = (math.cos(h), *(math.sin(h) * c for c in axis))
                quats.append((x, -y, -z, w))
            samplers.append({"input": write([(t,) for t in times], "f", "SCALAR", None, True),
                             "output": write(quats, "f", "VEC4", None, False),
                             "interpolation": "LINEAR"})
            channels.append({"sampler": len(samplers) - 1,
                             "target": {"node": joint_index[(part, joint)], "path": "rotation"}})
        doc.setdefault("animations", []).append(
            {"name": name, "channels": channels, "samplers": samplers})


def canonical_glb(path, skins=None, clips=None):
    """Rewrites a .glb into one canonical form: each mesh's vertices sorted by place and
    texture coordinate, its triangles sorted, smooth normals computed here, and every accessor
    in its own buffer view in the order the meshes use them. The exporter's vertex order
    follows Blender's normals, whose last bits change from run to run, and which equal index
    lists it shares between meshes changes too (it keys caches on object identities); the
    geometry is the same, so this makes the bytes the same."""
    import struct
    data = path.read_bytes()
    json_len = struct.unpack_from("<I", data, 12)[0]
    doc = json.loads(data[20:20 + json_len])
    bin_start = 20 + json_len + 8
    blob = data[bin_start:bin_start + struct.unpack_from("<I", data, 20 + json_len)[0]]
    skins, clips = skins or {}, clips or {}
    if doc.get("images") or doc.get("skins") or doc.get("animations"):
        raise ValueError(f"{path}: images, skins and animations are not rewritten yet")
    accessors, views, out = [], [], bytearray()

    def write(values, code, kind, target, bounds):
        while len(out) % 4:
            out.append(0)
        flat = [c for v in values for c in v]
        chunk = struct.pack(f"<{len(flat)}{code}", *flat)
        view = {"buffer": 0, "byteLength": len(chunk), "byteOffset": len(out)}
        if target is not None:
            view["target"] = target
        views.append(view)
        out.extend(chunk)
        a = {"bufferView": len(views) - 1,
             "componentType": {"B": 5121, "H": 5123, "I": 5125, "f": 5126}[code],
             "count": len(values), "type": kind}
        if bounds:
            a["max"] = [max(v[k] for v in values) for k in range(len(values[0]))]
            a["min"] = [min(v[k] for v in values) for k in range(len(values[0]))]
        accessors.append(a)
        return len(accessors) - 1

    for mesh in doc.get("meshes", []):
        for prim in mesh["primitives"]:
            attrs = prim["attributes"]
            # The exported places differ from run to run in their last bits (a coordinate on an
            # axis is 0 or a few 1e-19, 3.8e-9 or 3.8000001e-9): snapped to a 2^-20 grid (about
            # a micrometre) they are the same.
            pos = [tuple(round(c * 1048576.0) / 1048576.0 for c in p)
                   for p in _read(doc, blob, attrs["POSITION"])]
            uv = _read(doc, blob, attrs["TEXCOORD_0"]) if "TEXCOORD_0" in attrs else [()] * len(pos)
            idx = [i[0] for i in _read(doc, blob, prim["indices"])]
            order = sorted(range(len(pos)), key=lambda i: (pos[i], uv[i]))
            new_of = [0] * len(pos)
            for new, old in enumerate(order):
                new_of[old] = new
            tris = []
            for t in range(0, len(idx), 3):
                a, b, c = (new_of[i] for i in idx[t:t + 3])
                # The smallest index first, keeping the winding.
                while a != min(a, b, c):
                    a, b, c = b, c, a
                tris.append((a, b, c))
            tris.sort()
            pos = [pos[i] for i in order]
            uv = [uv[i] for i in order]
            new_attrs = {"POSITION": write(pos, "f", "VEC3", 34962, True),
                         "NORMAL": write(_smooth_normals(pos, tris), "f", "VEC3", 34962, False)}
            if "TEXCOORD_0" in attrs:
                new_attrs["TEXCOORD_0"] = write(uv, "f", "VEC2", 34962, False)
            if mesh["name"] in skins:
                skin = skins[mesh["name"]]
                joints, weights = [], []
                for p in pos:
                    pairs = sorted(skin["weigh"](_game_point(skin["frame"], p)),
                                   key=lambda jw: -jw[1])[:4]
                    total = sum(w for _, w in pairs)
                    pairs += [(0, 0.0)] * (4 - len(pairs))
                    joints.append(tuple(j for j, _ in pairs))
                    weights.append(tuple(w / total for _, w in pairs))
                new_attrs["JOINTS_0"] = write(joints, "B", "VEC4", 34962, False)
                new_attrs["WEIGHTS_0"] = write(weights, "f", "VEC4", 34962, False)
            prim["attributes"] = new_attrs
            prim["indices"] = write(tris, "H" if len(pos) < 65535 else "I", "SCALAR", 34963, False)
            # Indices are written flat, three a triangle.
            accessors[-1]["count"] = len(tris) * 3
    if skins:
        missing = sorted(set(skins) - {m["name"] for m in doc.get("meshes", [])})
        if missing:
            raise KeyError(f"{path}: no mesh for the skins of {missing}")
        _add_skins(doc, write, skins, clips)
    while len(out) % 4:
        out.append(0)
    doc["accessors"], doc["bufferViews"] = accessors, views
    doc["buffers"] = [{"byteLength": len(out)}]
    text = json.dumps(doc, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    total = 12 + 8 + len(text) + 8 + len(out)
    path.write_bytes(struct.pack("<III", 0x46546C67, 2, total) +
                     struct.pack("<I", len(text)) + b"JSON" + text +
                     struct.pack("<I", len(out)) + b"BIN\0" + bytes(out))


class Model:
    """Objects to export, each named by its path below the prefab root and parented as there.
    A model of several prefabs names its objects by the prefab's root first (prefab())."""

    def __init__(self, frames=None):
        self.frames = frames or {}
        self.prefix = ""
        self.objects = {}
        self.skins = {}
        self.clips = {}

    def skin(self, path, joints, weigh):
        """Makes the part at `path` skinned: `joints` are (name, parent index or -1, head) with
        heads in the body's space; weigh(point) gives (joint index, weight) pairs for a point of
        the mesh in the body's space (at most four are kept, normalised)."""
        if path not in self.frames:
            raise KeyError(f"no object '{path}' in the prefab")
        self.skins[self.prefix + path] = {"frame": self.frames[path], "joints": joints,
                                          "weigh": weigh, "chain": self.frames.chains[path]}

    def clip(self, name, part, joint, times, angles, axis=None):
        """Keys of clip `name`: the joint's turn from rest at each time, blended linearly: Euler
        degrees about the body's axes, or with `axis` (a unit vector of the body's space)
        degrees about it."""
        if axis is None:
            angles = [tuple(map(float, a)) for a in angles]
        else:
            angles = [float(a) for a in angles]
            axis = tuple(float(c) for c in axis)
        self.clips.setdefault(name, []).append((self.prefix + part, joint, list(times), angles,
                                                axis))

    def prefab(self, prefab, root_path):
        """Parts from here on are of this prefab, named "ROOT/PATH"."""
        self.frames = prefab_frames(prefab, root_path)
        self.prefix = root_path.split("/")[-1] + "/"

    def part(self, path, shape, color=(0.8, 0.8, 0.8), levels=1, frame=None, smooth=True):
        """Adds the mesh drawn by the prefab object at `path`. The shape is in the prefab root's
        space, or in the space of the object at `frame` when given."""
        if path not in self.frames:
            raise KeyError(f"no object '{path}' in the prefab")
        for _ in range(levels):
            catmull_clark(shape)
        to_local = mat_inverse(self.frames[path])
        if frame is not None:
            to_local = mat_mul(to_local, self.frames[frame])
        matrix = mat_mul(GAME_TO_BLENDER, to_local)
        shape.transform(matrix)
        # Outward faces, whatever the outline's turn or the mirror did: a closed shape's
        # volume is positive when its faces wind counter-clockwise seen from outside.
        if signed_volume(shape) < 0:
            bmesh.ops.reverse_faces(shape.bm, faces=shape.bm.faces[:])
        path = self.prefix + path
        mesh = bpy.data.meshes.new(path)
        shape.bm.to_mesh(mesh)
        shape.bm.free()
        for poly in mesh.polygons:
            poly.use_smooth = smooth
        mesh.materials.append(material(path.split("/")[-1] + "Mat", color))
        obj = bpy.data.objects.new(path, mesh)
        bpy.context.scene.collection.objects.link(obj)
        project_uvs(obj.data)
        self.objects[path] = obj
        return obj

    def finish(self, out):
        # Parent as in the prefab; every object keeps an identity transform, since its mesh is
        # already in its own prefab object's space.
        for path in sorted(self.objects):
            parent = path.rsplit("/", 1)[0] if "/" in path else None
            while parent and parent not in self.objects:
                parent = parent.rsplit("/", 1)[0] if "/" in parent else None
            if parent:
                self.objects[path].parent = self.objects[parent]
        out.parent.mkdir(parents=True, exist_ok=True)
        bpy.ops.export_scene.gltf(
            filepath=str(out), export_format="GLB", export_apply=False, export_yup=True,
            export_texcoords=True, export_normals=True, export_materials="EXPORT",
            export_colors=False, export_cameras=False, export_lights=False,
            export_animations=False, export_skins=False, export_morph=False,
            export_extras=False, use_selection=False)
        canonical_glb(out, self.skins, self.clips)
        print(f"art: wrote {out} ({out.stat().st_size} bytes, {len(self.objects)} meshes)")
