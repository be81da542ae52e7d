#!/usr/bin/env python3
"""Writes the bonus game's content: the offer scene "MiniGame1Reward", the fitting scene "LipstickMiniGame1" and
the materials they use.

    python3 tools/make_minigame.py

Each level is a lipstick stand on a table: a tray with sockets (the objects named "...Static", which take a
lipstick) and, in a row in front of it, as many loose lipsticks ("Lipstick..."), one per socket, in the runner's
shade colours. The player drags each lipstick over a socket and lets go. Entry 0 of the level list is never
played; it repeats level 1 so the list has no hole. The offer page shows the stand of the level to come, filled.

The scenes take the sound manager and the shade tables from tools/make_levels.py, so the two
stay in step (the services, the ad adapter among them, come from the start scene and outlive scene loads);
running this script again reproduces the files exactly.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_levels as ml  # noqa: E402
from make_levels import (box_collider, button, fill_rt, img, inst, label, mesh, obj, rt, scene, text, tf,  # noqa: E402
                         write_json)

LIPSTICK_SCALE = 1.6
TRAY_TOP = 2.5              # the sockets are in the top face of the stand, a block standing on the table
TRAY_Z = 2.2                # the stand's centre, in the upper half of the screen
PICK_Z = -1.6               # the row of loose lipsticks, nearer the camera
PICK_HALF_WIDTH = 1.7

# Socket positions (x, z) around the tray's centre, the tray's size (x, z) and its colour, one entry per level.
LEVELS = [
    ([(-1.1, 0), (0, 0), (1.1, 0)], (3.7, 1.5), "#F7C6D9FF"),
    ([(-1.1, 0), (0, 0), (1.1, 0)], (3.7, 1.5), "#F7C6D9FF"),
    ([(-1.5, 0), (-0.5, 0), (0.5, 0), (1.5, 0)], (4.3, 1.5), "#C9E4F7FF"),
    ([(-1.6, -0.2), (-0.8, 0.35), (0, 0.6), (0.8, 0.35), (1.6, -0.2)], (4.5, 2.1), "#FFE3A8FF"),
    ([(-1.1, -0.55), (0, -0.55), (1.1, -0.55), (-1.1, 0.55), (0, 0.55), (1.1, 0.55)], (3.7, 2.4), "#D9CCF5FF"),
]
# Which shade and tip shape each lipstick of a level has, in socket order.
SHADES = [0, 1, 2, 3, 4, 0]
SHAPES = [0, 1, 2, 0, 1, 2]

# The runner's shade tables: the mini game's lipsticks come in the colours of the shop.
_RUNNER = ml.manager()["components"][0]
SHADE_COLOR = _RUNNER["shadeColor"]
SHADE_RIM_COLOR = _RUNNER["shadeRimColor"]

MATERIALS = {
    "MiniTable": ("Lit", "#FBE9F1FF", None),
    "MiniSocket": ("Lit", "#3A2434FF", "#8C6A9960"),
    "MiniHelpCircle": ("Unlit", "#FFFFFFFF", None),
}


def write_materials():
    for name, (shader, color, rim) in sorted(MATERIALS.items()):
        colors = {"_Color": color}
        if rim:
            colors["_V_CW_Rim_Color"] = rim
        write_json(f"materials/{name}.json", {"shader": shader, "colors": colors})
    for i, (color, rim) in enumerate(zip(SHADE_COLOR, SHADE_RIM_COLOR)):
        write_json(f"materials/MiniShade{i}.json", {"shader": "Lit", "colors": {"_Color": color, "_V_CW_Rim_Color": rim}})
    for k, (_, _, color) in enumerate(LEVELS):
        write_json(f"materials/MiniTray{k}.json", {"shader": "Lit", "colors": {"_Color": color,
                                                                               "_V_CW_Rim_Color": "#FFFFFF80"}})


class Ids:
    def __init__(self, start):
        self.next = start

    def new(self):
        self.next += 1
        return self.next


def pick_x(i, n):
    """The loose lipsticks stand evenly across the front of the table."""
    if n == 1:
        return 0.0
    return -PICK_HALF_WIDTH + 2 * PICK_HALF_WIDTH * i / (n - 1)


def lipstick_body(ids, shade, shape):
    """The visible parts of a lipstick: its case and its bullet, standing on their base."""
    s = LIPSTICK_SCALE
    case = mesh(ids.new(), "Case", "LipstickCase", ["LipstickCase", "LipstickBand"], scale=(s, s, s))
    bullet = mesh(ids.new(), "Bullet", f"LipstickColor{shape}", [f"MiniShade{shade}"], scale=(s, s, s))
    return case, bullet


def stand(ids, k, with_colliders):
    """The tray and its sockets; a socket is the object a lipstick is fitted to."""
    sockets, (w, d), _ = LEVELS[k]
    tray = mesh(ids.new(), "Tray", "Cube", [f"MiniTray{k}"], pos=(0, TRAY_TOP / 2, 0), scale=(w, TRAY_TOP, d))
    slots = []
    for i, (x, z) in enumerate(sockets):
        comps = [box_collider((0.7, 0.3, 0.7), (0, 0.15, 0), static=True)] if with_colliders else None
        ring = mesh(ids.new(), "Socket", "Cylinder", ["MiniSocket"], pos=(0, 0.03, 0), scale=(0.72, 0.06, 0.72))
        slots.append(obj(ids.new(), f"Slot{i}Static", comps, [ring], transform=tf((x, TRAY_TOP, z))))
    return tray, slots


def mini_level(ids, k):
    """A playable level: the stand, and the loose lipsticks in a row in front of it."""
    sockets = LEVELS[k][0]
    n = len(sockets)
    root_id = ids.new()
    tray, slots = stand(ids, k, with_colliders=True)
    model = obj(ids.new(), "Model", children=[tray, *slots], transform=tf((0, 0, TRAY_Z)))
    lipsticks = []
    for i in range(n):
        s = LIPSTICK_SCALE
        lid = ids.new()
        case, bullet = lipstick_body(ids, SHADES[i], SHAPES[i])
        lipsticks.append(obj(lid, f"Lipstick{i}", [
            box_collider((0.42 * s, 0.95 * s, 0.42 * s), (0, 0.475 * s, 0)),
            {"type": "MiniGameLipstick", "renShade": [bullet["id"]], "currentShadeId": SHADES[i]},
        ], [case, bullet], transform=tf((pick_x(i, n), 0, PICK_Z))))
    return obj(root_id, f"MiniLevel{k}", [{"type": "MiniLevelManager", "totalToFill": n}],
               [model, *lipsticks], active=False)


def preview(ids, k):
    """The offer page's picture of level k: its stand with every socket filled."""
    tray, slots = stand(ids, k, with_colliders=False)
    for i, slot in enumerate(slots):
        slot["children"].extend(lipstick_body(ids, SHADES[i], SHAPES[i]))
    return obj(ids.new(), f"Preview{k}", children=[tray, *slots], active=False, transform=tf((0, 0, 0), (0, 0, 0)))


def camera(id_, pos, rot, fov):
    return obj(id_, "Main Camera", [{"type": "Camera", "fieldOfView": fov, "nearClipPlane": 0.3,
                                     "farClipPlane": 100, "backgroundColor": "#FBE9F1FF"}],
               tag="MainCamera", transform=tf(pos, rot))


def table(id_):
    return mesh(id_, "Table", "Cube", ["MiniTable"], pos=(0, -0.25, 10), scale=(80, 0.5, 80))


def burst(id_, name, colour, count=24, size=0.2, speed=4, lifetime=0.6, pos=None):
    return obj(id_, name, [{"type": "ParticleSystem", "duration": lifetime, "loop": False, "playOnAwake": True,
                            "startLifetime": lifetime, "startSpeed": speed, "startSize": size, "startColor": colour,
                            "emissionRate": 0, "bursts": [{"time": 0, "count": count}], "coneAngle": 70,
                            "gravity": 6, "maxParticles": count * 2}], active=False, transform=tf(pos))


def canvas(id_, children):
    return obj(id_, "Canvas", [{"type": "Canvas", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5},
                               rt((0, 0), size=(0, 0))], children)


# ---------------------------------------------------------------------------------------------------------------
# The fitting scene.

GAME = 1000
GAME_CAMERA = 1001
DRAG_POINT = 1002
HELP_CIRCLE = 1003
FINISH_EFFECT = 1004
FIT_EFFECTS = [1005, 1006, 1007]
PAGE = 1010


def game_scene():
    ids = Ids(1100)
    levels = []
    for k in range(len(LEVELS)):
        levels.append(mini_level(ids, k))
    level_ids = [lv["id"] for lv in levels]
    manager = obj(GAME, "MiniGame1", [{
        "type": "MiniGame1",
        "finishEffect": FINISH_EFFECT,
        "levelCompletedPage": PAGE,
        "shadeColor": SHADE_COLOR,
        "shadeRimColor": SHADE_RIM_COLOR,
        "levels": level_ids,
        "cam": GAME_CAMERA,
        "useDrag": True,
        "dragPoint": DRAG_POINT,
        "helpHitCircle": HELP_CIRCLE,
        "dragCamera": GAME_CAMERA,
        "listOfFitEffect": FIT_EFFECTS,
    }])
    # Seen steeply from above, the stand in the upper half and the loose lipsticks below it, framed for portrait.
    cam = camera(GAME_CAMERA, (0, 11.5, -5.2), (58, 0, 0), 40)
    # A carried lipstick stands on the plane at this point's depth from the camera, which rises away from the
    # camera: a lipstick picked up from the row is lifted a little, and over the stand it hangs just above the
    # sockets, so that it drops where it is seen.
    drag_point = obj(DRAG_POINT, "DragPoint", transform=tf((0, 0.9, PICK_Z)))
    circle = mesh(HELP_CIRCLE, "HelpHitCircle", "Cylinder", ["MiniHelpCircle"], pos=(10000, 100000, 1000),
                  scale=(1.3, 0.02, 1.3))
    effects = obj(1020, "Effects", children=[
        *[burst(fid, f"FitEffect{i}", "#FFE066FF") for i, fid in enumerate(FIT_EFFECTS)],
        burst(FINISH_EFFECT, "FinishEffect", "#FF4F9AFF", count=90, size=0.3, speed=7, lifetime=1.2,
              pos=(0, 1.2, TRAY_Z)),
    ])
    hud = [
        obj(1030, "Title", [rt((0.5, 1), size=(1000, 130), pos=(0, -150)), text("BONUS LEVEL", 80, "#B0165EFF")]),
        obj(1031, "Hint", [rt((0.5, 1), size=(1000, 90), pos=(0, -260)),
                           text("Drag each lipstick into a slot", 46, "#B0165EFF")]),
        inst(PAGE, "LevelCompletePage", name="LevelCompleted"),
    ]
    return scene("LipstickMiniGame1", [
        manager, cam, table(1040), drag_point, circle, obj(1050, "Levels", children=levels), effects,
        ml.sound_manager(), canvas(1060, hud),
    ])


# ---------------------------------------------------------------------------------------------------------------
# The offer scene.

OFFER_CAMERA = 2001
OFFER_PAGE = 2010
NO_THANKS = 2011


def offer_scene():
    ids = Ids(2100)
    previews = [preview(ids, k) for k in range(len(LEVELS))]
    page_children = [
        obj(2020, "Title", [rt((0.5, 1), size=(1000, 140), pos=(0, -230)), text("BONUS LEVEL!", 96, "#B0165EFF")]),
        obj(2021, "Subtitle", [rt((0.5, 1), size=(1000, 90), pos=(0, -350)),
                               text("Fit every lipstick into the stand", 48, "#7A1046FF")]),
        obj(2022, "ButtonPlay", [rt((0.5, 0), size=(640, 170), pos=(0, 470)), img("#FF2E7EFF", "White"),
                                 button((OFFER_PAGE, "PlayMiniGame"))],
            [label(2023, "PLAY  (watch ad)", 56)]),
        obj(NO_THANKS, "ButtonNoThanks", [rt((0.5, 0), size=(420, 110), pos=(0, 300)), img("#FFFFFF00"),
                                          button((OFFER_PAGE, "ButtonNoThanks"))],
            [label(2024, "No, thanks", 46, "#7A1046CC")]),
    ]
    page = obj(OFFER_PAGE, "MiniGameRewardPage", [
        fill_rt(), {"type": "MiniGameRewardPage", "levels": [p["id"] for p in previews], "noThanksBtn": NO_THANKS},
    ], page_children)
    return scene("MiniGame1Reward", [
        camera(OFFER_CAMERA, (0, 8.6, -7.4), (36, 0, 0), 44), table(2002),
        obj(2003, "Previews", children=previews),
        ml.sound_manager(), canvas(2004, [page]),
    ])


def main():
    write_materials()
    write_json("scenes/LipstickMiniGame1.json", game_scene())
    write_json("scenes/MiniGame1Reward.json", offer_scene())


if __name__ == "__main__":
    main()
