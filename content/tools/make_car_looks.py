#!/usr/bin/env python3
"""Gives the three car templates their visible bodies.

Writes the body, wheel and trim meshes (content/meshes/cars/) and the car
materials (content/materials/cars/), and puts into each car template in
content/cars/ a "Body" child with the lofted body (paint, glass, underside),
head and tail lamps, a few character parts, and a tyre mesh under each
wheel's View. Physics is left as it is: only children without colliders are
added, and running it again replaces what it added before.

The body sits on the ground when the car rests on its wheels: the Body
child is lowered by the car's ride height (its root's height above flat
ground at rest, measured in the game).

Run it again after changing a look: python3 content/tools/make_car_looks.py
"""
import json
import os

import car_lamps
import looks_cars_a
import looks_ai_vehicles
import looks_cars_b

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..")

# Cross-sections along each car, front is +z, heights above the ground:
# (z, bottom, belt, roof, width, roof width), in metres.
CARS = {
    "Hatchback": {
        "ride": 0.383,          # m, root above the ground at rest
        "paint": "PaintRed",
        "sections": [
            (-1.95, 0.30, 0.84, 0.84, 1.54, 1.24),
            (-1.83, 0.22, 0.98, 0.98, 1.64, 1.44),
            (-1.62, 0.20, 1.00, 1.26, 1.64, 1.28),
            (-1.28, 0.20, 1.00, 1.42, 1.64, 1.20),
            (0.22, 0.20, 0.98, 1.42, 1.64, 1.20),
            (0.92, 0.20, 0.92, 0.96, 1.64, 1.42),
            (1.66, 0.23, 0.80, 0.80, 1.62, 1.38),
            (1.95, 0.30, 0.62, 0.62, 1.52, 1.24),
        ],
        "bevel": 0.07,
        "wheel": {"width": 0.2, "rim": 0.19, "segments": 14, "rimColor": [0.82, 0.83, 0.86, 1]},
        "head": {"x": 0.52, "y": 0.52, "z": 1.92},
        "tail": {"x": 0.56, "y": 0.74, "z": -1.94},
        # Panel cuts along z, m: bonnet back edge, front and rear bumper
        # depth, front door, boot lid (here the tailgate's top) front edge.
        "panels": {"bonnet": 0.92, "bumpers": (0.3, 0.2), "door": (-0.35, 0.85), "boot": -1.62},
        "extras": [
            # A roof spoiler over the hatch.
            ("RoofSpoiler", "HatchSpoiler", "Paint", [0, 1.46, -1.4], [0, 0, 0]),
        ],
    },
    "SportsCar": {
        "ride": 0.393,
        "paint": "PaintYellow",
        "sections": [
            (-2.25, 0.32, 0.76, 0.76, 1.60, 1.30),
            (-2.10, 0.22, 0.86, 0.86, 1.72, 1.48),
            (-1.55, 0.18, 0.86, 0.92, 1.74, 1.40),
            (-0.85, 0.17, 0.84, 1.20, 1.74, 1.12),
            (0.05, 0.17, 0.82, 1.20, 1.74, 1.12),
            (0.72, 0.17, 0.76, 0.80, 1.74, 1.46),
            (1.80, 0.19, 0.62, 0.62, 1.72, 1.40),
            (2.25, 0.26, 0.44, 0.44, 1.60, 1.20),
        ],
        "bevel": 0.08,
        "wheel": {"width": 0.26, "rim": 0.23, "segments": 16, "rimColor": [0.16, 0.16, 0.18, 1]},
        "head": {"x": 0.55, "y": 0.37, "z": 2.22},
        "tail": {"x": 0.58, "y": 0.66, "z": -2.24},
        "panels": {"bonnet": 0.72, "bumpers": (0.3, 0.25), "door": (-0.75, 0.65), "boot": -1.6},
        "extras": [
            ("Wing", "SportsWing", "Under", [0, 1.04, -1.98], [-4, 0, 0]),
            ("WingPostL", "SportsWingPost", "Under", [-0.55, 0.94, -1.98], [0, 0, 0]),
            ("WingPostR", "SportsWingPost", "Under", [0.55, 0.94, -1.98], [0, 0, 0]),
            ("Stripe", "SportsStripe", "Stripe", [0, 0.715, 1.25], [7.4, 0, 0]),
        ],
    },
    "Pickup": {
        "ride": 0.514,
        "paint": "PaintBlue",
        "sections": [
            (-2.65, 0.46, 1.06, 1.06, 1.76, 1.62),
            (-2.56, 0.40, 1.12, 1.12, 1.80, 1.70),
            (-0.78, 0.40, 1.12, 1.12, 1.80, 1.70),
            (-0.72, 0.40, 1.12, 1.80, 1.80, 1.50),
            (0.52, 0.40, 1.12, 1.82, 1.80, 1.50),
            (1.06, 0.40, 1.10, 1.16, 1.80, 1.64),
            (2.30, 0.42, 1.04, 1.04, 1.80, 1.62),
            (2.65, 0.48, 0.88, 0.88, 1.74, 1.50),
        ],
        "bevel": 0.06,
        "wheel": {"width": 0.3, "rim": 0.24, "segments": 16, "rimColor": [0.9, 0.9, 0.88, 1]},
        "head": {"x": 0.62, "y": 0.76, "z": 2.63},
        "tail": {"x": 0.72, "y": 0.92, "z": -2.63},
        "panels": {"bonnet": 1.06, "bumpers": (0.3, 0.3), "door": (-0.6, 0.95), "boot": -0.85,
                   "bootExtras": ["BedLiner"]},
        "extras": [
            ("BedLiner", "PickupBed", "Under", [0, 1.115, -1.66], [0, 0, 0]),
            ("RollBar", "PickupRollBar", "Under", [0, 1.5, -0.92], [0, 0, 0]),
            ("RollPostL", "PickupRollPost", "Under", [-0.75, 1.31, -0.92], [0, 0, 0]),
            ("RollPostR", "PickupRollPost", "Under", [0.75, 1.31, -0.92], [0, 0, 0]),
            ("Grille", "PickupGrille", "Under", [0, 0.66, 2.64], [0, 0, 0]),
        ],
    },
}

PAINTS = {
    "PaintRed": [0.86, 0.17, 0.14, 1],
    "PaintYellow": [0.97, 0.75, 0.1, 1],
    "PaintBlue": [0.17, 0.43, 0.86, 1],
    "PaintWhite": [0.93, 0.93, 0.91, 1],
    "PaintGreen": [0.2, 0.66, 0.36, 1],
    "PaintOrange": [0.98, 0.5, 0.12, 1],
    "PaintPurple": [0.5, 0.3, 0.78, 1],
}

# Trim parts: (generator fields) under content/meshes/cars/.
PARTS = {
    "HatchSpoiler": {"generator": "roundedBox", "size": [1.3, 0.05, 0.34], "bevel": 0.02},
    "SportsWing": {"generator": "roundedBox", "size": [1.62, 0.05, 0.34], "bevel": 0.02},
    "SportsWingPost": {"generator": "box", "size": [0.06, 0.18, 0.14]},
    "SportsStripe": {"generator": "box", "size": [0.3, 0.02, 0.9],
                     "color": [0.1, 0.1, 0.12, 1]},
    "PickupBed": {"generator": "box", "size": [1.58, 0.02, 1.76]},
    "PickupRollBar": {"generator": "roundedBox", "size": [1.62, 0.09, 0.09], "bevel": 0.02},
    "PickupGrille": {"generator": "roundedBox", "size": [0.8, 0.28, 0.06], "bevel": 0.02},
    "PickupRollPost": {"generator": "box", "size": [0.09, 0.38, 0.09]},
    "Lamp": {"generator": "roundedBox", "size": [0.34, 0.12, 0.08], "bevel": 0.025,
             "color": [1, 1, 1, 1]},
}

looks_cars_a.merge(CARS, PAINTS, PARTS)

# The computer-only vehicles' looks.
CARS.update(looks_ai_vehicles.CARS)
PAINTS.update(looks_ai_vehicles.PAINTS)
PARTS.update(looks_ai_vehicles.PARTS)
# More player cars, in the same formats.
CARS.update(looks_cars_b.CARS)
PAINTS.update(looks_cars_b.PAINTS)
PARTS.update(looks_cars_b.PARTS)


# Dents need vertices where cars are hit: no body face edge is longer, m.
MAX_EDGE = 0.15
# Ring edges of the loft (see engine/render/car_body_mesh.h): 1..3 the left
# side up to the window line, 3..7 the bonnet or boot flat, 7..9 the right
# side, 8..2 (through the underside) the lower nose or tail.
TOP, LEFT, RIGHT, LOWER = (3, 7), (1, 3), (7, 9), (8, 2)


def r3(v):
    return round(v, 3)


def section_at(look, z):
    """The loft's cross-section at z, interpolated: (bottom, belt, top, width, topWidth)."""
    secs = look["sections"]
    for a, b in zip(secs, secs[1:]):
        if a[0] <= z <= b[0]:
            t = (z - a[0]) / (b[0] - a[0])
            return [x + (y - x) * t for x, y in zip(a[1:], b[1:])]
    return list((secs[0] if z < secs[0][0] else secs[-1])[1:])


def hinge(anchor, axis, lo, hi, spring=None):
    j = {"hingeAnchor": [r3(a) for a in anchor], "hingeAxis": axis, "useLimits": True,
         "minLimit": lo, "maxLimit": hi, "bounciness": 0.1}
    if spring:
        j.update({"useSpring": True, "springTargetPosition": spring[0],
                  "springForce": spring[1], "springDamper": spring[2]})
    return j


def panels(look):
    """Bonnet, bumpers, front doors and boot lid, cut from the loft.

    Each: name, the cut for the body recipe, its origin on the body (the
    panel object's position), a box collider, hinges, the points where it
    senses damage, its mass and how much damage wears it loose.
    """
    data = look["panels"]
    zr, zf = look["sections"][0][0], look["sections"][-1][0]
    front_depth, rear_depth = data["bumpers"]
    out = []

    def add(name, z0, z1, edges, cap, origin, size, joints, checks, mass, loose, kind):
        out.append({"name": name, "kind": kind,
                    "cut": {"z0": r3(z0), "z1": r3(z1), "firstEdge": edges[0],
                            "lastEdge": edges[1], "cap": cap},
                    "origin": [r3(v) for v in origin], "size": [r3(v) for v in size],
                    "joints": joints, "checks": [[r3(v) for v in c] for c in checks],
                    "mass": mass, "loose": loose})

    zb = data["bonnet"]
    zm = (zb + zf) / 2
    b, belt, top, w, tw = section_at(look, zm)
    add("Bonnet", zb, zf, TOP, 0, (0, belt, zm), (tw, 0.05, zf - zb),
        # Hinged at the back edge; a bent bonnet springs part way open.
        [hinge((0, 0, zb - zm), [1, 0, 0], -50, 0, (-28, 400, 40))],
        [(0, 0, zf - zm), (0, 0, 0), (-tw / 3, 0, zf - zm), (tw / 3, 0, zf - zm)], 14, 9, "bonnet")
    for name, z0, z1, cap in (("BumperF", zf - front_depth, zf, 1),
                              ("BumperR", zr, zr + rear_depth, -1)):
        zm = (z0 + z1) / 2
        b, belt, top, w, tw = section_at(look, zm)
        y = (b + belt) / 2
        # Hangs from one end or the other.
        ends = [hinge((sx * w * 0.45, 0, 0), [0, 0, 1], -35, 35) for sx in (-1, 1)]
        add(name, z0, z1, LOWER, cap, (0, y, zm), (w, belt - b, z1 - z0), ends,
            [(0, 0, cap * (z1 - z0) / 2), (-w * 0.35, 0, 0), (w * 0.35, 0, 0)], 7, 7, "bumper")
    d0, d1 = data["door"]
    zm = (d0 + d1) / 2
    b, belt, top, w, tw = section_at(look, zm)
    for name, sx, edges in (("DoorL", -1, LEFT), ("DoorR", 1, RIGHT)):
        # Hinged at the front edge, swinging out.
        lo, hi = (-70, 0) if sx < 0 else (0, 70)
        add(name, d0, d1, edges, 0, (sx * w / 2, (b + belt) / 2, zm), (0.08, belt - b, d1 - d0),
            [hinge((0, 0, d1 - zm), [0, 1, 0], lo, hi)],
            [(0, 0, 0), (0, 0, (d1 - d0) * 0.4), (0, 0, -(d1 - d0) * 0.4)], 22, 14, "door")
    zb = data["boot"]
    zm = (zr + zb) / 2
    b, belt, top, w, tw = section_at(look, zm)
    add("BootLid", zr, zb, TOP, 0, (0, belt, zm), (tw, 0.05, zb - zr),
        [hinge((0, 0, zb - zm), [1, 0, 0], 0, 50)],
        [(0, 0, 0), (0, 0, zr - zm)], 10, 8, "boot")
    return out


def panel_child(car, look, p, children):
    """The panel object under Body: its mesh, the collider it gets once loose, its hinge."""
    comps = [renderer(car + p["name"], [look["paint"], "Glass", "Under"]),
             {"type": "BoxCollider", "enabled": False, "size": p["size"]},
             {"type": "DetachableObject", "Mass": p["mass"], "LooseForce": p["loose"],
              "BreakForce": 6000, "Joints": p["joints"], "DamageCheckPoints": p["checks"],
              "SetNewLayerAfterDetach": True, "LayerAfterDetach": 0}]
    if p["kind"] == "door":
        comps.append({"type": "GlassDO", "Health": 12, "GlassMaterialIndex": 1,
                      "BrokenGlassMaterial": {"asset": "materials/cars/GlassBroken"}})
    return {"name": p["name"], "position": p["origin"], "components": comps,
            "children": children}


def lamp(name, pos, origin, mat):
    return {"name": name, "position": [r3(a - b) for a, b in zip(pos, origin)],
            "components": [renderer("Lamp", [mat], False),
                           {"type": "GlassDO", "Health": 4,
                            "BrokenGlassMaterial": {"asset": f"materials/cars/{mat}Broken"}}]}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def mesh_asset(fields):
    return {"type": "Mesh", "fields": fields}


def material(color, **extra):
    fields = {"vertexColors": False, "color": color}
    fields.update(extra)
    return {"type": "Material", "fields": fields}


def renderer(mesh, materials, shadows=True):
    return {"type": "MeshRenderer", "mesh": {"asset": f"meshes/cars/{mesh}"},
            "materials": [{"asset": f"materials/cars/{m}"} for m in materials],
            "castShadows": shadows}


def write_assets():
    mats = os.path.join(CONTENT, "materials", "cars")
    for name, color in PAINTS.items():
        write(os.path.join(mats, name + ".asset.json"), material(color, specular=0.6))
    write(os.path.join(mats, "Glass.asset.json"), material([0.1, 0.15, 0.22, 1], specular=0.95))
    write(os.path.join(mats, "Under.asset.json"), material([0.11, 0.11, 0.12, 1]))
    write(os.path.join(mats, "Stripe.asset.json"), material([0.1, 0.1, 0.12, 1], specular=0.4))
    write(os.path.join(mats, "Tyre.asset.json"), {"type": "Material", "fields": {"specular": 0.1}})
    write(os.path.join(mats, "Headlamp.asset.json"),
          material([1, 0.97, 0.86, 1], emission=[1.3, 1.25, 1.05, 1]))
    write(os.path.join(mats, "TailLamp.asset.json"),
          material([0.6, 0.05, 0.04, 1], emission=[0.45, 0.03, 0.02, 1]))
    # What a lamp or window looks like once broken.
    write(os.path.join(mats, "HeadlampBroken.asset.json"), material([0.2, 0.2, 0.21, 1]))
    write(os.path.join(mats, "TailLampBroken.asset.json"), material([0.22, 0.06, 0.05, 1]))
    write(os.path.join(mats, "GlassBroken.asset.json"),
          material([0.5, 0.55, 0.6, 1], specular=0.3))
    meshes = os.path.join(CONTENT, "meshes", "cars")
    for name, fields in PARTS.items():
        write(os.path.join(meshes, name + ".asset.json"), mesh_asset(fields))
    for car, look in CARS.items():
        sections = [{"z": z, "bottom": b, "belt": belt, "top": top, "width": w, "topWidth": tw}
                    for (z, b, belt, top, w, tw) in look["sections"]]
        body = {"generator": "carBody", "bevel": look["bevel"], "sections": sections,
                "maxEdge": MAX_EDGE, "panels": [p["cut"] for p in panels(look)]}
        write(os.path.join(meshes, car + "Body.asset.json"), mesh_asset(body))
        for k, p in enumerate(panels(look)):
            write(os.path.join(meshes, car + p["name"] + ".asset.json"),
                  mesh_asset(dict(body, panel=k, origin=p["origin"])))


def wheel_mesh(car, radius):
    w = CARS[car]["wheel"]
    write(os.path.join(CONTENT, "meshes", "cars", car + "Wheel.asset.json"), mesh_asset({
        "generator": "wheel", "radius": radius, "width": w["width"], "segments": w["segments"],
        "rimRadius": w["rim"], "color": [0.14, 0.14, 0.15, 1], "accentColor": w["rimColor"]}))


VISUAL = {"Body"}


def dress(car):
    path = os.path.join(CONTENT, "cars", car + ".template.json")
    with open(path) as f:
        t = json.load(f)
    look = CARS[car]
    ride = look["ride"]
    t["children"] = [c for c in t["children"] if c["name"] not in VISUAL]

    body_children = []
    cut = {p["name"]: p for p in panels(look)}
    on_panel = {name: [] for name in cut}
    # The lamps sit on the bumpers: a loose bumper breaks them.
    for side, sx in (("L", -1), ("R", 1)):
        h, tl = look["head"], look["tail"]
        on_panel["BumperF"].append(lamp("Headlamp" + side, [sx * h["x"], h["y"], h["z"]],
                                        cut["BumperF"]["origin"], "Headlamp"))
        on_panel["BumperR"].append(lamp("TailLamp" + side, [sx * tl["x"], tl["y"], tl["z"]],
                                        cut["BumperR"]["origin"], "TailLamp"))
    for name, mesh, mat, pos, rot in look["extras"]:
        mat_name = look["paint"] if mat == "Paint" else mat
        child = {"name": name, "position": pos, "rotation": rot,
                 "components": [renderer(mesh, [mat_name])]}
        panel = look["panels"].get("onPanel", {}).get(name)
        if name in look["panels"].get("bootExtras", []):
            panel = "BootLid"
        elif name in look["panels"].get("bonnetExtras", []):
            # Goes with the bonnet when it springs open or comes off.
            panel = "Bonnet"
        if panel:
            child["position"] = [r3(a - b) for a, b in zip(pos, cut[panel]["origin"])]
            on_panel[panel].append(child)
        else:
            body_children.append(child)
    car_lamps.dress(t, look, on_panel, {name: p["origin"] for name, p in cut.items()})
    for name, p in cut.items():
        body_children.append(panel_child(car, look, p, on_panel[name]))
    body = {"name": "Body", "position": [0, -ride, 0],
            "components": [renderer(car + "Body", [look["paint"], "Glass", "Under"])],
            "children": body_children}
    t["children"].append(body)

    radius = None
    for child in t["children"]:
        wheel = next((c for c in child.get("components", []) if c["type"] == "WheelCollider"), None)
        if not wheel:
            continue
        radius = wheel["radius"]
        outward = -1 if child["position"][0] < 0 else 1
        for view in child.get("children", []):
            if view["name"] != "View":
                continue
            # A little out from the wheel's centre so the tyre fills the arch.
            view["children"] = [{"name": "Tyre", "position": [outward * 0.03, 0, 0],
                                 "components": [renderer(car + "Wheel", ["Tyre"])]}]
    wheel_mesh(car, radius)

    for comp in t["components"]:
        if comp["type"] == "CarController":
            comp["BaseViews"] = ["Body"]
    write(path, t)


def main():
    write_assets()
    car_lamps.write_assets()
    for car in CARS:
        dress(car)
    print("dressed " + ", ".join(CARS))


if __name__ == "__main__":
    main()
