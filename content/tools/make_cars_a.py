#!/usr/bin/env python3
"""Writes the physics of four player cars: HotHatch, Roadster, RallyCar and
OffroadSUV (content/cars/<car>.template.json): rigid body, air drag, body
collider, engine, gearbox, steering, the four wheels and their tyres, and a
"notes" line naming the kind of real car each stands for and its published
figures (the bench table in docs/driving.md sets them beside ours).

What other tools put into a template (the body and lamps of
make_car_looks.py, the tow hitch of make_trailer.py, the sound and effects of
make_car_effects.py) is kept as it is, so the order to regenerate is:

    python3 content/tools/make_cars_a.py        # physics
    python3 content/tools/make_car_looks.py     # body, lamps, tyres
    python3 content/tools/make_trailer.py       # tow hitches
    python3 content/tools/make_car_effects.py   # sound and effects
    python3 content/tools/make_level1.py        # the cars on level 1"s grid
    python3 content/tools/make_menu.py          # the garage

Tune on the bench: build/app/dyno/vandrel-dyno --car HotHatch --test all
"""
import copy
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..")

# Steering feel shared by the four (speeds in m/s, angles in degrees, rates
# in degrees per second, yaw rates in radians per second).
STEER = {
    "EnableSteerLimit": True,
    "SteerLimitCurve": [[0.0, 1.0], [10.0, 0.85], [20.0, 0.55], [30.0, 0.4], [50.0, 0.22],
                        [80.0, 0.15]],
    "SteerChangeSpeedToVelocity": [[0.0, 120.0], [20.0, 180.0], [90.0, 300.0]],
    "SteerChangeSpeedFromVelocity": [[0.0, 60.0], [20.0, 90.0], [90.0, 150.0]],
    "MaxVelocityAngleForHelp": 120,
    "MinSpeedForHelp": 1.5,
    "HandBrakeAngularHelpCurve": [[-3.0, -0.05], [0.0, 0.4], [1.0, 0.6], [3.0, 0.8]],
    "AngularHelperCurve": [[0.0, 0.0], [10.0, 0.02], [40.0, 0.05], [90.0, 0.02]],
    "PositiveChangeIntensity": [[0.0, 1.0], [1.0, 0.6], [3.0, 0.1]],
    "OppositeChangeIntensity": [[0.0, 1.0], [1.0, 1.2], [3.0, 1.5]],
}

# Per car: the kind of real car it stands for, and that class's typical
# published figures (road tests; coast-down worked out from the class's drag
# area and tyre rolling resistance) under the bench's names: s, km/h, m, g,
# m/s². tests/e2e/car_bench_test.sh holds the bench to them.
# Tuning units: kg, m, m², N·m, rpm, N/m, N·s/m; the torque curve maps
# thousands of rpm to a share of MaxMotorTorque; tyre grip is the peak
# friction coefficient forward / sideways; drive is "front", "rear" or "all".
CARS = {
    "HotHatch": {
        "kind": "2.0 l turbo front-drive hot hatch, about 1,350 kg and 180 kW (370 N·m), "
                "six-speed twin-clutch box",
        "counterpart": {"accel_0_100_s": 6.4, "accel_0_400m_s": 14.7, "top_speed_kmh": 250,
                        "brake_100_0_m": 35, "skidpad_g": 0.95, "coast_100_ms2": 0.34,
                        "coast_50_ms2": 0.17, "cruise": "6th, 2,600-2,900 rpm"},
        "mass": 1350, "cd": 0.31, "area": 2.2, "box": ([1.78, 0.95, 4.25], [0, 0.6, 0]),
        "com": [0, 0.2, 0.35], "engine_at": [0, 0.5, 1.45],
        "engine": {"MaxMotorTorque": 340, "MaxRPM": 6900, "MinRPM": 800, "CutOffRPM": 6700,
                   "TargetCutOffRPM": 6300, "RPMToNextGear": 6300, "RPMToPrevGearDiff": 3500,
                   "EnableTurbo": True, "TurboAdditionalTorque": 0.1, "ProbabilityBackfire": 0.2,
                   "MotorTorqueFromRpmCurve": [[0.8, 0.45], [1.5, 0.75], [2.0, 1.0], [4.5, 1.0],
                                               [5.0, 0.95], [5.5, 0.87], [6.0, 0.8],
                                               [6.5, 0.72], [7.0, 0.6]]},
        "gears": [3.51, 3.04, 2.63, 2.28, 1.97, 0.84], "final": 3.7, "reverse": 3.6,
        "shift": (0.12, 0.12), "steer": 32, "drift": 0.8,
        "wheelbase": 2.64, "track": 1.54, "radius": 0.32, "wheel_mass": 18,
        "travel": 0.16, "springs": ((38000, 3800), (32000, 3300)),
        "grip": (1.15, 0.98), "rolling": 0.011, "brakes": (1900, 800), "drive": "front",
    },
    "Roadster": {
        "kind": "classic light two-seat roadster, 1.8 l, rear drive, about 1,050 kg and 100 kW "
                "(168 N·m), five-speed manual",
        "counterpart": {"accel_0_100_s": 8.7, "accel_0_400m_s": 16.6, "top_speed_kmh": 205,
                        "brake_100_0_m": 38, "skidpad_g": 0.9, "coast_100_ms2": 0.4,
                        "coast_50_ms2": 0.18, "cruise": "5th, 3,300-3,600 rpm"},
        "mass": 1050, "cd": 0.38, "area": 1.75, "box": ([1.66, 0.8, 3.95], [0, 0.5, 0]),
        "com": [0, 0.15, 0.0], "engine_at": [0, 0.45, 1.2],
        "engine": {"MaxMotorTorque": 158, "MaxRPM": 7200, "MinRPM": 850, "CutOffRPM": 7000,
                   "TargetCutOffRPM": 6600, "RPMToNextGear": 6700, "RPMToPrevGearDiff": 3500,
                   "ProbabilityBackfire": 0.25,
                   "MotorTorqueFromRpmCurve": [[0.8, 0.6], [2.0, 0.74], [3.0, 0.85], [4.0, 0.94],
                                               [5.0, 1.0], [5.5, 0.99], [6.0, 0.94],
                                               [6.5, 0.87], [7.0, 0.76], [7.2, 0.7]]},
        "gears": [3.14, 2.33, 1.93, 1.66, 0.83], "final": 4.1, "reverse": 3.3,
        "shift": (0.3, 0.2), "steer": 32, "drift": 0.9,
        "wheelbase": 2.27, "track": 1.42, "radius": 0.29, "wheel_mass": 14,
        "travel": 0.14, "springs": ((30000, 3000), (30000, 3000)),
        "grip": (1.05, 0.92), "rolling": 0.011, "brakes": (1250, 650), "drive": "rear",
    },
    "RallyCar": {
        "kind": "rally-bred 2.0 l turbo four-wheel-drive saloon, about 1,400 kg and 210 kW "
                "(400 N·m), six-speed",
        "counterpart": {"accel_0_100_s": 5.2, "accel_0_400m_s": 13.6, "top_speed_kmh": 245,
                        "brake_100_0_m": 35, "skidpad_g": 0.95, "coast_100_ms2": 0.37,
                        "coast_50_ms2": 0.18, "cruise": "6th, 2,900-3,200 rpm"},
        "mass": 1400, "cd": 0.36, "area": 2.1, "box": ([1.78, 1.0, 4.45], [0, 0.62, 0]),
        "com": [0, 0.2, 0.3], "engine_at": [0, 0.5, 1.5],
        "engine": {"MaxMotorTorque": 365, "MaxRPM": 7000, "MinRPM": 850, "CutOffRPM": 6800,
                   "TargetCutOffRPM": 6400, "RPMToNextGear": 6400, "RPMToPrevGearDiff": 3500,
                   "EnableTurbo": True, "TurboAdditionalTorque": 0.1,
                   "EnableBoost": True, "BoostAmount": 3, "BoostAdditionalPower": 0.3,
                   "ProbabilityBackfire": 0.45,
                   "MotorTorqueFromRpmCurve": [[0.8, 0.4], [2.0, 0.7], [3.0, 1.0], [4.5, 1.0],
                                               [5.0, 0.98], [5.5, 0.93], [6.0, 0.88],
                                               [6.5, 0.78], [7.0, 0.65]]},
        "gears": [3.64, 3.1, 2.64, 2.28, 2.0, 0.84], "final": 3.9, "reverse": 3.5,
        "shift": (0.15, 0.12), "steer": 33, "drift": 0.9,
        "wheelbase": 2.62, "track": 1.53, "radius": 0.325, "wheel_mass": 18,
        "travel": 0.2, "springs": ((40000, 4000), (38000, 3800)),
        "grip": (1.12, 1.0), "rolling": 0.012, "brakes": (1950, 1000), "drive": "all",
    },
    "OffroadSUV": {
        "kind": "big off-road SUV, 3.0 l turbo six, permanent 4x4, about 2,300 kg and 200 kW "
                "(450 N·m)",
        "counterpart": {"accel_0_100_s": 7.5, "accel_0_400m_s": 15.8, "top_speed_kmh": 210,
                        "brake_100_0_m": 40, "skidpad_g": 0.75, "coast_100_ms2": 0.41,
                        "coast_50_ms2": 0.21, "cruise": "top gear, 3,000-3,300 rpm"},
        "mass": 2300, "cd": 0.42, "area": 3.25, "box": ([1.96, 1.3, 4.85], [0, 0.95, 0]),
        "com": [0, 0.4, 0.15], "engine_at": [0, 0.85, 1.75],
        "engine": {"MaxMotorTorque": 420, "MaxRPM": 6400, "MinRPM": 700, "CutOffRPM": 6200,
                   "TargetCutOffRPM": 5900, "RPMToNextGear": 5700, "RPMToPrevGearDiff": 3200,
                   "EnableTurbo": True, "TurboAdditionalTorque": 0.08,
                   "RPMEngineToRPMWheelsFast": 12, "ProbabilityBackfire": 0.05,
                   "MotorTorqueFromRpmCurve": [[0.7, 0.5], [1.2, 0.8], [1.6, 1.0], [4.5, 1.0],
                                               [5.0, 0.95], [5.5, 0.86], [6.0, 0.76],
                                               [6.4, 0.66]]},
        "gears": [4.0, 3.27, 2.69, 2.29, 2.0, 1.05], "final": 4.3, "reverse": 3.7,
        "shift": (0.3, 0.25), "steer": 35, "drift": 0.7,
        "wheelbase": 2.92, "track": 1.66, "radius": 0.405, "wheel_mass": 35,
        "travel": 0.26, "springs": ((72000, 7000), (76000, 7200)),
        "grip": (1.0, 0.76), "rolling": 0.014, "brakes": (3300, 1500), "drive": "all",
    },
}

WHEELS = ["WheelFL", "WheelFR", "WheelRL", "WheelRR"]
# Keys on the CarController and children that other tools write.
FOREIGN_KEYS = ("BaseViews", "TrailerConnectorMask", "TrailerConnectorPosition")
OWN_CHILDREN = {"COM", "Engine"} | set(WHEELS)


def friction(peak, slip_out, tail):
    return {"extremumSlip": 0.15, "extremumValue": peak, "asymptoteSlip": slip_out,
            "asymptoteValue": round(peak * tail, 3), "stiffness": 1}


def wheel(car, name, old):
    front = name[5] == "F"
    x = (-1 if name[6] == "L" else 1) * car["track"] / 2
    z = (1 if front else -1) * car["wheelbase"] / 2
    spring, damper = car["springs"][0 if front else 1]
    fwd, side = car["grip"]
    drive = car["drive"] == "all" or (car["drive"] == "front") == front
    node = {"name": name, "position": [round(x, 3), 0.0, round(z, 3)], "components": [
        {"type": "WheelCollider", "radius": car["radius"], "mass": car["wheel_mass"],
         "wheelDampingRate": 0.05, "suspensionDistance": car["travel"],
         "forceAppPointDistance": 0.3,
         "suspensionSpring": {"spring": spring, "damper": damper, "targetPosition": 0.5},
         "forwardFriction": friction(fwd, 0.6, 0.8),
         "sidewaysFriction": friction(side, 0.5, 0.8),
         "rollingResistance": car["rolling"], "antiLock": car.get("antiLock", True)},
        {"type": "Wheel", "SteerPercent": 1.0 if front else 0.0, "DriveWheel": drive,
         "MaxBrakeTorque": car["brakes"][0 if front else 1], "HandBrakeWheel": not front,
         "WheelView": name + "/View", "MaxVisualDamageAngle": 5}]}
    # The tyre under View is the car-looks tool"s.
    view = next((c for c in (old or {}).get("children", []) if c.get("name") == "View"), None)
    node["children"] = [copy.deepcopy(view) if view else {"name": "View"}]
    return node


def controller(name, car, old):
    comp = {"type": "CarController", "VehicleName": name, "Wheels": WHEELS, "COM": "COM",
            "EngineDamageableObject": "Engine", "Engine": car["engine"],
            "Gearbox": {"GearsRatio": car["gears"], "MainRatio": car["final"],
                        "ReversGearRatio": car["reverse"], "ChangeUpGearTime": car["shift"][0],
                        "ChangeDownGearTime": car["shift"][1]},
            "Steer": dict({"MaxSteerAngle": car["steer"], "HelpDriftIntensity": car["drift"]},
                          **STEER),
            "SteerWheelMaxAngle": 270}
    for key in FOREIGN_KEYS:
        if old and key in old:
            comp[key] = old[key]
    return comp


def notes(car):
    c = car["counterpart"]
    return (f"Stands for a {car['kind']}. Published figures of the class: "
            f"0-100 km/h {c['accel_0_100_s']} s, 0-400 m {c['accel_0_400m_s']} s, "
            f"top speed {c['top_speed_kmh']} km/h, 100-0 km/h {c['brake_100_0_m']} m, "
            f"skidpad {c['skidpad_g']} g, coast-down {c['coast_100_ms2']} m/s² at 100 km/h "
            f"and {c['coast_50_ms2']} m/s² at 50 km/h, {c['cruise']} at 110 km/h.")


def template(name, car, old):
    old_comps = {c["type"]: c for c in (old or {}).get("components", [])}
    old_kids = {c.get("name"): c for c in (old or {}).get("children", [])}
    size, centre = car["box"]
    comps = [
        {"type": "RigidBody", "mass": car["mass"], "drag": 0.0, "angularDrag": 0.05},
        {"type": "AirDrag", "dragCoefficient": car["cd"], "frontalArea": car["area"]},
        {"type": "BoxCollider", "size": size, "center": centre},
        controller(name, car, old_comps.get("CarController")),
        {"type": "VehicleDamageController", "DamageDistanceCurve": [[0, 1], [1, 0]],
         "IgnoreFindInChildsMeshesAndColliders": WHEELS, "MaxContactPoints": 3},
        {"type": "CarLighting"},
    ]
    kids = [{"name": "COM", "position": car["com"]},
            {"name": "Engine", "position": car["engine_at"],
             "components": [{"type": "DamageableObject", "Health": 100, "MaxDamage": 60}]}]
    kids += [wheel(car, w, old_kids.get(w)) for w in WHEELS]
    # Sound, effects, body and hitch stay where their tools put them.
    rest = [c for c in (old or {}).get("children", []) if c.get("name") not in OWN_CHILDREN]
    at = next((i for i, c in enumerate(rest) if c.get("name") not in ("Sound", "Effects")),
              len(rest))
    kids = kids[:2] + rest[:at] + kids[2:] + rest[at:]
    return {"name": name, "notes": notes(car), "layer": 8, "components": comps,
            "children": kids}


def main():
    for name, car in CARS.items():
        path = os.path.join(CONTENT, "cars", name + ".template.json")
        old = None
        if os.path.exists(path):
            with open(path) as f:
                old = json.load(f)
        with open(path, "w") as f:
            json.dump(template(name, car, old), f, indent=1)
            f.write("\n")
    print("physics for " + ", ".join(CARS))


if __name__ == "__main__":
    main()
