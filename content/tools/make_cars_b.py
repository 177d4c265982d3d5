#!/usr/bin/env python3
"""Writes the physics of three player cars (content/cars/MuscleCar,
SuperSaloon and Supercar) from the compact table below: body mass, drag,
collider, engine, gearbox, steering, wheels, tyres and brakes, and a
"notes" text naming the kind of real car each stands for with its
published figures.

Only the physics is written: the body and lamps (make_car_looks.py), the
tow hitch (make_trailer.py) and the sound and effects (make_car_effects.py)
are kept as those tools left them. Run the tools in this order after a
change here:

    python3 content/tools/make_cars_b.py && python3 content/tools/make_car_looks.py
    python3 content/tools/make_trailer.py && python3 content/tools/make_car_effects.py
    python3 content/tools/make_level1.py && python3 content/tools/make_menu.py
"""
import copy
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..")

# Steering feel and damage set-up as the sports coupe has them.
BASE = "SportsCar"

# Per car. Lengths in m, mass in kg, torque in N·m, speeds in rpm; the torque
# curve is thousands of rpm -> share of MaxMotorTorque. Axles: (z, half
# track, radius, spring N/m, damper N·s/m, brake N·m per wheel, driven).
# Tyres: (forward peak, sideways peak, rolling resistance).
CARS = {
    "MuscleCar": {
        "notes": "Stands for a 6.4 l V8 rear-drive muscle coupe, ~1,700 kg, ~330 kW, "
                 "6-speed manual. Published figures of the class: 0-100 km/h ~4.8 s, "
                 "0-400 m ~12.9 s, top speed ~290 km/h (unlimited), 100-0 km/h ~36 m, "
                 "skidpad ~0.95 g, cruising at 110 km/h in top gear at ~1,600-2,500 rpm, "
                 "coast-down at 100 km/h ~0.35 m/s^2.",
        "mass": 1700, "drag": (0.37, 2.25), "box": ([1.94, 0.8, 4.8], [0, 0.5, 0]),
        "com": [0, 0.14, 0.05], "engine_at": [0, 0.5, 1.6],
        "engine": {"MaxMotorTorque": 640, "RPMEngineToRPMWheelsFast": 40, "MaxRPM": 6800, "MinRPM": 750, "CutOffRPM": 6500,
                   "TargetCutOffRPM": 6200, "RPMToNextGear": 6000, "RPMToPrevGearDiff": 3000,
                   "EnableTurbo": False, "EnableBoost": True, "BoostAmount": 3,
                   "BoostAdditionalPower": 0.4, "ProbabilityBackfire": 0.45,
                   "curve": [(0.75, 0.55), (2.0, 0.8), (3.0, 0.92), (4.2, 1.0), (5.0, 0.97),
                             (6.0, 0.82), (6.5, 0.74), (6.8, 0.62)]},
        "gears": [4.39, 3.04, 2.103, 0.854], "main": 3.42, "reverse": 3.28,
        "shift": (0.2, 0.15), "steer": 30,
        "axles": [(1.45, 0.82, 0.345, 46000, 4600, 2700, False),
                  (-1.27, 0.82, 0.345, 44000, 4400, 1050, True)],
        "tyres": (1.2, 1.0, 0.012), "suspension": 0.16, "wheel_mass": 25,
    },
    "SuperSaloon": {
        "notes": "Stands for a 4.0 l twin-turbo V8 four-door executive super saloon, "
                 "four-wheel drive, ~1,900 kg, ~440 kW, 8-speed automatic. Published "
                 "figures of the class: 0-100 km/h ~3.4 s, 0-400 m ~11.5 s, top speed "
                 "~305 km/h (unlimited), 100-0 km/h ~34 m, skidpad ~0.98 g, cruising at "
                 "110 km/h in top gear at ~1,500-2,500 rpm, coast-down at 100 km/h "
                 "~0.35 m/s^2.",
        "mass": 1900, "drag": (0.32, 2.35), "box": ([1.92, 0.85, 4.98], [0, 0.52, 0]),
        "com": [0, 0.14, 0.1], "engine_at": [0, 0.5, 1.7],
        "engine": {"MaxMotorTorque": 700, "RPMEngineToRPMWheelsFast": 40, "MaxRPM": 7200, "MinRPM": 700, "CutOffRPM": 6900,
                   "TargetCutOffRPM": 6600, "RPMToNextGear": 6400, "RPMToPrevGearDiff": 3400,
                   "EnableTurbo": True, "TurboAdditionalTorque": 0.14, "EnableBoost": True,
                   "BoostAmount": 3, "BoostAdditionalPower": 0.35, "ProbabilityBackfire": 0.25,
                   "curve": [(0.7, 0.5), (1.8, 0.85), (2.5, 1.0), (5.0, 1.0), (6.0, 0.9),
                             (6.6, 0.8), (7.2, 0.65)]},
        "gears": [5.08, 3.65, 2.47, 0.95], "main": 3.15, "reverse": 3.3,
        "shift": (0.12, 0.1), "steer": 30,
        "axles": [(1.52, 0.8, 0.35, 50000, 5000, 3200, True),
                  (-1.45, 0.8, 0.35, 48000, 4800, 1300, True)],
        "tyres": (1.22, 1.03, 0.012), "suspension": 0.15, "wheel_mass": 27,
    },
    "Supercar": {
        "notes": "Stands for a mid-engined 4.0 l twin-turbo V8 supercar, rear-drive, "
                 "~1,450 kg, ~470 kW, 7-speed twin-clutch. Published figures of the "
                 "class: 0-100 km/h ~2.9 s, 0-400 m ~10.4 s, top speed ~330 km/h, "
                 "100-0 km/h ~31 m, skidpad ~1.1 g, cruising at 110 km/h in top gear "
                 "at ~2,000-2,600 rpm, coast-down at 100 km/h ~0.35 m/s^2.",
        "mass": 1450, "drag": (0.34, 2.0), "box": ([2.0, 0.72, 4.55], [0, 0.45, 0]),
        "com": [0, 0.1, -0.35], "engine_at": [0, 0.45, -1.0],
        "engine": {"MaxMotorTorque": 770, "RPMEngineToRPMWheelsFast": 40, "MaxRPM": 8500, "MinRPM": 900, "CutOffRPM": 8100,
                   "TargetCutOffRPM": 7800, "RPMToNextGear": 7600, "RPMToPrevGearDiff": 4400,
                   "EnableTurbo": True, "TurboAdditionalTorque": 0.1, "EnableBoost": True,
                   "BoostAmount": 3, "BoostAdditionalPower": 0.3, "ProbabilityBackfire": 0.35,
                   "curve": [(0.9, 0.45), (2.0, 0.75), (3.0, 0.95), (3.5, 1.0), (5.5, 1.0),
                             (6.5, 0.95), (7.5, 0.8), (8.5, 0.6)]},
        "gears": [5.58, 4.0, 2.76, 0.967], "main": 3.3, "reverse": 3.1,
        "shift": (0.05, 0.05), "steer": 28,
        "axles": [(1.33, 0.84, 0.345, 52000, 5000, 2300, False),
                  (-1.32, 0.84, 0.345, 56000, 5400, 1350, True)],
        "tyres": (1.55, 1.2, 0.011), "suspension": 0.12, "wheel_mass": 24,
    },
}

# Performance tyres grip best at a smaller wheel slip than road tyres.
FORWARD_PEAK_SLIP = 0.1

# Children this tool writes; everything else under the root is kept.
PHYSICS_CHILDREN = {"COM", "Engine", "WheelFL", "WheelFR", "WheelRL", "WheelRR"}


def load(name):
    path = os.path.join(CONTENT, "cars", name + ".template.json")
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return json.load(f)


def curve(points):
    return [[k, v] for k, v in points]


def wheel(name, x, axle, tuning, old):
    z, _, radius, spring, damper, brake, driven = axle
    front = name.startswith("WheelF")
    fwd, side, crr = tuning["tyres"]
    collider = {
        "type": "WheelCollider", "radius": radius, "mass": tuning["wheel_mass"],
        "wheelDampingRate": 0.05, "suspensionDistance": tuning["suspension"],
        "forceAppPointDistance": 0.3,
        "suspensionSpring": {"spring": spring, "damper": damper, "targetPosition": 0.5},
        "forwardFriction": {"extremumSlip": FORWARD_PEAK_SLIP, "extremumValue": fwd, "asymptoteSlip": 0.6,
                            "asymptoteValue": round(fwd * 0.78, 3), "stiffness": 1},
        "sidewaysFriction": {"extremumSlip": 0.15, "extremumValue": side, "asymptoteSlip": 0.5,
                             "asymptoteValue": round(side * 0.8, 3), "stiffness": 1},
        "rollingResistance": crr, "antiLock": True, "tractionControl": True}
    behaviour = {"type": "Wheel", "SteerPercent": 1.0 if front else 0.0, "DriveWheel": driven,
                 "MaxBrakeTorque": brake, "HandBrakeWheel": not front,
                 "WheelView": name + "/View", "MaxVisualDamageAngle": 5}
    # The tyre under View belongs to the looks tool; keep it.
    view = next((c for c in (old or {}).get("children", []) if c["name"] == "View"),
                {"name": "View"})
    return {"name": name, "position": [x, 0.0, z], "components": [collider, behaviour],
            "children": [view]}


def build(name, tuning, base):
    old = load(name) or {"children": []}
    kept = {c["name"]: c for c in old["children"] if c["name"] not in PHYSICS_CHILDREN}
    old_wheels = {c["name"]: c for c in old["children"] if c["name"].startswith("Wheel")}
    base_comps = {c["type"]: c for c in base["components"]}
    old_comps = {c["type"]: c for c in old.get("components", [])}

    car = copy.deepcopy(old_comps.get("CarController") or base_comps["CarController"])
    e = tuning["engine"]
    car["VehicleName"] = name
    car["Engine"] = {k: v for k, v in e.items() if k != "curve"}
    car["Engine"]["MotorTorqueFromRpmCurve"] = curve(e["curve"])
    up, down = tuning["shift"]
    car["Gearbox"] = {"GearsRatio": tuning["gears"], "MainRatio": tuning["main"],
                      "ReversGearRatio": tuning["reverse"], "ChangeUpGearTime": up,
                      "ChangeDownGearTime": down}
    car["Steer"] = copy.deepcopy(base_comps["CarController"]["Steer"])
    car["Steer"]["MaxSteerAngle"] = tuning["steer"]
    car["Wheels"] = ["WheelFL", "WheelFR", "WheelRL", "WheelRR"]
    car.setdefault("BaseViews", ["Body"])

    size, center = tuning["box"]
    cd, area = tuning["drag"]
    comps = [{"type": "RigidBody", "mass": tuning["mass"], "drag": 0.0, "angularDrag": 0.05},
             {"type": "AirDrag", "dragCoefficient": cd, "frontalArea": area},
             {"type": "BoxCollider", "size": size, "center": center},
             car,
             copy.deepcopy(old_comps.get("VehicleDamageController")
                           or base_comps["VehicleDamageController"])]
    comps += [c for t, c in old_comps.items()
              if t not in {"RigidBody", "AirDrag", "BoxCollider", "CarController",
                           "VehicleDamageController"}]
    if not any(c["type"] == "CarLighting" for c in comps):
        comps.append({"type": "CarLighting"})

    front, rear = tuning["axles"]
    wheels = [wheel(n, sx * a[1], a, tuning, old_wheels.get(n))
              for n, sx, a in (("WheelFL", -1, front), ("WheelFR", 1, front),
                               ("WheelRL", -1, rear), ("WheelRR", 1, rear))]
    engine_part = {"name": "Engine", "position": tuning["engine_at"], "components": [
        {"type": "DamageableObject", "Health": 100, "MaxDamage": 60}]}
    children = [{"name": "COM", "position": tuning["com"]}, engine_part]
    children += [kept.pop(n) for n in ("Sound", "Effects") if n in kept]
    children += wheels + list(kept.values())
    return {"name": name, "notes": tuning["notes"], "layer": 8, "components": comps,
            "children": children}


def main():
    base = load(BASE)
    for name, tuning in CARS.items():
        path = os.path.join(CONTENT, "cars", name + ".template.json")
        template = build(name, tuning, base)
        with open(path, "w") as f:
            json.dump(template, f, indent=1)
            f.write("\n")
    print("physics for " + ", ".join(CARS))


if __name__ == "__main__":
    main()
