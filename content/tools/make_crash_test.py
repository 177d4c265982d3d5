#!/usr/bin/env python3
"""Writes content/scenes/CrashTest.scene.json: a parked hatchback and a
120 kg block that slides, frictionless, down a 10 m ramp and into
the car's front at about 50 km/h, watched by a fixed camera at the car's
front left. docs/damage_shots.sh takes the before and after pictures of
docs/damage.md from it.

Run it again after changing it: python3 content/tools/make_crash_test.py
"""
import math
import os

from content_kit import write_json

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..")

# The ramp's top surface, (z, y) in metres from the flat towards the start;
# the block starts `START` m up the steep part.
RAMP = [(-2.0, 0.0), (-8.0, 0.74), (-47.0, 10.46)]
START = -44.0
CAR_Z = 8.0  # m, the parked car's centre; it faces the ramp
BLOCK = [1.2, 1.0, 1.0]  # m
BLOCK_X = 0.75  # m off the car's centre line, away from the camera
CAMERA = ([-3.4, 1.7, 5.4], [0.2, 0.6, 8.4])  # position, the point it looks at
# Unit boxes, scaled by the objects: (colour) under content/meshes/crashtest/.
LOOKS = {"Ground": [0.42, 0.43, 0.45, 1], "Ramp": [0.5, 0.5, 0.52, 1],
         "Post": [0.78, 0.77, 0.74, 1]}


def r3(v):
    return round(v, 3)


def block(name, centre, size, rotation, mesh, material, scale):
    return {"name": name, "position": [r3(v) for v in centre], "rotation": rotation,
            "components": [{"type": "BoxCollider", "size": [r3(v) for v in size]}],
            "children": [{"name": "Look", "scale": [r3(v) for v in scale], "components": [
                {"type": "MeshRenderer", "mesh": {"asset": mesh},
                 "materials": [{"asset": material}]}]}]}


def ramp_pieces():
    out = []
    for k, ((z0, y0), (z1, y1)) in enumerate(zip(RAMP, RAMP[1:])):
        length = math.hypot(z1 - z0, y1 - y0)
        pitch = math.degrees(math.atan2(y1 - y0, z0 - z1))  # nose down towards +z
        a = math.radians(pitch)
        # The top face's middle, less half the thickness along its normal.
        mz, my = (z0 + z1) / 2, (y0 + y1) / 2
        thick = 1.0
        centre = [0, my - math.cos(a) * thick / 2, mz - math.sin(a) * thick / 2]
        out.append(block(f"Ramp{k}", centre, [8, thick, length + 0.05], [r3(pitch), 0, 0],
                         "meshes/crashtest/Ramp", "materials/showcase/World",
                         [8, thick, length + 0.05]))
    return out


def block_start():
    (z0, y0), (z1, y1) = RAMP[1], RAMP[2]
    t = (START - z0) / (z1 - z0)
    y = y0 + (y1 - y0) * t
    pitch = math.degrees(math.atan2(y1 - y0, z0 - z1))
    a = math.radians(pitch)
    lift = BLOCK[1] / 2 + 0.02
    return ({"name": "Block", "position": [BLOCK_X, r3(y + math.cos(a) * lift), r3(START + math.sin(a) * lift)],
             "rotation": [r3(pitch), 0, 0],
             "components": [{"type": "RigidBody", "mass": 120, "angularDrag": 0.5},
                            {"type": "BoxCollider", "size": BLOCK,
                             "material": {"friction": 0, "bounciness": 0.6}}],
             "children": [{"name": "Look", "scale": BLOCK, "components": [
                 {"type": "MeshRenderer", "mesh": {"asset": "meshes/crashtest/Post"},
                  "materials": [{"asset": "materials/showcase/World"}]}]}]})


def camera():
    (px, py, pz), (tx, ty, tz) = CAMERA
    dx, dy, dz = tx - px, ty - py, tz - pz
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = -math.degrees(math.atan2(dy, math.hypot(dx, dz)))
    return {"name": "Main Camera", "tag": "MainCamera", "position": CAMERA[0],
            "rotation": [r3(pitch), r3(yaw), 0],
            "components": [{"type": "Camera", "fieldOfView": 40, "nearClip": 0.1,
                            "farClip": 400}]}


def main():
    for name, colour in LOOKS.items():
        write_json(os.path.join(CONTENT, "meshes", "crashtest", name + ".asset.json"),
                   {"type": "Mesh", "fields": {"generator": "box", "size": [1, 1, 1],
                                               "color": colour}})
    objects = [
        {"name": "Environment", "components": [{
            "type": "SceneEnvironment", "sunDirection": [-0.45, -0.62, 0.64],
            "sunColor": [1, 0.93, 0.8, 1], "sunIntensity": 1.0,
            "ambientSky": [0.5, 0.58, 0.72, 1], "ambientGround": [0.32, 0.3, 0.26, 1],
            "shadows": True, "shadowStrength": 0.7, "fog": True,
            "fogColor": [0.72, 0.82, 0.92, 1], "fogStart": 70, "fogEnd": 380,
            "skyTop": [0.26, 0.48, 0.85, 1], "skyHorizon": [0.76, 0.86, 0.95, 1],
            "skyBottom": [0.55, 0.6, 0.62, 1], "sunDiscSize": 0.9994}]},
        {"template": "ground/GroundDetection", "name": "GroundDetection"},
        camera(),
        block("Ground", [0, -0.5, 10], [60, 1, 120], [0, 0, 0], "meshes/crashtest/Ground",
              "materials/showcase/World", [60, 1, 120]),
        block_start(),
        {"template": "cars/Hatchback", "name": "Car", "position": [0, 0.4, CAR_Z],
         "rotation": [0, 180, 0]},
    ] + ramp_pieces()
    write_json(os.path.join(CONTENT, "scenes", "CrashTest.scene.json"),
               {"name": "CrashTest", "objects": objects})
    write_json(os.path.join(CONTENT, "scenes", "TowTest.scene.json"), tow_scene(objects[:2]))
    print("crash and tow tests written")


def tow_scene(environment):
    """The player's hatchback with the box trailer right behind its hitch, on
    an open floor: the player rig drives it, so an input script can couple
    (T) and tow."""
    return {"name": "TowTest", "objects": environment + [
        {"name": "GameController", "components": [{
            "type": "GameController", "StartPositions": ["Start"], "AllCars": ["Car_0"]}]},
        {"name": "Start", "tag": "Respawn", "position": [0, 0.6, 0]},
        block("Ground", [0, -0.5, 0], [400, 1, 400], [0, 0, 0], "meshes/crashtest/Ground",
              "materials/showcase/World", [400, 1, 400]),
        {"template": "cars/Hatchback", "name": "Car_0", "position": [0, 0.4, 0]},
        # Its drawbar tip 0.3 m behind the hatchback's hitch (at z = -2.05).
        {"template": "trailers/BoxTrailer", "name": "Trailer", "position": [0, 0.4, -4.4]}]}


if __name__ == "__main__":
    main()
