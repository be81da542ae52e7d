#!/usr/bin/env python3
"""Writes the runner's content: the "Game" scene with its levels, and the templates, materials and animators they
use. The start scene and the services that live across scene loads come from tools/make_start.py.

    python3 tools/make_levels.py

Levels are written below as short scripts, one beat per line, read top to bottom along the track (+z):

    line X N        N lipsticks in a line at x = X, 1.2 apart
    rows K X...     K rows across the track, one lipstick at each listed x, 1.4 apart
    weave N A       N lipsticks swinging between x = -A and x = A
    gap D           D units of empty track
    wall X W        a solid block centred at X, W wide: running into it ends the run
    bump X W        a hurdle: it knocks the last carried lipstick off (and ends the run when none is carried)
    gate X W        a remover curtain: it wipes the runner's shade and takes any carried lipstick that touches it

The machines, each standing in a lane so the player chooses whether the line goes through it (they are never
placed over loose lipsticks: a pick-up trigger inside a volume would count as a contact):

    shade X S       paints shade S (a row of the manager's shadeColor) on every lipstick that passes
    shape X P       gives tip shape P to lipsticks that already have a shade
    rainbow X A B   hands out shades A to B in turn
    case X [M...]   the case press: fits its case (materials M, gold by default); the first contact only opens it
    arm X N         a claw that takes N lipsticks off the line; its post stands on the outer side
    fire X          flames over X; the start zone spans the track 4 before them
    sell X          a selling belt: it buys what runs onto it, the coins fly to the counter

A beat starting with "+" is placed at the same z as the beat before it (a line beside a wall, say). After the last
beat every level gets its run-out: "TrackEnd", "StopCamera", then either "EndPoint" and the mountain of boxes, or
(the levels in FACE_LEVELS) the face, which takes the carried lipsticks itself, or (PAINT_LEVELS) the painting
finish, which paints their colours.

Everything else in the scene (manager wiring, sound, effect pools, the canvas with HUD, pages, hint and
buttons) is written here too, so running the script again reproduces the files exactly.
"""
import math
from scenegen import ROOT, r, transform, vec, write_json

FORWARD_SPEED = 8.0
TRACK_HALF_WIDTH = 3.0
BOUNDARY_X = 2.4            # the runner's steering limit: the track's half-width less the body's radius
PIECE_LENGTH = 20.0
PIECE_COUNT = 16
START_Z = 8.0               # where the first beat of a level begins
LIPSTICK_SCALE = 1.4
RUNNER_SCALE = 2.5
LIPSTICK_COLOURS = ["LipstickRed", "LipstickPink", "LipstickCoral", "LipstickPlum"]

# ---------------------------------------------------------------------------------------------------------------
# The levels. Entry 0 is never chosen by saved progress; it repeats level 1 so the list has no hole.

LEVEL_1 = """
line 0 10
gap 5
shade 0 0
gap 5
rows 3 -1.6 0 1.6
gap 7
line -1.6 8
line 1.6 8
gap 5
bump -1.8 1.4
+line 0.6 8
gap 5
rows 4 -0.8 0.8
gap 7
shape -1.4 1
+line 1.4 8
gap 5
weave 12 1.6
gap 7
gate 1.9 1.2
+line -0.6 8
gap 5
line 0 10
gap 5
shade 1.4 1
+line -1.4 8
gap 5
wall -1.9 1.2
+line 0.8 8
gap 5
rows 4 -1.6 0 1.6
gap 7
line 1.2 10
gap 5
shape 0 2
gap 5
bump 1.8 1.2
+line -0.8 8
gap 5
weave 14 2.0
gap 5
rows 3 -1.2 1.2
gap 5
line 0 12
"""

LEVEL_2 = """
line 0 10
gap 5
rainbow 0 0 4
gap 5
rows 3 -1.6 0 1.6
gap 7
bump 0 1.6
+line -1.8 6
+line 1.8 6
gap 5
case -1.4
+line 1.4 8
gap 5
weave 12 1.8
gap 5
wall 1.6 2.0
+line -1.2 8
gap 5
arm 1.4 1
+line -1.4 8
gap 5
rows 4 -1.2 0 1.2
gap 5
gate -1.6 2.0
+line 1.4 8
gap 5
shade -1.4 3
+shade 1.4 4
gap 5
line 0 10
gap 5
wall -1.6 2.0
+line 1.2 8
gap 5
bump -1.2 1.6
+bump 1.2 1.6
+line 0 6
gap 7
weave 14 2.0
gap 5
arm -1.4 2
+case 1.4 LipstickPlum LipstickBand
gap 5
gate 0 1.6
+line -1.9 6
+line 1.9 6
gap 5
rows 4 -1.6 -0.5 0.5 1.6
gap 5
wall 0 1.8
+line -1.9 8
gap 5
line 0 12
gap 5
sell 1.5
+line -1.2 8
gap 5
rows 3 -1.2 1.2
gap 5
bump -1.6 2.0
+line 1.4 8
gap 5
rows 3 -1.6 0 1.6
"""

LEVEL_3 = """
line 0 10
gap 5
shade -1.4 2
+shade 1.4 0
gap 5
rows 3 -1.6 0 1.6
gap 7
wall -1.4 2.4
+line 1.4 8
gap 5
wall 1.4 2.4
+line -1.4 8
gap 5
shape 0 1
gap 5
weave 12 1.8
gap 5
bump 0 2.0
+line -1.9 6
+line 1.9 6
gap 5
arm -1.5 1
+arm 1.5 1
gap 5
gate -1.8 1.8
+gate 1.8 1.8
+line 0 8
gap 5
rows 4 -1.6 0 1.6
gap 5
wall 0 2.4
+line -2.0 8
gap 5
case 1.4
+line -1.4 8
gap 5
line 0 10
gap 5
fire -1.4
gap 3
line 1.4 8
gap 5
wall 1.2 3.0
+line -1.8 8
gap 5
weave 14 2.0
gap 5
shade 0 4
gap 5
gate 0 2.4
+line 2.0 6
gap 5
wall -1.2 3.0
+line 1.8 8
gap 5
rows 4 -1.2 0 1.2
gap 5
shape -1.4 2
+arm 1.4 2
gap 5
line 0 12
gap 5
gate 1.6 2.0
+line -1.4 8
gap 5
bump 0 2.0
+line -1.9 6
+line 1.9 6
gap 5
rows 3 -1.6 0 1.6
"""

LEVEL_4 = """
line 0 10
gap 5
rainbow -1.4 0 2
+rainbow 1.4 3 4
gap 5
rows 3 -1.6 0 1.6
gap 7
wall -1.2 3.0
+line 1.8 8
gap 5
wall 1.2 3.0
+line -1.8 8
gap 5
shape 0 2
gap 5
bump 0 2.4
+line -2.0 6
+line 2.0 6
gap 5
weave 12 2.0
gap 5
fire 1.4
gap 3
line -1.4 8
gap 5
gate -1.5 2.6
+gate 1.9 1.2
+line 0.6 8
gap 5
case 0
gap 5
wall 0 3.0
+line -2.1 8
gap 5
rows 4 -1.6 0 1.6
gap 5
arm -1.5 1
+arm 1.5 1
gap 5
wall -1.2 3.2
+line 1.9 8
gap 5
bump 0.8 3.0
+line -1.9 6
gap 5
wall 1.2 3.2
+line -1.9 8
gap 5
weave 14 2.0
gap 5
shape -1.4 1
+case 1.4 LipstickPlum LipstickBand
gap 5
gate 0 3.0
+line -2.1 6
gap 5
wall -1.2 3.2
+line 1.9 10
gap 5
rows 4 -1.2 0 1.2
gap 5
fire -1.4
gap 3
line 1.4 10
gap 5
wall 0 2.6
+line 2.0 8
gap 5
line 0 12
gap 5
bump -1.4 1.8
+bump 1.4 1.8
+line 0 8
gap 5
sell -1.5
+line 1.4 8
gap 5
wall 0 2.6
+line -2.0 8
gap 5
rows 3 -1.6 0 1.6
"""

# The last level has every machine, and its middle lane meets only lipsticks and machines: the hazards stand to
# the sides, so a straight run through the middle is the route whose earnings the machines' values alone decide.
LEVEL_5 = """
line 0 10
gap 5
shade 0 1
gap 5
rows 3 -1.6 0 1.6
gap 7
wall -1.9 1.2
+line 1.6 8
gap 5
shape 0 1
+line -1.8 6
gap 5
wall 1.9 1.2
+line -1.6 8
gap 5
rainbow 0 0 4
gap 5
line 0 8
gap 5
bump -1.9 1.2
+bump 1.9 1.2
gap 5
case 0
gap 5
rows 3 -1.6 0 1.6
gap 5
gate -1.8 1.4
+gate 1.8 1.4
+line 0 6
gap 5
arm 0 2
+line -1.8 6
+line 1.8 6
gap 5
wall -1.8 1.4
+wall 1.8 1.4
+line 0 8
gap 5
weave 9 2.0
gap 5
fire 0
gap 3
line 0 10
+line -1.8 6
+line 1.8 6
gap 5
bump -1.6 1.6
+bump 1.6 1.6
gap 5
shade -1.5 3
+shade 1.5 4
gap 5
rows 4 -1.6 0 1.6
gap 5
wall -1.8 1.4
+line 1.8 8
gap 5
line 0 10
gap 5
shape 0 2
gap 5
case 0 LipstickPlum LipstickBand
gap 5
wall 1.8 1.4
+line -1.8 8
gap 5
rows 4 -1.6 0 1.6
gap 5
gate -1.8 1.4
+gate 1.8 1.4
+line 0 8
gap 5
sell 0
+line -1.8 8
+line 1.8 8
gap 5
rows 3 -1.6 0 1.6
gap 5
line 0 8
"""

# ---------------------------------------------------------------------------------------------------------------
# Levels 6 to 20 (docs/levels.md has the curve). Levels 6 to 12 each put one machine at the centre of the run, in
# an arrangement the opening did not show; 13 to 20 combine them on longer, denser tracks with narrower passes.

# Two shades side by side, again and again: the player picks a colour, and walls make the pick a commitment.
LEVEL_6 = """
line 0 10
gap 5
shade -1.4 1
+shade 1.4 3
gap 5
rows 3 -1.6 0 1.6
gap 7
wall 0 1.6
+line -1.9 8
+line 1.9 8
gap 5
shape -1.4 2
+shape 1.4 1
gap 5
weave 12 1.8
gap 5
wall -1.4 2.2
+line 1.4 8
gap 5
shade 1.4 0
+line -1.4 8
gap 5
rows 4 -1.6 0 1.6
gap 5
bump -1.6 1.6
+line 1.2 8
gap 5
shade -1.4 4
+shade 1.4 2
gap 5
line 0 10
gap 5
wall 1.4 2.2
+line -1.4 8
gap 5
shape 0 1
gap 5
weave 14 2.0
gap 5
bump 1.6 1.6
+line -1.2 8
gap 5
rows 4 -1.6 0 1.6
gap 5
shade -1.4 2
+shade 1.4 4
gap 5
rows 3 -1.6 0 1.6
gap 5
wall 0 1.8
+line -1.9 8
+line 1.9 8
gap 5
shape -1.4 1
+shape 1.4 2
gap 5
weave 10 1.6
gap 5
line 0 12
"""

# The case press three times, each behind a wall that leaves one lane: the line has to be steered into it. Late on,
# a toll: the only way between two walls runs over a selling belt, so the face gets what is gathered after it.
LEVEL_7 = """
line 0 10
gap 5
shade 0 2
gap 5
rows 3 -1.6 0 1.6
gap 7
wall 1.2 3.0
+line -1.8 8
gap 5
case -1.4
+line 1.4 8
gap 5
weave 12 1.8
gap 5
bump 0 1.8
+line -1.9 6
+line 1.9 6
gap 5
wall -1.2 3.0
+line 1.8 8
gap 5
case 1.4 LipstickPlum LipstickBand
+line -1.4 8
gap 5
rows 4 -1.6 0 1.6
gap 5
gate -1.7 1.6
+line 0.8 8
gap 5
shade -1.4 4
+shape 1.4 2
gap 5
line 0 10
gap 5
wall 0 2.0
+line -2.0 8
+line 2.0 8
gap 5
case 0
gap 5
wall -1.8 1.4
+wall 1.8 1.4
+sell 0
gap 5
weave 14 2.0
gap 5
rows 4 -1.2 0 1.2
gap 5
wall 1.4 2.2
+line -1.4 8
gap 5
case -1.4
+line 1.4 8
gap 5
rows 4 -1.6 0 1.6
gap 5
bump -1.6 1.6
+line 1.2 8
gap 5
line 0 12
gap 5
rows 3 -1.6 0 1.6
"""

# Claws on alternating sides: the line runs past each one, close but clear, or gives up lipsticks to it.
LEVEL_8 = """
line 0 10
gap 5
rainbow 0 0 4
gap 5
rows 3 -1.6 0 1.6
gap 7
arm -1.5 1
+line 1.4 8
gap 5
arm 1.5 1
+line -1.4 8
gap 5
weave 12 1.6
gap 5
wall 0 2.0
+line -2.0 8
+line 2.0 8
gap 5
arm -1.5 2
+arm 1.5 2
+line 0 6
gap 5
shade -1.4 1
+shade 1.4 3
gap 5
rows 4 -1.6 0 1.6
gap 5
bump -1.4 2.0
+line 1.4 8
gap 5
arm 0 2
+line -1.9 8
+line 1.9 8
gap 5
line 0 10
gap 5
wall -1.6 2.0
+line 1.2 8
gap 5
shape 1.4 1
+arm -1.5 1
gap 5
weave 14 2.0
gap 5
rows 4 -1.6 0 1.6
gap 5
arm 1.5 1
+line -1.4 8
gap 5
rows 3 -1.6 0 1.6
gap 5
arm -1.5 1
+line 1.4 8
gap 5
wall 1.4 2.2
+line -1.4 8
gap 5
shade 0 4
gap 5
weave 12 1.8
gap 5
line 0 12
"""

# Two fires: the line is rebuilt after each, and a hurdle waits where a burnt line would leave the runner bare.
LEVEL_9 = """
line 0 10
gap 5
shade 0 0
gap 5
rows 3 -1.6 0 1.6
gap 7
fire -1.4
gap 3
line 1.4 8
gap 5
wall 1.4 2.2
+line -1.4 8
gap 5
rows 4 -1.6 0 1.6
gap 5
bump -1.6 1.6
+line 1.2 8
gap 5
shape 0 2
gap 5
weave 12 1.8
gap 5
fire 1.4
gap 3
line -1.4 10
gap 5
wall -1.2 3.0
+line 1.8 8
gap 5
case 0
gap 5
rows 4 -1.6 0 1.6
gap 5
bump 1.6 1.6
+line -1.2 8
gap 5
fire 0
gap 3
line -1.8 8
+line 1.8 8
gap 5
weave 14 2.0
gap 5
wall 0 2.0
+line -2.0 8
+line 2.0 8
gap 5
shade -1.4 3
+line 1.4 8
gap 5
fire -1.4
gap 3
line 1.4 8
gap 5
rows 4 -1.6 0 1.6
gap 5
line 0 12
gap 5
rows 3 -1.6 0 1.6
"""

# Colour twice over: two rainbows hand out the shades, shape machines only pay on what is already shaded; a toll
# belt between two walls cashes the line in before the last stretch.
LEVEL_10 = """
line 0 10
gap 5
shape 0 1
gap 5
rows 3 -1.6 0 1.6
gap 7
rainbow -1.4 0 2
+rainbow 1.4 2 4
gap 5
weave 12 1.8
gap 5
wall 0 2.0
+line -2.0 8
+line 2.0 8
gap 5
shape -1.4 2
+line 1.4 8
gap 5
rows 4 -1.6 0 1.6
gap 5
gate 0 1.6
+line -1.9 6
+line 1.9 6
gap 5
rainbow 0 1 3
gap 5
line 0 10
gap 5
bump -1.6 1.6
+bump 1.6 1.6
+line 0 6
gap 5
shape 1.4 1
+shade -1.4 4
gap 5
wall -1.8 1.4
+wall 1.8 1.4
+sell 0
gap 5
weave 14 2.0
gap 5
wall 1.4 2.2
+line -1.4 8
gap 5
rows 4 -1.2 0 1.2
gap 5
rainbow -1.4 3 4
+line 1.4 8
gap 5
wall -1.4 2.2
+line 1.4 8
gap 5
shape 0 2
gap 5
weave 12 1.8
gap 5
rows 3 -1.6 0 1.6
gap 5
bump 1.6 1.6
+line -1.2 8
gap 5
rainbow 1.4 0 1
+line -1.4 8
gap 5
line 0 10
gap 5
line 0 12
gap 5
rows 3 -1.6 0 1.6
"""

# Selling belts beside the route: what the line is worth now against what it may be worth at the finish.
LEVEL_11 = """
line 0 10
gap 5
shade -1.4 3
+shade 1.4 1
gap 5
rows 3 -1.6 0 1.6
gap 7
sell -1.5
+line 1.4 8
gap 5
wall 1.4 2.2
+line -1.4 8
gap 5
weave 12 1.8
gap 5
case 0
gap 5
rows 4 -1.6 0 1.6
gap 5
sell 1.5
+line -1.4 8
gap 5
bump 0 2.0
+line -1.9 6
+line 1.9 6
gap 5
shape -1.4 1
+line 1.4 8
gap 5
line 0 10
gap 5
wall -1.4 2.2
+line 1.4 8
gap 5
sell 0
+line -1.9 8
+line 1.9 8
gap 5
weave 14 2.0
gap 5
rows 4 -1.6 0 1.6
gap 5
shade 1.4 4
+line -1.4 8
gap 5
rows 3 -1.6 0 1.6
gap 5
sell -1.5
+line 1.4 8
gap 5
wall 1.4 2.2
+line -1.4 8
gap 5
case 0
gap 5
weave 12 1.8
gap 5
bump -1.6 1.6
+line 1.2 8
gap 5
line 0 10
gap 5
line 0 12
"""

# Remover curtains in a slalom: each leaves one dry lane, and the line's swing decides what it keeps.
LEVEL_12 = """
line 0 10
gap 5
shade 0 3
gap 5
rows 3 -1.6 0 1.6
gap 7
gate -1.4 2.2
+line 1.4 8
gap 5
gate 1.4 2.2
+line -1.4 8
gap 5
shade 0 1
gap 5
weave 12 1.8
gap 5
gate 0 2.0
+line -2.0 6
+line 2.0 6
gap 5
rows 4 -1.6 0 1.6
gap 5
wall 1.2 3.0
+line -1.8 8
gap 5
gate -1.8 1.4
+gate 1.8 1.4
+line 0 8
gap 5
rainbow 0 0 4
gap 5
line 0 10
gap 5
gate -1.2 3.0
+line 1.8 8
gap 5
shape 1.4 2
+line -1.4 8
gap 5
weave 14 2.0
gap 5
rows 4 -1.6 0 1.6
gap 5
gate 1.4 2.2
+line -1.4 8
gap 5
shade -1.4 0
+line 1.4 8
gap 5
rows 3 -1.6 0 1.6
gap 5
gate -1.4 2.2
+line 1.4 8
gap 5
weave 12 1.8
gap 5
bump 0 2.0
+line -1.9 6
+line 1.9 6
gap 5
shade 0 2
gap 5
line 0 10
gap 5
line 0 12
"""

# Combinations begin: colour and cases between walls that close in, with less room between beats.
LEVEL_13 = """
line 0 10
gap 5
shade -1.4 0
+shade 1.4 4
gap 5
rows 3 -1.6 0 1.6
gap 5
wall -1.2 3.0
+line 1.8 8
gap 4
wall 1.2 3.0
+line -1.8 8
gap 4
case 0
gap 5
weave 12 2.0
gap 5
bump -1.6 1.6
+bump 1.6 1.6
+line 0 6
gap 5
shape -1.4 1
+shape 1.4 2
gap 5
rows 4 -1.6 0 1.6
gap 5
wall 0 2.0
+line -2.0 8
+line 2.0 8
gap 4
rainbow 0 0 4
gap 5
line 0 10
gap 5
wall 1.2 3.2
+line -1.9 8
gap 4
wall -1.2 3.2
+line 1.9 8
gap 5
case -1.4 LipstickPlum LipstickBand
+line 1.4 8
gap 5
weave 14 2.0
gap 5
rows 4 -1.2 0 1.2
gap 5
bump 0 2.4
+line -2.0 6
+line 2.0 6
gap 5
wall -1.2 3.0
+line 1.8 8
gap 4
wall 1.2 3.0
+line -1.8 8
gap 5
shade 0 3
gap 5
rows 3 -1.6 0 1.6
gap 5
case 1.4
+line -1.4 8
gap 5
weave 12 1.8
gap 5
wall 0 2.0
+line -2.0 8
+line 2.0 8
gap 5
line 0 12
gap 5
rows 3 -1.6 0 1.6
"""

# Claws and fire together: the way round one leads toward the other.
LEVEL_14 = """
line 0 10
gap 5
rainbow 0 1 4
gap 5
rows 3 -1.6 0 1.6
gap 7
arm -1.5 2
+line 1.4 8
gap 5
fire 1.4
gap 3
line -1.4 8
gap 5
wall -1.2 3.0
+line 1.8 8
gap 5
shade 1.4 0
+arm -1.5 1
gap 5
weave 12 1.8
gap 5
fire -1.4
gap 3
line 1.4 8
gap 5
bump 1.6 1.6
+line -1.2 8
gap 5
case 0
gap 5
rows 4 -1.6 0 1.6
gap 5
arm 0 2
+line -1.9 8
+line 1.9 8
gap 5
wall 1.2 3.0
+line -1.8 8
gap 5
shape -1.4 1
+line 1.4 8
gap 5
line 0 10
gap 5
fire 0
gap 3
line -1.8 8
+line 1.8 8
gap 5
weave 14 2.0
gap 5
rows 4 -1.6 0 1.6
gap 5
arm 1.5 1
+line -1.4 8
gap 5
fire -1.4
gap 3
line 1.4 8
gap 5
rows 3 -1.6 0 1.6
gap 5
bump -1.6 1.6
+line 1.2 8
gap 5
line 0 12
gap 5
rows 3 -1.6 0 1.6
"""

# Curtains, cases and a sale: the dearest line meets a curtain just before the belt.
LEVEL_15 = """
line 0 10
gap 5
shade 0 4
gap 5
rows 3 -1.6 0 1.6
gap 5
case -1.4
+line 1.4 8
gap 5
gate 1.4 2.2
+line -1.4 8
gap 4
wall -1.4 2.2
+line 1.4 8
gap 5
weave 12 2.0
gap 5
shape 0 2
gap 5
rows 4 -1.6 0 1.6
gap 5
gate -1.8 1.4
+gate 1.8 1.4
+line 0 8
gap 5
sell -1.5
+case 1.4 LipstickPlum LipstickBand
gap 5
line 0 10
gap 5
wall 1.2 3.0
+line -1.8 8
gap 4
gate 0 2.0
+line -2.0 6
+line 2.0 6
gap 5
rainbow 0 0 3
gap 5
bump -1.6 1.6
+bump 1.6 1.6
+line 0 8
gap 5
weave 14 2.0
gap 5
sell 1.5
+line -1.4 8
gap 5
rows 4 -1.6 0 1.6
gap 5
wall 0 2.0
+line -2.0 8
+line 2.0 8
gap 5
gate 1.4 2.2
+line -1.4 8
gap 4
wall -1.4 2.2
+line 1.4 8
gap 5
case 0
gap 5
rows 3 -1.6 0 1.6
gap 5
sell -1.5
+line 1.4 8
gap 5
weave 12 1.8
gap 5
shade 0 1
gap 5
line 0 10
gap 5
line 0 12
gap 5
rows 3 -1.6 0 1.6
"""

# Rainbow, claws and fire on a longer run: every stretch has a machine to use and one to avoid.
LEVEL_16 = """
line 0 10
gap 5
rainbow -1.4 0 2
+rainbow 1.4 3 4
gap 5
rows 3 -1.6 0 1.6
gap 5
arm 1.5 1
+line -1.4 8
gap 4
wall -1.2 3.0
+line 1.8 8
gap 5
shape 0 1
gap 5
weave 12 2.0
gap 5
fire -1.4
gap 3
line 1.4 8
gap 5
arm -1.5 2
+arm 1.5 2
+line 0 6
gap 5
case 0
gap 5
rows 4 -1.6 0 1.6
gap 5
wall 1.2 3.2
+line -1.9 8
gap 4
wall -1.2 3.2
+line 1.9 8
gap 5
shade -1.4 1
+shade 1.4 3
gap 5
line 0 10
gap 5
fire 1.4
gap 3
line -1.4 8
gap 5
bump 0 2.4
+line -2.0 6
+line 2.0 6
gap 5
weave 14 2.0
gap 5
arm 0 1
+line -1.9 8
+line 1.9 8
gap 5
rows 4 -1.2 0 1.2
gap 5
shape -1.4 2
+line 1.4 8
gap 5
arm -1.5 1
+line 1.4 8
gap 4
wall 1.2 3.0
+line -1.8 8
gap 5
rainbow 0 0 4
gap 5
rows 3 -1.6 0 1.6
gap 5
fire 0
gap 3
line -1.8 8
+line 1.8 8
gap 5
line 0 12
gap 5
rows 3 -1.6 0 1.6
"""

# The long one: every machine, walls in quick pairs, a sale near the end.
LEVEL_17 = """
line 0 10
gap 5
shade 0 2
gap 5
rows 3 -1.6 0 1.6
gap 5
wall -1.2 3.0
+line 1.8 8
gap 4
wall 1.2 3.0
+line -1.8 8
gap 4
shape -1.4 1
+rainbow 1.4 0 4
gap 5
weave 12 2.0
gap 5
arm -1.5 1
+line 1.4 8
gap 5
case 0
gap 5
rows 4 -1.6 0 1.6
gap 5
gate -1.8 1.4
+gate 1.8 1.4
+line 0 8
gap 5
fire -1.4
gap 3
line 1.4 8
gap 5
wall 1.4 2.2
+line -1.4 8
gap 4
bump -1.6 1.6
+line 1.2 8
gap 5
shade -1.4 4
+shade 1.4 0
gap 5
line 0 10
gap 5
wall 0 2.0
+line -2.0 8
+line 2.0 8
gap 4
case -1.4 LipstickPlum LipstickBand
+arm 1.5 2
gap 5
weave 14 2.0
gap 5
wall -1.2 3.2
+line 1.9 8
gap 4
wall 1.2 3.2
+line -1.9 8
gap 5
rows 4 -1.2 0 1.2
gap 5
sell 1.5
+line -1.4 8
gap 5
shape 0 2
gap 5
gate -1.2 3.0
+line 1.8 8
gap 4
wall -1.2 3.0
+line 1.8 8
gap 5
fire 1.4
gap 3
line -1.4 8
gap 5
rows 3 -1.6 0 1.6
gap 5
line 0 12
gap 5
rows 3 -1.6 0 1.6
"""

# Dense walls with the machines in the gaps between them, and a toll belt before the last stretch to the face.
LEVEL_18 = """
line 0 10
gap 5
rainbow 0 0 4
gap 5
rows 3 -1.6 0 1.6
gap 5
wall 1.2 3.0
+line -1.8 8
gap 4
shade -1.4 3
+wall 1.2 3.0
gap 4
wall -1.2 3.0
+line 1.8 8
gap 4
shape 1.4 2
+wall -1.2 3.0
gap 5
weave 12 2.0
gap 5
bump -1.6 1.6
+bump 1.6 1.6
+line 0 8
gap 5
case 0
gap 5
rows 4 -1.6 0 1.6
gap 5
arm -1.5 2
+arm 1.5 2
+line 0 6
gap 4
wall 0 2.0
+line -2.0 8
+line 2.0 8
gap 5
fire 1.4
gap 3
line -1.4 10
gap 5
gate -1.2 3.0
+line 1.8 8
gap 4
wall 1.2 3.2
+line -1.9 8
gap 5
shade 0 1
gap 5
line 0 10
gap 5
wall -1.8 1.4
+wall 1.8 1.4
+line 0 8
gap 4
case 0 LipstickPlum LipstickBand
gap 5
wall -1.8 1.4
+wall 1.8 1.4
+sell 0
gap 5
weave 14 2.0
gap 5
rows 4 -1.6 0 1.6
gap 5
wall -1.2 3.2
+line 1.9 8
gap 4
rainbow 1.4 1 3
+wall -1.2 3.2
gap 5
rows 3 -1.6 0 1.6
gap 5
arm 1.5 1
+line -1.4 8
gap 5
weave 12 2.0
gap 5
bump 0 2.4
+line -2.0 6
+line 2.0 6
gap 5
shape 0 1
gap 5
line 0 12
gap 5
rows 3 -1.6 0 1.6
"""

# Everything, tightly packed: fires, claws and curtains between quick pairs of walls.
LEVEL_19 = """
line 0 10
gap 5
shade -1.4 1
+shade 1.4 4
gap 5
rows 3 -1.6 0 1.6
gap 5
wall -1.2 3.2
+line 1.9 8
gap 4
wall 1.2 3.2
+line -1.9 8
gap 4
rainbow 0 0 4
gap 5
weave 12 2.0
gap 5
fire 0
gap 3
line -1.8 8
+line 1.8 8
gap 5
arm -1.5 1
+case 1.4
gap 5
rows 4 -1.6 0 1.6
gap 5
gate -1.8 1.4
+gate 1.8 1.4
+line 0 8
gap 4
wall 0 2.0
+line -2.0 8
+line 2.0 8
gap 4
shape -1.4 2
+shape 1.4 1
gap 5
line 0 10
gap 5
bump -1.6 1.6
+bump 1.6 1.6
+line 0 8
gap 4
fire -1.4
gap 3
line 1.4 8
gap 5
wall 1.2 3.2
+line -1.9 8
gap 4
wall -1.2 3.2
+line 1.9 8
gap 5
case 0 LipstickPlum LipstickBand
gap 5
weave 14 2.0
gap 5
arm 1.5 2
+line -1.4 8
gap 5
sell -1.5
+line 1.4 8
gap 5
rows 4 -1.2 0 1.2
gap 5
wall -1.8 1.4
+wall 1.8 1.4
+line 0 8
gap 5
shade 0 3
gap 5
wall 1.2 3.2
+line -1.9 8
gap 4
arm -1.5 1
+line 1.4 8
gap 5
rows 3 -1.6 0 1.6
gap 5
fire 1.4
gap 3
line -1.4 8
gap 4
wall -1.2 3.2
+line 1.9 8
gap 5
line 0 12
gap 5
rows 3 -1.6 0 1.6
"""

# The last of the cycle: the longest run, every machine twice, for the biggest painting.
LEVEL_20 = """
line 0 10
gap 5
rainbow -1.4 0 2
+rainbow 1.4 2 4
gap 5
rows 3 -1.6 0 1.6
gap 5
wall 1.2 3.2
+line -1.9 8
gap 4
wall -1.2 3.2
+line 1.9 8
gap 4
case 0
gap 5
weave 12 2.0
gap 5
arm -1.5 1
+arm 1.5 1
+line 0 6
gap 5
shape 0 1
gap 5
rows 4 -1.6 0 1.6
gap 5
fire 1.4
gap 3
line -1.4 8
gap 4
gate -1.2 3.0
+line 1.8 8
gap 4
wall 1.2 3.0
+line -1.8 8
gap 5
shade -1.4 3
+shade 1.4 0
gap 5
line 0 10
gap 5
bump 0 2.4
+line -2.0 6
+line 2.0 6
gap 4
wall -1.8 1.4
+wall 1.8 1.4
+line 0 8
gap 4
case -1.4 LipstickPlum LipstickBand
+sell 1.5
gap 5
weave 14 2.0
gap 5
fire -1.4
gap 3
line 1.4 8
gap 5
wall 0 2.0
+line -2.0 8
+line 2.0 8
gap 4
arm 0 2
+line -1.9 8
+line 1.9 8
gap 5
rows 4 -1.2 0 1.2
gap 5
gate -1.8 1.4
+gate 1.8 1.4
+line 0 8
gap 5
shape -1.4 2
+line 1.4 8
gap 5
wall -1.2 3.2
+line 1.9 8
gap 4
rainbow 1.4 1 3
+line -1.4 8
gap 5
weave 12 2.0
gap 5
fire 0
gap 3
line -1.8 8
+line 1.8 8
gap 5
line 0 12
gap 5
rows 3 -1.6 0 1.6
"""

LEVELS = [LEVEL_1, LEVEL_1, LEVEL_2, LEVEL_3, LEVEL_4, LEVEL_5, LEVEL_6, LEVEL_7, LEVEL_8, LEVEL_9, LEVEL_10,
          LEVEL_11, LEVEL_12, LEVEL_13, LEVEL_14, LEVEL_15, LEVEL_16, LEVEL_17, LEVEL_18, LEVEL_19, LEVEL_20]
# These end at the face rather than a mountain; all are reached with a long line, so time hurries there.
FACE_LEVELS = {3, 5, 7, 10, 14, 18}
# These end at the painting finish (tools/make_paint_finish.py): the carried colours are painted onto a canvas.
PAINT_LEVELS = {2, 4, 8, 12, 16, 20}
# After the last level the cycle goes on from here rather than from level 1: the opening five are lessons.
REPEAT_FROM_LEVEL = 6

# Distances of the run-out from the end of the last beat.
TRACK_END_AFTER = 4.0        # all lipsticks drift to the middle from here
STOP_CAMERA_AFTER = 24.0     # the camera stops and watches the runner reach the mountain
END_POINT_AFTER = 30.0       # the runner is handed to the mountain
MOUNTAIN_AFTER = 33.0        # the foot of the mountain's first box
# One box per 10 money: well above the best the autopilot makes on any level (about 1,000 on the later ones), so
# a good run climbs to its own number rather than stopping at the top.
MOUNTAIN_BOXES = 200

# ---------------------------------------------------------------------------------------------------------------
# Scene building blocks.


class Ids:
    def __init__(self, start):
        self.next = start

    def new(self):
        self.next += 1
        return self.next


tf = transform


def obj(id_, name, comps=None, children=None, active=True, tag=None, transform=None):
    o = {"id": id_, "name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if transform:
        o["transform"] = transform
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def inst(id_, template, name=None, pos=None, rot=None, scale=None, overrides=None):
    o = {"id": id_, "template": template}
    if name:
        o["name"] = name
    t = tf(pos, rot, scale)
    if t:
        o["transform"] = t
    if overrides:
        o["overrides"] = overrides
    return o


def mesh(id_, name, mesh_name, materials, pos=None, rot=None, scale=None, active=True):
    return obj(id_, name, [{"type": "MeshFilter", "mesh": mesh_name},
                           {"type": "MeshRenderer", "materials": materials}],
               active=active, transform=tf(pos, rot, scale))


def box_collider(size, center, trigger=False, static=False, enabled=True, id_=None):
    c = {"type": "BoxCollider"}
    if id_ is not None:
        c["id"] = id_
    if not enabled:
        c["enabled"] = False
    c["isTrigger"] = trigger
    c["isStatic"] = static
    c["center"] = vec(*center)
    c["size"] = vec(*size)
    return c


def rt(amin=(0.5, 0.5), amax=None, size=(0, 0), pos=(0, 0)):
    amax = amax or amin
    return {"type": "RectTransform", "anchorMin": vec(*amin), "anchorMax": vec(*amax),
            "sizeDelta": vec(*size), "anchoredPosition": vec(*pos)}


def fill_rt():
    return rt((0, 0), (1, 1))


def text(s, size, color="#FFFFFFFF", align=None, hit=False):
    t = {"type": "Text", "text": s, "fontSize": size, "color": color}
    if align:
        t["alignment"] = align
    if not hit:
        t["raycastTarget"] = False
    return t


def img(color="#FFFFFFFF", sprite=None, hit=True, **fields):
    i = {"type": "Image", "color": color}
    if sprite:
        i["sprite"] = sprite
    if not hit:
        i["raycastTarget"] = False
    i.update(fields)
    return i


def button(*calls):
    return {"type": "Button", "onClick": [{"target": t, "method": m} for t, m in calls]}


def label(id_, s, size, color="#FFFFFFFF"):
    return obj(id_, "Label", [fill_rt(), text(s, size, color)])


def home_links():
    """Share and subscribe, top right on the home screen: they leave with the tap-to-play area, and the subscribe
    button hides for good once its reward was granted. Not on the pause page: the game clock stands still there, and
    the reward for coming back is judged on it."""
    def link(id_, name, caption, label_id, comps, y):
        return obj(id_, name, [rt((1, 1), size=(250, 90), pos=(-145, y)), rounded("#FFFFFFFF", 36), *comps],
                   [label(label_id, caption, 36, "#B0165EFF")])
    share = link(247, "ShareButton", "SHARE", 248, [button((247, "Share")), {"type": "ShareButton"}], -190)
    subscribe = link(249, "SubscribeButton", "SUBSCRIBE", 251, [
        {"type": "Button"}, {"type": "VexoYoutubeSubscribeButton", "subscribeBtn": 249}], -300)
    return obj(HOME_LINKS, "HomeLinks", [fill_rt(), {"type": "ActiveToggle"}], [share, subscribe])


def in_app_review_template():
    # The game manager's rate prompt copies it by name; its one component asks the store for a review.
    return scene("InAppReview", [obj(1, "InAppReview", [{"type": "GooglePlayRate"}])])


def scene(name, objects):
    return {"name": name, "objects": objects}


# ---------------------------------------------------------------------------------------------------------------
# Materials and animators.

MATERIALS = {
    "LipstickRed": ("Lit", "#D80F5AFF", "#FFC0CB99"),
    "LipstickPink": ("Lit", "#F2448FFF", "#FFE0EE99"),
    "LipstickCoral": ("Lit", "#F0602EFF", "#FFD5C499"),
    "LipstickPlum": ("Lit", "#9B1F73FF", "#F1A8D899"),
    "RunnerShade": ("Lit", "#FF2E7EFF", "#FFD1E4AA"),
    "LipstickCase": ("Lit", "#2E2433FF", "#8C6A9980"),
    "LipstickBand": ("Lit", "#E0B445FF", "#FFF5CC80"),
    "RunnerCase": ("Lit", "#F2E6EEFF", "#FFC7DD80"),
    "TrackFloor": ("Lit", "#9C86D9FF", None),
    "TrackStripe": ("Lit", "#E8E8F0FF", None),
    "TrackCurb": ("Lit", "#E0559BFF", "#FFC7E340"),
    "Ground": ("Lit", "#6CC79EFF", None),
    "HazardOrange": ("Lit", "#F07A10FF", "#FFE0B860"),
    "HazardDark": ("Lit", "#2B2D42FF", "#6C709360"),
    "HurdleYellow": ("Lit", "#F5C400FF", "#FFF4C260"),
    "FrameWhite": ("Lit", "#E4E4EEFF", "#FFFFFF60"),
    "Gold": ("Lit", "#F2B320FF", "#FFF1B5A0"),
    "Cloud": ("Unlit", "#FFFFFFFF", None),
    "FinishBlack": ("Lit", "#1C1C24FF", None),
}
# The remover curtain is see-through.
TRANSPARENT_MATERIALS = {"RemoverCurtain": ("Transparent", "#38B6FF8C")}


def write_materials():
    for name, (shader, color, rim) in sorted(MATERIALS.items()):
        colors = {"_Color": color}
        if rim:
            colors["_V_CW_Rim_Color"] = rim
        write_json(f"materials/{name}.json", {"shader": shader, "colors": colors})
    for name, (shader, color) in sorted(TRANSPARENT_MATERIALS.items()):
        write_json(f"materials/{name}.json", {"shader": shader, "renderQueue": 3000, "colors": {"_Color": color}})


def bounce_clip(name, peak, length):
    return {"name": name, "length": length, "curves": [
        {"path": "", "property": "localScale",
         "keys": [[0, 1, 1, 1], [length * 0.35, peak, 2 - peak, peak], [length, 1, 1, 1]]}]}


def write_animators():
    # The runner: it tips over when it dies; as a child it stands smaller.
    write_json("animators/Runner.json", {
        "parameters": [{"name": "Die", "type": "Bool"}, {"name": "IsChild", "type": "Bool"}],
        "defaultState": "Run",
        "states": [
            {"name": "Run"},
            {"name": "Die", "clip": {"name": "Die", "length": 0.6, "curves": [
                {"path": "Body", "property": "localEulerAngles", "keys": [[0, 0, 0, 0], [0.45, -95, 0, 0], [0.6, -88, 0, 0]]},
                {"path": "Body", "property": "localPosition", "keys": [[0, 0, 0, 0], [0.45, 0, 0.45, 0], [0.6, 0, 0.4, 0]]}]}},
            {"name": "Child", "clip": {"name": "Child", "length": 0.3, "curves": [
                {"path": "Body", "property": "localScale", "keys": [[0, 1, 1, 1], [0.3, 0.7, 0.7, 0.7]]}]}},
        ],
        "transitions": [
            {"from": "*", "to": "Die", "conditions": [{"parameter": "Die", "mode": "If"}], "canTransitionToSelf": False},
            {"from": "Run", "to": "Child", "conditions": [{"parameter": "IsChild", "mode": "If"}]},
            {"from": "Child", "to": "Run", "conditions": [{"parameter": "IsChild", "mode": "IfNot"}]},
        ],
    })
    # A mountain box bounces when the runner steps on it, and a bigger bounce on the last one.
    write_json("animators/MountainBox.json", {
        "parameters": [{"name": "Action", "type": "Trigger"}, {"name": "Finished", "type": "Trigger"}],
        "defaultState": "Idle",
        "states": [{"name": "Idle"}, {"name": "Action", "clip": bounce_clip("Action", 1.12, 0.3)},
                   {"name": "Finished", "clip": bounce_clip("Finished", 1.3, 0.5)}],
        "transitions": [
            {"from": "*", "to": "Action", "conditions": [{"parameter": "Action", "mode": "If"}]},
            {"from": "*", "to": "Finished", "conditions": [{"parameter": "Finished", "mode": "If"}]},
            {"from": "Action", "to": "Idle", "hasExitTime": True, "exitTime": 1},
        ],
    })
    # The drag hint swings the hand from side to side on real time, since the game is held meanwhile.
    write_json("animators/HandHint.json", {
        "parameters": [],
        "defaultState": "Swipe",
        "states": [{"name": "Swipe", "clip": {"name": "Swipe", "length": 1.6, "loop": True, "curves": [
            {"path": "Hand", "property": "anchoredPosition",
             "keys": [[0, -220, 330], [0.8, 220, 330], [1.6, -220, 330]]}]}}],
        "transitions": [],
    })


# ---------------------------------------------------------------------------------------------------------------
# Templates.


def blob_shadow(width, depth, opacity):
    """A soft shadow on the track under the object, so it stands on the track instead of floating over it."""
    return {"type": "BlobShadow", "size": [width, depth], "opacity": opacity}


def lipstick_template():
    s = LIPSTICK_SCALE
    size = (0.42 * s, 0.95 * s, 0.42 * s)
    centre = (0, 0.475 * s, 0)
    shapes = [mesh(11 + i, f"Shape{i}", f"LipstickColor{i}", ["LipstickRed"], scale=(s, s, s), active=(i == 0))
              for i in range(3)]
    root = obj(1, "Lipstick", [
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
        box_collider(size, centre, trigger=True, enabled=False, id_=2),
        {"type": "CollactableData", "renShade": [11, 12, 13], "renHolder": [10], "obstacleEffectPoint": 14,
         "collider": 2},
        blob_shadow(2 * size[0], 2 * size[2], 0.45),
    ], [
        mesh(10, "Case", "LipstickCase", ["LipstickCase", "LipstickBand"], scale=(s, s, s)),
        *shapes,
        obj(14, "EffectPoint", transform=tf((0, 0.6 * s, 0))),
        obj(15, "Trigger", [box_collider((0.7 * s, 0.95 * s, 0.7 * s), centre, trigger=True, static=True)],
            tag="Collectable"),
    ])
    return scene("Lipstick", [root])


def tuning_template():
    # A drag across the 540-pixel screen moves the runner across the track: the pointer's axis is 0.1 a pixel
    # and the runner covers a sixth of its target offset per frame at leftRightSpeed 10.
    return scene("RunnerTuning", [obj(1, "RunnerTuning", [
        {"type": "PlayerFeatureScriptable", "forwardSpeed": FORWARD_SPEED, "leftRightSpeed": 10,
         "touchSensitivity": 0.5}])])


def wall_template():
    return scene("Obstical", [obj(1, "Obstical", [box_collider((1, 1.2, 0.6), (0, 0.6, 0), static=True)], [
        mesh(2, "Block", "Cube", ["HazardOrange"], pos=(0, 0.6, 0), scale=(1, 1.2, 0.6)),
        mesh(3, "StripeLow", "Cube", ["HazardDark"], pos=(0, 0.35, 0), scale=(1.02, 0.16, 0.62)),
        mesh(4, "StripeHigh", "Cube", ["HazardDark"], pos=(0, 0.85, 0), scale=(1.02, 0.16, 0.62)),
    ], tag="Obstical")])


def hurdle_template():
    return scene("Obsticadl", [obj(1, "Obsticadl", [box_collider((1, 0.8, 0.5), (0, 0.4, 0), trigger=True, static=True)], [
        mesh(2, "Bar", "Cube", ["HurdleYellow"], pos=(0, 0.6, 0), scale=(1, 0.22, 0.22)),
        mesh(3, "PostLeft", "Cube", ["HazardDark"], pos=(-0.42, 0.3, 0), scale=(0.1, 0.6, 0.14)),
        mesh(4, "PostRight", "Cube", ["HazardDark"], pos=(0.42, 0.3, 0), scale=(0.1, 0.6, 0.14)),
    ], tag="Obsticadl")])


def remover_template():
    return scene("ShadeObstacles", [obj(1, "ShadeObstacles", [
        box_collider((1, 2.0, 0.3), (0, 1.0, 0), trigger=True, static=True)], [
        mesh(2, "Curtain", "Cube", ["RemoverCurtain"], pos=(0, 1.0, 0), scale=(0.96, 1.9, 0.06)),
        mesh(3, "PostLeft", "Cube", ["FrameWhite"], pos=(-0.5, 1.0, 0), scale=(0.06, 2.0, 0.12)),
        mesh(4, "PostRight", "Cube", ["FrameWhite"], pos=(0.5, 1.0, 0), scale=(0.06, 2.0, 0.12)),
        mesh(5, "Top", "Cube", ["FrameWhite"], pos=(0, 2.03, 0), scale=(1.08, 0.08, 0.14)),
    ], tag="ShadeObstacles")])


def track_piece_template():
    ids = Ids(10)
    L = PIECE_LENGTH
    parts = [
        obj(2, "PieceStart"),
        obj(3, "PieceEnd", transform=tf((0, 0, L))),
        mesh(ids.new(), "Floor", "Cube", ["TrackFloor"], pos=(0, -0.25, L / 2), scale=(2 * TRACK_HALF_WIDTH, 0.5, L)),
        # Curbs stand just clear of the floor's sides, so no faces share a plane.
        mesh(ids.new(), "CurbLeft", "Cube", ["TrackCurb"], pos=(-TRACK_HALF_WIDTH - 0.18, -0.1, L / 2),
             scale=(0.3, 0.8, L)),
        mesh(ids.new(), "CurbRight", "Cube", ["TrackCurb"], pos=(TRACK_HALF_WIDTH + 0.18, -0.1, L / 2),
             scale=(0.3, 0.8, L)),
    ]
    # Stripes float 7 mm above the floor, clear of depth precision far down the track: edge lines and dashed
    # lane lines.
    for x in (-TRACK_HALF_WIDTH + 0.2, TRACK_HALF_WIDTH - 0.2):
        parts.append(mesh(ids.new(), "EdgeLine", "Cube", ["TrackStripe"], pos=(x, 0.012, L / 2),
                          scale=(0.12, 0.01, L - 0.02)))
    for x in (-1.0, 1.0):
        for k in range(4):
            parts.append(mesh(ids.new(), "LaneDash", "Cube", ["TrackStripe"], pos=(x, 0.012, 1.25 + 5 * k),
                              scale=(0.1, 0.01, 2.5)))
    root = obj(1, "TrackPiece", [{"type": "Set", "startPoint": 2, "endPoint": 3, "maxDistanceForPlayer": 30}], parts)
    return scene("TrackPiece", [root])


def mountain_template():
    box = obj(10, "Box", [{"type": "Animator", "controllerFile": "MountainBox"}], [
        # The boxes stack straight up and the climber is put 1 before a box's origin, so the box's face stands
        # just behind that: the climber rises along the face instead of cutting into the boxes above.
        mesh(11, "Cube", "Cube", ["MountainBox"], pos=(0, 0.35, 0.35), scale=(5.6, 0.7, 1.6)),
        obj(13, "textShadow", [{"type": "TextMesh", "text": "10", "color": "#3A1F47B0", "characterSize": 0.8,
                                "fontSize": 48}], transform=tf((0.04, 0.27, -0.47))),
        obj(12, "text", [{"type": "TextMesh", "text": "10", "color": "#FFFFFFFF", "characterSize": 0.8,
                          "fontSize": 48}], transform=tf((0, 0.3, -0.49))),
    ], active=False)
    coins = [mesh(21 + k, f"Coin{k}", "Coin", ["Gold"], pos=(1.9, 0.1 + 0.11 * k, -0.8 + 0.03 * k), rot=(90, 0, 0),
                  scale=(0.7, 0.7, 0.7)) for k in range(3)]
    money = obj(20, "Money", children=coins, active=False)
    palettes = [["#FF7EB3FF", "#FFB8D4FF"], ["#B28DFFFF", "#D8C6FFFF"], ["#5EC8FFFF", "#AEE4FFFF"],
                ["#FFC94DFF", "#FFE6A3FF"]]
    # Five boxes to a band, the four colours in turn up the whole mountain.
    colour_data = [{"range": [5 * b, 5 * b + 4.5], "color": palettes[b % 4]} for b in range((MOUNTAIN_BOXES + 4) // 5)]
    root = obj(1, "Mountain", [{"type": "EndMountain", "prefabMoney": 20, "prefabBox": 10, "colorData": colour_data,
                                "noOfBox": MOUNTAIN_BOXES, "point": 30, "cameraZ": 12, "cameraSpeed": 12}],
               [box, money, obj(30, "CameraGoal", transform=tf((0, 4, -12)))])
    return scene("Mountain", [root])


def write_templates():
    write_json("templates/Lipstick.json", lipstick_template())
    write_json("templates/RunnerTuning.json", tuning_template())
    write_json("templates/Obstical.json", wall_template())
    write_json("templates/Obsticadl.json", hurdle_template())
    write_json("templates/ShadeObstacles.json", remover_template())
    write_json("templates/TrackPiece.json", track_piece_template())
    write_json("templates/Mountain.json", mountain_template())
    write_json("templates/InAppReview.json", in_app_review_template())


# ---------------------------------------------------------------------------------------------------------------
# Levels from their scripts.

OBSTACLE_TEMPLATES = {"wall": "Obstical", "bump": "Obsticadl", "gate": "ShadeObstacles"}
# Beat -> (template, footprint length along z, where the root stands from the footprint's near edge).
MACHINE_BEATS = {
    "shade": ("ShadeMachine", 1.0, 0.5),
    "shape": ("ShapeMachine", 1.0, 0.5),
    "rainbow": ("RainbowMachine", 1.0, 0.5),
    "case": ("HolderMachine", 1.8, 1.5),
    "arm": ("ArmMachine", 1.0, 0.5),
    "fire": ("FireMachine", 5.0, 4.5),
    "sell": ("SellingGate", 2.2, 1.1),
}


class LevelBuilder:
    def __init__(self, ids, index):
        self.ids = ids
        self.index = index
        self.lipsticks = []
        self.obstacles = []
        self.machines = []
        self.colour = 0

    def lipstick(self, x, z):
        colour = LIPSTICK_COLOURS[self.colour % len(LIPSTICK_COLOURS)]
        over = None
        if colour != "LipstickRed":
            over = [{"path": "Shape0", "type": "MeshRenderer", "fields": {"materials": [colour]}}]
        self.lipsticks.append(inst(self.ids.new(), "Lipstick", pos=(x, 0, z), overrides=over))

    def beat(self, verb, args, z):
        """Places one beat at z; returns its length along the track."""
        if verb == "line":
            x, n = float(args[0]), int(args[1])
            for k in range(n):
                self.lipstick(x, z + 1.2 * k)
            self.colour += 1
            return 1.2 * (n - 1) + 1
        if verb == "rows":
            k, xs = int(args[0]), [float(a) for a in args[1:]]
            for i in range(k):
                for x in xs:
                    self.lipstick(x, z + 1.4 * i)
                self.colour += 1
            return 1.4 * (k - 1) + 1
        if verb == "weave":
            n, a = int(args[0]), float(args[1])
            for k in range(n):
                self.lipstick(a * math.sin(k / (n - 1) * 2 * math.pi), z + 1.2 * k)
            self.colour += 1
            return 1.2 * (n - 1) + 1
        if verb == "gap":
            return float(args[0])
        if verb in MACHINE_BEATS:
            return self.machine(verb, args, z)
        if verb in OBSTACLE_TEMPLATES:
            x, w = float(args[0]), float(args[1])
            self.obstacles.append(inst(self.ids.new(), OBSTACLE_TEMPLATES[verb], pos=(x, 0, z + 0.5), scale=(w, 1, 1)))
            return 1
        raise SystemExit(f"level {self.index}: unknown beat \"{verb}\"")

    def machine(self, verb, args, z):
        """A machine whose footprint starts at z; returns the footprint's length."""
        template, depth, root_at = MACHINE_BEATS[verb]
        x = float(args[0])
        rot = None
        if verb == "shade":
            over = [{"type": "ShadeMachine", "fields": {"shadeId": int(args[1])}}]
        elif verb == "shape":
            over = [{"type": "ShadeMachine", "fields": {"shapeId": int(args[1])}},
                    {"path": "Sign", "type": "MeshFilter", "fields": {"mesh": f"LipstickColor{int(args[1])}"}}]
        elif verb == "rainbow":
            over = [{"type": "RainbowMachine", "fields": {"colorRange": [int(args[1]), int(args[2])]}}]
        elif verb == "case":
            over = None
            if len(args) > 1:
                over = [{"path": "Case", "type": "MeshRenderer", "fields": {"materials": args[1:]}}]
        elif verb == "arm":
            over = [{"type": "ArmMachine", "fields": {"noOfLipstickToGrap": int(args[1])}}]
            # The post stands at +x of the claw: turned round on the left half, so it stays by the curb.
            rot = (0, 180, 0) if x < 0 else None
        else:
            over = None
        self.machines.append(inst(self.ids.new(), template, pos=(x, 0, z + root_at), rot=rot, overrides=over))
        return depth

    def build(self, script):
        z = START_Z
        last_start, last_len = z, 0.0
        for line in script.strip().splitlines():
            words = line.split()
            if not words:
                continue
            together = words[0].startswith("+")
            verb = words[0].lstrip("+")
            at = last_start if together else z
            length = self.beat(verb, words[1:], at)
            if together:
                last_len = max(last_len, length)
            else:
                last_start, last_len = at, length
            z = last_start + last_len
        return z


def marker(id_, name, z):
    # Across the whole track and then some, so neither the runner nor a swinging lipstick can pass beside it.
    return obj(id_, name, [box_collider((2 * TRACK_HALF_WIDTH + 2, 4, 0.4), (0, 2, 0), trigger=True, static=True)],
               transform=tf((0, 0, z)))


def finish_line(ids, z):
    tiles = []
    n = 12
    w = 2 * TRACK_HALF_WIDTH / n
    for row in range(2):
        for i in range(n):
            if (i + row) % 2:
                continue
            x = -TRACK_HALF_WIDTH + w * (i + 0.5)
            tiles.append(mesh(ids.new(), "Tile", "Cube", ["FinishBlack"], pos=(x, 0.016, z + w * (row + 0.5)),
                              scale=(w, 0.01, w)))
    # The white squares between the black ones.
    tiles.append(mesh(ids.new(), "Band", "Cube", ["TrackStripe"], pos=(0, 0.01, z + w), scale=(2 * TRACK_HALF_WIDTH - 0.02, 0.01, 2 * w)))
    return obj(ids.new(), "FinishLine", children=tiles)


def build_level(index, script):
    ids = Ids(10000 * (index + 1))
    b = LevelBuilder(ids, index)
    end = b.build(script)
    face = index in FACE_LEVELS
    markers = [
        marker(ids.new(), "TrackEnd", end + TRACK_END_AFTER),
        marker(ids.new(), "StopCamera", end + STOP_CAMERA_AFTER),
    ]
    if face:
        # No "EndPoint": that one takes the carried lipsticks off the track, and the face wants them.
        finale = inst(ids.new(), "Face", pos=(0, 0, end + END_POINT_AFTER))
    elif index in PAINT_LEVELS:
        # No "EndPoint" either: the runner keeps its lipsticks, whose colours the painting takes.
        finale = inst(ids.new(), "PaintFinish", pos=(0, 0, end + END_POINT_AFTER))
    else:
        markers.append(marker(ids.new(), "EndPoint", end + END_POINT_AFTER))
        finale = inst(ids.new(), "Mountain", pos=(0, 0, end + MOUNTAIN_AFTER),
                      overrides=[{"type": "EndMountain", "fields": {"cam": CAMERA}}])
    machines = [obj(ids.new(), "Machines", children=b.machines)] if b.machines else []
    # The bulk of a level (its lipsticks, obstacles and machines) is a template that the level's LevelTrack
    # builds when the level is chosen; the ends and markers stay in the scene, where the mountain can point at
    # the scene's camera.
    course = scene(course_name(index), [obj(1, "Course", children=[
        obj(ids.new(), "Lipsticks", children=b.lipsticks),
        obj(ids.new(), "Obstacles", children=b.obstacles),
        *machines,
    ])])
    root = obj(LEVEL_IDS[index], f"Level{index}", [{"type": "LevelTrack", "track": course_name(index)}], children=[
        *markers,
        finish_line(ids, end + END_POINT_AFTER - 1.5),
        finale,
    ], active=False)
    return root, course, end + END_POINT_AFTER, len(b.lipsticks)


def course_name(index):
    # Entry 0 repeats level 1, so it shares level 1's course.
    return f"Level{max(index, 1)}Course"


# ---------------------------------------------------------------------------------------------------------------
# The hand-written parts of the "Game" scene.

MANAGER = 1
CAMERA = 2
LEVELS_ROOT = 3
# The opening's roots keep their ids; the later ones take a block of their own.
LEVEL_IDS = [10, 11, 12, 13, 14, 15] + [9000 + i for i in range(6, len(LEVELS))]
PLAYER_ROOT = 29
PLAYER = 30
MONEY_TAG = 31
MONEY_TEXT = 32
CAM_FINISH = 33
BODY = 34
TRACK = 80
SKY = 71
HUD = 210
SETTINGS_BUTTON = 220
SETTING_PAGE = 230
LEVEL_COMPLETED = 250
LEADERBOARD = 260
GIFT_BUTTON = 240
RESULT_PAGE = 245
TAP_TO_PLAY = 280
RETRY_AFTER_DEATH = 290
HAND_ICON = 270
TOP_BAR = 225
HOME_LINKS = 246


def manager():
    return obj(MANAGER, "GameManager", [{
        "type": "GameManager",
        "levels": LEVEL_IDS,
        "repeatFromLevel": REPEAT_FROM_LEVEL,
        "textLevelNo": 211,
        "textCurrency": 212,
        "cam": CAMERA,
        "listOfCurrencyAnimSale": [40, 41, 42],
        "currencyAnimFinish": 43,
        "levelCompletedPage": LEVEL_COMPLETED,
        "leaderboardUi": LEADERBOARD,
        "settingPage": SETTING_PAGE,
        "settingsButton": SETTINGS_BUTTON,
        "CurrentPlayer": PLAYER,
        "handIcon": HAND_ICON,
        "modeindex": 3,
        "currentSet": TRACK + PIECE_COUNT,
        "shadeColor": ["#E0115FFF", "#FF69B4FF", "#C71585FF", "#8B0000FF", "#FF7F50FF"],
        "shadeRimColor": ["#FFC0CBFF", "#FFE4E1FF", "#DB7093FF", "#B22222FF", "#FFA07AFF"],
        "effectObstacleHit": [50, 51, 52],
        "effectDecorateHit": [53, 54, 55],
    }])


def camera():
    # Behind and above the runner, looking down the track; the runner carries it forward.
    return obj(CAMERA, "Main Camera", [{"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.5,
                                         "farClipPlane": 260, "backgroundColor": "#9FDCF7FF"}],
               tag="MainCamera", transform=tf((0, 6.2, -9.5), (22, 0, 0)))


def sky():
    ids = Ids(100)
    clouds = []
    for i, (x, y, z, s) in enumerate([(-70, 14, 230, 16), (-25, 18, 240, 11), (30, 13, 235, 18), (85, 19, 245, 13),
                                       (-120, 16, 225, 14), (140, 12, 230, 15)]):
        clouds.append(mesh(ids.new(), f"Cloud{i}", "Sphere", ["Cloud"], pos=(x, y, z), scale=(s * 1.8, s * 0.55, s * 0.5)))
    # The ground around the track: well below the floor, so the two never meet.
    ground = mesh(ids.new(), "Ground", "Cube", ["Ground"], pos=(0, -1.2, 60), scale=(400, 1, 500))
    return obj(SKY, "Sky", [{"type": "SkyEffect"}], [ground, *clouds])


def player():
    s = RUNNER_SCALE
    body = obj(BODY, "Body", [blob_shadow(0.8 * s, 0.8 * s, 0.5)], children=[
        mesh(35, "Case", "LipstickCase", ["RunnerCase", "LipstickBand"], scale=(s, s, s)),
        *[mesh(36 + i, f"Shade{i}", f"LipstickColor{i}", ["RunnerShade"], scale=(s, s, s), active=(i == 0))
          for i in range(3)],
    ])
    runner = obj(PLAYER, "Player", [
        box_collider((0.36 * s, 0.95 * s, 0.36 * s), (0, 0.475 * s, 0)),
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
        {"type": "Animator", "controllerFile": "Runner"},
        {"type": "Player", "playerFeature": {"template": "RunnerTuning"}, "anim": PLAYER,
         "boundaryX": [-BOUNDARY_X, BOUNDARY_X], "cam": CAMERA, "moneyTag": MONEY_TAG, "camFinishPoint": CAM_FINISH,
         "textCurrentMoney": MONEY_TEXT, "mainPlayer": BODY, "renShade": [36, 37, 38], "renHolder": [35],
         "retryButton": RETRY_AFTER_DEATH},
        # Shown on the home screen: the runner stands at the start until the tap (Player waits for gameStart).
    ], [body, obj(CAM_FINISH, "CamFinishPoint", transform=tf((0, 3.2, -9), (25, 0, 0)))])
    return obj(PLAYER_ROOT, "PlayerRoot", children=[runner])


def track():
    pieces = [inst(TRACK + 1 + i, "TrackPiece", name=f"Piece{i}", pos=(0, 0, -30 + PIECE_LENGTH * i))
              for i in range(PIECE_COUNT)]
    return obj(TRACK, "Track", children=pieces)


def effects():
    def burst(id_, name, colour):
        return obj(id_, name, [{"type": "ParticleSystem", "duration": 0.6, "loop": False, "playOnAwake": True,
                                "startLifetime": 0.6, "startSpeed": 4, "startSize": 0.22, "startColor": colour,
                                "emissionRate": 0, "bursts": [{"time": 0, "count": 24}], "coneAngle": 70,
                                "gravity": 6, "maxParticles": 48}], active=False)
    return obj(4, "Effects", children=[
        *[burst(50 + i, f"ObstacleHit{i}", "#FF4FA3FF") for i in range(3)],
        *[burst(53 + i, f"DecorateHit{i}", "#FFE066FF") for i in range(3)],
    ])


FEEDBACK = 1000

# The game's answer to its events (FeedbackEffects): pools of short bursts, each sprayed upward. A pool's size is
# how many of its bursts can show at once; playAll pools fire every system together.
FEEDBACK_POOLS = [
    # name, count, playAll, colours, lifetime, speed, size, burst, cone, gravity
    ("Sparkle", 6, False, ["#FFF4B0FF"], 0.4, 3.0, 0.14, 14, 80, 0),
    ("Puff", 4, False, ["#FFFFFFFF"], 0.45, 2.2, 0.3, 18, 80, -1),
    ("Grab", 3, False, ["#FFD6F0FF"], 0.4, 3.5, 0.16, 16, 70, 2),
    ("Smoke", 3, False, ["#4A4450C8"], 0.9, 1.5, 0.45, 12, 30, -2),
    ("Embers", 3, False, ["#FF7A1AFF"], 0.6, 4.0, 0.1, 20, 60, 3),
    ("Coins", 4, False, ["#FFD233FF"], 0.6, 4.0, 0.2, 12, 40, 9),
    ("Confetti", 4, True, ["#FF4FA3FF", "#FFE066FF", "#4FD8FFFF", "#A45CFFFF"], 1.6, 6.0, 0.16, 40, 60, 4),
]


def feedback():
    ids = Ids(FEEDBACK + 1)
    pools, children = [], []
    for name, count, play_all, colours, life, speed, size, burst, cone, gravity in FEEDBACK_POOLS:
        systems = []
        for i in range(count):
            id_ = ids.new()
            systems.append(id_)
            children.append(obj(id_, f"{name}{i}", [{
                "type": "ParticleSystem", "duration": life, "loop": False, "playOnAwake": True,
                "startLifetime": life, "startSpeed": speed, "startSize": size, "startColor": colours[i % len(colours)],
                "emissionRate": 0, "bursts": [{"time": 0, "count": burst}], "coneAngle": cone, "gravity": gravity,
                "maxParticles": burst}], active=False, transform=tf(rot=(-90, 0, 0))))
        pools.append({"name": name, "systems": systems, "playAll": play_all})
    return obj(FEEDBACK, "Feedback", [{"type": "FeedbackEffects", "pools": pools}], children)


# Every kind of effect the game asks for, with its clip in assets/sounds and how loud it plays over the music.
SOUND_EFFECTS = [
    ("click", 0.6), ("sell", 0.7), ("collected", 0.6), ("lossLipstic", 0.8), ("shade", 0.7), ("shape", 0.7),
    ("fireMachineStart", 0.8), ("fireSound", 0.8), ("decorateStart", 0.7), ("decorate", 0.7), ("girlkiss", 1.0),
    ("girllaugh", 1.0), ("wowGirl", 1.0), ("success", 1.0),
]


# Six sources: a burst of pick-ups still leaves one free for the machine or the face that follows.
POOL = [7, 8, 9, 60, 61, 62]


def sound_manager():
    effects = [{"clipType": kind, "clip": kind, "volume": volume} for kind, volume in SOUND_EFFECTS]
    return obj(5, "SoundManager", [{"type": "SoundManager", "bg": 6, "bg1": "music1", "bg2": "music2",
                                    "soundData": effects, "listOfAudioSource": POOL}], [
        obj(6, "Music", [{"type": "AudioSource", "loop": True}]),
        *[obj(id_, f"Effect{i}", [{"type": "AudioSource"}]) for i, id_ in enumerate(POOL)],
    ])


# The pages' palette, shared with the level-complete and gift pages: a deep plum backdrop, yellow titles, a yellow
# primary button with dark type, pink secondary buttons with white type.
PAGE_BACK = "#1A0A24F2"
TITLE = "#FFE066FF"
PRIMARY, PRIMARY_TEXT = "#FFC629FF", "#3A2300FF"
SECONDARY, SECONDARY_TEXT = "#E8336EFF", "#FFFFFFFF"
# Pages grow into place when they open.
PAGE_MOTION = {"type": "PageMotion"}
# A round sprite drawn sliced: rounded corners at any size.
PANEL = "#3B1752FF"


def rounded(colour, corner, hit=True):
    return img(colour, "Circle", hit=hit, imageType="Sliced", sliceBorder=corner)


def panel(id_):
    """The page's rounded card behind its widgets: it stretches over the content, inset from its edges."""
    return obj(id_, "Panel", [rt((0, 0), (1, 1), size=(-40, -40)), rounded(PANEL, 70, hit=False)])


def page_button(id_, name, method, pos, caption, label_id, primary=False, target=MANAGER, size=(560, 130)):
    colour, ink = (PRIMARY, PRIMARY_TEXT) if primary else (SECONDARY, SECONDARY_TEXT)
    return obj(id_, name, [rt((0.5, 0.5), size=size, pos=pos), rounded(colour, 50),
                           button((target, method))], [label(label_id, caption, 54 if primary else 48, ink)])


def page_content(id_, children, design=(1000, 1400)):
    """A page's widgets, laid out around its centre and fitted into the safe area above the banner."""
    return obj(id_, "Content", [rt((0.5, 0.5), size=design), {"type": "FitToSafeArea", "designSize": list(design)}],
               children)


def switch_row(base, key, y):
    """A settings row: the name, and a switch that shows ON or OFF."""
    return obj(base, f"Row{key}", [rt((0.5, 0.5), size=(640, 120), pos=(0, y)), img("#FFFFFF1A", "White", hit=False)], [
        obj(base + 1, "Name", [rt((0, 0.5), size=(320, 110), pos=(190, 0)), text(key, 50, align="MiddleLeft")]),
        obj(base + 2, f"Switch{key}", [
            rt((1, 0.5), size=(220, 100), pos=(-125, 0)), img("#00000000"),
            button((base + 2, "SwitchClick")),
            {"type": "SwitchButton", "prefString": key, "imgOn": base + 3, "imgOff": base + 5},
        ], [
            obj(base + 3, "On", [fill_rt(), img("#3DDC84FF", hit=False)], [label(base + 4, "ON", 44)]),
            obj(base + 5, "Off", [fill_rt(), img("#8E8A99FF", hit=False)], [label(base + 6, "OFF", 44)]),
        ]),
    ])


def coin_batch(id_, name, coins=10):
    """Coin images that fly to the HUD's coin icon."""
    base = 400 + 20 * (id_ - 40)
    images = [obj(base + i, f"Coin{i}", [rt((0.5, 0.5), size=(70, 70)), img("#FFFFFFFF", "Coin", hit=False)],
                  active=False) for i in range(coins)]
    return obj(id_, name, [fill_rt(), {"type": "CurrencyAnimation", "listOfCurrencyImage": [o["id"] for o in images],
                                       "pointToGo": 213}], images)


def canvas():
    hud = obj(HUD, "HUD", [fill_rt(), {"type": "PinToSafeArea"}], [
        obj(211, "TextLevelNo", [rt((0.5, 1), size=(300, 90), pos=(0, -75)), text("LVL 1", 64)]),
        obj(213, "CoinIcon", [rt((1, 1), size=(70, 70), pos=(-265, -75)), img("#FFFFFFFF", "Coin", hit=False)]),
        obj(212, "TextCurrency", [rt((1, 1), size=(200, 90), pos=(-125, -75)),
                                  text("0", 52, align="MiddleLeft")]),
        *[coin_batch(40 + k, name) for k, name in enumerate(["CoinSale0", "CoinSale1", "CoinSale2", "CoinFinish"])],
    ])
    money_tag = obj(MONEY_TAG, "MoneyTag", [
        rt((0, 0), size=(190, 84)), img("#FF2E7EE6", "White", hit=False),
        {"type": "ScreenFollow", "target": PLAYER, "cam": CAMERA, "worldOffset": [0, 3.4, 0]},
    ], [
        obj(MONEY_TEXT, "MoneyText", [fill_rt(), text("0", 54)]),
    ])
    settings_button = obj(SETTINGS_BUTTON, "SettingsButton", [
        rt((0, 1), size=(110, 110), pos=(85, -75)), img("#FFFFFFFF", "Circle"),
        button((MANAGER, "ButtonPausePage"))], [label(221, "II", 46, "#B0165EFF")])
    setting_page = obj(SETTING_PAGE, "SettingPage", [fill_rt(), img(PAGE_BACK), PAGE_MOTION], [page_content(238, [
        panel(237),
        obj(239, "Title", [rt((0.5, 0.5), size=(700, 120), pos=(0, 520)), text("PAUSED", 88, TITLE)]),
        switch_row(300, "Sound", 340),
        switch_row(310, "Music", 200),
        switch_row(320, "Vibration", 60),
        page_button(231, "ButtonResume", "ButtonResumePage", (0, -130), "RESUME", 232, primary=True, size=(640, 150)),
        page_button(233, "ButtonRetry", "ButtonRetry", (0, -300), "Retry", 234),
        page_button(235, "ButtonMoreGames", "ButtonMoreGames", (0, -460), "More games", 236),
    ])], active=False)
    # Shown after a face end with three or more lipsticks.
    leaderboard = inst(LEADERBOARD, "Leaderboard", name="Leaderboard")
    leaderboard["active"] = False
    hand = obj(HAND_ICON, "HandIcon", [
        fill_rt(), {"type": "Animator", "controllerFile": "HandHint", "updateMode": "UnscaledTime"},
        # The run goes on under the hint: the tap that started it is the only press a run needs.
        {"type": "HandIcon", "rect": 271, "rectArrow": 272, "anim": HAND_ICON, "holdsGame": False},
    ], [
        obj(272, "Arrow", [rt((0.5, 0), size=(640, 80), pos=(0, 470)), text("<   DRAG TO STEER   >", 46)]),
        obj(271, "Hand", [rt((0.5, 0), size=(120, 120), pos=(0, 330)), img("#FFFFFFE6", "Circle", hit=False)], [
            obj(273, "Tip", [rt((0.5, 0.5), size=(60, 60)), img("#FF2E7EFF", "Circle", hit=False)]),
        ]),
    ], active=False)
    # A tap anywhere starts the run, or Space / Enter on the desktop.
    tap = obj(TAP_TO_PLAY, "ButtonTapToPlay", [
        fill_rt(), img("#00000000"),
        button((MANAGER, "TapToPlay"), (TAP_TO_PLAY, "Hide"), (GIFT_BUTTON, "Hide"), (HOME_LINKS, "Hide")),
        {"type": "ActiveToggle"}, {"type": "ButtonKeys", "keys": ["Space", "Return"]},
    ], [
        obj(281, "Label", [rt((0.5, 0.3), size=(900, 140)), text("TAP TO PLAY", 84)]),
    ])
    # The gift bar's page, from the home screen only: it goes with the tap-to-play area, under the pause button.
    gift = obj(GIFT_BUTTON, "GiftButton", [
        rt((0, 1), size=(110, 110), pos=(85, -205)), img("#FFFFFFFF", "Circle"),
        button((RESULT_PAGE, "Open")), {"type": "ActiveToggle"}], [label(241, "GIFT", 28, "#B0165EFF")])
    # The pause and gift buttons keep to the safe area with the HUD; later siblings of the tap-to-play area, so
    # they take presses over it.
    top_bar = obj(TOP_BAR, "TopBar", [fill_rt(), {"type": "PinToSafeArea"}], [settings_button, gift, home_links()])
    retry = obj(RETRY_AFTER_DEATH, "RetryAfterDeath", [fill_rt(), img(PAGE_BACK), PAGE_MOTION], [page_content(294, [
        panel(296),
        obj(291, "Title", [rt((0.5, 0.5), size=(800, 160), pos=(0, 260)), text("OOPS!", 120, TITLE)]),
        obj(295, "Hint", [rt((0.5, 0.5), size=(900, 80), pos=(0, 130)), text("No lipsticks left to take the hit", 44,
                                                                             "#FFFFFFCC")]),
        page_button(292, "ButtonRetry", "ButtonRetry", (0, -100), "RETRY", 293, primary=True, size=(640, 160)),
    ])], active=False)
    return obj(200, "Canvas", [
        {"type": "Canvas", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5},
        rt((0, 0), size=(0, 0)),
    ], [
        # Later siblings draw and take presses above earlier ones: the pause button stays usable over the
        # tap-to-play area, and the pages cover everything. The money tag draws over the HUD's flying coins, so
        # a sale's coins pass behind the amount rather than hide it.
        hud, money_tag, retry, hand, tap, top_bar, setting_page,
        # Its claim turns the finish point into screen pixels through the game's camera.
        inst(LEVEL_COMPLETED, "LevelCompletePage", name="LevelCompleted",
             overrides=[{"type": "LevelCompleted", "fields": {"cam": CAMERA}}]),
        inst(RESULT_PAGE, "ResultPage"),
        leaderboard,
    ])


def check_levels():
    """Every level after entry 0 brings its own beat list, and each end is used more than once."""
    seen = {}
    for i, script in enumerate(LEVELS[1:], start=1):
        beats = tuple(line.split()[0] for line in script.strip().splitlines() if line.split())
        if beats in seen:
            raise SystemExit(f"level {i} has the same beats as level {seen[beats]}")
        seen[beats] = i
    mountains = set(range(1, len(LEVELS))) - FACE_LEVELS - PAINT_LEVELS
    for name, group in (("face", FACE_LEVELS), ("painting", PAINT_LEVELS), ("mountain", mountains)):
        if len(group) < 2:
            raise SystemExit(f"only {len(group)} level(s) end at the {name}")
    if not 1 <= REPEAT_FROM_LEVEL < len(LEVELS):
        raise SystemExit(f"REPEAT_FROM_LEVEL {REPEAT_FROM_LEVEL} is not a level")


def game_scene():
    check_levels()
    levels = []
    for i, script in enumerate(LEVELS):
        root, course, length, count = build_level(i, script)
        levels.append(root)
        if i >= 1:
            write_json(f"templates/{course_name(i)}.json", course)
        print(f"Level{i}: {length:.0f} units, {length / FORWARD_SPEED:.0f} s, {count} lipsticks")
    return scene("Game", [
        manager(), camera(), obj(LEVELS_ROOT, "Levels", children=levels), player(), track(), sky(), effects(),
        feedback(), sound_manager(), canvas(),
    ])


def main():
    write_materials()
    write_animators()
    write_templates()
    write_json("scenes/Game.json", game_scene())
    write_json("scenes/scenes.json", {"scenes": ["Start", "Game", "MiniGame1Reward", "LipstickMiniGame1"]})


if __name__ == "__main__":
    main()
