"""Reads a level recipe (content/levels/NAME.json) and fills in what it
leaves out from DEFAULTS, key by key inside the sections."""
import copy
import json

DEFAULTS = {
    "assets": None,            # folder under meshes/ for the level's meshes; default: the name in lower case
    "course": {"leadIn": 30.0, "runOut": 250.0, "gridS": 40.0, "pieces": []},
    "road": {"width": 10.0, "kerb": 0.7, "runOff": 9.6, "lift": 0.05, "runOffLift": 0.025,
             "color": [0.29, 0.3, 0.32, 1], "surface": "Asphalt", "runOffSurface": "Sand",
             "barrier": {"thick": 0.5, "height": 1.0, "wall": 2.2, "layer": 8,
                         "looks": [["BarrierRed", [0.86, 0.2, 0.16, 1]],
                                   ["BarrierWhite", [0.93, 0.93, 0.9, 1]]]}},
    "terrain": {"cellSize": 6.0, "hillHeight": 20.0, "hillSize": 85.0, "swell": 1.6, "seed": 7,
                "flatWidth": 30.0, "margin": 170.0, "surface": "Grass",
                "layerColors": [[0.37, 0.6, 0.27, 1], [0.78, 0.69, 0.48, 1],
                                [0.48, 0.36, 0.24, 1], [0.55, 0.54, 0.52, 1]]},
    "environment": {},
    "driving": {"grip": 0.8, "braking": 4.5, "top": 60.0, "waypointSpacing": 12.0,
                "roomStraight": 4.0, "roomBend": 2.5, "routeDriver": "ai/RaceAI_Balanced"},
    "grid": {"spacing": 8.0, "lane": 2.6},
    "gantry": {"start": [0.95, 0.55, 0.12, 1], "finish": [0.15, 0.15, 0.17, 1]},
    "rivals": [],
    "scenery": [],
    "parked": [],
    "hints": [],
    "coins": 5,
    "timeLimit": 120.0,
}


def merge(defaults, given):
    out = copy.deepcopy(defaults)
    for k, v in given.items():
        if isinstance(v, dict) and isinstance(out.get(k), dict):
            out[k] = merge(out[k], v)
        else:
            out[k] = v
    return out


def load(path):
    with open(path) as f:
        given = json.load(f)
    unknown = sorted(set(given) - set(DEFAULTS) - {"name", "title", "props", "rockFall", "hazards", "finishNeedsTrailer"})
    if unknown:
        raise SystemExit(f"{path}: unknown recipe keys {', '.join(unknown)}")
    if "name" not in given:
        raise SystemExit(f"{path}: a recipe needs a \"name\"")
    r = merge(DEFAULTS, given)
    if r["assets"] is None:
        r["assets"] = r["name"].lower()
    if not r["rivals"]:
        raise SystemExit(f"{path}: a level needs at least one rival")
    return r
