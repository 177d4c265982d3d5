#!/usr/bin/env python3
"""The level tool: turns each level's recipe (content/levels/NAME.json) into
its scene (content/scenes/NAME.scene.json), the meshes it draws
(content/meshes/ASSETS/) and the sprites and templates levels share.

    python3 content/tools/make_level.py                  # every recipe
    python3 content/tools/make_level.py Level1 Level2    # just these
    python3 content/tools/make_level.py --out DIR        # write under DIR instead of content/

The recipe keys are listed in level/recipe.py (DEFAULTS) and docs/levels/README.md.
"""
import argparse
import glob
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
CONTENT = os.path.normpath(os.path.join(HERE, ".."))

from level import build, recipe  # noqa: E402


def recipe_path(name):
    return os.path.join(CONTENT, "levels", name + ".json")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("levels", nargs="*",
                    help="recipe names or recipe files (default: all in content/levels/)")
    ap.add_argument("--out", default=CONTENT, help="content folder to write into")
    args = ap.parse_args()
    names = args.levels or sorted(os.path.basename(p)[:-5] for p in glob.glob(recipe_path("*")))
    for name in names:
        # A name, or a recipe file elsewhere (to try a variant without touching the level).
        path = name if name.endswith(".json") else recipe_path(name)
        if not os.path.isfile(path):
            sys.exit(f"no recipe {path}")
        print(build.build(recipe.load(path), CONTENT, os.path.abspath(args.out)))


if __name__ == "__main__":
    main()
