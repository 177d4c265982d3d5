"""Snow and ice, for make_car_effects.py: the clips and particles of the two
winter surfaces and the spray they throw up.

Snow is packed and loose: tyres keep a little under half of their asphalt
grip, it drags at the wheels, and they throw up white powder instead of
smoke. Ice is polished: a sixth of the grip, nearly no rolling drag, and a
fine frost mist when a tyre slides on it.
"""

# Ground surface -> (rolling clip, sliding clip, rolling particles, sliding particles).
SURFACES = {
    "Snow": ("sounds/snow_roll", "sounds/dirt_slide", "effects/SnowBits", "effects/SnowSpray"),
    "Ice": ("sounds/tyre_roll", "sounds/ice_slide", None, "effects/IceMist"),
}


def effects(emitter):
    """The winter effect templates, made with make_car_effects' emitter()."""
    return {
        "SnowBits": emitter("SnowBits", maxParticles=300, startSize=[0.3, 0.3],
                            startLifetime=[0.6, 0.6], startColor=[0.95, 0.96, 1.0, 0.9],
                            endColor=[0.9, 0.93, 1.0, 0.0], endSizeScale=0.7, gravity=0.7),
        "SnowSpray": emitter("SnowSpray", maxParticles=700, startSize=[1.3, 1.3],
                             startLifetime=[1.4, 1.4], startColor=[0.96, 0.97, 1.0, 0.75],
                             endColor=[0.92, 0.95, 1.0, 0.0], endSizeScale=2.4, gravity=0.15,
                             drag=1.6),
        "IceMist": emitter("IceMist", maxParticles=400, startSize=[0.7, 0.7],
                           startLifetime=[0.9, 0.9], startColor=[0.85, 0.92, 1.0, 0.45],
                           endColor=[0.9, 0.95, 1.0, 0.0], endSizeScale=2.0, gravity=-0.01,
                           drag=2.0),
    }
