"""Helpers the content tools share: JSON written the way the repository keeps
it, PNG sprites drawn from a pixel function (no image library needed), and
the UI records (rect transforms, labels, buttons) scenes and templates use.
"""
import json
import math
import os
import struct
import zlib


def write_json(path, data, indent=1):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        if indent is None:
            f.write(compact(data))
        else:
            json.dump(data, f, indent=indent)
        f.write("\n")


def compact(v, depth=0):
    """Objects one key a line; lists of numbers a few dozen to a line."""
    pad = " " * (depth + 1)
    if isinstance(v, dict):
        if not v:
            return "{}"
        items = [pad + json.dumps(k) + ": " + compact(x, depth + 1) for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * depth + "}"
    if isinstance(v, list):
        if all(not isinstance(x, (dict, list)) for x in v):
            if len(v) <= 24:
                return json.dumps(v)
            rows = [", ".join(json.dumps(x) for x in v[i:i + 24]) for i in range(0, len(v), 24)]
            return "[\n" + ",\n".join(pad + r for r in rows) + "\n" + " " * depth + "]"
        if all(isinstance(x, list) and all(not isinstance(y, (dict, list)) for y in x) for x in v):
            rows = [", ".join(json.dumps(x) for x in v[i:i + 6]) for i in range(0, len(v), 6)]
            return "[\n" + ",\n".join(pad + r for r in rows) + "\n" + " " * depth + "]"
        return "[\n" + ",\n".join(pad + compact(x, depth + 1) for x in v) + "\n" + " " * depth + "]"
    return json.dumps(v)


def png(path, w, h, pixel):
    rows = b""
    for y in range(h):
        row = bytearray([0])
        for x in range(w):
            row += bytes(pixel(x + 0.5, y + 0.5))
        rows += bytes(row)
    data = b"\x89PNG\r\n\x1a\n"
    for tag, body in ((b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)),
                      (b"IDAT", zlib.compress(rows, 9)), (b"IEND", b"")):
        data += struct.pack(">I", len(body)) + tag + body
        data += struct.pack(">I", zlib.crc32(tag + body) & 0xffffffff)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def rounded_rect_sdf(x, y, w, h, r):
    qx = abs(x - w / 2) - (w / 2 - r)
    qy = abs(y - h / 2) - (h / 2 - r)
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def button_pixel(sdf_value, y, h):
    """White fill with a brighter rim and a soft top-light; alpha carries the shape."""
    if sdf_value > 1.0:
        return (255, 255, 255, 0)
    edge = max(0.0, min(1.0, 0.5 - sdf_value))
    rim = 1.0 if sdf_value > -7 else 0.0
    light = 0.72 + 0.18 * (1 - y / h)
    a = (1.0 if rim else light) * edge
    v = int(255 * (1.0 if rim else 0.93))
    return (v, v, v, int(255 * a))


def rect(anchor, pos, size, pivot=(0.5, 0.5)):
    return {"anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def label(text, size, colour=(1, 1, 1, 0.95)):
    return {"name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            "components": [{"type": "UIText", "text": text, "fontSize": size,
                            "alignment": "MiddleCenter", "wrap": False, "color": list(colour)}]}


def button(path, kind, anchor, pos, size, sprite, tint, text, text_size, pressed=None,
           sprite_dir="ui/level1"):
    """A button whose image is `sprite_dir/sprite`, tinted, with a centred label."""
    name = path.rsplit("/", 1)[-1]
    tint = list(tint)
    return {"name": name, "rect": rect(anchor, pos, size),
            "components": [{"type": "UIImage", "sprite": sprite_dir + "/" + sprite, "color": tint},
                           {"type": kind, "targetGraphic": path, "normalColor": [1, 1, 1, 1],
                            "highlightedColor": [1, 1, 1, 1], "pressedColor": [1.3, 1.3, 1.3, 1.4]}],
            "children": [label(text, text_size)]}
