#!/usr/bin/env python3
"""The vehicles only computer drivers drive: a police patrol saloon, a traffic
saloon, a traffic van and a farm tractor (content/cars/<Name>.template.json).

Each gets its chassis here: mass, collider, engine, gearbox, wheels and
brakes, derived from a player car's template so the rest of the rig (damage,
lamps' lighting, trailer hitch) stays the same. The saloons and the van get
their bodies from make_car_looks.py (looks in looks_ai_vehicles.py) and
their sound and effects from make_car_effects.py; the tractor wears the
farm tractor's meshes and is finished here. None of them is in the garage.

Which driver each takes, added by the level that places it:
    PoliceCar      PursuitAIControl, ai/PursuitAI_Default (chases its target)
    TrafficSaloon  RaceAIControl, ai/RaceAI_Traffic (keeps to 50 km/h, no racing)
    TrafficVan     RaceAIControl, ai/RaceAI_Traffic
    Tractor        RaceAIControl, ai/RaceAI_Tractor (25 km/h at most)

Run all three after changing a chassis:
    python3 content/tools/make_ai_vehicles.py && python3 content/tools/make_car_looks.py \
        && python3 content/tools/make_car_effects.py
"""
import copy
import json
import os

import car_lamps

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..")

# The parts the looks and effects tools add; made again after this one.
DRESSING = {"Body", "Sound", "Effects"}

# name: base template, mass (kg), collider (size, centre), engine and gearbox
# changes, wheels {x, front z, rear z, radius, rear radius, suspension
# (distance, spring, damper), brakes (front, rear) N·m, drive "front"/"rear"},
# centre of mass, engine damage point, tow hitch z.
CHASSIS = {
    "PoliceCar": {
        "base": "Hatchback", "mass": 1480, "size": [1.82, 1.05, 4.75], "centre": [0, 0.62, 0],
        "engine": {"MaxMotorTorque": 300, "MaxRPM": 6900, "CutOffRPM": 6700,
                   "TargetCutOffRPM": 6300, "RPMToNextGear": 5600},
        "gearbox": {"GearsRatio": [3.3, 2.1, 1.52, 1.18, 0.94, 0.78], "MainRatio": 3.9},
        "wheels": {"x": 0.79, "front": 1.45, "rear": -1.4, "radius": 0.33,
                   "suspension": (0.2, 44000, 4200), "brakes": (1500, 700), "drive": "rear"},
        "com": [0, 0.18, 0.15], "engineAt": [0, 0.5, 1.6], "hitch": -2.45,
        "drag": (0.31, 2.2),
    },
    "TrafficSaloon": {
        "base": "Hatchback", "mass": 1380, "size": [1.8, 1.02, 4.6], "centre": [0, 0.6, 0],
        "engine": {"MaxMotorTorque": 190, "MaxRPM": 6200, "CutOffRPM": 6000,
                   "TargetCutOffRPM": 5700, "RPMToNextGear": 4200},
        "gearbox": {"GearsRatio": [3.4, 2.05, 1.4, 1.05, 0.82], "MainRatio": 4.0},
        "wheels": {"x": 0.78, "front": 1.4, "rear": -1.35, "radius": 0.32,
                   "suspension": (0.2, 38000, 3800), "brakes": (1300, 600), "drive": "front"},
        "com": [0, 0.2, 0.2], "engineAt": [0, 0.5, 1.55], "hitch": -2.38,
        "drag": (0.3, 2.15),
    },
    "TrafficVan": {
        "base": "Pickup", "mass": 2050, "size": [1.95, 1.75, 5.1], "centre": [0, 1.05, 0],
        "engine": {"MaxMotorTorque": 360, "MaxRPM": 4600, "CutOffRPM": 4400,
                   "TargetCutOffRPM": 4100, "RPMToNextGear": 3300},
        "gearbox": {"GearsRatio": [3.9, 2.3, 1.5, 1.1, 0.85], "MainRatio": 4.1},
        "wheels": {"x": 0.84, "front": 1.7, "rear": -1.55, "radius": 0.36,
                   "suspension": (0.22, 70000, 6500), "brakes": (1700, 1000), "drive": "rear"},
        "com": [0, 0.45, 0.2], "engineAt": [0, 0.7, 2.0], "hitch": -2.6,
        "drag": (0.42, 3.6),
    },
    "Tractor": {
        "base": "Pickup", "mass": 3200, "size": [1.5, 1.6, 3.6], "centre": [0, 0.85, 0.0],
        # A slow diesel on low gears: about 30 km/h flat out.
        "engine": {"MaxMotorTorque": 240, "MaxRPM": 2500, "MinRPM": 700, "CutOffRPM": 2400,
                   "TargetCutOffRPM": 2300, "RPMToNextGear": 2000, "RPMToPrevGearDiff": 900,
                   "ProbabilityBackfire": 0.0,
                   "MotorTorqueFromRpmCurve": [[0.7, 0.8], [1.2, 1.0], [1.8, 1.0], [2.5, 0.8]]},
        "gearbox": {"GearsRatio": [4.2, 2.6, 1.7], "MainRatio": 12.0, "ReversGearRatio": 4.2},
        "wheels": {"x": 0.82, "front": 1.25, "rear": -0.9, "radius": 0.42, "rearRadius": 0.72,
                   "rearX": 0.98, "rearMass": 110, "suspension": (0.12, 90000, 9000), "brakes": (2000, 3000),
                   "drive": "rear"},
        "com": [0, 0.35, -0.2], "engineAt": [0, 0.9, 0.9], "hitch": -1.9,
        "drag": (0.8, 3.4),
    },
}


def write(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def child(t, name):
    return next(c for c in t["children"] if c["name"] == name)


def comp(node, kind):
    return next(c for c in node["components"] if c["type"] == kind)


def chassis(name, tuning):
    with open(os.path.join(CONTENT, "cars", tuning["base"] + ".template.json")) as f:
        t = json.load(f)
    t = copy.deepcopy(t)
    t["name"] = name
    t["children"] = [c for c in t["children"] if c["name"] not in DRESSING]
    comp(t, "RigidBody")["mass"] = tuning["mass"]
    box = comp(t, "BoxCollider")
    box["size"], box["center"] = tuning["size"], tuning["centre"]
    drag = comp(t, "AirDrag")
    drag["dragCoefficient"], drag["frontalArea"] = tuning["drag"]
    car = comp(t, "CarController")
    car["VehicleName"] = name
    car["Engine"].update(tuning["engine"])
    car["Gearbox"].update(tuning["gearbox"])
    child(t, "COM")["position"] = tuning["com"]
    child(t, "Engine")["position"] = tuning["engineAt"]
    child(t, "TowHitch")["position"] = [0, 0.2, tuning["hitch"]]
    w = tuning["wheels"]
    dist, spring, damper = w["suspension"]
    front_r = w["radius"]
    rear_r = w.get("rearRadius", front_r)
    for wheel_name in ("WheelFL", "WheelFR", "WheelRL", "WheelRR"):
        node = child(t, wheel_name)
        front = wheel_name[5] == "F"
        sx = -1 if wheel_name[6] == "L" else 1
        r = front_r if front else rear_r
        x = w["x"] if front else w.get("rearX", w["x"])
        # Bigger rear wheels sit higher, so every tyre meets the same ground.
        node["position"] = [sx * x, round(r - front_r, 3), w["front"] if front else w["rear"]]
        collider = comp(node, "WheelCollider")
        mass = w.get("rearMass") if not front else None
        collider.update({"radius": r, "suspensionDistance": dist,
                         "mass": mass or round(15 + 40 * (r - 0.29), 1)})
        collider["suspensionSpring"].update({"spring": spring, "damper": damper})
        wheel = comp(node, "Wheel")
        wheel["DriveWheel"] = (w["drive"] == "front") == front
        wheel["MaxBrakeTorque"] = w["brakes"][0 if front else 1]
        node.pop("children", None)
        node["children"] = [{"name": "View"}]
    return t


def ride_height(tuning):
    """Root above flat ground at rest: the front tyre's radius plus the half
    of its travel it hangs out at rest."""
    w = tuning["wheels"]
    return round(w["radius"] + 0.5 * w["suspension"][0], 3)


# The tractor wears the farm tractor's meshes (content/meshes/levelend/).
def renderer(mesh, materials=("materials/showcase/World",)):
    """Vertex-coloured meshes take the plain world material."""
    return {"type": "MeshRenderer", "mesh": {"asset": mesh},
            "materials": [{"asset": m} for m in materials], "castShadows": True}


def dress_tractor(t, tuning):
    ride = ride_height(tuning)
    w = tuning["wheels"]
    look = {"head": {"x": 0.42, "y": 1.25, "z": 1.92}, "tail": {"x": 0.55, "y": 1.1, "z": -1.62}}
    origins = {"BumperF": [0, 1.0, 1.9], "BumperR": [0, 1.0, -1.6]}
    on_panel = {"BumperF": [], "BumperR": []}
    car_lamps.dress(t, look, on_panel, origins)
    body_children = [
        {"name": "Bonnet", "position": [0, 0.95, 0.55],
         "components": [renderer("meshes/levelend/TractorBody")]},
        {"name": "Cab", "position": [0, 1.95, -0.75],
         "components": [renderer("meshes/levelend/TractorCab")]},
        {"name": "Exhaust", "position": [0.45, 2.0, 1.2],
         "components": [renderer("meshes/cars/TractorPipe", ["materials/cars/Under"])]},
    ]
    for panel, origin in origins.items():
        body_children.append({"name": panel, "position": origin, "children": on_panel[panel]})
    t["children"].append({"name": "Body", "position": [0, -ride, 0],
                          "components": [renderer("meshes/cars/TractorChassis",
                                                  ["materials/cars/Under"])],
                          "children": body_children})
    for wheel_name in ("WheelFL", "WheelFR", "WheelRL", "WheelRR"):
        node = child(t, wheel_name)
        front = wheel_name[5] == "F"
        outward = -1 if node["position"][0] < 0 else 1
        mesh = "meshes/levelend/FrontTyre" if front else "meshes/levelend/RearTyre"
        node["children"] = [{"name": "View", "children": [
            {"name": "Tyre", "position": [outward * 0.05, 0, 0], "components": [renderer(mesh)]}]}]
    car = comp(t, "CarController")
    car["BaseViews"] = ["Body"]
    car["Steer"]["MaxSteerAngle"] = 40
    with open(os.path.join(CONTENT, "meshes", "cars", "TractorChassis.asset.json"), "w") as f:
        json.dump({"type": "Mesh", "fields": {"generator": "roundedBox", "size": [0.9, 0.35, 3.2],
                                              "bevel": 0.05}}, f, indent=1)
        f.write("\n")
    with open(os.path.join(CONTENT, "meshes", "cars", "TractorPipe.asset.json"), "w") as f:
        json.dump({"type": "Mesh", "fields": {"generator": "box", "size": [0.1, 0.9, 0.1]}},
                  f, indent=1)
        f.write("\n")
    # The body clears the big rear tyres.
    assert w["rearX"] - 0.45 / 2 > 0.45


# The patrol car's roof bar: two blue lamps each side flashing in turn
# (BeaconLights), each with a blue point light that washes over the road.
BEACON_MATERIALS = {
    "BeaconOff": {"vertexColors": False, "color": [0.1, 0.16, 0.42, 1]},
    "Beacon": {"vertexColors": False, "color": [0.3, 0.5, 1.0, 1], "emission": [0.6, 1.0, 3.2, 1]},
}
BEACON_MESH = {"generator": "roundedBox", "size": [0.24, 0.1, 0.22], "bevel": 0.03,
               "color": [1, 1, 1, 1]}


def light_bar(tuning):
    roof = 1.5 - ride_height(tuning)  # the bar's base top, in the car root's frame
    lamps = []
    for side, sx in (("L", -1), ("R", 1)):
        for k, x in enumerate((0.16, 0.42)):
            name = "Beacon" + side + str(k)
            lamp = {"name": name, "position": [sx * x, 0.08, 0], "components": [
                {"type": "MeshRenderer", "mesh": {"asset": "meshes/cars/Beacon"},
                 "materials": [{"asset": "materials/cars/BeaconOff"}], "castShadows": False},
                {"type": "LightObject", "CarLightType": "Main", "Health": 10,
                 "OnLightMaterial": {"asset": "materials/cars/Beacon"},
                 "BrokenGlassMaterial": {"asset": "materials/cars/HeadlampBroken"}}]}
            if k == 0:
                # One light per side is enough to colour the road.
                lamp["components"][1]["LightGO"] = "LightBar/" + name + "/Glow"
                lamp["children"] = [{"name": "Glow", "position": [0, 0.15, 0], "components": [
                    {"type": "Light", "lightType": "Point", "color": [0.25, 0.45, 1.0, 1],
                     "intensity": 2.5, "range": 14}]}]
            lamps.append(lamp)
    return {"name": "LightBar", "position": [0, round(roof, 3), -0.2],
            "components": [{"type": "BeaconLights", "HalfPeriod": 0.25}], "children": lamps}


def write_beacon_assets():
    for name, fields in BEACON_MATERIALS.items():
        write(os.path.join(CONTENT, "materials", "cars", name + ".asset.json"),
              {"type": "Material", "fields": fields})
    write(os.path.join(CONTENT, "meshes", "cars", "Beacon.asset.json"),
          {"type": "Mesh", "fields": BEACON_MESH})


def main():
    write_beacon_assets()
    for name, tuning in CHASSIS.items():
        t = chassis(name, tuning)
        if name == "Tractor":
            dress_tractor(t, tuning)
        if name == "PoliceCar":
            t["children"] = [c for c in t["children"] if c["name"] != "LightBar"]
            t["children"].append(light_bar(tuning))
        write(os.path.join(CONTENT, "cars", name + ".template.json"), t)
    print("chassis for " + ", ".join(CHASSIS))


if __name__ == "__main__":
    main()
