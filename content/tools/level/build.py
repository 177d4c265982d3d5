"""Puts a level together from its recipe and writes the scene and meshes."""
import math
import os

import make_level_end
from content_kit import write_json
from level import course, extras, panel, parts, scenery
from level import ground
from level.ground import Heightmap
from level.parts import asset, r2, r3, renderer


class Level:
    """A level being built: its recipe R, the centre line, the ground under it.

    The level-end module asks it for at_s, right_of and RUN_OFF as well."""

    at_s = staticmethod(course.at_s)
    right_of = staticmethod(course.right_of)

    def __init__(self, recipe, content, out):
        self.R = recipe
        self.name = recipe["name"]
        self.content, self.out = content, out
        self.RUN_OFF = recipe["road"]["runOff"]
        self.slots = 1 + len(recipe["rivals"])
        self.line, finish_index = course.build_line(recipe["course"])
        self.finish_s = self.line[finish_index][4]
        C = recipe["course"]
        self.climbs = bool(C.get("heights"))
        self.road_path = [[r2(p[0]), r2(course.height_at(C, p[4])) if self.climbs else 0, r2(p[1])]
                          for p in course.resample(self.line, 4.0)]
        T = recipe["terrain"]
        xs = [p[0] for p in self.line]
        zs = [p[1] for p in self.line]
        cell = T["cellSize"]
        # Terrain past the road: one margin, or [-x, +x, -z, +z] (a shore on one side).
        mx0, mx1, mz0, mz1 = T.get("margins") or [T["margin"]] * 4
        ox, oz = math.floor((min(xs) - mx0) / cell) * cell, math.floor((min(zs) - mz0) / cell) * cell
        cells_x = int(math.ceil((max(xs) + mx1 - ox) / cell))
        cells_z = int(math.ceil((max(zs) + mz1 - oz) / cell))
        flat = [(p[0], p[2], p[1]) for p in self.road_path]
        dist = course.PathDistance(flat, ground.reach(T))
        shaped = self.climbs or bool(T.get("shore"))
        self.hm = Heightmap(T, (ox, oz), cells_x, cells_z, cell, dist, flat if shaped else None, self.climbs)
        self.terrain_fields = {"generator": "terrain", "cells": [cells_x, cells_z], "cellSize": cell,
                               "origin": [ox, 0, oz], "hillHeight": T["hillHeight"],
                               "hillSize": T["hillSize"], "swell": T["swell"],
                               "seed": T["seed"], "path": self.road_path, "closed": False,
                               "flatWidth": T["flatWidth"], "layerColors": T["layerColors"]}
        if self.climbs:
            self.terrain_fields["pathHeights"] = True
        if T.get("shore"):
            S = T["shore"]
            self.terrain_fields.update({"shoreSide": S["side"], "shoreDistance": S["distance"],
                                        "shoreWidth": S["width"], "shoreDepth": S["depth"]})

    def check_course(self):
        """A course must not run into itself: far apart along the road, the
        road's pieces keep more than both run-offs between them."""
        pts = course.resample(self.line, 4.0)
        room = 2 * self.RUN_OFF + 1.0
        for i, a in enumerate(pts):
            for b in pts[i + 1:]:
                if b[4] - a[4] > 3 * room and math.dist(a[:2], b[:2]) < room:
                    raise SystemExit(f"{self.name}: the course runs into itself at {a[4]:.0f} m and "
                                     f"{b[4]:.0f} m ({math.dist(a[:2], b[:2]):.1f} m apart)")

    def ground_y(self, x, z):
        return self.hm.height_at(x, z)

    def mesh(self, name):
        return f"meshes/{self.R['assets']}/{name}"

    def part(self, name):
        """A mesh by its full name ("meshes/showcase/Boulder") or one of the level's own by its bare name."""
        return name if "/" in name else self.mesh(name)

    def mesh_file(self, name, fields):
        write_json(os.path.join(self.out, "meshes", self.R["assets"], name + ".asset.json"),
                   {"type": "Mesh", "fields": fields})
        return self.mesh(name)


def write_meshes(L):
    R = L.R
    road, B = R["road"], R["road"]["barrier"]
    L.mesh_file("Terrain", L.terrain_fields)
    fields = {"generator": "road", "path": L.road_path, "closed": False,
              "width": road["width"], "kerbWidth": road["kerb"], "color": road["color"],
              "ground": asset(L.mesh("Terrain"))}
    if not road.get("lines", True):
        fields["lines"] = False
    L.mesh_file("Road", fields)
    for name, colour in B["looks"]:
        L.mesh_file(name, {"generator": "box", "size": [B["thick"], B["height"], 1], "color": colour})
    L.mesh_file("Post", {"generator": "roundedBox", "size": [0.6, 6.4, 0.6], "bevel": 0.08,
                         "color": [0.92, 0.92, 0.9, 1]})
    span = 2 * (L.RUN_OFF + 1.2) + 0.6
    L.mesh_file("StartBanner", {"generator": "roundedBox", "size": [span, 1.5, 0.35], "bevel": 0.1,
                                "color": R["gantry"]["start"]})
    L.mesh_file("FinishBanner", {"generator": "roundedBox", "size": [span, 1.6, 0.3], "bevel": 0.1,
                                 "color": R["gantry"]["finish"]})
    L.mesh_file("CheckBlack", {"generator": "box", "size": [1, 0.7, 0.08], "color": [0.08, 0.08, 0.09, 1]})
    L.mesh_file("CheckWhite", {"generator": "box", "size": [1, 0.7, 0.08], "color": [0.95, 0.95, 0.93, 1]})
    cell = road["width"] / 10
    L.mesh_file("RoadBlack", {"generator": "box", "size": [cell, 0.01, cell], "color": [0.07, 0.07, 0.08, 1]})
    L.mesh_file("RoadWhite", {"generator": "box", "size": [cell, 0.01, cell], "color": [0.94, 0.94, 0.92, 1]})
    L.mesh_file("GridLine", {"generator": "box", "size": [2.6, 0.01, 0.25], "color": [0.94, 0.94, 0.92, 1]})
    L.mesh_file("GridSide", {"generator": "box", "size": [0.2, 0.01, 2.2], "color": [0.94, 0.94, 0.92, 1]})


def write_materials(out):
    """Materials the levels share: the sea's sheen, a lamp's glow."""
    for name, fields in (("Water", {"specular": 0.7, "color": [1, 1, 1, 1]}),
                         ("Lamp", {"emission": [1.0, 0.85, 0.45, 1]})):
        write_json(os.path.join(out, "materials", "levels", name + ".asset.json"),
                   {"type": "Material", "fields": fields})


def ground_objects(L):
    T = L.terrain_fields
    cells_x, cells_z = T["cells"]
    cell = T["cellSize"]
    ox, oz = T["origin"][0], T["origin"][2]
    return [
        # The mesh is made in world coordinates; the heightfield's object
        # stands on its first sample.
        {"name": "Terrain", "components": [renderer(L.mesh("Terrain"), shadows=False)]},
        {"name": "Ground", "position": [ox, 0, oz], "components": [
            {"type": "TerrainCollider", "samplesX": cells_x + 1, "samplesZ": cells_z + 1,
             "size": [cells_x * cell, 0, cells_z * cell], "heights": [r3(h) for h in L.hm.h]},
            {"type": "ObjectGroundEntity",
             "GroundConfig": parts.ground_config(L.content, L.R["terrain"]["surface"])}]},
        {"name": "Road", "components": [renderer(L.mesh("Road"), shadows=False)]}]


def build(recipe, content, out):
    """Writes the level's scene and meshes under `out`; returns a summary line."""
    make_level_end.OUT = out
    L = Level(recipe, content, out)
    L.check_course()
    write_meshes(L)
    write_materials(out)
    panel.write_sprites(out)
    make_level_end.write_assets()

    objects = [
        parts.environment(L),
        {"template": "ground/GroundDetection", "name": "GroundDetection"},
        {"name": "GameController", "components": [{
            "type": "GameController", "TimeScaleText": "HUD/TimeScale",
            "StartPositions": ["Grid/Slot0"], "AllCars": [c["name"] for c in parts.player_cars(L)]}]},
    ]
    objects += ground_objects(L)
    objects += parts.road_strips(L)
    objects += [parts.barriers(L), parts.route(L), parts.finish_line(L)]
    objects += parts.start_and_finish(L)
    objects += scenery.add(L, recipe["scenery"])
    objects += parts.player_cars(L)
    objects.append(parts.rivals(L))
    objects += scenery.add(L, recipe["parked"])
    objects.append({"name": "StartGrid", "components": [
        {"type": "StartGrid", "Opponents": ["Opponents"]}]})
    objects.append(panel.mobile_panel())
    objects.append(panel.hud())
    panel.add_hints(L, objects)
    if "hazards" in recipe:
        make_level_end.level_end_objects(L, objects, extras.props, extras.hazards)
        extras.aim_game_over_camera(L, objects)
    else:
        make_level_end.level_end_objects(L, objects)
    # Serves the adverts the finish and game-over screens ask for.
    objects.append({"name": "AdMob", "components": [{"type": "GoogleAdMobController"}]})

    write_json(os.path.join(out, "scenes", L.name + ".scene.json"), {"name": L.name, "objects": objects},
               indent=None)
    T = L.terrain_fields
    return (f"{L.name}: route {L.finish_s:.0f} m to the finish, road {L.line[-1][4] + recipe['course']['leadIn']:.0f} m, "
            f"terrain {T['cells'][0]}x{T['cells'][1]} cells, {len(objects)} top-level objects")
