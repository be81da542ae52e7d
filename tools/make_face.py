#!/usr/bin/env python3
"""Writes the face that ends face levels: assets/templates/Face.json and the materials it uses
(assets/materials/Face*.json).

    python3 tools/make_face.py

Place an instance where the level's run ends: its origin is the near edge of the "Apply" zone, on the track's
centre line, and the face stands FACE_FRONT further on. The carried line meets the zone first and its lipsticks
fly to the lips one by one; the runner stops where it meets the zone, which hands the level to the game manager
with the count. No "EndPoint" marker may come before it: that one takes the carried lipsticks off the track.
"""
import math
from scenegen import r, vec, placed_obj as obj, write_json

TRACK_HALF_WIDTH = 3.0
FACE_SCALE = 7.5            # the built-in head is 0.9 across; this fills the track and then some
FACE_FRONT = 5.0            # z of the face's front from the zone's near edge
LIPSTICK_LENGTH = 1.33      # a carried lipstick, case to tip (the Lipstick template at its scale)
# From the following camera the runner's money tag (3.4 over the runner) lands on the lips; while they take the
# lipsticks it moves this far from the runner instead, onto the right cheek at the lips' height.
MONEY_TAG_BESIDE_LIPS = (1.8, 3.0, 0)
ROUTINE_SPEED = 0.25

# The built-in head: an ellipsoid of these radii around its origin, facing -z; the lips sit at LIPS on its front.
HEAD_RADII = (0.45, 0.55, 0.45)
LIPS = (0, -0.22, -0.4)
LIPS_MAT_SLOT = 2           # sub-meshes: 0 skin, 1 irises and brows, 2 lips, 3 eye whites, 4 lids

MATERIALS = {
    "FaceSkin": {"shader": "Lit", "colors": {"_Color": "#F6C9A8FF", "_V_CW_Rim_Color": "#FFE9DC80"}},
    "FaceEyes": {"shader": "Lit", "colors": {"_Color": "#2A1B2EFF", "_V_CW_Rim_Color": "#FFFFFF60"}},
    "FaceEyeWhite": {"shader": "Lit", "colors": {"_Color": "#FFFDF8FF", "_V_CW_Rim_Color": "#FFFFFF30"}},
    # A shade deeper than the skin, so a closed lid reads as a lid and not as a hole in the eye.
    "FaceLid": {"shader": "Lit", "colors": {"_Color": "#E8AE8CFF", "_V_CW_Rim_Color": "#FFE9DC60"}},
    # Bare lips before the first lipstick: a soft rose the first shade clearly changes.
    "FaceLips": {"shader": "Lit", "colors": {"_Color": "#D98C8FFF", "_V_CW_Rim_Color": "#FFD6DC80"}},
}


def rt(amin, amax=None, size=(0, 0), pos=(0, 0)):
    amax = amax or amin
    return {"type": "RectTransform", "anchorMin": vec(*amin), "anchorMax": vec(*amax), "sizeDelta": vec(*size),
            "anchoredPosition": vec(*pos)}


def burst(colour, count, speed, size, lifetime, cone, gravity, seed):
    return {"type": "ParticleSystem", "duration": lifetime, "loop": False, "playOnAwake": True,
            "startLifetime": lifetime, "startSpeed": speed, "startSize": size, "startColor": colour,
            "emissionRate": 0, "bursts": [{"time": 0, "count": count}], "coneAngle": cone, "gravity": gravity,
            "maxParticles": count, "randomSeed": seed}


def punch_controller():
    """"Action" punches the counter up and back; a new count restarts the punch."""
    rest, big = [1, 1, 1], [1.35, 1.35, 1]
    return {"parameters": [{"name": "Action", "type": "Trigger"}], "defaultState": "Idle",
            "states": [{"name": "Idle"},
                       {"name": "Punch", "clip": {"name": "Punch", "length": 0.3, "curves": [
                           {"path": "", "property": "localScale",
                            "keys": [[0] + rest, [0.1] + big, [0.3] + rest]}]}}],
            "transitions": [{"from": "*", "to": "Punch", "conditions": [{"parameter": "Action", "mode": "If"}]},
                            {"from": "Punch", "to": "Idle", "hasExitTime": True, "exitTime": 1}]}


def face_template():
    s = FACE_SCALE
    head_z = FACE_FRONT + HEAD_RADII[2] * s
    # The chin sinks a little into the track, so the head reads as rising from it rather than resting on a point.
    head_y = HEAD_RADII[1] * s * 0.92
    lips_y = head_y + LIPS[1] * s
    lips_front = head_z + (LIPS[2] - 0.05) * s
    # A lipstick is turned tip first towards the lips (a quarter turn about x), its case LIPSTICK_LENGTH short of
    # them.
    lipstick_point = (0, lips_y, lips_front - LIPSTICK_LENGTH - 0.05)

    head = obj(10, "Head", [
        {"type": "SkinnedMeshRenderer", "mesh": "Face", "materials": ["FaceSkin", "FaceEyes", "FaceLips", "FaceEyeWhite", "FaceLid"]},
        {"type": "FacialController", "ren": 10, "facialEnd": 1, "matNo": LIPS_MAT_SLOT, "skinFace": 10,
         "routineSpeed": ROUTINE_SPEED},
    ], pos=(0, head_y, head_z), scale=(s, s, s))

    lips_effect = obj(20, "LipsEffect", [burst("#FF5A9EFF", 18, 3.5, 0.25, 0.45, 55, 3, 0)],
                      pos=(0, lips_y, lips_front - 0.2), rot=(0, 180, 0), active=False)
    confetti = [obj(31 + i, f"Confetti{i}", [burst(c, 40, 9, 0.3, 2.2, 35, 6, 0)], pos=(x, 0.5, FACE_FRONT - 1.5),
                    rot=(-75, 180, 0))
                for i, (c, x) in enumerate([("#FF4FA3FF", -2.6), ("#FFE066FF", -0.9), ("#5EC8FFFF", 0.9),
                                            ("#7CE38BFF", 2.6)])]
    finish_effect = obj(30, "FinishEffect", children=confetti, active=False)

    # Its own screen layer, under the game's canvas so the pages that follow cover it. Low on the screen, over the
    # track in front of the chin: clear of the eyes, the lips, the HUD and the runner's money tag, and above the
    # ad banner.
    text_x = obj(42, "TextX", [
        rt((0.5, 0), size=(600, 200), pos=(0, 720)),
        {"type": "Text", "text": "", "fontSize": 150, "alignment": "MiddleCenter", "color": "#E0115FFF",
         "raycastTarget": False},
        {"type": "Animator", "controller": punch_controller()},
    ])
    canvas = obj(40, "FaceCanvas", [
        {"type": "Canvas", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5, "sortingOrder": -1},
        rt((0, 0)),
    ], [text_x])

    # Across the whole track and beyond its curbs, from the near edge up to the face and above the lips, so no
    # lipstick gets past it unreported, wherever it swings or flies.
    zone_len = FACE_FRONT + 1.0
    apply_zone = obj(50, "ApplyZone", [
        {"type": "BoxCollider", "isTrigger": True, "isStatic": True,
         "center": vec(0, 4, zone_len / 2), "size": vec(2 * TRACK_HALF_WIDTH + 2, 8, zone_len)},
        {"type": "TriggerMachine", "machine": 1, "actionId": "Apply"},
    ])

    # High enough to look over the runner, which stops at the zone's near edge between the camera and the face.
    cam_height, cam_back = 5.0, 9.0
    cam_pitch = round(math.degrees(math.atan2(cam_height, cam_back)), 2)
    cam_point = obj(60, "CamFinishPoint", pos=(0, lips_y + cam_height, FACE_FRONT - cam_back), rot=(cam_pitch, 0, 0))
    money_point = obj(61, "MoneyPoint", pos=(0, lips_y, lips_front - 1.0))
    lips_point = obj(62, "LipstickPoint", pos=lipstick_point, rot=(90, 0, 0))

    root = obj(1, "Face", [
        {"type": "FacialEnd", "lipstickPoint": 62, "lipsEffect": 20, "textX": 42, "textXAnim": 42,
         "camFinishPoint": 60, "pointToLoadMoney": 61, "facialController": 10, "finishEffect": 30,
         "moneyTagOffset": vec(*MONEY_TAG_BESIDE_LIPS)},
    ], [head, lips_point, lips_effect, finish_effect, canvas, apply_zone, cam_point, money_point])
    return {"name": "Face", "objects": [root]}


def main():
    for name, material in MATERIALS.items():
        write_json(f"materials/{name}.json", material)
    write_json("templates/Face.json", face_template())


if __name__ == "__main__":
    main()
