#!/usr/bin/env python3
"""Writes the painting sandbox, a scene for level authors to try the paint components with the mouse:
assets/scenes/PaintSandbox.json, the templates it throws and spawns (assets/templates/PaintBall.json,
PaintBurst.json) and its materials (assets/materials/Sandbox*.json).

    python3 tools/make_paint_sandbox.py
    build/default/lipstick --scene PaintSandbox

It is opened by name only: it is not in the scene list, so the game never rotates into it.

    left button       paint the surface under the pointer every frame (brush mode); covers tagged "Collider"
                      vanish when painted through
    middle button     paint in even steps along fast strokes (substeps)
    right button      look around; W A S D or the arrows fly
    T                 throw a paint ball, which paints where it strikes
    E                 a burst of paint where the pointer meets a surface
    "Drop" button     drops a paint ball over the floor
    a sprayer paints the wall it sweeps past; the monitors count the wall's and the floor's painted pixels
"""
from scenegen import r, vec, placed_obj as obj, write_json

PAINT_LAYER = 9

MATERIALS = {
    "SandboxWall": {"shader": "Unlit", "colors": {"_Color": "#FFFFFFFF"}},
    "SandboxFloor": {"shader": "Unlit", "colors": {"_Color": "#FFFFFFFF"}},
    "SandboxBall": {"shader": "Unlit", "colors": {"_Color": "#FFFFFFFF"}},
    "SandboxCover": {"shader": "Lit", "colors": {"_Color": "#6C7A89FF", "_V_CW_Rim_Color": "#FFFFFF60"}},
    "SandboxPaintBall": {"shader": "Lit", "colors": {"_Color": "#E0115FFF", "_V_CW_Rim_Color": "#FFC0CB80"}},
}


def brush(color, size, **extra):
    b = {"Color": color, "Size": vec(size, size)}
    b.update(extra)
    return b


def paintable(pixels, colour):
    return {"type": "Kroma_Paintable", "Textures": [{"DuplicateOnAwake": True, "CreateOnAwake": True,
                                                     "CreateWidth": pixels, "CreateHeight": pixels,
                                                     "CreateColor": colour, "CreateMipMaps": False}]}


# The canvases start with no alpha (the opaque shader ignores it), so the monitors see painting lift pixels over
# their cut-off.
def surface(id_, name, mesh_name, material, pixels, colour, pos, rot=None, scale=None):
    return obj(id_, name, [{"type": "MeshFilter", "mesh": mesh_name}, {"type": "MeshRenderer", "materials": [material]},
                           {"type": "MeshCollider"}, paintable(pixels, colour)],
               pos=pos, rot=rot, scale=scale, layer=PAINT_LAYER)


def paint_ball_template():
    return {"name": "PaintBall", "objects": [obj(1, "PaintBall", [
        {"type": "MeshFilter", "mesh": "Sphere"}, {"type": "MeshRenderer", "materials": ["SandboxPaintBall"]},
        {"type": "SphereCollider", "radius": 0.5},
        {"type": "Rigidbody", "useGravity": True},
        {"type": "Kroma_PaintOnCollision", "Threshold": 1, "Brush": brush("#E0115FFF", 40)},
        {"type": "Kroma_DestroyAfterTime", "Life": 4},
    ], scale=(0.3, 0.3, 0.3))]}


def paint_burst_template():
    return {"name": "PaintBurst", "objects": [obj(1, "PaintBurst", [
        {"type": "Kroma_PaintExplosion", "RaycastMask": 1 << PAINT_LAYER, "Radius": 3, "Count": 24,
         "Brush": brush("#2E86DEFF", 28)},
        {"type": "Kroma_DestroyAfterTime", "Life": 1},
    ])]}


def sandbox_scene():
    camera = obj(1, "Main Camera", [
        {"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.1, "farClipPlane": 100,
         "backgroundColor": "#F3E6EEFF"},
        {"type": "Kroma_MouseMove", "Speed": 3},
        {"type": "Kroma_MouseLook", "Requires": "Mouse1", "TargetPitch": 12},
    ], pos=(0, 2.2, -6), tag="MainCamera")

    wall = surface(10, "Wall", "Quad", "SandboxWall", 512, "#FFF4DC00", pos=(0, 2, 3), scale=(6, 4, 1))
    floor = surface(11, "Floor", "Plane", "SandboxFloor", 256, "#D5E3EA00", pos=(0, 0, 0), scale=(0.8, 1, 0.8))
    ball = surface(12, "Ball", "Sphere", "SandboxBall", 256, "#FFD6E5FF", pos=(2.2, 1, 0.5), scale=(1.4, 1.4, 1.4))
    cover = obj(13, "Cover", [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "materials": ["SandboxCover"]},
                              {"type": "BoxCollider"}], pos=(-1.6, 2, 2.6), scale=(1.2, 1.2, 0.2), tag="Collider")

    # Sweeps along the wall a little in front of it, painting the point of the wall it lies over. The reach is in
    # world units over the wall's mean scale, so it is set well past the gap.
    sweep = obj(20, "SprayPath", [{"type": "Spline", "points": [vec(-2.6, 3.4, 2.7), vec(2.6, 3.4, 2.7)]}])
    sprayer = obj(21, "Sprayer", [
        {"type": "MeshFilter", "mesh": "Sphere"}, {"type": "MeshRenderer", "materials": ["SandboxPaintBall"]},
        {"type": "SplineWalker", "spline": 20, "duration": 6, "mode": "PingPong"},
        {"type": "Kroma_PaintNearby", "MaxDistance": 1.5, "LayerMask": 1 << PAINT_LAYER, "Interval": 0.05,
         "Brush": brush("#27AE60FF", 18)},
    ], pos=(-2.6, 3.4, 2.7), scale=(0.15, 0.15, 0.15))

    tools = obj(30, "PaintTools", [
        {"type": "Kroma_ClickToPaint", "isbrush": True, "LayerMask": 1 << PAINT_LAYER,
         "Brush": brush("#E0115FFF", 20)},
        {"type": "Kroma_ClickToPaintSubstep", "Requires": "Mouse2", "StepSize": 6, "LayerMask": 1 << PAINT_LAYER,
         "Brush": brush("#8E44ADFF", 12)},
        {"type": "Kroma_ClickToThrow", "Requires": "T", "Speed": 12, "Prefab": {"template": "PaintBall"}},
        {"type": "Kroma_ClickToSpawn", "Requires": "E", "RaycastMask": 1 << PAINT_LAYER, "Offset": 0.3,
         "Prefab": {"template": "PaintBurst"}},
        {"type": "Kroma_PrefabSpawner", "Prefab": {"template": "PaintBall"}},
        {"type": "Kroma_PaintParticleCollisions", "LayerMask": 1 << PAINT_LAYER},
        {"type": "Kroma_CoverageMonitor", "TargetGameObject": 10},
        {"type": "Kroma_CoverageMonitorRGBA", "TargetGameObject": 11},
        {"type": "Kroma_Gui", "Header": "Paint sandbox",
         "Footer": "left paint, middle stroke, right look, WASD fly, T throw, E burst"},
    ])

    # A drop spot above the floor's middle: the spawner places its copy around the origin, so it stands here.
    drop_ui = obj(40, "Canvas", [{"type": "Canvas", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5},
                                 {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                                  "sizeDelta": [0, 0], "anchoredPosition": [0, 0]}], [
        obj(41, "Drop", [
            {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "sizeDelta": [260, 110],
             "anchoredPosition": [-170, 110]},
            {"type": "Image", "color": "#FFFFFFFF", "sprite": "White"},
            {"type": "Button", "onClick": [{"target": 30, "method": "SpawnPrefabClone"}]},
        ], [obj(42, "Label", [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0],
             "anchoredPosition": [0, 0]},
            {"type": "Text", "text": "Drop", "fontSize": 52, "color": "#B0165EFF", "raycastTarget": False}])]),
    ])
    return {"name": "PaintSandbox", "objects": [camera, wall, floor, ball, cover, sweep, sprayer, tools, drop_ui]}


def main():
    for name, material in MATERIALS.items():
        write_json(f"materials/{name}.json", material)
    write_json("templates/PaintBall.json", paint_ball_template())
    write_json("templates/PaintBurst.json", paint_burst_template())
    write_json("scenes/PaintSandbox.json", sandbox_scene())


if __name__ == "__main__":
    main()
