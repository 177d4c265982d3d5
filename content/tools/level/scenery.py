"""Scenery and props by kind. A recipe's "scenery" list names them in the
order they go into the scene:

    {"kind": "forest", "count": 3600, ...}

Each kind is a function (L, item) -> list of scene objects, registered in
KINDS; it may write the meshes it draws with L.mesh_file. A new kind is a
new function here (or in a module of its own) added to KINDS.
"""
import math

from level.course import at_s, right_of
from level.parts import asset, r2, renderer


def grandstand(L, item):
    """Four steps of spectators under a roof beside the road at item["s"]."""
    for name, fields in (("StandStep", {"generator": "box", "size": [21, 0.7, 1.2], "color": [0.62, 0.63, 0.66, 1]}),
                         ("StandRoof", {"generator": "roundedBox", "size": [22, 0.25, 5.2], "bevel": 0.06,
                                        "color": item.get("roof", [0.2, 0.45, 0.8, 1])}),
                         ("StandPillar", {"generator": "box", "size": [0.3, 4.6, 0.3], "color": [0.9, 0.9, 0.9, 1]})):
        L.mesh_file(name, fields)
    colours = ["CrowdRed", "CrowdBlue", "CrowdYellow", "CrowdWhite"]
    for name, c in zip(colours, ([0.85, 0.25, 0.2, 1], [0.2, 0.4, 0.85, 1], [0.95, 0.78, 0.2, 1],
                                 [0.92, 0.92, 0.9, 1])):
        L.mesh_file(name, {"generator": "roundedBox", "size": [0.5, 0.8, 0.45], "bevel": 0.08, "color": c})
    side = item.get("side", -1)
    x, z, h = at_s(L.line, item["s"])
    rx, rz = right_of(h)
    d = L.RUN_OFF + 7.0
    px, pz = x + rx * d * side, z + rz * d * side
    y = L.ground_y(px, pz)
    kids = []
    for step in range(4):
        kids.append({"name": f"Step{step}", "position": [0, 0.35 + step * 0.7, r2(step * 1.1 * -1)],
                     "components": [renderer(L.mesh("StandStep"))]})
    # Spectators: little coloured blocks on the steps.
    c = 0
    for step in range(4):
        for i in range(14):
            kids.append({"name": f"Fan{step}_{i}",
                         "position": [r2(-9.1 + i * 1.4 + (step % 2) * 0.5),
                                      r2(0.7 + step * 0.7 + 0.4), r2(-step * 1.1 - 0.2)],
                         "components": [renderer(L.mesh(colours[c % 4]))]})
            c += 1 + (i * 7 + step * 3) % 3
    kids.append({"name": "Roof", "position": [0, 4.6, -1.8],
                 "components": [renderer(L.mesh("StandRoof"))]})
    for i, lx in enumerate((-10, 10)):
        kids.append({"name": f"Pillar{i}", "position": [lx, 2.3, -3.6],
                     "components": [renderer(L.mesh("StandPillar"))]})
    yaw = math.degrees(h) + (90 if side < 0 else -90)
    return [{"name": item.get("name", "Grandstand"), "position": [r2(px), r2(y), r2(pz)],
             "rotation": [0, r2(yaw), 0], "children": kids}]


def cones(L, item):
    """Pairs of cones just off the kerbs at each distance in item["at"]."""
    road = L.R["road"]
    kids = []
    n = 0
    for s in item["at"]:
        for side in (-1, 1):
            x, z, h = at_s(L.line, s)
            rx, rz = right_of(h)
            d = road["width"] / 2 + road["kerb"] + 1.2
            px, pz = x + rx * d * side, z + rz * d * side
            kids.append({"name": f"Cone{n}", "position": [r2(px), r2(L.ground_y(px, pz)), r2(pz)],
                         "components": [renderer("meshes/showcase/Cone")]})
            n += 1
    return [{"name": item.get("name", "Cones"), "children": kids}]


def scatter(L, item):
    """Copies of some parts strewn over the terrain clear of the road, as one
    mesh (one draw): forests, rocks, cacti, buildings."""
    name = item["name"]
    T = L.terrain_fields
    inset = item.get("inset", 10)
    bounds_min = [T["origin"][0] + inset, T["origin"][2] + inset]
    bounds_max = [T["origin"][0] + T["cells"][0] * T["cellSize"] - inset,
                  T["origin"][2] + T["cells"][1] * T["cellSize"] - inset]
    if "areaMin" in item:
        bounds_min, bounds_max = item["areaMin"], item["areaMax"]
    fields = {"generator": "scatter", "parts": [asset(L.part(p)) for p in item["parts"]],
              "count": item["count"], "seed": item["seed"], "areaMin": bounds_min,
              "areaMax": bounds_max, "ground": asset(L.mesh("Terrain")),
              "avoid": asset(L.mesh("Road")), "clearance": item["clearance"],
              "scaleMin": item.get("scaleMin", 0.8), "scaleMax": item.get("scaleMax", 1.2)}
    for key in ("within", "above"):
        if key in item:
            fields[key] = item[key]
    L.mesh_file(name, fields)
    return [{"name": name, "components": [renderer(L.mesh(name), shadows=item.get("shadows", True))]}]


def mountains(L, item):
    """A ring of distant peaks round the terrain."""
    T = L.terrain_fields
    cells_x, cells_z = T["cells"]
    cell = T["cellSize"]
    cx, cz = T["origin"][0] + cells_x * cell / 2, T["origin"][2] + cells_z * cell / 2
    radius = max(cells_x, cells_z) * cell * item.get("distance", 0.62)
    count = item.get("count", 11)
    size = item.get("size", [1.6, 1.4])
    base = item.get("y", -10)
    out = []
    for i in range(count):
        a = i / count * 2 * math.pi + 0.3
        d = radius * (1.0 + 0.12 * math.sin(i * 2.3))
        s = 1.0 + 0.35 * math.sin(i * 1.7 + 1)
        out.append({"name": f"Mountain{i}", "position": [r2(cx + math.sin(a) * d), base, r2(cz + math.cos(a) * d)],
                    "scale": [r2(s * size[0]), r2(s * size[1]), r2(s * size[0])],
                    "components": [renderer(L.part(item.get("mesh", "meshes/showcase/Mountain")),
                                            item.get("material", "materials/showcase/Distant"), False)]})
    return out


def trailer(L, item):
    """The box trailer on the run-off, facing along the road, where the
    player can pull over and reverse up to it."""
    x, z, h = at_s(L.line, item["s"])
    rx, rz = right_of(h)
    lat = item.get("lateral", -7.6)
    px, pz = x + rx * lat, z + rz * lat
    return [{"template": "trailers/BoxTrailer", "name": item.get("name", "Trailer"),
             "position": [r2(px), round(L.ground_y(px, pz) + 0.4, 3), r2(pz)],
             "rotation": [0, r2(math.degrees(h)), 0]}]


def meshes(L, item):
    """The level's own mesh recipes (under meshes/<assets>/), for the other
    kinds to use by a bare name: {"kind": "meshes", "meshes": {"Cactus": {...}}}."""
    for name, fields in item["meshes"].items():
        L.mesh_file(name, fields)
    return []


def water(L, item):
    """A sea or lake: a flat sheet at item["y"] over the given x/z rectangle,
    made as a grid so the world's curve bends it like the ground."""
    (x0, z0), (x1, z1) = item["min"], item["max"]
    cell = item.get("cell", 40.0)
    colour = item.get("color", [0.12, 0.36, 0.5, 1])
    deep = [round(c * 0.85, 3) for c in colour[:3]] + [1]
    name = item.get("name", "Water")
    L.mesh_file(name, {"generator": "terrain", "cells": [int((x1 - x0) / cell), int((z1 - z0) / cell)],
                       "cellSize": cell, "origin": [x0, item.get("y", -0.6), z0], "hillHeight": 0,
                       "swell": 0, "path": [], "layerColors": [colour, colour, deep, colour]})
    return [{"name": name, "components": [renderer(L.mesh(name), item.get("material", "materials/levels/Water"),
                                                   False)]}]


def place_mesh(L, item):
    """One mesh beside the road: at distance s, lateral m to the right, up m
    over the ground; optional yaw (degrees off the road's heading), scale and a
    solid box (size, on the obstacle layer)."""
    x, z, h = at_s(L.line, item["s"])
    rx, rz = right_of(h)
    lat = item.get("lateral", 0.0)
    px, pz = x + rx * lat, z + rz * lat
    obj = {"name": item["name"], "position": [r2(px), r2(L.ground_y(px, pz) + item.get("up", 0.0)), r2(pz)],
           "rotation": [0, r2(math.degrees(h) + item.get("yaw", 0.0)), 0],
           "components": [renderer(L.part(item["mesh"]), item.get("material", "materials/showcase/World"),
                                   item.get("shadows", True))]}
    if "scale" in item:
        obj["scale"] = item["scale"]
    if "solid" in item:
        obj["layer"] = 8
        obj["components"].append({"type": "BoxCollider", "center": [0, r2(item["solid"][1] / 2), 0],
                                  "size": item["solid"]})
    return [obj]


def lighthouse(L, item):
    """A striped tower with a glowing lamp room on a rock, a landmark from afar."""
    L.mesh_file("TowerWhite", {"generator": "cylinder", "radius": 2.2, "height": 5, "segments": 16,
                               "color": [0.95, 0.95, 0.93, 1]})
    L.mesh_file("TowerRed", {"generator": "cylinder", "radius": 2.1, "height": 5, "segments": 16,
                             "color": [0.8, 0.16, 0.14, 1]})
    L.mesh_file("LampRoom", {"generator": "cylinder", "radius": 1.6, "height": 2.4, "segments": 12,
                             "color": [1.0, 0.92, 0.55, 1]})
    L.mesh_file("LampRoof", {"generator": "cone", "radius": 2.2, "height": 1.8, "segments": 12,
                             "color": [0.15, 0.16, 0.2, 1]})
    L.mesh_file("TowerBase", {"generator": "rock", "radius": 6, "seed": 21, "color": [0.45, 0.43, 0.4, 1]})
    x, z, h = at_s(L.line, item["s"])
    rx, rz = right_of(h)
    lat = item["lateral"]
    px, pz = x + rx * lat, z + rz * lat
    y = item.get("y", L.ground_y(px, pz))
    kids = [{"name": "Base", "position": [0, -1.5, 0], "scale": [1.2, 0.7, 1.2],
             "components": [renderer(L.mesh("TowerBase"))]}]
    for k in range(5):
        kids.append({"name": f"Band{k}", "position": [0, 2 + 5 * k, 0],
                     "components": [renderer(L.mesh("TowerRed" if k % 2 else "TowerWhite"))]})
    kids.append({"name": "Lamp", "position": [0, 27, 0],
                 "components": [renderer(L.mesh("LampRoom"), "materials/levels/Lamp", False)]})
    kids.append({"name": "Roof", "position": [0, 29.4, 0], "components": [renderer(L.mesh("LampRoof"))]})
    return [{"name": item.get("name", "Lighthouse"), "position": [r2(px), r2(y), r2(pz)], "children": kids}]


KINDS = {
    "meshes": meshes,
    "water": water,
    "place": place_mesh,
    "lighthouse": lighthouse,
    "grandstand": grandstand,
    "cones": cones,
    "scatter": scatter,
    "mountains": mountains,
    "trailer": trailer,
}


def add(L, items):
    out = []
    for item in items:
        kind = KINDS.get(item["kind"])
        if kind is None:
            raise SystemExit(f"{L.name}: unknown scenery kind {item['kind']!r} (known: {', '.join(sorted(KINDS))})")
        out += kind(L, item)
    return out
import level.roadside  # noqa: E402,F401  (patches, traffic, police, street lamps, made scatters)
