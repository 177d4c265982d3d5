"""Exhausts, bonnet smoke and tow hitches of the HotHatch, Roadster, RallyCar
and OffroadSUV, in the formats of make_car_effects.py's CARS and
make_trailer.py's HITCHES, which merge them. Ride heights come from the looks.
"""
from looks_cars_a import CARS as LOOKS

# Car root frame, metres: tail = z of the rear bumper, pipes = x of each tail
# pipe, bonnet = (y, z) above the engine bay.
_PIPES = {
    "HotHatch": {"tail": -2.14, "pipes": [-0.12, 0.12], "bonnet": (0.5, 1.5)},
    "Roadster": {"tail": -1.99, "pipes": [0.45], "bonnet": (0.42, 1.2)},
    "RallyCar": {"tail": -2.24, "pipes": [0.5], "bonnet": (0.5, 1.55)},
    "OffroadSUV": {"tail": -2.43, "pipes": [-0.6, 0.6], "bonnet": (0.65, 1.85)},
}
EFFECTS = {car: dict(p, ride=LOOKS[car]["ride"]) for car, p in _PIPES.items()}

# Rear of each car's body collider, m along z.
HITCHES = {"HotHatch": -2.13, "Roadster": -1.98, "RallyCar": -2.22, "OffroadSUV": -2.42}
