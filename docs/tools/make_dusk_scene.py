#!/usr/bin/env python3
"""Writes a dusk copy of a scene for pictures of the car lamps: the same
scene with a low, dim sun, a dark sky and fog. Nothing in the game loads it;
pass the written file to --scene.

    python3 docs/tools/make_dusk_scene.py [SCENE.scene.json] [OUT.scene.json]
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DUSK = {"sunDirection": [-0.3, -0.12, 0.95], "sunColor": [1, 0.55, 0.35, 1], "sunIntensity": 0.22,
        "ambientSky": [0.1, 0.11, 0.2, 1], "ambientGround": [0.06, 0.05, 0.05, 1],
        "shadowStrength": 0.4, "fogColor": [0.1, 0.1, 0.17, 1], "fogStart": 60, "fogEnd": 420,
        "skyTop": [0.03, 0.04, 0.12, 1], "skyHorizon": [0.42, 0.24, 0.26, 1],
        "skyBottom": [0.05, 0.05, 0.08, 1]}


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "content", "scenes",
                                                             "Level1.scene.json")
    dst = sys.argv[2] if len(sys.argv) > 2 else "/tmp/Level1Dusk.scene.json"
    with open(src) as f:
        scene = json.load(f)
    for o in scene["objects"]:
        for c in o.get("components", []):
            if c["type"] == "SceneEnvironment":
                c.update(DUSK)
    scene["name"] = scene["name"] + "Dusk"
    with open(dst, "w") as f:
        json.dump(scene, f)
    print("wrote " + dst)


if __name__ == "__main__":
    main()
