#!/usr/bin/env python3
"""Writes the runner prefab, its state machine and its materials (assets/Runner).

Each part draws its mesh of the runner's model (assets/Models/Runner.glb, made by
tools/art/Runner.py from this prefab's transforms), so that each stage of its body reads at a glance: a
round little walker at stage 0, a bird (beak, crest, claws, feathered arms, wings, tail) on
the fly side, a fish-man (fish head, side fins, tail fin, a merman's tail) on the swim side.
Run from the repository root: python3 tools/runner_asset.py [ASSETS] (default: the assets folder)
"""
import json
import sys
from pathlib import Path

ROOT = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "assets"


def write(path, data):
    p = ROOT / (path + ".json")
    p.parent.mkdir(parents=True, exist_ok=True)
    p.write_text(json.dumps(data, indent=1) + "\n")


def material(name, color, shader="Standard", **floats):
    doc = {"kind": "material", "shader": shader, "colors": {"_Color": color}}
    if floats:
        doc["floats"] = floats
    write("Runner/Materials/" + name, doc)
    return "Runner/Materials/" + name


SKIN = material("Skin", [1.0, 0.82, 0.62, 1], shader="Body", _ChangeOffset=0.0)
CLOTH = material("Cloth", [0.25, 0.45, 0.95, 1])
EYE = material("Eye", [0.08, 0.08, 0.1, 1])
BIRD = material("Feather", [1.0, 0.93, 0.35, 1])
BIRD_DARK = material("FeatherTip", [1.0, 0.55, 0.15, 1])
BEAK = material("Beak", [1.0, 0.5, 0.05, 1])
FISH = material("Scale", [0.2, 0.75, 0.85, 1])
FIN = material("Fin", [0.1, 0.45, 0.9, 1])
FORK = material("Fork", [0.85, 0.85, 0.9, 1])


# The fins' and the tail's rest turns: the swim clips swing them around these.
FIN_L_REST, FIN_R_REST, TAIL_REST = (0, 20, -30), (0, -20, 30), (-90, 0, 0)


def part(name, mesh, mat, pos=(0, 0, 0), scale=(1, 1, 1), rot=(0, 0, 0), skinned=False,
         children=(), active=True):
    obj = {"name": name,
           "transform": {"position": list(pos), "rotation": list(rot), "scale": list(scale)},
           "components": [{"type": "SkinnedMeshRenderer" if skinned else "MeshRenderer",
                           "mesh": mesh, "material": mat}],
           "children": list(children)}
    if not active:
        obj["active"] = False
    return obj


def group(name, pos=(0, 0, 0), children=(), rot=(0, 0, 0)):
    return {"name": name, "transform": {"position": list(pos), "rotation": list(rot)},
            "children": list(children)}


def grown(name, mesh, mat, pos, scale, rot=(0, 0, 0), skinned=False):
    """A part that grows: its size is tweened as one uniform scale, so it is a unit-scale
    holder (place and turn) over a child that carries the shape."""
    return group(name, pos, [part("Shape", mesh, mat, scale=scale, skinned=skinned)], rot)


def eyes(y, z, spread=0.1, size=0.08):
    return [part("EyeL", "Sphere", EYE, (-spread, y, z), (size, size, size)),
            part("EyeR", "Sphere", EYE, (spread, y, z), (size, size, size))]


# The body, in the model's space: feet at y 0, facing +z.
body_parts = [
    part("Torso", "Capsule", SKIN, (0, 0.85, 0), (0.62, 0.42, 0.5), skinned=True),
    part("Belt", "Cylinder", CLOTH, (0, 0.62, 0), (0.64, 0.06, 0.52)),
    # Base form.
    part("Head", "Sphere", SKIN, (0, 1.45, 0), (0.5, 0.5, 0.5), skinned=True,
         children=eyes(0.05, 0.42, 0.22, 0.18)),
    # Skinned: the model bends them at the knee.
    part("LegL", "Capsule", CLOTH, (-0.15, 0.3, 0), (0.18, 0.3, 0.18), skinned=True),
    part("LegR", "Capsule", CLOTH, (0.15, 0.3, 0), (0.18, 0.3, 0.18), skinned=True),
    group("Arms", (0, 0.95, 0), [
        part("ArmL", "Capsule", SKIN, (-0.4, -0.1, 0), (0.14, 0.28, 0.14), (0, 0, -20), True),
        part("ArmR", "Capsule", SKIN, (0.4, -0.1, 0), (0.14, 0.28, 0.14), (0, 0, 20), True)]),
    part("Pack", "Cube", CLOTH, (0, 0.9, -0.3), (0.4, 0.4, 0.15)),
    # Fly form.
    part("FlyHead", "Sphere", BIRD, (0, 1.45, 0), (0.52, 0.5, 0.52), children=eyes(0.08, 0.4, 0.22, 0.16) + [
        part("Beak", "Cone", BEAK, (0, -0.05, 0.55), (0.25, 0.45, 0.25), (90, 0, 0)),
        part("Crest", "Cone", BIRD_DARK, (0, 0.55, -0.05), (0.2, 0.45, 0.2), (-15, 0, 0))]),
    part("FlyLegL", "Cylinder", BEAK, (-0.15, 0.3, 0), (0.07, 0.3, 0.07),
         children=[part("Claw", "Cube", BEAK, (0, -0.95, 0.9), (3.5, 0.25, 3.0))]),
    part("FlyLegR", "Cylinder", BEAK, (0.15, 0.3, 0), (0.07, 0.3, 0.07),
         children=[part("Claw", "Cube", BEAK, (0, -0.95, 0.9), (3.5, 0.25, 3.0))]),
    part("FlyPawL", "Cube", BIRD, (-0.42, 0.85, 0), (0.12, 0.5, 0.3), (0, 0, -25),
         children=[part("Tip", "Cube", BIRD_DARK, (0, -0.55, 0), (1.0, 0.3, 1.0))]),
    part("FlyPawR", "Cube", BIRD, (0.42, 0.85, 0), (0.12, 0.5, 0.3), (0, 0, 25),
         children=[part("Tip", "Cube", BIRD_DARK, (0, -0.55, 0), (1.0, 0.3, 1.0))]),
    # Skinned: the model bends them at the wrist.
    group("FlyWings", (0, 1.0, -0.25), [
        part("WingL", "Cube", BIRD, (-0.75, 0.1, 0), (1.3, 0.06, 0.55), (0, 0, 15), True,
             children=[part("Tip", "Cube", BIRD_DARK, (-0.45, 0, 0), (0.3, 1.2, 1.0),
                            skinned=True)]),
        part("WingR", "Cube", BIRD, (0.75, 0.1, 0), (1.3, 0.06, 0.55), (0, 0, -15), True,
             children=[part("Tip", "Cube", BIRD_DARK, (0.45, 0, 0), (0.3, 1.2, 1.0),
                            skinned=True)])]),
    group("FlyParts", (0, 0.7, -0.35), [
        part("TailL", "Cone", BIRD_DARK, (-0.12, 0, -0.15), (0.18, 0.55, 0.1), (-120, 0, 15)),
        part("TailM", "Cone", BIRD_DARK, (0, 0.05, -0.2), (0.18, 0.65, 0.1), (-115, 0, 0)),
        part("TailR", "Cone", BIRD_DARK, (0.12, 0, -0.15), (0.18, 0.55, 0.1), (-120, 0, -15)),
        part("Crown", "Cone", "Materials/Gold", (0, 1.35, 0.3), (0.3, 0.25, 0.3))]),
    # Swim form.
    part("SwimHead", "Sphere", FISH, (0, 1.45, 0.05), (0.55, 0.5, 0.7), children=eyes(0.1, 0.35, 0.3, 0.16) + [
        part("Mouth", "Sphere", FIN, (0, -0.25, 0.45), (0.3, 0.12, 0.1)),
        part("Crest", "Cube", FIN, (0, 0.55, -0.1), (0.06, 0.35, 0.6))]),
    # Skinned: the model bends them halfway out.
    grown("FinL", "Cube", FIN, (-0.42, 0.95, -0.05), (0.45, 0.06, 0.3), FIN_L_REST, True),
    grown("FinR", "Cube", FIN, (0.42, 0.95, -0.05), (0.45, 0.06, 0.3), FIN_R_REST, True),
    grown("Tail", "Cone", FIN, (0, 0.8, -0.5), (0.5, 0.6, 0.08), TAIL_REST),
    part("MerTail", "Capsule", FISH, (0, 0.35, 0), (0.45, 0.4, 0.35),
         children=[part("Fluke", "Cube", FIN, (0, -0.9, 0.2), (1.8, 0.15, 0.8), (20, 0, 0))]),
    part("Dorsal", "Cone", FIN, (0, 1.05, -0.3), (0.08, 0.45, 0.4), (-30, 0, 0)),
    # The fork of the swim finale's move.
    group("chazi", (0.45, 0.9, 0.2), [
        part("Shaft", "Cylinder", FORK, (0, 0, 0), (0.05, 0.6, 0.05)),
        part("Prong0", "Cone", FORK, (-0.09, 0.7, 0), (0.05, 0.2, 0.05)),
        part("Prong1", "Cone", FORK, (0, 0.72, 0), (0.05, 0.22, 0.05)),
        part("Prong2", "Cone", FORK, (0.09, 0.7, 0), (0.05, 0.2, 0.05))]),
]
# Feather tufts popping up while the growth rises.
MAOS = [(-0.3, 1.1, 0.3), (0.3, 1.1, 0.3), (0, 1.2, -0.32), (-0.34, 0.7, 0.2), (0.34, 0.7, 0.2),
        (0, 0.95, 0.34), (-0.2, 1.75, 0), (0.2, 1.75, 0)]
for i, pos in enumerate(MAOS):
    body_parts.append(grown(f"Mao{i}", "Sphere", BIRD_DARK, pos, (0.16, 0.16, 0.16)))


# Every body part draws its own mesh of the runner's model (tools/art/Runner.py), named by the
# part's path below Body; the fork of the swim finale is a prop of the world's model
# (tools/art/World.py).
MODEL = "Models/Runner#"
# Parts of the grown forms that the model skins as well (their heads nod, their tails and
# legs bend), so they are drawn posed.
MODEL_SKINNED = {
    "Head/EyeL", "Head/EyeR", "FlyHead", "FlyHead/EyeL", "FlyHead/EyeR", "FlyHead/Beak",
    "FlyHead/Crest", "FlyLegL", "FlyLegL/Claw", "FlyLegR", "FlyLegR/Claw", "FlyParts/Crown",
    "SwimHead", "SwimHead/EyeL", "SwimHead/EyeR", "SwimHead/Mouth", "SwimHead/Crest",
    "Tail/Shape", "MerTail", "MerTail/Fluke", "Mao6/Shape", "Mao7/Shape",
}


def use_model(objects, prefix="", model=MODEL):
    for obj in objects:
        path = prefix + obj["name"]
        here = "Models/World#" if path == "chazi" else model
        for component in obj.get("components", []):
            if component["type"] in ("MeshRenderer", "SkinnedMeshRenderer"):
                component["mesh"] = here + path
                if path in MODEL_SKINNED:
                    component["type"] = "SkinnedMeshRenderer"
        use_model(obj.get("children", []), path + "/", here)


use_model(body_parts)


def ref(path):
    return {"path": path}


B = "Runner/Render/Model/Body/"
level_behaviour = {
    "type": "LevelBehaviour",
    "Heads": [ref(B + "Head")], "Tui": [ref(B + "LegL"), ref(B + "LegR")],
    "Arms": ref(B + "Arms"), "Part": ref(B + "Pack"),
    "SwimHeads": ref(B + "SwimHead"), "SwimGrow2": [ref(B + "FinL"), ref(B + "FinR")],
    "SwimGrow3": ref(B + "Tail"), "SwimParts": [ref(B + "MerTail"), ref(B + "Dorsal")],
    "FlyHeads": [ref(B + "FlyHead")], "FlyTui": [ref(B + "FlyLegL"), ref(B + "FlyLegR")],
    "FlyPaws": [ref(B + "FlyPawL"), ref(B + "FlyPawR")], "FlyWings": ref(B + "FlyWings"),
    "FlyParts": ref(B + "FlyParts"),
    "Lins": [ref(B + "Torso"), ref(B + "Head"), ref(B + "Arms/ArmL"), ref(B + "Arms/ArmR")],
    "Maos": [ref(B + f"Mao{i}") for i in range(len(MAOS))],
}


def effect(name, count, speed, size, life, gravity=0.0, spread=35, color=(1, 1, 1, 1), y=0.9):
    return {"name": name, "transform": {"position": [0, y, 0]},
            "components": [{"type": "ParticleSystem", "burstCount": count, "maxParticles": count * 2,
                            "startSpeed": speed, "startSize": size, "startLifetime": life,
                            "gravityModifier": gravity, "spreadAngle": spread}]}


fx = {"name": "FX",
      "components": [{"type": "FXBehaviour",
                      "FXs": [ref("Runner/FX/DoorFX"), ref("Runner/FX/ItemFX"), ref("Runner/FX/LevelFX"), ref("Runner/FX/WaterFX")],
                      "RightColor": [0.3, 1.0, 0.45, 1.0], "WrongColor": [1.0, 0.25, 0.2, 1.0]}],
      "children": [effect("DoorFX", 40, 5, 0.25, 0.8, spread=80),
                   effect("ItemFX", 16, 3, 0.18, 0.5),
                   {**effect("LevelFX", 50, 4, 0.3, 1.0, spread=180),
                    "children": [effect("Ring", 24, 6, 0.15, 0.6, spread=90, y=0)]},
                   effect("WaterFX", 60, 6, 0.22, 1.2, gravity=1.0, spread=40, y=0)]}

runner = {
    "name": "Runner", "tag": "Player",
    "components": [
        {"type": "PlayController"},
        {"type": "PlayerBehaviour"},
        {"type": "SlideController", "widthLimit": 1.8, "speed": 0.4},
        level_behaviour,
        {"type": "Rigidbody", "useGravity": False},
        # The capsule stops 0.1 above the feet: the swim finale's ray starts at the model root,
        # level with the feet, and must never meet the runner's own body.
        {"type": "CapsuleCollider", "radius": 0.4, "height": 1.7, "center": [0, 0.05, 0]},
        {"type": "BoxCollider", "isTrigger": True, "size": [1.0, 1.9, 1.0]},
    ],
    "children": [
        fx,
        {"name": "Render", "transform": {"position": [0, -0.9, 0]},
         "children": [{"name": "Model",
                       "components": [{"type": "Animator", "controller": "Runner/RunnerAnimator"},
                                      {"type": "AnimationController", "chazi": ref(B + "chazi")}],
                       "children": [group("Body", children=body_parts)]}]},
    ],
}


def point(name, pos, rot):
    return {"name": name, "transform": {"position": pos, "rotation": rot}}


rig = {"name": "CameraRig",
       "components": [{"type": "CameraCtrl", "IdlePoint": ref("IdlePoint"),
                       "WalkPoint": ref("WalkPoint"), "FlyPoint": ref("FlyPoint")},
                      {"type": "SphereCollider", "isTrigger": True, "radius": 0.3}]}

write("Runner/Runner", {"kind": "prefab", "root": {
    "name": "RunnerPath",
    "components": [{"type": "PathFollower", "speed": 0, "relativePosition": 0.02, "offsetRadius": 1.4}],
    "children": [runner,
                 point("IdlePoint", [0, 5.5, -9], [22, 0, 0]),
                 point("WalkPoint", [0, 4.2, -7], [20, 0, 0]),
                 point("FlyPoint", [0, 7.5, -5.5], [40, 0, 0]),
                 rig]}})


# The state machine. Paths are below the Model object.
def rot_curve(path, keys):
    return {"path": path, "property": "rotation", "keys": keys}


def pos_curve(path, keys):
    return {"path": path, "property": "position", "keys": keys}


def swing(path, amp, length, axis=0, rest=(0, 0, 0)):
    """A swing about one Euler axis, around the object's own rest turn (the keys replace it)."""
    def v(a):
        k = list(rest)
        k[axis] += a
        return k
    return rot_curve(path, [[0, *v(amp)], [length / 2, *v(-amp)], [length, *v(amp)]])


W = 0.5
clips = {
    "Idle": {"length": 1.2, "loop": True, "curves": [
        pos_curve("Body", [[0, 0, 0, 0], [0.6, 0, 0.04, 0], [1.2, 0, 0, 0]])]},
    "Walk": {"length": W, "loop": True, "curves": [
        swing("Body/LegL", 35, W), swing("Body/LegR", -35, W),
        swing("Body/FlyLegL", 35, W), swing("Body/FlyLegR", -35, W),
        swing("Body/Arms", 10, W, axis=1),
        pos_curve("Body", [[0, 0, 0, 0], [W / 4, 0, 0.08, 0], [W / 2, 0, 0, 0],
                           [3 * W / 4, 0, 0.08, 0], [W, 0, 0, 0]])]},
    "Fly": {"length": 0.6, "loop": True, "curves": [
        rot_curve("Body/FlyWings/WingL", [[0, 0, 0, 35], [0.3, 0, 0, -20], [0.6, 0, 0, 35]]),
        rot_curve("Body/FlyWings/WingR", [[0, 0, 0, -35], [0.3, 0, 0, 20], [0.6, 0, 0, -35]]),
        rot_curve("Body/FlyPawL", [[0, 0, 0, -60], [0.3, 0, 0, -20], [0.6, 0, 0, -60]]),
        rot_curve("Body/FlyPawR", [[0, 0, 0, 60], [0.3, 0, 0, 20], [0.6, 0, 0, 60]])]},
    "Swim": {"length": 0.8, "loop": True, "curves": [
        swing("Body/Tail", 25, 0.8, axis=1, rest=TAIL_REST),
        swing("Body/MerTail", 12, 0.8, axis=1),
        swing("Body/FinL", 20, 0.8, axis=2, rest=FIN_L_REST),
        swing("Body/FinR", -20, 0.8, axis=2, rest=FIN_R_REST)]},
    "RunToSwim": {"length": 0.5, "loop": False, "curves": [
        rot_curve("Body", [[0, 0, 0, 0], [0.5, 80, 0, 0]])]},
    "DownSwim": {"length": 0.8, "loop": True, "curves": [
        rot_curve("Body", [[0, 80, 0, 0], [0.4, 80, 10, 0], [0.8, 80, 0, 0]]),
        swing("Body/Tail", 30, 0.8, axis=1, rest=TAIL_REST),
        swing("Body/MerTail", 15, 0.8, axis=1)]},
    "Chazi": {"length": 0.6, "loop": False, "curves": [
        rot_curve("Body", [[0, 80, 0, 0], [0.6, 0, 0, 0]]),
        rot_curve("Body/chazi", [[0, 0, 0, 0], [0.3, -60, 0, 0], [0.6, -90, 0, 0]])],
        "events": [{"time": 0.0, "name": "TurnRotate"}]},
    "Defeat": {"length": 1.0, "loop": False, "curves": [
        rot_curve("Body", [[0, 0, 0, 0], [0.15, -20, 0, 0], [0.3, -20, 25, 0], [0.5, -20, -25, 0],
                           [0.7, -20, 25, 0], [1.0, 0, 0, 0]])],
        "events": [{"time": 0.95, "name": "IsDefeatEnd"}]},
    "Spin": {"length": 0.5, "loop": False, "curves": [
        rot_curve("Body", [[0, 0, 0, 0], [0.25, 0, 180, 0], [0.5, 0, 359, 0]]),
        pos_curve("Body", [[0, 0, 0, 0], [0.25, 0, 0.4, 0], [0.5, 0, 0, 0]])]},
    "Win": {"length": 0.7, "loop": True, "curves": [
        pos_curve("Body", [[0, 0, 0, 0], [0.35, 0, 0.5, 0], [0.7, 0, 0, 0]]),
        swing("Body/Arms", 25, 0.7, axis=2)]},
}


def cond(param, value=None):
    return {"param": param} if value is None else {"param": param, "is": value}


transitions = [
    {"from": "Any", "to": "Defeat", "conditions": [cond("Defeat")]},
] + [
    # A stage change spins the walker, never cutting the defeat clip short.
    {"from": state, "to": "Spin", "conditions": [cond("Spin")]}
    for state in ("Idle", "Walk", "Fly", "Swim")
] + [
    {"from": "Any", "to": "RunToSwim", "conditions": [cond("RunToSwim")]},
    {"from": "Defeat", "to": "Walk", "exitTime": 1.0, "conditions": [cond("Walk", True)]},
    {"from": "Defeat", "to": "Idle", "exitTime": 1.0},
    {"from": "Spin", "to": "Fly", "exitTime": 1.0, "conditions": [cond("Fly", True)]},
    {"from": "Spin", "to": "Swim", "exitTime": 1.0, "conditions": [cond("Swim", True)]},
    {"from": "Spin", "to": "Walk", "exitTime": 1.0, "conditions": [cond("Walk", True)]},
    {"from": "Spin", "to": "Idle", "exitTime": 1.0},
    {"from": "Idle", "to": "Fly", "conditions": [cond("Fly", True)]},
    {"from": "Idle", "to": "Swim", "conditions": [cond("Swim", True)]},
    {"from": "Idle", "to": "Walk", "conditions": [cond("Walk", True)]},
    {"from": "Walk", "to": "Fly", "conditions": [cond("Fly", True)]},
    {"from": "Walk", "to": "Swim", "conditions": [cond("Swim", True)]},
    {"from": "Walk", "to": "Idle", "conditions": [cond("Walk", False)]},
    {"from": "Fly", "to": "Idle", "conditions": [cond("Fly", False)]},
    {"from": "Swim", "to": "Walk", "conditions": [cond("Walk", True)]},
    {"from": "RunToSwim", "to": "DownSwim", "exitTime": 1.0, "conditions": [cond("DownSwim", True)]},
    {"from": "DownSwim", "to": "Chazi", "conditions": [cond("Chazi")]},
    {"from": "DownSwim", "to": "Idle", "conditions": [cond("DownSwim", False)]},
    {"from": "Win", "to": "Idle", "conditions": [cond("Win", False)]},
] + [
    {"from": state, "to": "Win", "conditions": [cond("Win", True)]}
    for state in ("Idle", "Walk", "Fly", "Swim", "DownSwim", "Chazi")
]
write("Runner/RunnerAnimator", {
    "kind": "animator",
    "parameters": {"Walk": "bool", "Fly": "bool", "Swim": "bool", "DownSwim": "bool", "Win": "bool",
                   "Defeat": "trigger", "Spin": "trigger", "RunToSwim": "trigger", "Chazi": "trigger"},
    "clips": clips,
    "states": {"Idle": {"clip": "Idle"}, "Walk": {"clip": "Walk"}, "Fly": {"clip": "Fly"},
               "Swim": {"clip": "Swim"}, "RunToSwim": {"clip": "RunToSwim"},
               "DownSwim": {"clip": "DownSwim"}, "Chazi": {"clip": "Chazi"},
               "Defeat": {"clip": "Defeat"}, "Spin": {"clip": "Spin"}, "Win": {"clip": "Win"}},
    "defaultState": "Idle",
    "transitions": transitions,
})
