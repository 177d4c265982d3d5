"""Looks, exhaust and tow hitches of three player cars: the muscle coupe, the
super saloon and the mid-engined supercar. make_car_looks.py,
make_car_effects.py and make_trailer.py merge these tables into theirs; the
formats are theirs (see each tool).
"""

# make_car_looks.py: cross-sections (z, bottom, belt, roof, width, roof
# width) in metres above the ground, front is +z.
CARS = {
    # Long bonnet with a bulge, short deck, roof set back, squared nose,
    # twin stripes over bonnet, roof and deck.
    "MuscleCar": {
        "ride": 0.428,
        "paint": "PaintMuscleBlue",
        "sections": [
            (-2.40, 0.34, 0.86, 0.86, 1.80, 1.52),
            (-2.28, 0.24, 0.95, 0.95, 1.92, 1.72),
            (-1.62, 0.20, 0.96, 1.00, 1.94, 1.66),
            (-0.95, 0.19, 0.94, 1.30, 1.94, 1.22),
            (0.05, 0.19, 0.92, 1.32, 1.94, 1.22),
            (0.72, 0.19, 0.88, 0.92, 1.94, 1.62),
            (2.00, 0.21, 0.82, 0.82, 1.92, 1.60),
            (2.40, 0.26, 0.70, 0.70, 1.86, 1.50),
        ],
        "bevel": 0.06,
        "wheel": {"width": 0.3, "rim": 0.25, "segments": 18, "rimColor": [0.13, 0.13, 0.14, 1]},
        "head": {"x": 0.66, "y": 0.6, "z": 2.39},
        "tail": {"x": 0.62, "y": 0.76, "z": -2.39},
        "panels": {"bonnet": 0.72, "bumpers": (0.3, 0.3), "door": (-0.8, 0.65), "boot": -1.62,
                   "bonnetExtras": ["BonnetBulge", "BonnetStripeL", "BonnetStripeR"]},
        "extras": [
            ("BonnetBulge", "MuscleBulge", "Paint", [0, 0.885, 1.4], [3, 0, 0]),
            ("BonnetStripeL", "MuscleStripe", "Stripe", [-0.22, 0.92, 1.4], [3, 0, 0]),
            ("BonnetStripeR", "MuscleStripe", "Stripe", [0.22, 0.92, 1.4], [3, 0, 0]),
            ("RoofStripeL", "MuscleRoofStripe", "Stripe", [-0.22, 1.325, -0.45], [0, 0, 0]),
            ("RoofStripeR", "MuscleRoofStripe", "Stripe", [0.22, 1.325, -0.45], [0, 0, 0]),
            ("Grille", "MuscleGrille", "Under", [0, 0.6, 2.4], [0, 0, 0]),
            ("DuckTail", "MuscleDuckTail", "Paint", [0, 0.975, -2.2], [-6, 0, 0]),
        ],
    },
    # Long four-door body, separate boot with a lip spoiler, wide stance,
    # a broad grille and four tail pipes.
    "SuperSaloon": {
        "ride": 0.428,
        "paint": "PaintGraphite",
        "sections": [
            (-2.49, 0.34, 0.90, 0.90, 1.80, 1.52),
            (-2.38, 0.24, 0.99, 0.99, 1.90, 1.70),
            (-1.75, 0.20, 1.01, 1.03, 1.92, 1.62),
            (-1.30, 0.19, 0.99, 1.36, 1.92, 1.30),
            (0.30, 0.19, 0.97, 1.42, 1.92, 1.30),
            (1.00, 0.19, 0.91, 0.95, 1.92, 1.62),
            (2.05, 0.21, 0.82, 0.82, 1.90, 1.56),
            (2.49, 0.27, 0.66, 0.66, 1.82, 1.44),
        ],
        "bevel": 0.08,
        "wheel": {"width": 0.28, "rim": 0.26, "segments": 18, "rimColor": [0.55, 0.56, 0.6, 1]},
        "head": {"x": 0.64, "y": 0.63, "z": 2.46},
        "tail": {"x": 0.64, "y": 0.84, "z": -2.48},
        "panels": {"bonnet": 1.0, "bumpers": (0.3, 0.3), "door": (-0.1, 0.98), "boot": -1.75,
                   "bootExtras": ["LipSpoiler"]},
        "extras": [
            ("LipSpoiler", "SaloonLip", "Under", [0, 1.025, -2.3], [-8, 0, 0]),
            ("Grille", "SaloonGrille", "Under", [0, 0.5, 2.49], [0, 0, 0]),
            ("RearDoorSeamL", "SaloonSeam", "Under", [-0.965, 0.62, -0.12], [0, 0, 0]),
            ("RearDoorSeamR", "SaloonSeam", "Under", [0.965, 0.62, -0.12], [0, 0, 0]),
            ("Diffuser", "SaloonDiffuser", "Under", [0, 0.3, -2.46], [0, 0, 0]),
        ],
    },
    # Low and wide, cab forward, long engine cover, side intakes ahead of
    # the rear wheels and a big rear wing on two posts.
    "Supercar": {
        "ride": 0.408,
        "paint": "PaintSuperOrange",
        "sections": [
            (-2.27, 0.30, 0.80, 0.80, 1.90, 1.58),
            (-2.12, 0.20, 0.90, 0.90, 2.00, 1.80),
            (-1.35, 0.16, 0.92, 0.96, 2.00, 1.60),
            (-0.55, 0.15, 0.90, 1.16, 2.00, 1.12),
            (0.25, 0.15, 0.86, 1.17, 1.98, 1.12),
            (1.05, 0.15, 0.70, 0.74, 1.96, 1.62),
            (1.90, 0.16, 0.56, 0.56, 1.92, 1.56),
            (2.27, 0.20, 0.42, 0.42, 1.80, 1.40),
        ],
        "bevel": 0.07,
        "wheel": {"width": 0.32, "rim": 0.27, "segments": 20, "rimColor": [0.1, 0.1, 0.11, 1]},
        "head": {"x": 0.66, "y": 0.46, "z": 2.2},
        "tail": {"x": 0.66, "y": 0.7, "z": -2.26},
        "panels": {"bonnet": 1.05, "bumpers": (0.28, 0.28), "door": (-0.55, 0.95),
                   "boot": -0.6},
        "extras": [
            ("Wing", "SuperWing", "Under", [0, 1.2, -2.0], [-6, 0, 0]),
            ("WingPostL", "SuperWingPost", "Under", [-0.5, 1.04, -1.98], [0, 0, 0]),
            ("WingPostR", "SuperWingPost", "Under", [0.5, 1.04, -1.98], [0, 0, 0]),
            ("IntakeL", "SuperIntake", "Under", [-0.985, 0.62, -0.75], [0, 0, 0]),
            ("IntakeR", "SuperIntake", "Under", [0.985, 0.62, -0.75], [0, 0, 0]),
            ("Splitter", "SuperSplitter", "Under", [0, 0.19, 2.2], [0, 0, 0]),
            ("EngineLouvre", "SuperLouvre", "Under", [0, 0.955, -1.35], [0, 0, 0]),
        ],
    },
}

PAINTS = {
    "PaintMuscleBlue": [0.08, 0.2, 0.52, 1],
    "PaintGraphite": [0.26, 0.28, 0.31, 1],
    "PaintSuperOrange": [1.0, 0.42, 0.04, 1],
}

PARTS = {
    "MuscleBulge": {"generator": "roundedBox", "size": [0.62, 0.07, 1.05], "bevel": 0.03},
    "MuscleStripe": {"generator": "box", "size": [0.2, 0.012, 1.3]},
    "MuscleRoofStripe": {"generator": "box", "size": [0.2, 0.012, 1.0]},
    "MuscleGrille": {"generator": "roundedBox", "size": [1.1, 0.22, 0.05], "bevel": 0.02},
    "MuscleDuckTail": {"generator": "roundedBox", "size": [1.5, 0.05, 0.22], "bevel": 0.02},
    "SaloonLip": {"generator": "roundedBox", "size": [1.3, 0.03, 0.12], "bevel": 0.01},
    "SaloonGrille": {"generator": "roundedBox", "size": [1.0, 0.2, 0.05], "bevel": 0.02},
    "SaloonSeam": {"generator": "box", "size": [0.02, 0.55, 0.02]},
    "SaloonDiffuser": {"generator": "box", "size": [1.2, 0.1, 0.08]},
    "SuperWing": {"generator": "roundedBox", "size": [1.84, 0.05, 0.38], "bevel": 0.02},
    "SuperWingPost": {"generator": "box", "size": [0.05, 0.26, 0.16]},
    "SuperIntake": {"generator": "roundedBox", "size": [0.04, 0.22, 0.55], "bevel": 0.015},
    "SuperSplitter": {"generator": "box", "size": [1.7, 0.03, 0.16]},
    "SuperLouvre": {"generator": "box", "size": [1.0, 0.012, 0.6]},
}

# make_car_effects.py: root above the ground, z of the rear bumper, x of
# each tail pipe, (y, z) above the engine, and the engine note's pitch from
# idle to the rev limit: a slow-revving big V8 growls low, the supercar's
# high-revving one screams.
EFFECTS = {
    "MuscleCar": {"ride": 0.428, "tail": -2.41, "pipes": [-0.5, 0.5], "bonnet": (0.45, 1.6),
                  "engineNote": {"MinEnginePitch": 0.38, "MaxEnginePitch": 1.2}},
    "SuperSaloon": {"ride": 0.428, "tail": -2.5, "pipes": [-0.6, -0.45, 0.45, 0.6],
                    "bonnet": (0.5, 1.7),
                    "engineNote": {"MinEnginePitch": 0.45, "MaxEnginePitch": 1.35}},
    "Supercar": {"ride": 0.408, "tail": -2.28, "pipes": [-0.12, 0.12], "bonnet": (0.55, -1.2),
                 "engineNote": {"MinEnginePitch": 0.55, "MaxEnginePitch": 1.75}},
}

# make_trailer.py: rear of each car's body collider, m along z.
HITCHES = {"MuscleCar": -2.4, "SuperSaloon": -2.49, "Supercar": -2.27}
