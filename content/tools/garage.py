"""The player's cars, in garage order (cheapest first): every level offers
them as "Car_0", "Car_1", ... in this order, and the garage reads the same
list back from the levels. A car's place is its index in the player's
saved selection and purchases, so new cars go at the end and existing
ones never move.

Each row: the car template, and its root's height above flat ground when
it rests on its wheels (m), which places it on a grid slot.
"""

CARS = [
    ("cars/Hatchback", 0.383),
    ("cars/SportsCar", 0.393),
    ("cars/Pickup", 0.514),
    ("cars/HotHatch", 0.4),
    ("cars/Roadster", 0.36),
    ("cars/RallyCar", 0.425),
    ("cars/OffroadSUV", 0.535),
    ("cars/MuscleCar", 0.428),
    ("cars/SuperSaloon", 0.428),
    ("cars/Supercar", 0.408),
]
