"""The models of the level's pickups, coins, gates, way doors, finish door, trees and clouds
(assets/Models/World.glb): one mesh for each object the prefabs of assets/World draw, named
"PREFAB/PATH" ("ItemFly/Look0/Feather"), the finale's multiplier boards ("Boards/FlyZ"), the
arch past them ("Arch/Post") and the runner's fork of the swim finale ("chazi/Shaft").

Shapes are in each prefab's own space (its root at the origin; y up, the camera looking down
+z at the front). Colliders stay in the prefabs as they are.

blender -b --factory-startup --python tools/art/World.py -- assets/Models/World.glb
"""
import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import _art  # noqa: E402
from _art import ball, blade, box, tube  # noqa: E402

_art.reset()
m = _art.Model()


def upright(outline, thickness, at=(0, 0, 0), rot=(0, 0, 0)):
    """A flat shape facing the camera: the outline is (x, y), thickened along z."""
    s = blade(outline, thickness, rot=(-90, 0, 0))
    return _art.place(s, at, (1, 1, 1), rot)


def feather(length, width):
    """A feather pointing up from its quill at (0, -length / 2), a little curved."""
    pts = []
    for i in range(12):
        t = i / 11
        y = -length / 2 + length * t
        w = width / 2 * math.sin(math.pi * min(1.0, t * 1.15)) ** 0.7
        pts.append((w, y))
    pts += [(-x, y) for x, y in reversed(pts[1:-1])]
    pts = [(x + 0.04 * ((y / length) * 2) ** 2, y) for x, y in pts]
    return upright(pts, 0.035)


def wing(length, height, side):
    """A small wing out along side * x from its root, with three feather tips."""
    pts = [(0.0, height * 0.3), (length * 0.45, height * 0.5), (length * 0.95, height * 0.45),
           (length, height * 0.15), (length * 0.85, -height * 0.05), (length * 0.78, -height * 0.4),
           (length * 0.6, -height * 0.15), (length * 0.5, -height * 0.5),
           (length * 0.32, -height * 0.2), (length * 0.2, -height * 0.45), (0.0, -height * 0.2)]
    return upright([(side * x, y) for x, y in pts], 0.04)


def fish(at, length, height, width):
    """A fish body along -z (the tail end) to +z (the head), tapering to the tail."""
    s = ball(at, (width / 2, height / 2, length / 2), segments=12, rings=8)
    z0 = at[2]
    return s.deform(lambda v: (v.x * (0.65 + 0.35 * min(1.0, (v.z - z0) / length * 2 + 1)),
                               v.y * (0.7 + 0.3 * min(1.0, (v.z - z0) / length * 2 + 1)), v.z))


def tail_fin(at, size):
    """A forked tail fin standing up, out along -z from `at`."""
    pts = [(0.0, 0.06), (-0.55, 0.5), (-0.75, 0.55), (-0.5, 0.0), (-0.75, -0.55), (-0.55, -0.5),
           (0.0, -0.06)]
    s = blade([(y * size, x * size) for x, y in pts], 0.03, rot=(0, 0, 90))
    return _art.place(s, at)


def fit(shape, at, size):
    """Scales and moves a finished shape so its bounds are exactly the box of `size` centred on
    `at`: a model drawn in place of a box keeps that box's bounds."""
    co = [tuple(float(c) for c in v.co) for v in shape.bm.verts]
    lo = [min(p[i] for p in co) for i in range(3)]
    hi = [max(p[i] for p in co) for i in range(3)]
    m = _art.mat_mul(_art.mat_translation(at), _art.mat_mul(
        _art.mat_scale([size[i] / (hi[i] - lo[i]) for i in range(3)]),
        _art.mat_translation([-(lo[i] + hi[i]) / 2 for i in range(3)])))
    return shape.transform(m)


def slab(size, edges, dish=(0.0, 0.0, 0.0), levels=1):
    """A box of `size` with edges rounded over about `edges` (per axis) and each face's middle
    sunk by `dish` (per axis, on both faces across it), subdivided and fitted to its box."""
    s = box(size=(1, 1, 1), cuts=4)
    half = [v / 2 for v in size]

    def snap(c, axis):
        # Six rows per axis: the two faces and two loops in from each, holding the rim.
        t = round((c + 0.5) * 5)
        h, e = half[axis], edges[axis]
        return [-h, -h + e, -h + 2 * e, h - 2 * e, h - e, h][t]

    def shape(v):
        p = [snap(float(v[i]), i) for i in range(3)]
        for axis in range(3):
            inner = all(abs(p[k]) < half[k] - 1.5 * edges[k] for k in range(3) if k != axis)
            if dish[axis] and inner and abs(p[axis]) == half[axis]:
                p[axis] -= math.copysign(dish[axis], p[axis])
        return tuple(p)
    s.deform(shape)
    for _ in range(levels):
        _art.catmull_clark(s)
    return fit(s, (0, 0, 0), size)


def star(at, radius, thickness):
    pts = []
    for i in range(10):
        a = math.pi / 2 + i * math.pi / 5
        r = radius if i % 2 == 0 else radius * 0.45
        pts.append((math.cos(a) * r, math.sin(a) * r))
    return blade(pts, thickness, at=at)


def shell(at, width, height, depth):
    """A scallop shell: a fan of ribs, its hinge at the back."""
    s = ball(at, (width / 2, height / 2, depth / 2), segments=14, rings=6)
    return s.deform(lambda v: (v.x, v.y + 0.02 * math.cos(14 * math.atan2(v.x - at[0], v.z - at[2] + depth)),
                               v.z))


# --- Pickups of the flying way ------------------------------------------------------------

m.prefab("World/ItemFly", "ItemFly")
m.part("Look0/Feather", _art.place(feather(0.62, 0.22), rot=(0, 0, 20)), (1, 0.9, 0.3))
m.part("Look1/Feather", _art.place(feather(0.62, 0.22), (-0.12, 0, 0), rot=(0, 0, 25)), (1, 0.9, 0.3))
m.part("Look1/Feather2", _art.place(feather(0.62, 0.22), (0.12, 0, 0), rot=(0, 0, -25)), (1, 0.9, 0.3))
for look, span, body in (("Look2", 0.55, 0.1), ("Look3", 0.78, 0.125)):
    m.part(f"{look}/WingL", _art.place(wing(span, span * 0.5, -1), (-0.06, 0.05, 0),
                                       rot=(0, 0, -20)), (1, 1, 1))
    m.part(f"{look}/WingR", _art.place(wing(span, span * 0.5, 1), (0.06, 0.05, 0),
                                       rot=(0, 0, 20)), (1, 1, 1))
    m.part(f"{look}/Body", ball((0, 0, 0), (body, body * 1.05, body), segments=10, rings=6),
           (1, 0.9, 0.3))
m.part("Look3/Halo", _art.ring((0, 0.45, 0), 0.19, 0.05), (1, 0.8, 0.2))

# --- Pickups of the swimming way ----------------------------------------------------------

m.prefab("World/ItemSwim", "ItemSwim")
for look, scale, y in (("Look0", 0.8, 0.0), ("Look1", 1.2, 0.0), ("Look2", 1.0, 0.15),
                       ("Look3", 1.2, 0.2)):
    m.part(f"{look}/Body", fish((0, y, 0.02), 0.42 * scale, 0.22 * scale, 0.17 * scale),
           (0.2, 0.75, 0.85))
    m.part(f"{look}/Tail", tail_fin((0, y, -0.17 * scale), 0.3 * scale), (0.1, 0.45, 0.9))
m.part("Look2/Shell", shell((0, -0.2, 0), 0.55, 0.2, 0.45), (1, 0.85, 0.8))
m.part("Look3/Shell", shell((0, -0.15, 0), 0.45, 0.2, 0.35), (1, 0.85, 0.8))
m.part("Look3/Star", _art.place(star((0, 0, 0), 0.36, 0.06), (0, -0.2, 0)), (1, 0.4, 0.4))

# --- Coins --------------------------------------------------------------------------------

m.prefab("World/Coin", "Coin")
# A disc facing the camera: a thick rim, a thinner face, a star raised on both sides.
coin = tube((0, 0, 0), 0.35, 0.1, segments=20, rot=(90, 0, 0)).deform(
    lambda v: (v.x, v.y, v.z * (0.55 + 0.45 * min(1.0, (v.x * v.x + v.y * v.y) / 0.1))))
coin.add(star((0, 0, 0), 0.2, 0.09).transform(_art.mat_euler((90, 0, 0))))
m.part("Mesh", coin, (1, 0.8, 0.2))

# --- Way doors ----------------------------------------------------------------------------

def bird(at, prefix):
    x, y, z = at
    m.part(f"{prefix}/Body", ball((x, y, z), (0.15, 0.125, 0.2), segments=10, rings=6), (1, 0.9, 0.3))
    m.part(f"{prefix}/WingL", _art.place(wing(0.42, 0.2, -1), (x - 0.1, y + 0.05, z),
                                         rot=(-90, 0, -20)), (1, 0.9, 0.3))
    m.part(f"{prefix}/WingR", _art.place(wing(0.42, 0.2, 1), (x + 0.1, y + 0.05, z),
                                         rot=(-90, 0, 20)), (1, 0.9, 0.3))
    m.part(f"{prefix}/Beak", tube((x, y, z - 0.24), 0.05, 0.14, radius2=0.0, rot=(-90, 0, 0),
                                  segments=8), (1, 0.5, 0.05))


def fish_emblem(at, prefix):
    """A fish facing the camera (its tail at +z)."""
    x, y, z = at
    turn = _art.mat_mul(_art.mat_translation((x, y, z)),
                        _art.mat_mul(_art.mat_euler((0, 180, 0)), _art.mat_translation((-x, -y, -z))))
    m.part(f"{prefix}/Body", fish((x, y, z - 0.02), 0.5, 0.3, 0.22).transform(turn), (0.2, 0.75, 0.85))
    m.part(f"{prefix}/Tail", tail_fin((x, y, z - 0.22), 0.35).transform(turn), (0.1, 0.45, 0.9))


def posts(door):
    m.prefab(f"World/{door}", door)
    for side, name in ((-1, "PostL"), (1, "PostR")):
        post = tube((side * 0.95, 1.3, 0), 0.15, 2.5, segments=10, radius2=0.13).add(
            ball((side * 0.95, 2.62, 0), (0.19, 0.12, 0.19), segments=10, rings=6)).add(
            tube((side * 0.95, 0.06, 0), 0.2, 0.12, segments=10))
        m.part(name, post, (1, 1, 1))
    m.part("Top", box((0, 2.7, 0), (2.1, 0.2, 0.2), cuts=2), (1, 1, 1))


posts("ChooseFly")
bird((0, 3.05, 0), "Emblem")
posts("ChooseSwim")
fish_emblem((0, 3.05, 0), "Emblem")
posts("Gate")
for side, name in ((-1, "L"), (1, "R")):
    bird((side * 0.95, 3.05, 0), "Bird" + name)
    fish_emblem((side * 0.95, 3.05, 0), "Fish" + name)

# --- Scenery ------------------------------------------------------------------------------


def lumpy(at, radius, bumps, depth, seed):
    """A soft blob with `bumps` rounded lobes around it, for leaves and clouds."""
    s = ball(at, radius, segments=14, rings=8)
    cx, cy, cz = at

    def push(v):
        dx, dy, dz = v.x - cx, v.y - cy, v.z - cz
        a = math.atan2(dz, dx)
        e = math.atan2(dy, math.hypot(dx, dz))
        k = 1 + depth * math.sin(bumps * a + seed) * math.cos(2 * e + seed * 0.7)
        return (cx + dx * k, cy + dy * k, cz + dz * k)
    return s.deform(push)


m.prefab("World/Tree", "Tree")
trunk = tube((0, 0.8, 0), 0.2, 1.6, segments=8, radius2=0.12).add(
    tube((0, 0.08, 0), 0.28, 0.16, segments=8, radius2=0.2))
m.part("Trunk", trunk, (0.55, 0.35, 0.2))
m.part("Crown", lumpy((0, 2.3, 0), (0.9, 0.85, 0.9), 5, 0.12, 0.3), (0.3, 0.75, 0.3))
m.part("Top", lumpy((0.3, 3.1, 0.2), (0.5, 0.48, 0.5), 4, 0.12, 1.7), (0.3, 0.75, 0.3))

m.prefab("World/Cloud", "Cloud")
for name, at, r, seed in (("Puff1", (0, 0, 0), (1.1, 0.7, 0.8), 0.2),
                          ("Puff2", (1.2, 0.2, 0.2), (0.8, 0.6, 0.65), 1.1),
                          ("Puff3", (-1.1, -0.1, -0.1), (0.75, 0.5, 0.6), 2.3)):
    m.part(name, lumpy(at, r, 6, 0.08, seed), (1, 1, 1))

m.prefab("World/FinishDoor", "FinishDoor")
for side, name in ((-1, "PostL"), (1, "PostR")):
    x = side * 2.35
    pillar = box((x, 1.6, 0), (0.3, 3.0, 0.3), cuts=3).add(
        box((x, 0.1, 0), (0.45, 0.2, 0.45), cuts=1)).add(
        box((x, 3.15, 0), (0.42, 0.16, 0.42), cuts=1))
    m.part(name, pillar, (1, 0.8, 0.2))
lintel = box((0, 3.35, 0), (5.0, 0.3, 0.3), cuts=4).add(star((0, 3.75, 0), 0.4, 0.12).transform(
    _art.mat_mul(_art.mat_translation((0, 3.75, 0)),
                 _art.mat_mul(_art.mat_euler((90, 0, 0)), _art.mat_translation((0, -3.75, 0))))))
m.part("Lintel", lintel, (1, 0.8, 0.2))
for name, x in (("LeafL/Mesh", -1.1), ("LeafR/Mesh", 1.1)):
    leaf = box((x, 1.45, 0), (2.15, 2.9, 0.12), cuts=3)
    # A panel a little raised in its middle, so the door catches the light.
    leaf.deform(lambda v, x=x: (v.x, v.y, v.z * (1 + 0.6 * max(0.0, 1 - abs(v.x - x) / 1.0) *
                                                   max(0.0, 1 - abs(v.y - 1.45) / 1.4))))
    m.part(name, leaf, (0.6, 0.3, 0.9))

# --- Way door panels ----------------------------------------------------------------------


def panel(at, size, corner, thickness):
    """A flat plate with rounded corners facing the camera, fitted to its box."""
    w, h = size[0] / 2 - corner, size[1] / 2 - corner
    pts = []
    for cx, cy, a0 in ((w, h, 0), (-w, h, 90), (-w, -h, 180), (w, -h, 270)):
        for i in range(4):
            a = math.radians(a0 + 90 * i / 3)
            pts.append((cx + corner * math.cos(a), cy + corner * math.sin(a)))
    s = upright(pts, thickness)
    _art.catmull_clark(s)
    return fit(s, at, (size[0], size[1], thickness))


for door in ("ChooseFly", "ChooseSwim"):
    m.prefab(f"World/{door}", door)
    m.part("Panel", panel((0, 1.3, 0.05), (1.7, 2.4), 0.22, 0.02), (1, 1, 1), levels=0)

# --- Multiplier boards --------------------------------------------------------------------

# The boards of the finales: meshes in a unit box (each board object scales it), drawn for the
# boards' usual sizes so their rims stay even. Fly boards lie along the finish (its axis z or
# x), their top sunk for the multiplier; swim boards stand across it, sunk on both faces.
BOARDS = {
    "FlyZ": ((7.0, 0.2, 5.5), (0.22, 0.04, 0.22), (0.0, 0.03, 0.0)),
    "FlyX": ((4.25, 0.2, 7.0), (0.22, 0.04, 0.22), (0.0, 0.03, 0.0)),
    "SwimZ": ((1.2, 1.9, 2.0), (0.06, 0.08, 0.08), (0.04, 0.0, 0.0)),
    "SwimX": ((2.0, 1.5, 1.2), (0.08, 0.08, 0.06), (0.0, 0.0, 0.04)),
}
m.frames = {name: _art.mat_scale(size) for name, (size, _, _) in BOARDS.items()}
m.prefix = "Boards/"
for name, (size, edges, dish) in BOARDS.items():
    m.part(name, slab(size, edges, dish), (1, 1, 1), levels=0)

# --- The arch past the last board ----------------------------------------------------------

# As the boards: meshes in the unit boxes the level files scale (a post in the unit cylinder's
# box, 1 x 2 x 1; the banner in the unit cube), drawn for the arch's size.
ARCH = {"Post": ((0.4, 4.0, 0.4), (1.0, 2.0, 1.0)), "Banner": ((7.4, 0.6, 0.3), (1.0, 1.0, 1.0))}
m.frames = {name: _art.mat_scale([size[i] / unit[i] for i in range(3)])
            for name, (size, unit) in ARCH.items()}
m.prefix = "Arch/"
post = tube((0, 0, 0), 0.13, 3.5, segments=12, radius2=0.11).add(
    tube((0, -1.85, 0), 0.2, 0.3, segments=12, radius2=0.17)).add(
    tube((0, 1.79, 0), 0.15, 0.12, segments=12, radius2=0.18)).add(
    ball((0, 1.9, 0), (0.17, 0.1, 0.17), segments=12, rings=6))
m.part("Post", fit(post, (0, 0, 0), ARCH["Post"][0]), (1, 0.8, 0.2), levels=0)
m.part("Banner", slab(ARCH["Banner"][0], (0.1, 0.08, 0.06), (0.0, 0.0, 0.03)), (1, 0.8, 0.2),
       levels=0)

# --- The fork of the swim finale ------------------------------------------------------------

# In the fork's own space (the runner's Body/chazi): the shaft along y, three prongs on top.
m.prefab("Runner/Runner", "RunnerPath/Runner/Render/Model/Body/chazi")
shaft = tube((0, -0.02, 0), 0.028, 1.16, segments=8).add(
    ball((0, -0.62, 0), (0.045, 0.045, 0.045), segments=8, rings=4)).add(
    tube((0, 0.56, 0), 0.04, 0.06, segments=8, radius2=0.032)).add(
    box((0, 0.61, 0), (0.24, 0.045, 0.045), cuts=1))
m.part("Shaft", shaft, (0.85, 0.85, 0.9))
for name, x, top in (("Prong0", -0.09, 0.8), ("Prong1", 0.0, 0.83), ("Prong2", 0.09, 0.8)):
    length = top - 0.6
    prong = tube((x, 0.6 + length / 2, 0), 0.022, length, segments=8, radius2=0.004)
    m.part(name, prong, (0.85, 0.85, 0.9))

m.finish(_art.out_path("World"))
