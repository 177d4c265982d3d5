#!/usr/bin/env python3
"""Writes the box trailer (content/trailers/BoxTrailer.template.json, its
meshes under content/meshes/trailer/) and gives every car in content/cars/
a tow hitch: a "TowHitch" point behind its rear and the coupling-volume
layer in its CarController's TrailerConnectorMask.

The trailer is a two-wheel box on a drawbar with a small jockey wheel as its
support leg (lowered while uncoupled, raised 0.3 m once coupled) and a
trigger volume round its coupling point that a car's body touches when it
has reversed up to it.

Run it again after changing it: python3 content/tools/make_trailer.py
"""
import json
import os

import car_lamps
import fittings_cars_a
import looks_cars_b
from content_kit import write_json

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..")

COUPLING_LAYER = 13
# Rear of each car's body collider (m along z) and the hitch's height above its root.
HITCHES = {"Hatchback": -1.95, "SportsCar": -2.25, "Pickup": -2.65}
HITCHES.update(fittings_cars_a.HITCHES)
HITCHES.update(looks_cars_b.HITCHES)  # more player cars
HITCH_Y = 0.2
CONNECTOR = [0, 0.23, 2.05]  # m, the trailer's coupling point (its drawbar's tip)
LEG = {"down": [0, -0.02, 1.75], "up": [0, 0.28, 1.75]}

MESHES = {
    "Bed": {"generator": "roundedBox", "size": [1.5, 0.42, 2.3], "bevel": 0.04},
    "Bar": {"generator": "box", "size": [0.1, 0.08, 1.0]},
    "Leg": {"generator": "box", "size": [0.07, 0.32, 0.07]},
    "Jockey": {"generator": "wheel", "radius": 0.11, "width": 0.06, "segments": 10,
               "rimRadius": 0.06, "color": [0.14, 0.14, 0.15, 1],
               "accentColor": [0.7, 0.7, 0.72, 1]},
    "Wheel": {"generator": "wheel", "radius": 0.3, "width": 0.18, "segments": 14,
              "rimRadius": 0.18, "color": [0.14, 0.14, 0.15, 1],
              "accentColor": [0.82, 0.83, 0.86, 1]},
}


def renderer(mesh, material):
    return {"type": "MeshRenderer", "mesh": {"asset": f"meshes/trailer/{mesh}"},
            "materials": [{"asset": f"materials/cars/{material}"}]}


def wheel(name, x):
    return {"name": name, "position": [x, 0, -0.1], "components": [
        {"type": "WheelCollider", "radius": 0.3, "mass": 12, "wheelDampingRate": 0.25,
         "suspensionDistance": 0.15, "forceAppPointDistance": 0.2,
         "suspensionSpring": {"spring": 16000, "damper": 1800, "targetPosition": 0.5},
         "forwardFriction": {"extremumSlip": 0.15, "extremumValue": 1.0, "asymptoteSlip": 0.6,
                             "asymptoteValue": 0.8, "stiffness": 1},
         "sidewaysFriction": {"extremumSlip": 0.15, "extremumValue": 0.9, "asymptoteSlip": 0.5,
                              "asymptoteValue": 0.75, "stiffness": 1}},
        {"type": "Wheel", "MaxBrakeTorque": 450, "WheelView": f"{name}/View"}],
        "children": [{"name": "View", "children": [
            {"name": "Tyre", "position": [0.02 if x > 0 else -0.02, 0, 0],
             "components": [renderer("Wheel", "Tyre")]}]}]}


def rear_lamps():
    """Brake lamps and signals on the bed's back face, as the car's lamps are made."""
    z, y = -1.26, 0.45
    lamps = []
    for side, x in (("L", -0.6), ("R", 0.6)):
        turn = "TurnLeft" if x < 0 else "TurnRight"
        lamps.append(car_lamps.lamp("TailLamp" + side, [x, y, z], "Lamp", "TailLamp", "BrakeLamp",
                                    "Brake", "Body", "TailLampBroken", soft=True))
        lamps.append(car_lamps.lamp("Signal" + side, [x * 0.62, y, z], "LampSmall", "SignalOff",
                                    "Signal", turn, "Body", "TailLampBroken"))
    return lamps


def trailer():
    return {
        "name": "BoxTrailer", "layer": 8,
        "components": [
            {"type": "RigidBody", "mass": 320, "drag": 0.02, "angularDrag": 0.1},
            {"type": "BoxCollider", "size": [1.5, 0.42, 2.3], "center": [0, 0.41, -0.1]},
            # Its lamps repeat the towing car's.
            {"type": "CarLighting"},
            {"type": "TrailerController", "VehicleName": "BoxTrailer",
             "Wheels": ["WheelL", "WheelR"], "COM": "COM", "BaseViews": ["Body/Bed"],
             "TrailerConnectorPosition": "Connector", "TrailerSupportObject": "Support",
             "ConnectedSupportPosition": LEG["up"], "DisconnectedSupportPosition": LEG["down"],
             # 150 kN: towing, braking and taking up the slack (its stiff
             # limit spring pulls hard) stay well below; a car stopping dead
             # against a wall jerks the trailer past it.
             "JointConfig": {"BrakeForce": 150000, "BreakTorque": 5000000}}],
        "children": [
            {"name": "COM", "position": [0, 0.25, 0.05]},
            {"name": "Connector", "position": CONNECTOR},
            {"name": "CouplingVolume", "layer": COUPLING_LAYER, "position": CONNECTOR,
             "components": [{"type": "BoxCollider", "isTrigger": True, "size": [1.0, 1.0, 1.2]}]},
            # A jockey wheel as the support leg: it carries the drawbar while uncoupled.
            {"name": "Support", "position": LEG["down"], "components": [
                {"type": "WheelCollider", "radius": 0.11, "mass": 4, "suspensionDistance": 0.1,
                 "forceAppPointDistance": 0.05,
                 "suspensionSpring": {"spring": 30000, "damper": 2500, "targetPosition": 0.5}}],
             "children": [
                 {"name": "Leg", "position": [0, 0.2, 0], "components": [renderer("Leg", "Under")]},
                 {"name": "Jockey", "components": [renderer("Jockey", "Tyre")]}]},
            wheel("WheelL", -0.85), wheel("WheelR", 0.85),
            {"name": "Body", "children": [
                {"name": "Bed", "position": [0, 0.41, -0.1],
                 "components": [renderer("Bed", "PaintWhite")]},
                {"name": "Drawbar", "position": [0, 0.23, 1.5],
                 "components": [renderer("Bar", "Under")]}] + rear_lamps()},
        ]}


def hitch(car, rear):
    path = os.path.join(CONTENT, "cars", car + ".template.json")
    with open(path) as f:
        t = json.load(f)
    t["children"] = [c for c in t["children"] if c["name"] != "TowHitch"]
    t["children"].append({"name": "TowHitch", "position": [0, HITCH_Y, round(rear - 0.1, 3)]})
    for comp in t["components"]:
        if comp["type"] == "CarController":
            comp["TrailerConnectorMask"] = [COUPLING_LAYER]
            comp["TrailerConnectorPosition"] = "TowHitch"
    with open(path, "w") as f:
        json.dump(t, f, indent=1)
        f.write("\n")


def main():
    for name, fields in MESHES.items():
        write_json(os.path.join(CONTENT, "meshes", "trailer", name + ".asset.json"),
                   {"type": "Mesh", "fields": fields})
    write_json(os.path.join(CONTENT, "trailers", "BoxTrailer.template.json"), trailer())
    for car, rear in HITCHES.items():
        hitch(car, rear)
    print("box trailer written, hitches on " + ", ".join(HITCHES))


if __name__ == "__main__":
    main()
