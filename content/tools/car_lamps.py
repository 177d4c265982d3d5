"""The cars' working lamps, for make_car_looks.py: headlights with a beam,
brake lamps that glow up and fade out, reversing lamps and amber turn
signals, each a breakable LightObject, and the car's CarLighting that runs
them. Each lamp's mesh renderer carries its unlit look; the LightObject
swaps in (or fades up) the lit material.

dress(template, look, on_panel, origins) puts the lamps on the bumper panels
and the CarLighting on the car; running it again gives the same file.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..")

# name: (colour, emission); the unlit looks have no emission.
MATERIALS = {
    "HeadlampOff": ([0.78, 0.8, 0.82, 1], None),
    "BrakeLamp": ([0.75, 0.06, 0.05, 1], [1.4, 0.08, 0.05, 1]),
    "SignalOff": ([0.55, 0.33, 0.08, 1], None),
    "Signal": ([1, 0.62, 0.12, 1], [2.2, 1.1, 0.15, 1]),
    "ReverseOff": ([0.7, 0.72, 0.74, 1], None),
    "Reverse": ([1, 1, 1, 1], [1.6, 1.6, 1.6, 1]),
}
SMALL_LAMP = {"generator": "roundedBox", "size": [0.15, 0.09, 0.08], "bevel": 0.02,
              "color": [1, 1, 1, 1]}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def write_assets():
    for name, (colour, emission) in MATERIALS.items():
        fields = {"vertexColors": False, "color": colour}
        if emission:
            fields["emission"] = emission
        write(os.path.join(CONTENT, "materials", "cars", name + ".asset.json"),
              {"type": "Material", "fields": fields})
    write(os.path.join(CONTENT, "meshes", "cars", "LampSmall.asset.json"),
          {"type": "Mesh", "fields": SMALL_LAMP})


def mat(name):
    return {"asset": "materials/cars/" + name}


def lamp(name, pos, mesh, off, on, kind, parent, broken, soft=False, beam=None):
    comps = [{"type": "MeshRenderer", "mesh": {"asset": "meshes/cars/" + mesh},
              "materials": [mat(off)], "castShadows": False},
             {"type": "LightObject", "CarLightType": kind, "OnLightMaterial": mat(on),
              "BrokenGlassMaterial": mat(broken), "IsSoftSwitch": soft, "Health": 20}]
    node = {"name": name, "position": pos, "components": comps}
    if beam:
        comps[1]["LightGO"] = "Body/" + parent + "/" + name + "/Beam"
        node["children"] = [beam]
    return node


def headlight_beam():
    return {"name": "Beam", "position": [0, 0, 0.1], "rotation": [7, 0, 0],
            "components": [{"type": "Light", "lightType": "Spot", "color": [1, 0.95, 0.85, 1],
                            "intensity": 2.2, "range": 45, "spotAngle": 62}]}


def dress(template, look, on_panel, origins):
    """Puts the lamps on the bumpers (a loose bumper breaks them): front lamps on
    "BumperF", rear ones on "BumperR", positions relative to each panel's origin,
    replacing any lamp of the same name already there."""
    h, t = look["head"], look["tail"]

    def at(panel, pos):
        return [round(a - b, 3) for a, b in zip(pos, origins[panel])]

    lamps = {"BumperF": [], "BumperR": []}
    for side, sx in (("L", -1), ("R", 1)):
        turn = "TurnLeft" if sx < 0 else "TurnRight"
        f, r = "BumperF", "BumperR"
        lamps[f].append(lamp("Headlamp" + side, at(f, [sx * h["x"], h["y"], h["z"]]), "Lamp",
                             "HeadlampOff", "Headlamp", "Main", f, "HeadlampBroken",
                             beam=headlight_beam()))
        lamps[f].append(lamp("SignalF" + side, at(f, [sx * (h["x"] - 0.27), h["y"], h["z"]]),
                             "LampSmall", "SignalOff", "Signal", turn, f, "HeadlampBroken"))
        lamps[r].append(lamp("TailLamp" + side, at(r, [sx * t["x"], t["y"], t["z"]]), "Lamp",
                             "TailLamp", "BrakeLamp", "Brake", r, "TailLampBroken", soft=True))
        lamps[r].append(lamp("SignalR" + side, at(r, [sx * (t["x"] - 0.27), t["y"], t["z"]]),
                             "LampSmall", "SignalOff", "Signal", turn, r, "TailLampBroken"))
        lamps[r].append(lamp("Reverse" + side, at(r, [sx * t["x"], t["y"] - 0.12, t["z"]]),
                             "LampSmall", "ReverseOff", "Reverse", "Reverse", r, "HeadlampBroken"))
    for panel, records in lamps.items():
        names = {rec["name"] for rec in records}
        on_panel[panel][:] = records + [c for c in on_panel[panel] if c["name"] not in names]
    template["components"] = [c for c in template["components"] if c["type"] != "CarLighting"]
    template["components"].append({"type": "CarLighting"})
