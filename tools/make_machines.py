#!/usr/bin/env python3
"""Writes the machine templates into assets/templates (the materials they use are assets/materials/Machine*.json;
the sign boards' and flames' ones are written here too)."""
import json, os
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "templates")
MATERIALS_OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "materials")

MATERIALS = {
    # Unlit: the light comes from behind the runner's view, so a lit board facing the runner reads grey and its
    # dark words go dim; a sign that glows keeps them sharp from afar.
    "MachineSignBoard": {"shader": "Unlit", "colors": {"_Color": "#FBF1F7FF"}},
}

def part(id, name, mesh, mats, pos=(0,0,0), scale=(1,1,1), rot=None, active=True, extra=None, children=None):
    o = {"id": id, "name": name}
    if not active: o["active"] = False
    t = {"position": list(pos)}
    if rot: t["rotation"] = list(rot)
    if scale != (1,1,1): t["scale"] = list(scale)
    o["transform"] = t
    comps = []
    if mesh:
        comps += [{"type": "MeshFilter", "mesh": mesh}, {"type": "MeshRenderer", "materials": mats}]
    comps += extra or []
    if comps: o["components"] = comps
    if children: o["children"] = children
    return o

def empty(id, name, pos=(0,0,0), active=True, extra=None, children=None, rot=None):
    return part(id, name, None, None, pos, (1,1,1), rot, active, extra, children)

def volume(id, name, machine, size, pos=(0,0.5,0), action="", active=True):
    tm = {"type": "TriggerMachine", "machine": machine}
    if action: tm["actionId"] = action
    return empty(id, name, pos, active, [{"type": "BoxCollider", "isTrigger": True, "isStatic": True, "size": list(size)}, tm])

def frame(base, width=1.8, height=2.3):
    h = width / 2
    return [
        part(base, "PostLeft", "Cube", ["MachineFrame"], (-h, height/2, 0), (0.18, height, 0.3)),
        part(base+1, "PostRight", "Cube", ["MachineFrame"], (h, height/2, 0), (0.18, height, 0.3)),
        part(base+2, "Beam", "Cube", ["MachineFrame"], (0, height, 0), (width + 0.18, 0.22, 0.4)),
    ]

def sign(word, y, colour, z=-0.3, width=1.7):
    """A board on top of the machine naming what it does, readable from the runner's side of the machine."""
    return empty(40, "NameBoard", (0, y, z), children=[
        part(41, "Board", "Cube", ["MachineSignBoard"], (0, 0, 0), (width, 0.46, 0.08)),
        empty(42, "Word", (0, -0.01, -0.05), extra=[
            {"type": "TextMesh", "text": word, "color": colour, "characterSize": 0.62}])])

def shadow(width=2.6, depth=1.5, opacity=0.4):
    """A soft patch of shade on the track under the machine."""
    return {"type": "BlobShadow", "size": [width, depth], "opacity": opacity}

def write(name, root):
    with open(os.path.join(OUT, name + ".json"), "w") as f:
        json.dump({"name": name, "objects": [root]}, f, indent=1)
        f.write("\n")

def trigger_pulse(path, rest, big, length=0.35):
    """Controller: an "Action" trigger plays a short squash of `path`, then back to idle."""
    return {"parameters": [{"name": "Action", "type": "Trigger"}], "defaultState": "Idle",
            "states": [{"name": "Idle"},
                       {"name": "Pulse", "clip": {"name": "Pulse", "curves": [
                           {"path": path, "property": "localScale",
                            "keys": [[0] + rest, [length * 0.4] + big, [length] + rest]}]}}],
            "transitions": [{"from": "*", "to": "Pulse", "conditions": [{"parameter": "Action", "mode": "If"}]},
                            {"from": "Pulse", "to": "Idle", "hasExitTime": True, "exitTime": 1}]}

# ---- shade machine: two paint pots on a gantry feeding a nozzle over the lane
def shade_machine(name, shade, shape, cost, word, colour, sign_mesh=None):
    kids = frame(10)
    kids += [
        part(20, "PotLeft", "Cylinder", ["MachineGlass"], (-0.5, 2.75, 0), (0.45, 0.55, 0.45)),
        part(21, "PotRight", "Cylinder", ["MachineGlass"], (0.5, 2.75, 0), (0.45, 0.55, 0.45)),
        part(22, "Feed", "Cylinder", ["MachineNozzle"], (0, 2.1, 0), (0.12, 0.3, 0.12)),
        part(23, "Nozzle", "Cylinder", ["MachineNozzle"], (0, 1.85, 0), (0.35, 0.45, 0.35), children=[
            part(24, "Tip", "Sphere", ["MachineNozzle"], (0, -0.55, 0), (1.3, 0.7, 1.3))]),
        volume(30, "Volume", 1, (1.6, 2, 1.0)),
        sign(word, 3.65, colour),
    ]
    if sign_mesh:
        kids.append(part(25, "Sign", sign_mesh, ["MachineSign"], (0, 2.45, -0.3), (1.4, 1.4, 1.4)))
    rend = [20, 21] if shade != -1 else []
    cid = [{"ren": 24, "matId": 0}] if shade != -1 else []
    machine = {"type": "ShadeMachine", "anim": 1, "shadeId": shade, "costIncreaseBy": cost, "shapeId": shape,
               "listOfRend": rend, "listOfRenCId": cid}
    anim = {"type": "Animator", "controller": trigger_pulse("Nozzle", [0.35, 0.45, 0.35], [0.5, 0.28, 0.5])}
    write(name, empty(1, name, extra=[machine, anim, shadow()], children=kids))

shade_machine("ShadeMachine", 0, 0, 2, "COLOR", "#C2185BFF")
shade_machine("ShapeMachine", -1, 1, 2, "SHAPE", "#7B1FA2FF", sign_mesh="LipstickColor1")

# ---- rainbow machine: an arch of coloured blocks over the lane
def rainbow():
    import math
    kids = []
    n = 9
    for i in range(n):
        a = math.pi * (i + 0.5) / n
        x, y = -math.cos(a) * 1.05, 0.15 + math.sin(a) * 2.2
        kids.append(part(10 + i, "Band%d" % i, "Cube", ["MachineRainbow%d" % (i * 6 // n)],
                         (round(x, 3), round(y, 3), 0), (0.5, 0.62, 0.55), rot=(0, 0, round(90 - math.degrees(a), 1))))
    kids += [part(19, "Pot", "Sphere", ["MachineGlass"], (0, 2.55, 0), (0.5, 0.5, 0.5)),
             part(20, "FootLeft", "Cube", ["MachineFrame"], (-1.0, 0.1, 0), (0.5, 0.2, 0.6)),
             part(21, "FootRight", "Cube", ["MachineFrame"], (1.0, 0.1, 0), (0.5, 0.2, 0.6)),
             volume(30, "Volume", 1, (1.6, 2, 0.8)),
             sign("RAINBOW", 3.25, "#1565C0FF", width=1.9)]
    machine = {"type": "RainbowMachine", "costIncreaseBy": 1, "colorRange": [0, 2]}
    write("RainbowMachine", empty(1, "RainbowMachine", extra=[machine, shadow(2.9, 1.2)], children=kids))

rainbow()

# ---- holder machine: a case press with the case on show and two polish pots
def holder():
    kids = frame(10, 1.8, 2.4)
    kids += [
        part(20, "PressHead", "Cube", ["MachineFrame"], (0, 2.0, 0), (1.2, 0.35, 0.6)),
        part(21, "Case", "LipstickCase", ["MachineCaseGold", "MachineRoller"], (0, 2.5, 0), (1.6, 1.6, 1.6)),
        part(22, "PotA", "Cylinder", ["MachineGlass"], (-1.25, 0.4, 0.2), (0.5, 0.8, 0.5)),
        part(23, "PotB", "LipstickCase", ["MachineGlass", "MachineGlass"], (1.25, 0.0, 0.2), (1.0, 1.3, 1.0)),
        empty(24, "EffectPoint", (0, 1.0, 0)),
        volume(30, "OpenVolume", 1, (1.6, 2, 0.6), pos=(0, 0.5, -1.2)),
        volume(31, "WorkVolume", 1, (1.6, 2, 0.6), pos=(0, 0.5, 0), active=False),
        sign("CASE", 3.75, "#A0700AFF", z=-0.45),
    ]
    press = {"parameters": [{"name": "Active", "type": "Bool"}], "defaultState": "Closed",
             "states": [{"name": "Closed"},
                        {"name": "Pressing", "clip": {"name": "Pressing", "loop": True, "curves": [
                            {"path": "PressHead", "property": "localPosition",
                             "keys": [[0, 0, 2.0, 0], [0.25, 0, 1.55, 0], [0.6, 0, 2.0, 0]]}]}}],
             "transitions": [{"from": "Closed", "to": "Pressing",
                              "conditions": [{"parameter": "Active", "mode": "If"}]}]}
    machine = {"type": "HolderMachine", "anim": 1, "costIncreaseBy": 3, "holderRenderer": [21],
               "triggerObjTemp": 30, "triggerObj": 31, "effectPoint": 24, "nailPolishRen": [22, 23]}
    write("HolderMachine", empty(1, "HolderMachine", extra=[machine, {"type": "Animator", "controller": press},
                                                            shadow(3.2, 1.4)],
                                 children=kids))

holder()

# ---- arm machine: a post beside the lane with a boom and a claw over it
def arm():
    kids = [
        part(10, "Post", "Cube", ["MachineFrame"], (1.1, 1.3, 0), (0.25, 2.6, 0.25)),
        part(11, "Boom", "Cube", ["MachineFrame"], (0.5, 2.55, 0), (1.5, 0.18, 0.22)),
        part(12, "ArmedLamp", "Sphere", ["MachineLamp"], (1.1, 2.8, 0), (0.25, 0.25, 0.25)),
        empty(13, "ClawRig", (0, 2.4, 0), children=[
            part(14, "Cable", "Cylinder", ["MachineNozzle"], (0, -0.3, 0), (0.05, 0.6, 0.05)),
            part(15, "Hub", "Cube", ["MachineClaw"], (0, -0.65, 0), (0.45, 0.12, 0.3)),
            part(16, "FingerLeft", "Cube", ["MachineClaw"], (-0.2, -0.9, 0), (0.06, 0.45, 0.2), rot=(0, 0, -12)),
            part(17, "FingerRight", "Cube", ["MachineClaw"], (0.2, -0.9, 0), (0.06, 0.45, 0.2), rot=(0, 0, 12)),
            empty(18, "GrabPoint", (0, -1.0, 0))]),
        volume(30, "Volume", 1, (1.6, 2, 0.8)),
        sign("GRAB", 3.25, "#37474FFF", z=-0.2),
    ]
    grab = trigger_pulse("ClawRig", [1, 1, 1], [1.25, 0.6, 1.25], 0.5)
    grab["states"][1]["clip"]["curves"] = [
        {"path": "ClawRig", "property": "localPosition", "keys": [[0, 0, 2.4, 0], [0.15, 0, 1.6, 0], [0.5, 0, 2.4, 0]]}]
    machine = {"type": "ArmMachine", "anim": 1, "grabingPoint": 18, "triggerPoint": 12, "noOfLipstickToGrap": 1}
    write("ArmMachine", empty(1, "ArmMachine", extra=[machine, {"type": "Animator", "controller": grab},
                                                      shadow(2.2, 1.0)], children=kids))

arm()

# ---- fire machine: two burners either side of the lane; a wide start zone ahead
def fire():
    # Hot yellow at the jet cooling to a dark red as each tongue rises and thins; the pilots keep a small flame on
    # the jets before the machine is lit, so it reads as a burner from afar.
    # The tongues leap well above the hood, so the fire shows over the machine from behind the line.
    flame = {"type": "ParticleSystem", "loop": True, "duration": 1, "startLifetime": 0.6, "startSpeed": 2.6,
             "startSize": 0.75, "startColor": "#FFF08AFF", "emissionRate": 130, "coneAngle": 22, "gravity": -9,
             "stopAction": "None", "useEndColor": True, "endColor": "#FF5A1E00", "endSize": 0.2}
    pilot = {"type": "ParticleSystem", "loop": True, "duration": 1, "startLifetime": 0.4, "startSpeed": 1.4,
             "startSize": 0.22, "startColor": "#FFD24AFF", "emissionRate": 30, "coneAngle": 12, "gravity": -3,
             "stopAction": "None", "useEndColor": True, "endColor": "#F0401A00", "endSize": 0.05, "randomSeed": 7}
    kids = [
        part(10, "BurnerLeft", "Cube", ["MachineBurner"], (-0.95, 0.45, 0), (0.35, 0.9, 0.6), children=[
            part(11, "JetLeft", "Cylinder", ["MachineNozzle"], (0.6, 0.1, 0), (0.5, 0.4, 0.5), rot=(0, 0, 90)),
            empty(15, "PilotLeft", (0, 0.5, 0), rot=(-90, 0, 0), extra=[dict(pilot)])]),
        part(12, "BurnerRight", "Cube", ["MachineBurner"], (0.95, 0.45, 0), (0.35, 0.9, 0.6), children=[
            part(13, "JetRight", "Cylinder", ["MachineNozzle"], (-0.6, 0.1, 0), (0.5, 0.4, 0.5), rot=(0, 0, 90)),
            empty(16, "PilotRight", (0, 0.5, 0), rot=(-90, 0, 0), extra=[dict(pilot, randomSeed=11)])]),
        part(14, "Hood", "Cube", ["MachineFrame"], (0, 1.15, 0), (2.1, 0.15, 0.7)),
        empty(20, "FireEffect", (0, 0.4, 0), active=False, children=[
            part(21, "FlameLeft", None, None, (-0.7, 0, 0), rot=(0, 90, 0), extra=[dict(flame)]),
            part(22, "FlameRight", None, None, (0.7, 0, 0), rot=(0, -90, 0), extra=[dict(flame)]),
            part(23, "Glow", "Cube", ["MachineFlame"], (0, -0.35, 0), (1.4, 0.05, 0.5))]),
        volume(30, "StartZone", 1, (5, 2, 1), pos=(0, 0.5, -4), action="Enable"),
        volume(31, "BurnZone", 1, (1.6, 2, 1.0), action="Burn"),
        # Above the tongues, which would hide a board sitting on the hood.
        sign("FIRE", 2.8, "#E64A19FF", z=-0.1),
    ]
    ctl = {"parameters": [], "defaultState": "Ignite",
           "states": [{"name": "Ignite", "clip": {"name": "Ignite", "length": 0.6, "curves": [
                          {"path": "Hood", "property": "localPosition",
                           "keys": [[0, 0, 1.15, 0], [0.3, 0, 1.3, 0], [0.6, 0, 1.15, 0]]}],
                          "events": [{"time": 0.5, "function": "OnAction"}]}},
                      {"name": "Burning", "clip": {"name": "Burning", "loop": True, "curves": [
                          {"path": "Hood", "property": "localPosition",
                           "keys": [[0, 0, 1.15, 0], [0.2, 0, 1.19, 0], [0.4, 0, 1.15, 0]]}]}}],
           "transitions": [{"from": "Ignite", "to": "Burning", "hasExitTime": True, "exitTime": 1}]}
    machine = {"type": "FireMachine", "anim": 1, "fireEffect": 20}
    write("FireMachine", empty(1, "FireMachine", extra=[machine, {"type": "Animator", "enabled": False,
                                                                  "controller": ctl}, shadow(2.8, 1.2)],
                               children=kids))

fire()

# ---- selling gate: an arch over a conveyor, with a lift into the hopper on top
def gate():
    kids = frame(10, 1.8, 2.5)
    kids += [
        part(20, "Belt", "Cube", ["MachineBelt"], (0, 0.03, 0), (1.5, 0.06, 2.2)),
        part(21, "RollerFront", "Cylinder", ["MachineRoller"], (0, 0.06, -1.1), (0.14, 1.55, 0.14), rot=(0, 0, 90)),
        part(22, "RollerBack", "Cylinder", ["MachineRoller"], (0, 0.06, 1.1), (0.14, 1.55, 0.14), rot=(0, 0, 90)),
        part(23, "Hopper", "Cube", ["MachineHopper"], (0, 3.1, 0.3), (1.4, 0.8, 1.0)),
        part(24, "Sign", "Coin", ["MachineHopper"], (0, 2.5, -0.25), (0.8, 0.8, 0.8)),
        empty(25, "BeltEnd", (0, 3.2, 0.3)),
        volume(30, "Volume", 1, (1.6, 2, 0.6)),
        sign("SELL", 3.85, "#2E7D32FF", z=-0.3),
    ]
    machine = {"type": "GateMachine", "elevatorEndPoint": 25, "gateType": "elevatorBelt"}
    write("SellingGate", empty(1, "SellingGate", extra=[machine, shadow(2.6, 2.6)], children=kids))

gate()

for _name, _material in MATERIALS.items():
    with open(os.path.join(MATERIALS_OUT, _name + ".json"), "w") as f:
        json.dump(_material, f)
        f.write("\n")
