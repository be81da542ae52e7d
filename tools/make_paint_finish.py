#!/usr/bin/env python3
"""Writes the painting finish that ends painting levels: assets/templates/PaintFinish.json and the materials it
uses (assets/materials/Paint*.json).

    python3 tools/make_paint_finish.py

Place an instance where the level's run ends: its origin is the near edge of the "Finish" volume, on the track's
centre line. The runner stops there; the camera comes round to the canvas standing CANVAS_Z further on, and a
lipstick tip walks a zig-zag over it while the game manager's brush stamps between two points the tip carries.
The carried lipsticks' colours take turns, a quarter of the walk each, so a run with four or more colours leaves
four bands. When the walk ends the finish hands the level to the game manager.
"""
from scenegen import r, vec, placed_obj as obj, write_json

TRACK_HALF_WIDTH = 3.0
PAINT_LAYER = 9             # only the canvas lives here, so the brush meets nothing else
CANVAS_Z = 7.0              # the canvas's face, from the volume's near edge
CANVAS_Y = 3.9              # its centre above the track
CANVAS_SIZE = (5.4, 4.2)
CANVAS_PIXELS = (256, 200)
TIP_GAP = 0.5               # the tip rides this far in front of the canvas; its brush segment reaches through it
WALK_SECONDS = 6.0
ROWS = 5                    # passes of the zig-zag, top to bottom
BRUSH_PIXELS = 52           # a little more than a row's height on the canvas, so the passes overlap
LIPSTICK_SCALE = 1.4

MATERIALS = {
    # The canvas is created white when the level wakes; the material's colour only tints it.
    "PaintCanvas": {"shader": "Unlit", "colors": {"_Color": "#FFFFFFFF"}},
    "PaintFrame": {"shader": "Lit", "colors": {"_Color": "#6B3E2EFF", "_V_CW_Rim_Color": "#FFD9B380"}},
    "PaintEasel": {"shader": "Lit", "colors": {"_Color": "#A8744FFF", "_V_CW_Rim_Color": "#FFE2C480"}},
}


def mesh(id_, name, mesh_name, materials, pos=None, rot=None, scale=None):
    return obj(id_, name, [{"type": "MeshFilter", "mesh": mesh_name},
                           {"type": "MeshRenderer", "materials": materials}], pos=pos, rot=rot, scale=scale)


def zigzag():
    """Spline points in the canvas's local space (its centre, facing -z), row by row from the top left."""
    w, h = CANVAS_SIZE
    margin_x = w * 0.06
    points = []
    for i in range(ROWS):
        y = h / 2 - h * (i + 0.5) / ROWS
        xs = (-w / 2 + margin_x, w / 2 - margin_x)
        if i % 2:
            xs = xs[::-1]
        points += [(xs[0], y, -TIP_GAP), (xs[1], y, -TIP_GAP)]
    return [vec(*p) for p in points]


def paint_finish_template():
    w, h = CANVAS_SIZE
    zone = obj(10, "FinishZone", [
        {"type": "BoxCollider", "isTrigger": True, "isStatic": True, "center": vec(0, 2, 0.2),
         "size": vec(2 * TRACK_HALF_WIDTH + 2, 4, 0.4)},
    ], tag="Finish")

    canvas = obj(21, "Canvas", [
        {"type": "MeshFilter", "mesh": "Quad"},
        {"type": "MeshRenderer", "materials": ["PaintCanvas"]},
        {"type": "Kroma_Paintable", "Textures": [{
            "DuplicateOnAwake": True, "CreateOnAwake": True, "CreateWidth": CANVAS_PIXELS[0],
            "CreateHeight": CANVAS_PIXELS[1], "CreateMipMaps": False}]},
    ], scale=(w, h, 1), layer=PAINT_LAYER)
    frame = mesh(22, "Frame", "Cube", ["PaintFrame"], pos=(0, 0, 0.08), scale=(w + 0.4, h + 0.4, 0.12))
    legs = [mesh(23 + i, f"Leg{i}", "Cube", ["PaintEasel"], pos=(x, -CANVAS_Y / 2 - 0.1, 0.2),
                 scale=(0.22, CANVAS_Y + 0.2, 0.22)) for i, x in enumerate((-w / 2 + 0.5, w / 2 - 0.5))]
    spline = obj(30, "PaintPath", [{"type": "Spline", "points": zigzag()}])

    s = LIPSTICK_SCALE
    # Tip first towards the canvas, as the face end holds its lipsticks to the lips.
    stick = obj(41, "Lipstick", children=[
        mesh(42, "Case", "LipstickCase", ["RunnerCase", "LipstickBand"], scale=(s, s, s)),
        mesh(43, "Shade", "LipstickColor0", ["RunnerShade"], scale=(s, s, s)),
    ], pos=(0, 0, -1.5 * s + TIP_GAP), rot=(90, 0, 0))
    brush = {"type": "Kroma_PaintBetween", "id": 401, "enabled": False, "LayerMask": 1 << PAINT_LAYER,
             "Start": 44, "End": 45,
             "Brush": {"Size": vec(BRUSH_PIXELS, BRUSH_PIXELS), "Color": "#FFFFFF00"}}
    tip = obj(40, "Tip", [
        {"type": "SplineWalker", "id": 402, "enabled": False, "spline": 30, "duration": WALK_SECONDS},
        brush,
    ], [stick, obj(44, "BrushFrom", pos=(0, 0, -0.2)), obj(45, "BrushTo", pos=(0, 0, TIP_GAP + 0.4))],
        pos=(zigzag()[0][0], zigzag()[0][1], -TIP_GAP))
    board = obj(20, "Board", children=[canvas, frame, *legs, spline, tip], pos=(0, CANVAS_Y, CANVAS_Z))

    # In front of the board and above the runner, which stops at the volume between the camera and the canvas.
    cam_point = obj(50, "CamPoint", pos=(0, CANVAS_Y + 0.9, CANVAS_Z - 10.5), rot=(5, 0, 0))
    money_point = obj(51, "MoneyPoint", pos=(0, CANVAS_Y, CANVAS_Z - 0.5))

    root = obj(1, "PaintFinish", [
        {"type": "PaintFinish", "walker": 402, "brush": 401, "camPoint": 50, "moneyPoint": 51},
    ], [zone, board, cam_point, money_point])
    return {"name": "PaintFinish", "objects": [root]}


def main():
    for name, material in MATERIALS.items():
        write_json(f"materials/{name}.json", material)
    write_json("templates/PaintFinish.json", paint_finish_template())


if __name__ == "__main__":
    main()
