#!/usr/bin/env python3
"""Level 1, "Valley Sprint", by the level tool: its recipe is
content/levels/Level1.json. Kept so the drive-script maker (and anyone with
the old command in their fingers) finds the level's centre line here.

    python3 content/tools/make_level1.py     # same as make_level.py Level1
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import make_level  # noqa: E402
from level import course, recipe  # noqa: E402

right_of = course.right_of


def build_line():
    """Level 1's centre line and the index of its finish point."""
    return course.build_line(recipe.load(make_level.recipe_path("Level1"))["course"])


if __name__ == "__main__":
    sys.argv[1:] = ["Level1"] + sys.argv[1:]
    make_level.main()
