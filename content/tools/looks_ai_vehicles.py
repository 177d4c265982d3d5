"""Looks of the vehicles only computer drivers drive, for make_car_looks.py
(which merges them into its CARS): a three-box saloon in patrol livery, the
same saloon as ordinary traffic, and a tall box van. The tractor wears the
farm tractor's meshes (make_ai_vehicles.py). Paints for traffic in other
colours are level overrides of the body materials, as for rivals.

Cross-sections: (z, bottom, belt, roof, width, roof width), metres above
the ground, front is +z; the same fields as the player cars' looks.
"""

SALOON = [
    (-2.30, 0.32, 0.86, 0.86, 1.66, 1.40),
    (-2.18, 0.24, 0.94, 0.94, 1.76, 1.56),
    (-1.45, 0.22, 0.96, 0.98, 1.78, 1.50),
    (-0.95, 0.22, 0.96, 1.44, 1.78, 1.22),
    (0.35, 0.22, 0.94, 1.45, 1.78, 1.22),
    (0.95, 0.22, 0.90, 0.94, 1.78, 1.52),
    (1.95, 0.24, 0.80, 0.80, 1.76, 1.46),
    (2.30, 0.30, 0.64, 0.64, 1.64, 1.30),
]

SALOON_LOOK = {
    "ride": 0.43,
    "sections": SALOON,
    "bevel": 0.07,
    "wheel": {"width": 0.22, "rim": 0.2, "segments": 16, "rimColor": [0.7, 0.71, 0.74, 1]},
    "head": {"x": 0.58, "y": 0.68, "z": 2.27},
    "tail": {"x": 0.62, "y": 0.8, "z": -2.29},
    "panels": {"bonnet": 0.95, "bumpers": (0.3, 0.28), "door": (-0.5, 0.85), "boot": -1.45},
}

CARS = {
    "PoliceCar": dict(SALOON_LOOK, paint="PaintPolice", extras=[
        # Patrol livery: a blue band along each flank and a dark bonnet band.
        ("LiveryL", "PoliceBand", "PoliceBlue", [-0.895, 0.62, 0.1], [0, 0, 0]),
        ("LiveryR", "PoliceBand", "PoliceBlue", [0.895, 0.62, 0.1], [0, 0, 0]),
        ("BarBase", "PoliceBarBase", "Under", [0, 1.5, -0.2], [0, 0, 0]),
        ("PushBar", "PolicePushBar", "Under", [0, 0.5, 2.33], [0, 0, 0]),
    ]),
    "TrafficSaloon": dict(SALOON_LOOK, paint="PaintSilver", extras=[]),
    "TrafficVan": {
        "ride": 0.49,
        "paint": "PaintWhite",
        "sections": [
            (-2.55, 0.42, 1.9, 1.9, 1.92, 1.84),
            (-2.45, 0.40, 2.0, 2.0, 1.96, 1.9),
            (1.2, 0.40, 2.0, 2.02, 1.96, 1.86),
            (1.55, 0.40, 1.22, 1.88, 1.96, 1.72),
            (2.2, 0.42, 1.1, 1.2, 1.94, 1.7),
            (2.55, 0.46, 0.95, 0.95, 1.86, 1.6),
        ],
        "bevel": 0.07,
        "wheel": {"width": 0.24, "rim": 0.2, "segments": 16, "rimColor": [0.55, 0.56, 0.58, 1]},
        "head": {"x": 0.66, "y": 0.86, "z": 2.52},
        "tail": {"x": 0.78, "y": 0.9, "z": -2.54},
        "panels": {"bonnet": 1.6, "bumpers": (0.3, 0.25), "door": (0.9, 1.5), "boot": -2.2},
        "extras": [
            ("SideStripe", "VanStripe", "Stripe", [0, 1.25, -0.5], [0, 0, 0]),
        ],
    },
}

PAINTS = {
    "PaintPolice": [0.95, 0.95, 0.96, 1],
    "PaintSilver": [0.68, 0.7, 0.73, 1],
    "PoliceBlue": [0.08, 0.2, 0.62, 1],
}

PARTS = {
    "PoliceBand": {"generator": "box", "size": [0.02, 0.16, 3.6]},
    "PoliceBarBase": {"generator": "roundedBox", "size": [1.15, 0.06, 0.3], "bevel": 0.02},
    "PolicePushBar": {"generator": "roundedBox", "size": [1.1, 0.22, 0.08], "bevel": 0.03},
    "VanStripe": {"generator": "box", "size": [1.985, 0.12, 3.3]},
}

# Where each one's pipes and bonnet are, for make_car_effects.py (its CARS).
EXHAUSTS = {
    "PoliceCar": {"ride": 0.43, "tail": -2.3, "pipes": [-0.5, 0.5], "bonnet": (0.5, 1.6)},
    "TrafficSaloon": {"ride": 0.43, "tail": -2.3, "pipes": [0.5], "bonnet": (0.5, 1.6)},
    "TrafficVan": {"ride": 0.49, "tail": -2.55, "pipes": [0.6], "bonnet": (0.65, 2.0)},
    "Tractor": {"ride": 0.48, "tail": -1.7, "pipes": [0.45], "bonnet": (0.95, 0.9)},
}
