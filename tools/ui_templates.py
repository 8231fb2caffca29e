#!/usr/bin/env python3
"""Writes the window templates assets/UI/*.json (prefabs on the 1080 x 1920 canvas).

The child names are the ones the windows look up; the rest is decoration. Run from the
repository root: python3 tools/ui_templates.py [ASSETS] (default: the assets folder)
"""
import json
import os
import sys

ASSETS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "assets")
ROOT = os.path.join(ASSETS, "UI")
UI_LAYER = 5
WHITE = [1, 1, 1, 1]
GOLD = [1.0, 0.84, 0.25, 1]
CAPTION = "UI/Materials/CaptionText"
PROMPT = "UI/Materials/PromptText"
# Labels over the world (the growth bar's title and sign) cross the white road and the sky:
# a wide dark outline keeps them readable on any ground.
OVER_WORLD = "UI/Materials/WorldLabelText"
MIDDLE_LEFT = 3


def rect(anchor_min=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min),
            "anchorMax": list(anchor_max or anchor_min), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch():
    return rect((0, 0), (1, 1), size=(0, 0))


def node(name, components, children=None, active=True):
    out = {"name": name, "layer": UI_LAYER, "components": components}
    if not active:
        out["active"] = False
    if children:
        out["children"] = children
    return out


def image(color=WHITE, sprite=None, catches=False, **extra):
    out = {"type": "Image", "color": color, "raycastTarget": catches, "sprite": sprite}
    out.update(extra)
    return out


def text(value, size, color=WHITE, material=CAPTION, rich=False, alignment=4):
    return {"type": "Text", "text": value, "fontSize": size, "color": color,
            "alignment": alignment, "richText": rich, "material": material}


def label(name, value, size, pos, box, color=WHITE, **kw):
    return node(name, [rect(pos=pos, size=box), text(value, size, color, **kw)])


def button(name, sprite, caption, pos):
    return node(name, [rect(pos=pos, size=(560, 175)), image(sprite=sprite, catches=True),
                       {"type": "Button", "submit": True}],
                [node("Label", [rect(pos=(0, 6), size=(520, 140)), text(caption, 80)])])


def window(name, children):
    return {"kind": "prefab", "root": node(name, [stretch()], children)}


MAIN = window("Main", [
    # The tap area: the whole screen, invisible.
    node("Mask", [stretch(), image([0, 0, 0, 0], catches=True), {"type": "Button", "submit": True}]),
    node("Shade", [rect((0, 0), (1, 0), pivot=(0.5, 0), size=(0, 760)),
                   image([0.02, 0.05, 0.15, 0.35])]),
    label("Logo", "QUORVEL", 160, (0, 560), (1000, 220), GOLD),
    label("Subtitle", "Grow wings or fins. Pick your way!", 50, (0, 420), (1000, 90)),
    label("LevelText", "Level 1", 100, (0, -300), (800, 150)),
    label("Tip", "TAP TO START", 88, (0, -520), (1000, 150), [1, 0.93, 0.35, 1],
          material=PROMPT, rich=True),
    # How to steer, for the device used last.
    node("Hint", [rect(pos=(0, -650), size=(800, 80)), text("Slide to steer", 46, [1, 1, 1, 0.8]),
                  {"type": "ControlHint"}]),
    # A finger sliding along a track shows the steering.
    node("SlideTrack", [rect(pos=(0, -770), size=(440, 14)), image([1, 1, 1, 0.45], "UI/Textures/Bar")]),
    node("Hand", [rect(pivot=(0.42, 0.9), pos=(0, -760), size=(150, 150)),
                  image(sprite="UI/Textures/Hand"), {"type": "SlideHint", "reach": 190, "period": 1.8}]),
    # The haptics toggle, top right, above the tap area.
    node("Vibrator", [rect((1, 1), pivot=(1, 1), pos=(-40, -40), size=(140, 140)),
                      image(sprite="UI/Textures/VibratorOn", catches=True), {"type": "Button"},
                      {"type": "VibratorBtnUI", "vibratorOnSprite": "UI/Textures/VibratorOn",
                       "vibratorOffSprite": "UI/Textures/VibratorOff"}]),
    # The sound toggle, beside it.
    node("Sound", [rect((1, 1), pivot=(1, 1), pos=(-200, -40), size=(140, 140)),
                   image(sprite="UI/Textures/SoundOn", catches=True), {"type": "Button"},
                   {"type": "SoundBtnUI", "soundOnSprite": "UI/Textures/SoundOn",
                    "soundOffSprite": "UI/Textures/SoundOff"}]),
])

RUNNING = window("Running", [
    node("LevelText", [rect((0.5, 1), pos=(0, -190), size=(700, 120)), text("Level 1", 76)]),
    # How far along the level the runner is, under the caption.
    node("LevelBar", [rect((0.5, 1), pos=(0, -268), size=(460, 34)), {"type": "LevelProgress"}], [
        node("Back", [stretch(), image([0.02, 0.05, 0.15, 0.5], "UI/Textures/Bar")]),
        node("Fill", [rect(size=(448, 22)),
                      image(GOLD, "UI/Textures/Bar", imageType=1, fillMethod=0, fillOrigin=0,
                            fillAmount=0)]),
    ]),
    # The growth bar: floats over the runner, stands upright as the finale's gauge.
    node("Progress", [rect(pos=(0, 200), size=(320, 130))], [
        node("Back", [rect(pos=(0, -28), size=(284, 40)), image([0, 0, 0, 0.55], "UI/Textures/Bar")]),
        node("ProgressImage", [rect(pos=(0, -28), size=(276, 32)),
                               image([0.35, 0.95, 0.45, 1], "UI/Textures/Bar", imageType=1,
                                     fillMethod=0, fillOrigin=0, fillAmount=0)]),
        label("ProgressTitle", "Common", 46, (0, 24), (320, 60), material=OVER_WORLD),
        label("ProgressText", "+10", 64, (0, 92), (260, 84), [0, 1, 0, 1], material=OVER_WORLD),
    ]),
    label("Tip", "TAP AND HOLD!", 92, (0, -420), (1000, 150), [1, 0.93, 0.35, 1],
          material=PROMPT, rich=True),
])

GLOBLE = window("Globle", [
    # The counter, top left.
    node("CoinPoint", [rect((0, 1), pivot=(0, 1), pos=(40, -40), size=(320, 104))], [
        node("Back", [stretch(), image([0, 0, 0, 0.4], "UI/Textures/Bar")]),
        node("Coin", [rect((0, 0.5), pivot=(0, 0.5), pos=(6, 0), size=(92, 92)),
                      image(sprite="Coin")]),
        node("Count", [rect((0, 0.5), pivot=(0, 0.5), pos=(112, 0), size=(200, 90)),
                       text("0", 58, alignment=MIDDLE_LEFT)]),
    ]),
    # Where flying coins burst out.
    node("CreateCoinPoint", [rect(size=(10, 10))]),
    # The multiplied reward, shown over the success screen.
    node("GetCoin", [rect(pos=(0, 110), size=(640, 190))], [
        node("Coin", [rect(pos=(-190, 0), size=(140, 140)), image(sprite="Coin")]),
        node("Text", [rect((0.5, 0.5), pivot=(0, 0.5), pos=(-100, 0), size=(400, 160)),
                      text("0", 120, GOLD, alignment=MIDDLE_LEFT)]),
    ]),
])

COMPLETE = window("Complete", [
    node("Shade", [stretch(), image([0.02, 0.04, 0.12, 0.6])]),
    node("Ribbon", [rect(pos=(0, 520), size=(960, 210)), image([1.0, 0.62, 0.12, 1], "UI/Textures/Bar")]),
    label("Title", "LEVEL COMPLETE!", 104, (0, 526), (940, 170)),
    label("Reward", "REWARD", 58, (0, 290), (600, 90), [1, 1, 1, 0.9]),
    button("Next", "UI/Textures/ButtonGreen", "NEXT", (0, -320)),
])

FAIL = window("Fail", [
    node("Shade", [stretch(), image([0.18, 0.02, 0.02, 0.6])]),
    label("Title", "LEVEL FAILED", 110, (0, 430), (940, 170), [1, 0.38, 0.32, 1]),
    label("Message", "Your form did not match the way!", 52, (0, 270), (1000, 90)),
    button("Retry", "UI/Textures/ButtonOrange", "RETRY", (0, -320)),
])


# The pause window: its own canvas, which takes the pointer while the game is paused; the
# window itself ("Panel") shows only then.
PAUSE = {"kind": "prefab", "root": node("Pause", [
    {"type": "RectTransform"}, {"type": "Canvas", "whilePaused": True}, {"type": "PausePanel"}], [
    node("Panel", [stretch()], [
        node("Shade", [stretch(), image([0.02, 0.04, 0.12, 0.62], catches=True)]),
        node("Ribbon", [rect(pos=(0, 420), size=(960, 210)), image([0.2, 0.55, 0.95, 1], "UI/Textures/Bar")]),
        label("Title", "PAUSED", 120, (0, 426), (940, 170)),
        label("Message", "Take a breath. Your run waits here.", 50, (0, 230), (1000, 90),
              [1, 1, 1, 0.9]),
        node("Resume", [rect(pos=(0, -120), size=(560, 175)),
                        image(sprite="UI/Textures/ButtonGreen", catches=True),
                        # Not a tap-key button: a tap that resumed would also reach the run.
                        {"type": "Button"}],
             [node("Label", [rect(pos=(0, 6), size=(520, 140)), text("RESUME", 80)])]),
        node("Quit", [rect(pos=(0, -340), size=(560, 175)),
                      image(sprite="UI/Textures/ButtonOrange", catches=True), {"type": "Button"}],
             [node("Label", [rect(pos=(0, 6), size=(520, 140)), text("QUIT", 80)])]),
        label("Hint", "Esc resumes", 44, (0, -520), (800, 80), [1, 1, 1, 0.7]),
    ], active=False),
])}


def main():
    os.makedirs(ROOT, exist_ok=True)
    for name, prefab in (("Main", MAIN), ("Running", RUNNING), ("Globle", GLOBLE),
                         ("Complete", COMPLETE), ("Fail", FAIL), ("Pause", PAUSE)):
        with open(os.path.join(ROOT, name + ".json"), "w") as f:
            json.dump(prefab, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
