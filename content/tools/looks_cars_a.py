"""The looks of four player cars, for make_car_looks.py (same format as its
CARS, PAINTS and PARTS): a white hot hatch with red trim, an open green
roadster with its hood folded, a blue rally saloon in yellow and white livery
with roof scoop, wing and mud flaps, and a khaki off-road SUV with roof rack,
snorkel and a spare wheel on its tailgate.

An extra listed under the panels' "onPanel" rides on that panel (decals on
the doors, the spare wheel on the tailgate) and goes with it when it breaks
loose; positions are given on the body like every other extra.
"""

# Cross-sections: (z, bottom, belt, roof, width, roof width), metres, front +z.
CARS = {
    "HotHatch": {
        "ride": 0.4,
        "paint": "PaintPearlWhite",
        "sections": [
            (-2.13, 0.30, 0.88, 0.88, 1.66, 1.34),
            (-2.02, 0.20, 1.00, 1.00, 1.76, 1.52),
            (-1.80, 0.18, 1.02, 1.30, 1.78, 1.32),
            (-1.45, 0.18, 1.02, 1.44, 1.78, 1.20),
            (0.15, 0.18, 0.98, 1.44, 1.78, 1.20),
            (0.85, 0.18, 0.92, 0.97, 1.78, 1.46),
            (1.80, 0.20, 0.80, 0.80, 1.76, 1.42),
            (2.13, 0.26, 0.60, 0.60, 1.66, 1.30),
        ],
        "bevel": 0.07,
        "wheel": {"width": 0.24, "rim": 0.24, "segments": 16, "rimColor": [0.12, 0.12, 0.13, 1]},
        "head": {"x": 0.56, "y": 0.62, "z": 2.1},
        "tail": {"x": 0.6, "y": 0.82, "z": -2.12},
        "panels": {"bonnet": 0.85, "bumpers": (0.32, 0.22), "door": (-0.5, 0.8), "boot": -1.8,
                   "onPanel": {"StripeL": "DoorL", "StripeR": "DoorR"}},
        "extras": [
            ("RoofSpoiler", "HotHatchSpoiler", "Under", [0, 1.47, -1.58], [0, 0, 0]),
            ("Grille", "HotHatchGrille", "Under", [0, 0.44, 2.14], [0, 0, 0]),
            ("GrilleStripe", "HotHatchGrilleStripe", "PaintSignalRed", [0, 0.6, 2.145],
             [0, 0, 0]),
            # A red pin stripe low along each side, and the sills' black.
            ("StripeL", "HotHatchSideStripe", "PaintSignalRed", [-0.895, 0.36, 0.15], [0, 0, 0]),
            ("StripeR", "HotHatchSideStripe", "PaintSignalRed", [0.895, 0.36, 0.15], [0, 0, 0]),
            ("Diffuser", "HotHatchDiffuser", "Under", [0, 0.28, -2.1], [0, 0, 0]),
        ],
    },
    "Roadster": {
        "ride": 0.36,
        "paint": "PaintRacingGreen",
        "sections": [
            (-1.98, 0.30, 0.72, 0.72, 1.56, 1.24),
            (-1.86, 0.20, 0.82, 0.82, 1.66, 1.44),
            (-1.2, 0.18, 0.84, 0.84, 1.68, 1.46),
            (-0.55, 0.18, 0.84, 0.84, 1.68, 1.46),
            (0.35, 0.18, 0.82, 0.82, 1.68, 1.46),
            (1.45, 0.19, 0.70, 0.70, 1.66, 1.40),
            (1.98, 0.26, 0.52, 0.52, 1.54, 1.16),
        ],
        "bevel": 0.08,
        "wheel": {"width": 0.2, "rim": 0.2, "segments": 16, "rimColor": [0.86, 0.87, 0.9, 1]},
        "head": {"x": 0.55, "y": 0.5, "z": 1.95},
        "tail": {"x": 0.58, "y": 0.66, "z": -1.96},
        "panels": {"bonnet": 0.35, "bumpers": (0.28, 0.22), "door": (-0.6, 0.3), "boot": -1.2},
        "extras": [
            # Open: a dark cockpit between the doors, two seat backs, the
            # windscreen in its frame and the hood folded behind the seats.
            ("Cockpit", "RoadsterCockpit", "Under", [0, 0.835, -0.2], [0, 0, 0]),
            ("SeatL", "RoadsterSeat", "Under", [-0.33, 1.0, -0.68], [-12, 0, 0]),
            ("SeatR", "RoadsterSeat", "Under", [0.33, 1.0, -0.68], [-12, 0, 0]),
            ("Windscreen", "RoadsterScreen", "Glass", [0, 1.0, 0.28], [-58, 0, 0]),
            ("ScreenFrame", "RoadsterScreenFrame", "Under", [0, 1.17, 0.17], [-58, 0, 0]),
            ("FoldedHood", "RoadsterHood", "SoftTop", [0, 0.88, -1.0], [0, 0, 0]),
            ("Grille", "RoadsterGrille", "Under", [0, 0.4, 1.985], [0, 0, 0]),
        ],
    },
    "RallyCar": {
        "ride": 0.425,
        "paint": "PaintRallyBlue",
        "sections": [
            (-2.22, 0.32, 0.86, 0.86, 1.66, 1.36),
            (-2.08, 0.22, 0.98, 0.98, 1.76, 1.52),
            (-1.55, 0.20, 1.00, 1.00, 1.78, 1.52),
            (-1.25, 0.20, 1.00, 1.26, 1.78, 1.30),
            (-0.65, 0.20, 0.98, 1.44, 1.78, 1.18),
            (0.35, 0.20, 0.96, 1.44, 1.78, 1.18),
            (0.95, 0.20, 0.90, 0.96, 1.78, 1.48),
            (1.85, 0.22, 0.80, 0.80, 1.76, 1.44),
            (2.22, 0.30, 0.58, 0.58, 1.64, 1.26),
        ],
        "bevel": 0.07,
        "wheel": {"width": 0.25, "rim": 0.23, "segments": 16, "rimColor": [0.93, 0.76, 0.2, 1]},
        "head": {"x": 0.56, "y": 0.62, "z": 2.19},
        "tail": {"x": 0.6, "y": 0.8, "z": -2.21},
        "panels": {"bonnet": 0.95, "bumpers": (0.32, 0.26), "door": (-0.55, 0.85), "boot": -1.55,
                   "bootExtras": ["Wing", "WingPostL", "WingPostR"],
                   "onPanel": {"RoundelL": "DoorL", "RoundelR": "DoorR",
                               "DoorStripeL": "DoorL", "DoorStripeR": "DoorR",
                               "BonnetStripe": "Bonnet", "BonnetVent": "Bonnet"}},
        "extras": [
            ("RoofScoop", "RallyScoop", "Paint", [0, 1.47, 0.05], [0, 0, 0]),
            ("RoofStripe", "RallyRoofStripe", "PaintDecalYellow", [0, 1.445, -0.15], [0, 0, 0]),
            ("BonnetStripe", "RallyBonnetStripe", "PaintDecalYellow", [0, 0.855, 1.4],
             [6.5, 0, 0]),
            ("BonnetVent", "RallyBonnetVent", "Under", [0, 0.875, 1.25], [6.5, 0, 0]),
            ("RoundelL", "RallyRoundel", "PaintWhite", [-0.9, 0.62, 0.15], [0, 0, 90]),
            ("RoundelR", "RallyRoundel", "PaintWhite", [0.91, 0.62, 0.15], [0, 0, 90]),
            ("DoorStripeL", "RallyDoorStripe", "PaintDecalYellow", [-0.895, 0.36, 0.15],
             [0, 0, 0]),
            ("DoorStripeR", "RallyDoorStripe", "PaintDecalYellow", [0.895, 0.36, 0.15],
             [0, 0, 0]),
            ("Wing", "RallyWing", "Paint", [0, 1.17, -1.86], [-5, 0, 0]),
            ("WingPostL", "RallyWingPost", "Under", [-0.55, 1.07, -1.86], [0, 0, 0]),
            ("WingPostR", "RallyWingPost", "Under", [0.55, 1.07, -1.86], [0, 0, 0]),
            # Mud flaps behind all four wheels.
            ("MudFlapFL", "RallyMudFlap", "PaintMudFlapRed", [-0.77, 0.2, 0.88], [0, 0, 0]),
            ("MudFlapFR", "RallyMudFlap", "PaintMudFlapRed", [0.77, 0.2, 0.88], [0, 0, 0]),
            ("MudFlapRL", "RallyMudFlap", "PaintMudFlapRed", [-0.77, 0.2, -1.74], [0, 0, 0]),
            ("MudFlapRR", "RallyMudFlap", "PaintMudFlapRed", [0.77, 0.2, -1.74], [0, 0, 0]),
            ("Splitter", "RallySplitter", "Under", [0, 0.24, 2.2], [0, 0, 0]),
        ],
    },
    "OffroadSUV": {
        "ride": 0.535,
        "paint": "PaintKhaki",
        "sections": [
            (-2.42, 0.52, 1.14, 1.14, 1.86, 1.72),
            (-2.36, 0.46, 1.16, 1.78, 1.92, 1.70),
            (-2.25, 0.46, 1.16, 1.83, 1.94, 1.70),
            (0.55, 0.46, 1.14, 1.85, 1.94, 1.70),
            (1.12, 0.46, 1.12, 1.20, 1.94, 1.80),
            (2.15, 0.46, 1.08, 1.08, 1.94, 1.80),
            (2.42, 0.52, 0.94, 0.94, 1.86, 1.68),
        ],
        "bevel": 0.06,
        "wheel": {"width": 0.3, "rim": 0.24, "segments": 18, "rimColor": [0.62, 0.63, 0.65, 1]},
        "head": {"x": 0.66, "y": 0.86, "z": 2.41},
        "tail": {"x": 0.78, "y": 1.02, "z": -2.41},
        "panels": {"bonnet": 1.12, "bumpers": (0.3, 0.3), "door": (-0.35, 1.05), "boot": -2.25,
                   "bootExtras": ["SpareWheel", "SpareCover"]},
        "extras": [
            # Roof rack: two rails, three cross bars.
            ("RackRailL", "SuvRackRail", "Under", [-0.78, 1.92, -0.8], [0, 0, 0]),
            ("RackRailR", "SuvRackRail", "Under", [0.78, 1.92, -0.8], [0, 0, 0]),
            ("RackBar0", "SuvRackBar", "Under", [0, 1.95, 0.2], [0, 0, 0]),
            ("RackBar1", "SuvRackBar", "Under", [0, 1.95, -0.8], [0, 0, 0]),
            ("RackBar2", "SuvRackBar", "Under", [0, 1.95, -1.8], [0, 0, 0]),
            ("RackFootL0", "SuvRackFoot", "Under", [-0.78, 1.87, 0.1], [0, 0, 0]),
            ("RackFootR0", "SuvRackFoot", "Under", [0.78, 1.87, 0.1], [0, 0, 0]),
            ("RackFootL1", "SuvRackFoot", "Under", [-0.78, 1.87, -1.7], [0, 0, 0]),
            ("RackFootR1", "SuvRackFoot", "Under", [0.78, 1.87, -1.7], [0, 0, 0]),
            # The spare on the tailgate, high enough to clear a trailer drawbar.
            ("SpareWheel", "SuvSpareWheel", "Tyre", [0, 1.2, -2.57], [0, 90, 0]),
            ("SpareCover", "SuvSpareCover", "PaintKhaki", [0, 1.2, -2.7], [90, 0, 0]),
            ("Snorkel", "SuvSnorkel", "Under", [1.0, 1.45, 1.05], [0, 0, 0]),
            ("SnorkelHead", "SuvSnorkelHead", "Under", [1.0, 1.9, 1.05], [0, 0, 0]),
            ("SkidPlate", "SuvSkidPlate", "Under", [0, 0.5, 2.44], [0, 0, 0]),
            ("Grille", "SuvGrille", "Under", [0, 0.86, 2.425], [0, 0, 0]),
            ("StepL", "SuvStep", "Under", [-1.0, 0.48, 0.0], [0, 0, 0]),
            ("StepR", "SuvStep", "Under", [1.0, 0.48, 0.0], [0, 0, 0]),
        ],
    },
}

PAINTS = {
    "PaintPearlWhite": [0.95, 0.95, 0.97, 1],
    "PaintSignalRed": [0.86, 0.08, 0.1, 1],
    "PaintRacingGreen": [0.06, 0.3, 0.18, 1],
    "SoftTop": [0.08, 0.08, 0.09, 1],
    "PaintRallyBlue": [0.06, 0.2, 0.62, 1],
    "PaintDecalYellow": [1.0, 0.8, 0.08, 1],
    "PaintMudFlapRed": [0.75, 0.06, 0.06, 1],
    "PaintKhaki": [0.6, 0.56, 0.42, 1],
}


def box(x, y, z, color=None):
    fields = {"generator": "box", "size": [x, y, z]}
    if color:
        fields["color"] = color
    return fields


def rounded(x, y, z, bevel, color=None):
    fields = {"generator": "roundedBox", "size": [x, y, z], "bevel": bevel}
    if color:
        fields["color"] = color
    return fields


PARTS = {
    "HotHatchSpoiler": rounded(1.34, 0.06, 0.36, 0.025),
    "HotHatchGrille": rounded(1.1, 0.2, 0.04, 0.015),
    "HotHatchGrilleStripe": box(0.95, 0.025, 0.02),
    "HotHatchSideStripe": box(0.02, 0.05, 2.7),
    "HotHatchDiffuser": rounded(1.2, 0.12, 0.1, 0.02),
    "RoadsterCockpit": box(1.3, 0.02, 1.05),
    "RoadsterSeat": rounded(0.44, 0.36, 0.1, 0.04),
    "RoadsterScreen": box(1.3, 0.36, 0.02),
    "RoadsterScreenFrame": box(1.36, 0.04, 0.05),
    "RoadsterHood": rounded(1.36, 0.12, 0.34, 0.05),
    "RoadsterGrille": rounded(0.5, 0.12, 0.03, 0.04),
    "RallyScoop": rounded(0.5, 0.08, 0.4, 0.03),
    "RallyRoofStripe": box(0.28, 0.01, 1.1),
    "RallyBonnetStripe": box(0.36, 0.01, 0.8),
    "RallyBonnetVent": rounded(0.5, 0.03, 0.26, 0.01),
    "RallyRoundel": {"generator": "cylinder", "radius": 0.2, "height": 0.02, "segments": 20},
    "RallyDoorStripe": box(0.02, 0.08, 1.25),
    "RallyWing": rounded(1.5, 0.05, 0.32, 0.02),
    "RallyWingPost": box(0.06, 0.17, 0.14),
    "RallyMudFlap": box(0.26, 0.3, 0.02),
    "RallySplitter": box(1.5, 0.03, 0.14),
    "SuvRackRail": box(0.05, 0.06, 2.3),
    "SuvRackBar": box(1.62, 0.04, 0.05),
    "SuvRackFoot": box(0.06, 0.1, 0.08),
    "SuvSpareWheel": {"generator": "wheel", "radius": 0.39, "width": 0.26, "segments": 18,
                      "rimRadius": 0.24, "color": [0.14, 0.14, 0.15, 1],
                      "accentColor": [0.62, 0.63, 0.65, 1]},
    "SuvSpareCover": {"generator": "cylinder", "radius": 0.25, "height": 0.02, "segments": 18},
    "SuvSnorkel": box(0.1, 0.9, 0.1),
    "SuvSnorkelHead": rounded(0.14, 0.12, 0.2, 0.03),
    "SuvSkidPlate": box(1.3, 0.08, 0.06),
    "SuvGrille": rounded(0.6, 0.3, 0.03, 0.02),
    "SuvStep": box(0.16, 0.05, 1.7),
}


def merge(cars, paints, parts):
    """Adds these looks to make_car_looks.py's tables."""
    cars.update(CARS)
    paints.update(PAINTS)
    parts.update(PARTS)
