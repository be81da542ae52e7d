"""Helpers every scene and template generator shares, so they all write the same text for the same data."""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")


def r(v):
    """Rounds for the file: stable text and no float noise."""
    v = round(v, 4)
    return int(v) if v == int(v) else v


def vec(*v):
    return [r(x) for x in v]


def transform(pos=None, rot=None, scale=None):
    """A transform block with only the parts given."""
    t = {}
    if pos is not None:
        t["position"] = vec(*pos)
    if rot is not None:
        t["rotation"] = vec(*rot)
    if scale is not None:
        t["scale"] = vec(*scale)
    return t


def placed_obj(id_, name, comps=None, children=None, pos=None, rot=None, scale=None, active=True, tag=None,
               layer=None):
    """A scene object with its transform given as position, rotation and scale; unset parts are left out."""
    o = {"id": id_, "name": name}
    if tag is not None:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if not active:
        o["active"] = False
    t = transform(pos, rot, scale)
    if t:
        o["transform"] = t
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def write_json(rel, data):
    """Writes a file under assets/ the way the loader's tests and the byte-for-byte check expect."""
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        json.dump(data, f, indent=1)
        f.write("\n")
