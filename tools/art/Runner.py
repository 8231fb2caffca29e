"""The runner's model (assets/Models/Runner.glb): every part of the walker, the bird and the
fish-man, one mesh a part, named by the part's path below Runner/Render/Model/Body.

Shapes are in the body's space (feet at y 0, facing +z, x to the runner's right). Grown parts
(fins, tail, feather tufts, wings) start at their holder's origin, so growing from nothing
pushes them out of the body.

blender -b --factory-startup --python tools/art/Runner.py -- assets/Models/Runner.glb
"""
import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import _art  # noqa: E402
from _art import ball, blade, box, tube  # noqa: E402

SKIN = (1.0, 0.82, 0.62)
CLOTH = (0.25, 0.45, 0.95)
DARK = (0.08, 0.08, 0.1)
FEATHER = (1.0, 0.93, 0.35)
TIP = (1.0, 0.55, 0.15)
BEAK = (1.0, 0.5, 0.05)
SCALE = (0.2, 0.75, 0.85)
FIN = (0.1, 0.45, 0.9)
GOLD = (1.0, 0.8, 0.2)

_art.reset()
m = _art.Model(_art.prefab_frames("Runner/Runner", "RunnerPath/Runner/Render/Model/Body"))


def eyes(head, y, z, spread, size):
    for side, name in ((-1, "EyeL"), (1, "EyeR")):
        m.part(f"{head}/{name}", ball((side * spread, y, z), (size * 0.8, size, size * 0.5),
                                     rot=(0, side * 18, 0), segments=6, rings=4), DARK)


def teardrop(length, width, thickness, at, rot, bend=0.0):
    """A feather or fin lobe pointing along +x from `at`."""
    pts = []
    for i in range(10):
        a = 2 * math.pi * i / 10
        x = (1 - math.cos(a)) / 2 * length
        z = math.sin(a) * width / 2 * (1 - 0.55 * x / length)
        pts.append((x, z))
    s = blade(pts, thickness)
    if bend:
        s.deform(lambda v: (v.x, v.y + bend * (v.x / length) ** 2, v.z))
    return _art.place(s, at, (1, 1, 1), rot)


# --- The walker ---------------------------------------------------------------------------

def torso():
    # A bean: wide hips, a narrower chest, a slight belly forward.
    s = ball((0, 0.86, 0), (0.3, 0.42, 0.25), segments=12, rings=8)
    return s.deform(lambda v: (v.x * (1.12 - 0.35 * (v.y - 0.6)), v.y,
                               v.z * (1.05 - 0.3 * (v.y - 0.6)) + 0.03 * max(0.0, 0.9 - v.y)))


m.part("Torso", torso(), SKIN)
m.part("Belt", tube((0, 0.62, 0.005), 0.335, 0.12, segments=14).deform(
    lambda v: (v.x, v.y, v.z * 0.82)), CLOTH, levels=1)


def head(at, r, chin=0.0, forward=0.0):
    s = ball(at, r, segments=12, rings=8)
    # A fuller cheek line and a flatter crown.
    return s.deform(lambda v: (v.x * (1.0 + chin * max(0.0, at[1] - v.y) * 2), v.y,
                               v.z + forward * max(0.0, v.z - at[2])))


# Round ears and a curl on top, so the walker reads as a little person from behind too.
walker_head = head((0, 1.47, 0.0), (0.27, 0.25, 0.25), chin=0.15)
for side in (-1, 1):
    walker_head.add(ball((side * 0.265, 1.47, -0.01), (0.045, 0.07, 0.055), rot=(0, 0, side * -10),
                         segments=8, rings=6))
walker_head.add(ball((0.02, 1.72, -0.03), (0.05, 0.05, 0.09), rot=(-30, 0, -20), segments=8,
                     rings=6))
m.part("Head", walker_head, SKIN)
eyes("Head", 1.49, 0.235, 0.105, 0.055)

for side, name in ((-1, "LegL"), (1, "LegR")):
    leg = tube((side * 0.15, 0.36, 0), 0.085, 0.48, segments=10, radius2=0.1)
    shoe = ball((side * 0.15, 0.07, 0.05), (0.1, 0.075, 0.15), segments=10, rings=6)
    m.part(name, leg.add(shoe), CLOTH)

for side, name in ((-1, "ArmL"), (1, "ArmR")):
    # From the shoulder down and a little out, a round hand at the end.
    shape = tube((side * 0.4, 0.87, 0), 0.07, 0.4, segments=8, radius2=0.08,
                 rot=(0, 0, side * 20)).add(
        ball((side * 0.47, 0.66, 0.0), (0.085, 0.085, 0.085), segments=8, rings=6))
    m.part(f"Arms/{name}", shape, SKIN)



def smoothstep(lo, hi, x):
    t = min(1.0, max(0.0, (x - lo) / (hi - lo)))
    return t * t * (3 - 2 * t)


# The walker's skeleton: a hip and a knee in each leg, a shoulder and an elbow in each arm. The
# shin and the shoe follow the knee, blended over a hand's breadth around it; the forearm and
# the hand follow the elbow.
KNEE_Y = 0.24
for side, name in ((-1, "LegL"), (1, "LegR")):
    m.skin(name, [("Hip", -1, (side * 0.15, 0.6, 0.0)), ("Knee", 0, (side * 0.15, KNEE_Y, 0.0))],
           lambda p: [(0, smoothstep(KNEE_Y - 0.05, KNEE_Y + 0.05, p[1])),
                      (1, 1.0 - smoothstep(KNEE_Y - 0.05, KNEE_Y + 0.05, p[1]))])


def arm_weights(side):
    shoulder = (side * 0.332, 1.058)
    hand = (side * 0.47, 0.66)
    axis = (hand[0] - shoulder[0], hand[1] - shoulder[1])
    length2 = axis[0] ** 2 + axis[1] ** 2

    def weigh(p):
        t = ((p[0] - shoulder[0]) * axis[0] + (p[1] - shoulder[1]) * axis[1]) / length2
        fore = smoothstep(0.4, 0.6, t)
        return [(0, 1.0 - fore), (1, fore)]
    return weigh


for side, name in ((-1, "ArmL"), (1, "ArmR")):
    m.skin(f"Arms/{name}", [("Shoulder", -1, (side * 0.332, 1.058, 0.0)),
                            ("Elbow", 0, (side * 0.4, 0.87, 0.0))], arm_weights(side))

# Clips named as the animator's states, over one second: the animator plays each over its own
# state's clip, so the steps here keep time with the legs' swing there. A knee bends the shin
# back (+x), an elbow brings the hand forward (-x). The left leg swings forward in the first
# half of the walk, the right in the second, each knee bending most halfway through its swing.
CLIPS = {
    "Walk": ((0, 0.25, 0.5, 0.75, 1), {"LegL": [10, 60, 5, 0, 10], "LegR": [5, 0, 10, 60, 5],
                                       "ArmL": [-45, -30, -45, -65, -45],
                                       "ArmR": [-45, -65, -45, -30, -45]}),
    "Idle": ((0, 0.5, 1), {"LegL": [0, 4, 0], "LegR": [0, 4, 0], "ArmL": [-15, -22, -15],
                           "ArmR": [-15, -22, -15]}),
    "Defeat": ((0, 0.3, 0.7, 1), {"LegL": [0, 35, 35, 0], "LegR": [0, 35, 35, 0],
                                  "ArmL": [-15, -110, -110, -15], "ArmR": [-15, -110, -110, -15]}),
    "Spin": ((0, 0.5, 1), {"LegL": [0, 55, 0], "LegR": [0, 55, 0], "ArmL": [-15, -75, -15],
                           "ArmR": [-15, -75, -15]}),
    "Fly": ((0, 0.5, 1), {"LegL": [25, 35, 25], "LegR": [25, 35, 25], "ArmL": [-10, -20, -10],
                          "ArmR": [-10, -20, -10]}),
    "Swim": ((0, 0.5, 1), {"LegL": [10, 40, 10], "LegR": [40, 10, 40], "ArmL": [-60, -35, -60],
                           "ArmR": [-35, -60, -35]}),
}
# The bird's wings: a shoulder at the back and a wrist halfway out, the dark tip on the wrist.
# The outer wing trails each stroke: down while the wing rises, up while it beats down (the
# animator's wing beat rises over the first half of the clip).
for side, name in ((-1, "WingL"), (1, "WingR")):
    bones = [("Shoulder", -1, (0.0, 1.1, -0.25)), ("Wrist", 0, (side * 0.6, 1.27, -0.25))]
    m.skin(f"FlyWings/{name}", bones,
           lambda p: [(0, 1.0 - smoothstep(0.45, 0.75, abs(p[0]))),
                      (1, smoothstep(0.45, 0.75, abs(p[0])))])
    m.skin(f"FlyWings/{name}/Tip", bones, lambda p: [(1, 1.0)])
    trail = [0, 28, 0, -28, 0]
    for path in (f"FlyWings/{name}", f"FlyWings/{name}/Tip"):
        m.clip("Fly", path, "Wrist", (0, 0.25, 0.5, 0.75, 1), [(0, 0, -side * a) for a in trail])

# The fish-man's fins: a root and a joint halfway out, the outer half trailing each beat of
# the Swim clip (which turns the fins about their own z: down over the first half, up over the
# second).
for side, name in ((-1, "FinL"), (1, "FinR")):
    frame = m.frames[name]
    to_fin = _art.mat_inverse(frame)

    def at(local, frame=frame):
        return tuple(sum(frame[r][k] * c for k, c in enumerate((*local, 1.0))) for r in range(3))

    def outer(p, to_fin=to_fin):
        x = sum(to_fin[0][k] * c for k, c in enumerate((*p, 1.0)))
        return smoothstep(0.12, 0.3, abs(x))
    m.skin(f"{name}/Shape", [("Root", -1, at((0.0, 0.0, 0.0))), ("Mid", 0, at((side * 0.22, 0.0, 0.0)))],
           lambda p, outer=outer: [(0, 1.0 - outer(p)), (1, outer(p))])
    axis = tuple(frame[r][2] for r in range(3))
    length = math.sqrt(sum(c * c for c in axis))
    m.clip("Swim", f"{name}/Shape", "Mid", (0, 0.25, 0.5, 0.75, 1),
           [0, -side * 25, 0, side * 25, 0], axis=tuple(c / length for c in axis))

for clip in sorted(CLIPS):
    times, bends = CLIPS[clip]
    for part in sorted(bends):
        path, joint = ((part, "Knee") if part.startswith("Leg") else (f"Arms/{part}", "Elbow"))
        m.clip(clip, path, joint, times, [(a, 0, 0) for a in bends[part]])

pack = box((0, 0.92, -0.31), (0.38, 0.42, 0.16), cuts=1).add(
    box((0, 1.05, -0.36), (0.34, 0.16, 0.08)))
m.part("Pack", pack, CLOTH)

# --- The bird -----------------------------------------------------------------------------

m.part("FlyHead", head((0, 1.47, 0.0), (0.28, 0.26, 0.27), chin=0.25), FEATHER)
eyes("FlyHead", 1.52, 0.235, 0.11, 0.05)
beak = ball((0, 0, 0.12), (0.09, 0.06, 0.14), segments=8, rings=6).deform(
    lambda v: (v.x * (1 - 0.6 * max(0.0, v.z - 0.1) / 0.16), v.y - 0.6 * max(0.0, v.z - 0.14) ** 2,
               v.z))
m.part("FlyHead/Beak", _art.place(beak, (0, 1.43, 0.2)), BEAK)
crest = ball((0, 1.74, -0.02), (0.04, 0.1, 0.05), rot=(-25, 0, 0), segments=6, rings=4).add(
    ball((-0.05, 1.71, -0.06), (0.035, 0.085, 0.045), rot=(-35, 0, 25), segments=6, rings=4)).add(
    ball((0.05, 1.71, -0.06), (0.035, 0.085, 0.045), rot=(-35, 0, -25), segments=6, rings=4))
m.part("FlyHead/Crest", crest, TIP)

for side, name in ((-1, "FlyLegL"), (1, "FlyLegR")):
    m.part(name, tube((side * 0.15, 0.31, 0), 0.035, 0.54, segments=6, radius2=0.045), BEAK,
           levels=1)
    foot = None
    for a in (-35, 0, 35):
        toe = (ball((side * 0.15 + math.sin(math.radians(a)) * 0.05, 0.025,
                       0.02 + math.cos(math.radians(a)) * 0.05), (0.025, 0.022, 0.06),
                      rot=(0, a, 0), segments=6, rings=4))
        foot = toe if foot is None else foot.add(toe)
    m.part(f"{name}/Claw", foot, BEAK)

for side, name in ((-1, "FlyPawL"), (1, "FlyPawR")):
    # A feathered arm: a soft paddle hanging from the shoulder, its dark tip a second piece.
    paw = ball((side * 0.45, 0.86, 0), (0.06, 0.24, 0.14), rot=(0, 0, side * 25), segments=8,
               rings=6)
    m.part(name, paw, FEATHER)
    tip = ball((0, 0, 0), (0.05, 0.1, 0.12), segments=8, rings=6)
    m.part(f"{name}/Tip", _art.place(tip, (side * 0.55, 0.66, 0), rot=(0, 0, side * 25)), TIP)


def wing(side):
    """A wing from the back outwards: a broad arm with a scalloped trailing edge."""
    pts = [(0.0, 0.16), (0.35, 0.24), (0.75, 0.22), (1.05, 0.12), (1.18, 0.0),
           (1.08, -0.1), (0.95, -0.18), (0.8, -0.12), (0.68, -0.24), (0.52, -0.16),
           (0.4, -0.27), (0.25, -0.17), (0.1, -0.2), (0.0, -0.12)]
    s = blade([(side * x, z) for x, z in pts], 0.06)
    s.deform(lambda v: (v.x, v.y + 0.12 * (abs(v.x) / 1.2) ** 2, v.z))
    return _art.place(s, (0, 1.1, -0.25), rot=(0, 0, side * 15))


m.part("FlyWings/WingL", wing(-1), FEATHER)
m.part("FlyWings/WingR", wing(1), FEATHER)
for side, name in ((-1, "WingL"), (1, "WingR")):
    tip = ball((0, 0, 0), (0.2, 0.05, 0.2), segments=8, rings=4)
    tip.deform(lambda v: (v.x, v.y, v.z - 0.4 * v.x * v.x))
    m.part(f"FlyWings/{name}/Tip", _art.place(tip, (side * 1.1, 1.48, -0.3),
                                              rot=(0, 0, side * 15)), TIP)

for name, x, yaw, length in (("TailL", -0.12, 20, 0.5), ("TailM", 0.0, 0, 0.6),
                             ("TailR", 0.12, -20, 0.5)):
    feather = teardrop(length, 0.2, 0.04, (0, 0, 0), (0, 0, 0))
    # Pointing back and up from the rump.
    m.part(f"FlyParts/{name}", _art.place(feather, (x, 0.72, -0.4), rot=(0, 90 + yaw, 30)),
           TIP)

crown = tube((0, 1.75, -0.02), 0.15, 0.12, segments=10, radius2=0.17)
for i in range(5):
    a = 2 * math.pi * i / 5
    crown.add(tube((math.sin(a) * 0.15, 1.86, math.cos(a) * 0.15 - 0.02), 0.045, 0.12, radius2=0.0,
                   segments=6))
m.part("FlyParts/Crown", crown, GOLD, levels=1)

# --- The fish-man -------------------------------------------------------------------------

fish = ball((0, 1.46, 0.04), (0.28, 0.25, 0.33), segments=12, rings=8).deform(
    lambda v: (v.x * (1 - 0.25 * max(0.0, v.z - 0.1)), v.y, v.z))
m.part("SwimHead", fish, SCALE)
eyes("SwimHead", 1.52, 0.25, 0.16, 0.055)
m.part("SwimHead/Mouth", ball((0, 1.35, 0.34), (0.1, 0.04, 0.05), segments=8, rings=4), FIN)
crest = blade([(0.0, 0.3), (0.12, 0.15), (0.16, -0.05), (0.12, -0.25), (0.0, -0.3)], 0.03,
              at=(0, 1.7, -0.02), rot=(0, 0, 90))
m.part("SwimHead/Crest", crest, FIN)


def fin(length, width):
    """A fan-shaped fin from its root (0, 0, 0) out along -x, with a wavy outer edge."""
    pts = [(0.0, width * 0.25)]
    for i in range(5):
        t = i / 4
        pts.append((-length * (0.75 + 0.25 * math.sin(math.pi * t)) - 0.05 * (i % 2),
                    width * (0.5 - t)))
    pts.append((0.0, -width * 0.25))
    return blade(pts, 0.03)


m.part("FinL/Shape", fin(0.42, 0.34), FIN, frame="FinL")
m.part("FinR/Shape", _art.place(fin(0.42, 0.34), rot=(0, 180, 0)), FIN, frame="FinR")

# The tail holder is turned -90 about x: its +y points back. A forked fin out along +y.
tail = blade([(0.0, 0.0), (0.1, 0.15), (0.26, 0.45), (0.14, 0.4), (0.0, 0.3), (-0.14, 0.4),
              (-0.26, 0.45), (-0.1, 0.15)], 0.035, rot=(-90, 0, 0))
m.part("Tail/Shape", tail, FIN, frame="Tail")

mertail = ball((0, 0.42, 0.02), (0.24, 0.36, 0.2), segments=12, rings=8).deform(
    lambda v: (v.x * (0.55 + 0.45 * min(1.0, max(0.0, v.y / 0.6))), v.y,
               v.z * (0.6 + 0.4 * min(1.0, max(0.0, v.y / 0.6)))))
for y in (0.22, 0.38, 0.54):
    mertail.add(tube((0, y, 0.02), 0.2 * (0.6 + 0.4 * y / 0.6), 0.05, segments=12).deform(
        lambda v: (v.x, v.y, v.z * 0.85)))
m.part("MerTail", mertail, SCALE)
fluke = blade([(0.0, 0.05), (0.18, 0.12), (0.34, 0.2), (0.28, 0.02), (0.12, -0.08),
               (-0.12, -0.08), (-0.28, 0.02), (-0.34, 0.2), (-0.18, 0.12)], 0.04,
              at=(0, 0.07, 0.12), rot=(20, 0, 0))
m.part("MerTail/Fluke", fluke, FIN)
dorsal = blade([(0.0, 0.18), (0.3, 0.02), (0.42, -0.22), (0.2, -0.18), (0.0, -0.2)], 0.03,
               at=(0, 1.0, -0.27), rot=(0, 0, 90))
m.part("Dorsal", dorsal, FIN)

# --- Feather tufts ------------------------------------------------------------------------

for i in range(8):
    # A little flame of a feather tuft, pointed at the top.
    tuft = ball((0, 0, 0), (0.07, 0.08, 0.06), segments=6, rings=4).deform(
        lambda v: (v.x * (1 - 0.6 * max(0.0, v.y) / 0.08), v.y + 0.5 * max(0.0, v.y), v.z))
    m.part(f"Mao{i}/Shape", tuft, TIP, frame=f"Mao{i}")

# --- Skeletons of the grown forms ----------------------------------------------------------

# The model's clips for the animator's states: the one-second clip is played over the state's
# own clip, so a key at 0.5 falls halfway through the state's pass.


def wave(amplitude, lag, keys=8):
    """A looping swing: `keys` + 1 angles over a clip, `lag` of a pass behind the beat."""
    return ([i / keys for i in range(keys + 1)],
            [amplitude * math.sin(2 * math.pi * (i / keys - lag)) for i in range(keys + 1)])


def key(clip, parts, joint, times, angles, axis=None):
    for part in parts:
        if axis is None:
            m.clip(clip, part, joint, times, [(a, 0, 0) for a in angles])
        else:
            m.clip(clip, part, joint, times, angles, axis=axis)


# The heads nod at the neck, and everything on a head nods with it (eyes, beak, crests, the
# crown and the tufts on top). A nod turns about the body's x: forward and down for positive
# angles.
HEADS = {
    "Head": ((0.0, 1.24, 0.0), ["Head", "Head/EyeL", "Head/EyeR"]),
    "FlyHead": ((0.0, 1.24, 0.0), ["FlyHead", "FlyHead/EyeL", "FlyHead/EyeR", "FlyHead/Beak",
                                   "FlyHead/Crest", "FlyParts/Crown", "Mao6/Shape",
                                   "Mao7/Shape"]),
    "SwimHead": ((0.0, 1.24, 0.05), ["SwimHead", "SwimHead/EyeL", "SwimHead/EyeR",
                                     "SwimHead/Mouth", "SwimHead/Crest"]),
}
head_pieces = []
for neck, pieces in HEADS.values():
    for piece in pieces:
        if piece not in head_pieces:
            m.skin(piece, [("Neck", -1, neck)], lambda p: [(0, 1.0)])
            head_pieces.append(piece)
NODS = {
    # A dip at each footfall.
    "Walk": ((0, 0.25, 0.5, 0.75, 1), [-2, 7, -2, 7, -2]),
    "Idle": ((0, 0.5, 1), [0, 4, 0]),
    # Looking ahead along the flight (the body tilts forward), bobbing with the beat.
    "Fly": ((0, 0.5, 1), [-14, -6, -14]),
    "Swim": ((0, 0.25, 0.5, 0.75, 1), [0, 5, 0, 5, 0]),
    # Lying along the water: the face turned up to look where it goes.
    "RunToSwim": ((0, 1), [0, -40]),
    "DownSwim": ((0, 0.5, 1), [-40, -32, -40]),
    "Chazi": ((0, 0.4, 1), [-40, -10, 0]),
    "Win": ((0, 0.5, 1), [6, -12, 6]),
    "Spin": ((0, 0.5, 1), [0, -10, 0]),
    "Defeat": ((0, 0.3, 0.7, 1), [0, 25, 25, 0]),
}
for clip in sorted(NODS):
    key(clip, head_pieces, "Neck", *NODS[clip])

# The bird's legs: a hip and a knee, the claws on the knee.
FLY_KNEE_Y = 0.3
for side, name in ((-1, "FlyLegL"), (1, "FlyLegR")):
    bones = [("Hip", -1, (side * 0.15, 0.58, 0.0)), ("Knee", 0, (side * 0.15, FLY_KNEE_Y, 0.0))]
    m.skin(name, bones,
           lambda p: [(0, smoothstep(FLY_KNEE_Y - 0.05, FLY_KNEE_Y + 0.05, p[1])),
                      (1, 1.0 - smoothstep(FLY_KNEE_Y - 0.05, FLY_KNEE_Y + 0.05, p[1]))])
    m.skin(f"{name}/Claw", bones, lambda p: [(1, 1.0)])
FLY_KNEES = {
    "Walk": ((0, 0.25, 0.5, 0.75, 1), [10, 60, 5, 0, 10], [5, 0, 10, 60, 5]),
    "Idle": ((0, 0.5, 1), [0, 6, 0], [0, 6, 0]),
    # Tucked up under the body in flight.
    "Fly": ((0, 0.5, 1), [70, 80, 70], [70, 80, 70]),
    "Spin": ((0, 0.5, 1), [0, 55, 0], [0, 55, 0]),
    "Defeat": ((0, 0.3, 0.7, 1), [0, 35, 35, 0], [0, 35, 35, 0]),
    "Win": ((0, 0.5, 1), [40, 10, 40], [40, 10, 40]),
}
for clip in sorted(FLY_KNEES):
    times, left, right = FLY_KNEES[clip]
    for name, angles in (("FlyLegL", left), ("FlyLegR", right)):
        key(clip, [name, f"{name}/Claw"], "Knee", times, angles)

# The mer-tail: a hip, a knee and an ankle down its length, the fluke on the ankle. Its kick
# is a wave running down the tail about the body's x, each joint a little behind the one above.
MER = [("Hip", -1, (0.0, 0.66, 0.02)), ("Knee", 0, (0.0, 0.42, 0.02)),
       ("Ankle", 1, (0.0, 0.2, 0.02))]


def mer_weights(p):
    upper = smoothstep(0.48, 0.6, p[1])
    lower = smoothstep(0.26, 0.38, p[1])
    return [(0, upper), (1, (1.0 - upper) * lower), (2, (1.0 - upper) * (1.0 - lower))]


m.skin("MerTail", MER, mer_weights)
m.skin("MerTail/Fluke", MER, lambda p: [(2, 1.0)])
# (amplitude of the hip, the knee and the ankle) for the looping clips.
KICKS = {"Swim": (6, 12, 18), "DownSwim": (8, 16, 24), "Win": (5, 10, 15)}
for clip in sorted(KICKS):
    for (joint, _, _), amplitude, lag in zip(MER, KICKS[clip], (0.0, 0.1, 0.2)):
        key(clip, ["MerTail", "MerTail/Fluke"], joint, *wave(amplitude, lag))
# The dive arches the tail back; the thrust lashes it once.
for joint, dive, lash in (("Hip", 12, (0, -10, 8, 0)), ("Knee", 18, (0, -20, 15, 0)),
                          ("Ankle", 24, (0, -30, 25, 0))):
    key("RunToSwim", ["MerTail", "MerTail/Fluke"], joint, (0, 1), [0, dive])
    key("Chazi", ["MerTail", "MerTail/Fluke"], joint, (0, 0.3, 0.6, 1), list(lash))

# The fish tail on the back: a root and a joint halfway out, the outer half flapping across
# its own flat (about the tail holder's x, the body's x) a little behind the holder's swing.
TAIL_ROOT = m.frames["Tail"]
tail_root = tuple(TAIL_ROOT[r][3] for r in range(3))
tail_mid = (tail_root[0], tail_root[1], tail_root[2] - 0.2)
m.skin("Tail/Shape", [("Root", -1, tail_root), ("Mid", 0, tail_mid)],
       lambda p: [(0, 1.0 - smoothstep(0.1, 0.28, tail_root[2] - p[2])),
                  (1, smoothstep(0.1, 0.28, tail_root[2] - p[2]))])
for clip, amplitude in (("Swim", 25), ("DownSwim", 30), ("Win", 20)):
    key(clip, ["Tail/Shape"], "Mid", *wave(amplitude, 0.25), axis=(1.0, 0.0, 0.0))

# The fish-man's fins keep beating through the dive and the swim finale.
for side, name in ((-1, "FinL"), (1, "FinR")):
    frame = m.frames[name]
    axis = tuple(frame[r][2] for r in range(3))
    length = math.sqrt(sum(c * c for c in axis))
    axis = tuple(c / length for c in axis)
    m.clip("DownSwim", f"{name}/Shape", "Mid", (0, 0.25, 0.5, 0.75, 1),
           [0, -side * 30, 0, side * 30, 0], axis=axis)
    m.clip("RunToSwim", f"{name}/Shape", "Mid", (0, 1), [0, side * 35], axis=axis)
    m.clip("Win", f"{name}/Shape", "Mid", (0, 0.5, 1), [0, side * 30, 0], axis=axis)

# The walker's limbs in the new clips: the dive stretches the legs back, the thrust and the win
# throw the hands up, the win's jump bends the knees at each landing.
LIMBS = {
    "RunToSwim": ((0, 1), {"LegL": [0, 20], "LegR": [0, 20], "ArmL": [-15, -150],
                           "ArmR": [-15, -150]}),
    "DownSwim": ((0, 0.5, 1), {"LegL": [20, 35, 20], "LegR": [35, 20, 35],
                               "ArmL": [-150, -120, -150], "ArmR": [-120, -150, -120]}),
    "Chazi": ((0, 0.4, 1), {"LegL": [20, 10, 0], "LegR": [20, 10, 0], "ArmL": [-150, -90, -30],
                            "ArmR": [-150, -160, -100]}),
    "Win": ((0, 0.5, 1), {"LegL": [45, 10, 45], "LegR": [45, 10, 45], "ArmL": [-100, -140, -100],
                          "ArmR": [-100, -140, -100]}),
}
for clip in sorted(LIMBS):
    times, bends = LIMBS[clip]
    for part in sorted(bends):
        path, joint = ((part, "Knee") if part.startswith("Leg") else (f"Arms/{part}", "Elbow"))
        m.clip(clip, path, joint, times, [(a, 0, 0) for a in bends[part]])
# The bird's wings beat on through the win, the outer wing trailing.
for side, name in ((-1, "WingL"), (1, "WingR")):
    for path in (f"FlyWings/{name}", f"FlyWings/{name}/Tip"):
        m.clip("Win", path, "Wrist", (0, 0.25, 0.5, 0.75, 1),
               [(0, 0, -side * a) for a in (0, 35, 0, -35, 0)])

m.finish(_art.out_path("Runner"))
