#!/usr/bin/env python3
"""Gives the cars their sounds and effects, and the ground surfaces theirs.

Writes the effect templates (content/effects/: tyre smoke and dust per
surface, skid mark, sparks, exhaust, boost flame, backfire flash, engine
smoke in three stages) and the car sound rig (content/sound/CarSound), sets
the rolling and sliding clips and particles of the ground surfaces
(content/ground/), and puts into each car template a "Sound" child (the
rig) and an "Effects" child (content/effects/<car>Effects: CarVFX with the
emitters placed at that car's own exhaust and bonnet). Running it again replaces what it added before.
The clips are the ones the audio layer synthesises at start-up.

After changing a surface, regenerate level 1 (it copies the surfaces):
    python3 content/tools/make_car_effects.py && python3 content/tools/make_level1.py
"""
import json
import os

import fittings_cars_a
import looks_ai_vehicles
import winter_surfaces
import looks_cars_b

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..")

# Where each car's pipes and bonnet are, in the car root's frame (metres):
# ride = root above the ground at rest, tail = z of the rear bumper,
# pipes = x of each tail pipe, bonnet = (y, z) above the engine bay.
CARS = {
    "Hatchback": {"ride": 0.383, "tail": -1.97, "pipes": [0.42], "bonnet": (0.45, 1.45)},
    "SportsCar": {"ride": 0.393, "tail": -2.26, "pipes": [-0.42, 0.42], "bonnet": (0.35, 1.5)},
    "Pickup": {"ride": 0.514, "tail": -2.62, "pipes": [0.55], "bonnet": (0.75, 1.95)},
}
CARS.update(fittings_cars_a.EFFECTS)
CARS.update(looks_ai_vehicles.EXHAUSTS)
CARS.update(looks_cars_b.EFFECTS)  # more player cars

# Ground surface -> (rolling clip, sliding clip, rolling particles, sliding particles).
SURFACES = {
    "Asphalt": ("sounds/tyre_roll", "sounds/skid", None, "effects/TyreSmoke"),
    "Grass": ("sounds/dirt_roll", "sounds/dirt_slide", "effects/GrassBits", "effects/GrassSpray"),
    "Sand": ("sounds/dirt_roll", "sounds/dirt_slide", "effects/SandDust", "effects/SandCloud"),
    "Mud": ("sounds/dirt_roll", "sounds/dirt_slide", "effects/MudBits", "effects/MudSpray"),
    "Gravel": ("sounds/dirt_roll", "sounds/dirt_slide", "effects/GravelDust", "effects/GravelSpray"),
}
SURFACES.update(winter_surfaces.SURFACES)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def emitter(name, **fields):
    """A template holding one particle emitter that only emits when told."""
    # A seed of its own, so making effects never draws from the game's stream.
    seed = 1 + sum(ord(ch) * (i + 1) for i, ch in enumerate(name)) % 100000
    comp = {"type": "ParticleEmitter", "playOnCreated": False, "rate": 0, "seed": seed}
    comp.update(fields)
    return {"name": name, "components": [comp]}


def grey(v, a):
    return [v, v, v, a]


EFFECTS = {
    # Tyre particles: emitted one by one at the contact with their own
    # speed, size and life (the sizes and lives here are the full values).
    "TyreSmoke": emitter("TyreSmoke", maxParticles=900, startSize=[1.7, 1.7],
                         startLifetime=[2.4, 2.4], startColor=grey(0.86, 0.5),
                         endColor=grey(0.9, 0.0), endSizeScale=3.0, gravity=-0.025, drag=1.4),
    "GrassBits": emitter("GrassBits", maxParticles=300, startSize=[0.3, 0.3],
                         startLifetime=[0.5, 0.5], startColor=[0.32, 0.42, 0.18, 0.8],
                         endColor=[0.4, 0.36, 0.22, 0.0], endSizeScale=0.8, gravity=0.6),
    "GrassSpray": emitter("GrassSpray", maxParticles=600, startSize=[1.2, 1.2],
                          startLifetime=[1.2, 1.2], startColor=[0.42, 0.38, 0.24, 0.6],
                          endColor=[0.5, 0.46, 0.34, 0.0], endSizeScale=2.2, gravity=0.1,
                          drag=1.5),
    "SandDust": emitter("SandDust", maxParticles=600, startSize=[1.2, 1.2],
                        startLifetime=[1.6, 1.6], startColor=[0.82, 0.72, 0.52, 0.45],
                        endColor=[0.85, 0.78, 0.62, 0.0], endSizeScale=2.6, gravity=-0.01,
                        drag=1.2),
    "SandCloud": emitter("SandCloud", maxParticles=900, startSize=[2.0, 2.0],
                         startLifetime=[2.6, 2.6], startColor=[0.8, 0.7, 0.5, 0.6],
                         endColor=[0.86, 0.78, 0.62, 0.0], endSizeScale=3.0, gravity=-0.01,
                         drag=1.2),
    "MudBits": emitter("MudBits", maxParticles=300, startSize=[0.3, 0.3],
                       startLifetime=[0.6, 0.6], startColor=[0.28, 0.2, 0.12, 0.9],
                       endColor=[0.28, 0.2, 0.12, 0.0], endSizeScale=0.8, gravity=0.8),
    "MudSpray": emitter("MudSpray", maxParticles=600, startSize=[1.0, 1.0],
                        startLifetime=[1.0, 1.0], startColor=[0.3, 0.22, 0.14, 0.8],
                        endColor=[0.35, 0.27, 0.18, 0.0], endSizeScale=1.6, gravity=0.7),
    # Gravel: a grey-brown haze behind a rolling car, grit and dust when it slides.
    "GravelDust": emitter("GravelDust", maxParticles=500, startSize=[0.9, 0.9],
                          startLifetime=[1.3, 1.3], startColor=[0.62, 0.58, 0.52, 0.4],
                          endColor=[0.7, 0.66, 0.6, 0.0], endSizeScale=2.4, gravity=-0.01,
                          drag=1.3),
    "GravelSpray": emitter("GravelSpray", maxParticles=700, startSize=[1.3, 1.3],
                           startLifetime=[1.6, 1.6], startColor=[0.55, 0.5, 0.44, 0.7],
                           endColor=[0.68, 0.64, 0.58, 0.0], endSizeScale=2.6, gravity=0.25,
                           drag=1.4),
    # Contact sprays: one particle per contact point, so each is big and bright.
    "Sparks": emitter("Sparks", maxParticles=160, startSpeed=[4, 9], startSize=[0.35, 0.5],
                      startLifetime=[0.25, 0.45], startColor=[1.0, 0.78, 0.3, 1.0],
                      endColor=[1.0, 0.35, 0.05, 0.0], endSizeScale=0.3, shape="Sphere",
                      shapeRadius=0.1, gravity=1.0, additive=True),
    "ImpactDust": emitter("ImpactDust", maxParticles=80, startSpeed=[0.5, 1.5],
                          startSize=[0.8, 1.1], startLifetime=[0.7, 1.0],
                          startColor=grey(0.7, 0.5), endColor=grey(0.75, 0.0), endSizeScale=2.0,
                          shape="Sphere", shapeRadius=0.2, drag=2.0),
    # Engine and pipes: cones along the emitter's forward.
    "Exhaust": emitter("Exhaust", maxParticles=120, startSpeed=[1.0, 2.0],
                       startSize=[0.12, 0.2], startLifetime=[0.5, 0.8],
                       startColor=grey(0.55, 0.22), endColor=grey(0.7, 0.0), endSizeScale=4.5,
                       coneAngle=12, gravity=-0.04, drag=2.5),
    "BoostFlame": emitter("BoostFlame", maxParticles=60, startSpeed=[6, 9], startSize=[0.22, 0.3],
                          startLifetime=[0.08, 0.13], startColor=[0.45, 0.6, 1.0, 1.0],
                          endColor=[1.0, 0.45, 0.1, 0.0], endSizeScale=0.6, coneAngle=5,
                          additive=True),
    "BackFireFlash": emitter("BackFireFlash", maxParticles=16, startSpeed=[2, 4],
                             startSize=[0.55, 0.7], startLifetime=[0.07, 0.11],
                             startColor=[1.0, 0.62, 0.2, 1.0], endColor=[1.0, 0.3, 0.05, 0.0],
                             endSizeScale=1.6, coneAngle=20, additive=True),
}

EFFECTS.update(winter_surfaces.effects(emitter))

# Engine smoke streams on its own while shown; the stage decides how much.
SMOKE = {
    "EngineSmokeLight": dict(rate=10, startSize=[0.25, 0.4], startLifetime=[1.2, 1.6],
                             startColor=grey(0.82, 0.35), endColor=grey(0.85, 0.0)),
    "EngineSmokeDark": dict(rate=22, startSize=[0.35, 0.55], startLifetime=[1.6, 2.2],
                            startColor=grey(0.35, 0.55), endColor=grey(0.45, 0.0)),
    "EngineSmokeBlack": dict(rate=30, startSize=[0.45, 0.7], startLifetime=[2.0, 2.6],
                             startColor=grey(0.08, 0.7), endColor=grey(0.15, 0.0)),
}

SKID_MARK = {"name": "SkidMark", "components": [{
    "type": "TrailRenderer", "time": 14.0, "width": 0.22,
    "startColor": [0.05, 0.05, 0.05, 0.7], "endColor": [0.05, 0.05, 0.05, 0.0],
    "emitting": False, "minVertexDistance": 0.3, "flatOnGround": True, "groundOffset": 0.0,
    "maxPoints": 320}]}


def source(name, position, clip, volume, loop=True, play=True):
    comp = {"type": "AudioSource", "volume": volume, "loop": loop, "playOnAwake": play,
            "spatialBlend": 1.0, "minDistance": 6.0, "maxDistance": 150.0}
    if clip:
        comp["clip"] = clip
    return {"name": name, "position": position, "components": [comp]}


def car_sound():
    """Every car's sound rig: CarSFX and the sources it plays through."""
    sfx = {
        "type": "CarSFX",
        "WheelsEffectSourceRef": "Tyres", "FrictionEffectSourceRef": "Scrape",
        "EngineSource": "EngineNote", "TurboSource": "Turbo", "BoostSource": "Boost",
        "OtherEffectsSource": "Pipes",
        "DefaultCollisionClip": "sounds/impact_heavy", "DefaultFrictionClip": "sounds/scrape",
        "CollisionEvents": [
            {"Clip": "sounds/impact_light", "CollisionMask": "all",
             "MinMagnitudeCollision": 0, "MaxMagnitudeCollision": 7},
        ],
        "TurboBlowOffClip": "sounds/blowoff",
        "BackFireClips": ["sounds/backfire_1", "sounds/backfire_2", "sounds/backfire_3"],
    }
    return {"name": "CarSound", "components": [sfx], "children": [
        source("EngineNote", [0, 0.3, 1.0], "sounds/engine", 0.75),
        source("Tyres", [0, -0.2, 0], "sounds/tyre_roll", 0.0, play=False),
        source("Scrape", [0, 0, 0], "sounds/scrape", 0.0, play=False),
        source("Turbo", [0, 0.3, 0.8], "sounds/turbo", 0.0),
        source("Boost", [0, 0, -1.5], "sounds/nitrous", 0.6, play=False),
        source("Pipes", [0, -0.1, -1.8], None, 1.0, loop=False, play=False),
    ]}


def car_effects(look):
    y_pipe = -look["ride"] + 0.28
    z_pipe = look["tail"]
    bonnet_y, bonnet_z = look["bonnet"]
    children = [
        {"template": "effects/SkidMark", "name": "SkidMark"},
        {"template": "effects/Sparks", "name": "Sparks"},
        {"template": "effects/ImpactDust", "name": "ImpactDust"},
    ]
    exhaust, boost, backfire = [], [], []
    for i, x in enumerate(look["pipes"]):
        pose = {"position": [x, y_pipe, z_pipe], "rotation": [0, 180, 0]}
        for kind, names in (("Exhaust", exhaust), ("BoostFlame", boost),
                            ("BackFireFlash", backfire)):
            name = kind + str(i)
            names.append(name)
            children.append(dict({"template": "effects/" + kind, "name": name}, **pose))
    # Smoke rises from the bonnet: the cone points up.
    for name in SMOKE:
        children.append({"template": "effects/" + name, "name": name,
                         "position": [0, bonnet_y, bonnet_z], "rotation": [-90, 0, 0]})

    def here(name):
        return name  # references run from the effects template's root

    vfx = {
        # Four marks a slide, each fading for 14 s: enough made up front that
        # a hard drive never clones one mid-race.
        "type": "CarVFX", "TrailRef": here("SkidMark"), "TrailPoolSize": 20,
        "DefaultCollisionParticles": here("Sparks"),
        "CollisionParticlesList": [
            {"Particles": here("ImpactDust"), "CollisionLayer": "all",
             "MinMagnitudeCollision": 0, "MaxMagnitudeCollision": 3},
        ],
        "ExhaustParticles": [here(n) for n in exhaust],
        "BoostParticles": [here(n) for n in boost],
        "BackFireParticles": [here(n) for n in backfire],
        "EngineHealth75Particles": here("EngineSmokeLight"),
        "EngineHealth50Particles": here("EngineSmokeDark"),
        "EngineHealth25Particles": here("EngineSmokeBlack"),
    }
    return {"name": "Effects", "components": [vfx], "children": children}


def effects_template(car):
    return "effects/" + car + "Effects"


def write_templates():
    for name, t in EFFECTS.items():
        write(os.path.join(CONTENT, "effects", name + ".template.json"), t)
    for name, fields in SMOKE.items():
        t = emitter(name, maxParticles=96, playOnCreated=True, startSpeed=[0.6, 1.2],
                    endSizeScale=3.5, coneAngle=15, gravity=-0.05, drag=0.8, **fields)
        write(os.path.join(CONTENT, "effects", name + ".template.json"), t)
    write(os.path.join(CONTENT, "effects", "SkidMark.template.json"), SKID_MARK)
    write(os.path.join(CONTENT, "sound", "CarSound.template.json"), car_sound())


def set_surface(config):
    clips = SURFACES.get(config.get("Caption"))
    if not clips:
        return
    roll, slide, idle, slip = clips
    config["IdleAudioClip"] = roll
    config["SlipAudioClip"] = slide
    for key, value in (("IdleParticles", idle), ("SlipParticles", slip)):
        if value:
            config[key] = {"asset": value}
        else:
            config.pop(key, None)


def dress_grounds():
    folder = os.path.join(CONTENT, "ground")
    for file in sorted(os.listdir(folder)):
        path = os.path.join(folder, file)
        with open(path) as f:
            t = json.load(f)
        for comp in t.get("components", []):
            for key in ("GroundConfig", "DefaultGroundConfig"):
                if key in comp:
                    set_surface(comp[key])
        write(path, t)


def dress_car(car):
    path = os.path.join(CONTENT, "cars", car + ".template.json")
    with open(path) as f:
        t = json.load(f)
    t["children"] = [c for c in t["children"] if c.get("name") not in ("Sound", "Effects")]
    # Right after the engine part, away from where other tools append.
    at = next((i + 1 for i, c in enumerate(t["children"]) if c.get("name") == "Engine"),
              len(t["children"]))
    sound = {"template": "sound/CarSound", "name": "Sound"}
    # A car may pitch the shared engine note to its own engine.
    if "engineNote" in CARS[car]:
        sound["overrides"] = {"": {"CarSFX": CARS[car]["engineNote"]}}
    t["children"][at:at] = [sound, {"template": effects_template(car), "name": "Effects"}]
    write(path, t)
    write(os.path.join(CONTENT, effects_template(car) + ".template.json"),
          car_effects(CARS[car]))


def find(node, name):
    if node.get("name") == name:
        return node
    for child in node.get("children", []):
        hit = find(child, name)
        if hit:
            return hit
    return None


def ears_for_rigs():
    """The player hears from the camera: the cars' sounds are placed in 3D."""
    for rig in ("PlayerController", "PlayerController_ForMobile"):
        path = os.path.join(CONTENT, "rigs", rig + ".template.json")
        with open(path) as f:
            t = json.load(f)
        camera = find(t, "Camera")
        comps = camera.setdefault("components", [])
        if not any(c["type"] == "AudioListener" for c in comps):
            comps.append({"type": "AudioListener"})
        write(path, t)


def main():
    write_templates()
    ears_for_rigs()
    dress_grounds()
    for car in CARS:
        dress_car(car)
    print("effects for " + ", ".join(CARS))


if __name__ == "__main__":
    main()
