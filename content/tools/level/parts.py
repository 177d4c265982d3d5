"""The road and what every level has on it: collision strips, barriers, the
computer drivers' route, the grid, gantries, the finish line and the cars.
Each function takes the level being built (build.Level) and returns scene
objects.
"""
import json
import math
import os

import garage
from level.course import at_s, resample, right_of

OBSTACLE_LAYER = 8


def r2(v):
    return round(v, 2)


def r3(v):
    return round(v, 3)


def asset(name):
    return {"asset": name}


def renderer(mesh, material="materials/showcase/World", shadows=True):
    return {"type": "MeshRenderer", "mesh": asset(mesh), "materials": [asset(material)],
            "castShadows": shadows}


def yaw_deg(h):
    return r2(math.degrees(h))


def ground_config(content, name):
    with open(os.path.join(content, "ground", name + ".template.json")) as f:
        t = json.load(f)
    return next(c for c in t["components"] if c["type"] == "ObjectGroundEntity")["GroundConfig"]


def environment(L):
    return {"name": "Environment", "components": [dict({"type": "SceneEnvironment"}, **L.R["environment"])]}


def strip_collider(L, name, centre, half, lift, surface):
    verts, idx = [], []
    for (x, z, h, _, _) in centre:
        rx, rz = right_of(h)
        for side in (-1, 1):
            px, pz = x + rx * half * side, z + rz * half * side
            verts.append([r3(px), r3(L.ground_y(px, pz) + lift), r3(pz)])
    for i in range(len(centre) - 1):
        a, b, c, d = 2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 3
        idx += [a, c, b, b, c, d]
    return {"name": name, "components": [
        {"type": "MeshCollider", "vertices": verts, "indices": idx},
        {"type": "ObjectGroundEntity", "GroundConfig": ground_config(L.content, surface)}]}


ROAD_CLEARANCE = 0.03  # m the road's strip keeps over the ground at least
CLEARANCE_STEP = 0.5   # m between the ground's samples under each strip piece


def keep_above_ground(L, strip):
    """Straight strip pieces 3 m long sag under the ground's 6 m triangles
    on crests and in bends; raise each piece where the ground would come
    through it, so the tyres always meet the road first."""
    verts = strip["components"][0]["vertices"]
    raise_by = [0.0] * len(verts)
    for i in range(len(verts) // 2 - 1):
        a, b, c, d = (verts[k] for k in (2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 3))
        along = max(math.dist(a, c), math.dist(b, d))
        across = max(math.dist(a, b), math.dist(c, d))
        n_t = max(1, math.ceil(along / CLEARANCE_STEP))
        n_u = max(1, math.ceil(across / CLEARANCE_STEP))
        need = 0.0
        for st in range(n_t + 1):
            for su in range(n_u + 1):
                t, u = st / n_t, su / n_u
                # The two triangles split along b-c, as the indices are.
                if t + u <= 1:
                    p = [a[k] + t * (c[k] - a[k]) + u * (b[k] - a[k]) for k in range(3)]
                else:
                    p = [d[k] + (1 - t) * (b[k] - d[k]) + (1 - u) * (c[k] - d[k]) for k in range(3)]
                need = max(need, L.ground_y(p[0], p[2]) + ROAD_CLEARANCE - p[1])
        for k in (2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 3):
            raise_by[k] = max(raise_by[k], need)
    for v, up in zip(verts, raise_by):
        if up > 0:
            v[1] = r3(v[1] + up)
    return strip


def ribbon_collider(L, name, centre, inner, outer, lift, surface):
    """Two strips, left and right, from `inner` to `outer` m off the centre line."""
    verts, idx = [], []
    for (x, z, h, _, _) in centre:
        rx, rz = right_of(h)
        for lat in (-outer, -inner, inner, outer):
            px, pz = x + rx * lat, z + rz * lat
            verts.append([r3(px), r3(L.ground_y(px, pz) + lift), r3(pz)])
    for i in range(len(centre) - 1):
        for k in (0, 2):  # the left ribbon, then the right
            a, b, c, d = 4 * i + k, 4 * i + k + 1, 4 * i + k + 4, 4 * i + k + 5
            idx += [a, c, b, b, c, d]
    return {"name": name, "components": [
        {"type": "MeshCollider", "vertices": verts, "indices": idx},
        {"type": "ObjectGroundEntity", "GroundConfig": ground_config(L.content, surface)}]}


def road_strips(L):
    road = L.R["road"]
    strips = resample(L.line, 3.0)
    half = road["width"] / 2 + road["kerb"]
    surface = keep_above_ground(L, strip_collider(L, "RoadSurface", strips, half, road["lift"],
                                                  road["surface"]))
    if road.get("runOffAcross", False):
        # Level 1's: one strip under the road as well; where the ground rises
        # toward the barriers it can lie above the road's.
        return [surface, strip_collider(L, "RunOff", strips, road["runOff"], road["runOffLift"],
                                        road["runOffSurface"])]
    # The run-off only beside the road, so it never covers the road's strip.
    return [surface, ribbon_collider(L, "RunOff", strips, half, road["runOff"], road["runOffLift"],
                                     road["runOffSurface"])]


def barriers(L):
    """Pieces along both sides, at most 8 m, shorter where the road bends."""
    B = L.R["road"]["barrier"]
    looks = [name for name, _ in B["looks"]]
    thick, height, wall = B["thick"], B["height"], B["wall"]
    out = []
    offset = L.RUN_OFF + thick / 2
    wall_centre = [0, r2((wall - height) / 2), 0]
    n = 0
    for side in (-1, 1):
        side_pts = []
        for (x, z, h, r, s) in L.line:
            rx, rz = right_of(h)
            side_pts.append((x + rx * offset * side, z + rz * offset * side, r))
        i = 0
        while i < len(side_pts) - 1:
            r = side_pts[i][2]
            piece = 8 if r == math.inf else max(4, min(8, int(math.sqrt(8 * r * 0.05))))
            j = min(i + piece, len(side_pts) - 1)
            a, b = side_pts[i], side_pts[j]
            mx, mz = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
            length = math.dist(a[:2], b[:2]) + 0.3
            yaw = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
            y = L.ground_y(mx, mz)
            pitch = 0
            if L.climbs:
                # On a climbing road each piece leans with it, ends on the ground.
                ya, yb = L.ground_y(a[0], a[1]), L.ground_y(b[0], b[1])
                y = (ya + yb) / 2
                pitch = r2(-math.degrees(math.atan2(yb - ya, math.dist(a[:2], b[:2]))))
            out.append({"name": f"Barrier{n}", "layer": B["layer"],
                        "position": [r2(mx), r2(y + height / 2), r2(mz)],
                        "rotation": [pitch, r2(yaw), 0],
                        "components": [{"type": "BoxCollider", "center": wall_centre,
                                        "size": [thick, wall, r2(length)]}],
                        "children": [{"name": "Block", "scale": [1, 1, r2(length)],
                                      "components": [renderer(L.mesh(looks[n % 2]))]}]})
            n += 1
            i = j
    # The wall across the end of the run-out.
    x, z, h, _, _ = L.line[-1]
    rx, rz = right_of(h)
    pieces = 8
    for k in range(pieces):
        lx = -offset + (k + 0.5) * 2 * offset / pieces
        px, pz = x + rx * lx, z + rz * lx
        out.append({"name": f"Barrier{n}", "layer": B["layer"],
                    "position": [r2(px), r2(L.ground_y(px, pz) + height / 2), r2(pz)],
                    "rotation": [0, r2(math.degrees(h) + 90), 0],
                    "components": [{"type": "BoxCollider", "center": wall_centre,
                                    "size": [thick, wall, r2(2 * offset / pieces + 0.3)]}],
                    "children": [{"name": "Block", "scale": [1, 1, r2(2 * offset / pieces + 0.3)],
                                  "components": [renderer(L.mesh(looks[(k + 1) % 2]))]}]})
        n += 1
    return {"name": "Barriers", "children": out}


def speed_limits(L, wps):
    D = L.R["driving"]
    top, grip, braking = D["top"], D["grip"], D["braking"]
    n = len(wps)
    corner = [min(top, math.sqrt(grip * 9.81 * r)) if r != math.inf else top for (_, _, _, r, _) in wps]
    v = [min(corner[min(max(i + k, 0), n - 1)] for k in (-1, 0, 1)) for i in range(n)]
    for i in range(n - 2, -1, -1):
        d = math.dist(wps[i][:2], wps[i + 1][:2])
        v[i] = min(v[i], math.sqrt(v[i + 1] ** 2 + 2 * braking * d))
    return v


def route(L):
    D = L.R["driving"]
    wps = resample(L.line, D["waypointSpacing"], lo=0.0, hi=L.finish_s)
    v = speed_limits(L, wps)
    children, waypoints = [], []
    for i, (x, z, h, r, s) in enumerate(wps):
        children.append({"name": f"WP{i}", "position": [r2(x), r2(L.ground_y(x, z)), r2(z)]})
        room = D["roomStraight"] if r == math.inf else D["roomBend"]
        waypoints.append({"Point": f"Route/WP{i}", "OvertakeZoneLeft": room,
                          "OvertakeZoneRight": room, "SpeedLimit": round(v[i], 1)})
    return {"name": "Route", "components": [
        {"type": "AIPath", "LoopedPath": False, "MaxSpeedLimit": 150,
         "AIConfigAsset": asset(D["routeDriver"]), "Waypoints": waypoints}],
        "children": children}


def grid_slot(L, k):
    G = L.R["grid"]
    s = L.R["course"]["gridS"] - G["spacing"] * k
    x, z, h = at_s(L.line, s)
    rx, rz = right_of(h)
    lane = -G["lane"] if k % 2 == 0 else G["lane"]
    px, pz = x + rx * lane, z + rz * lane
    return px, pz, h, L.ground_y(px, pz)


def grid(L):
    slots = []
    for k in range(L.slots):
        px, pz, h, y = grid_slot(L, k)
        slots.append({"name": f"Slot{k}", "tag": "Respawn", "position": [r2(px), r3(y + 0.6), r2(pz)],
                      "rotation": [0, yaw_deg(h), 0]})
    return {"name": "Grid", "children": slots}


def grid_marks(L):
    kids = []
    for k in range(L.slots):
        px, pz, h, y = grid_slot(L, k)
        kids.append({"name": f"Slot{k}", "position": [r2(px), r3(y + 0.045), r2(pz)],
                     "rotation": [0, yaw_deg(h), 0],
                     "children": [
                         {"name": "Front", "position": [0, 0, 2.6],
                          "components": [renderer(L.mesh("GridLine"), shadows=False)]},
                         {"name": "Side", "position": [-1.15 if k % 2 == 0 else 1.15, 0, 1.6],
                          "components": [renderer(L.mesh("GridSide"), shadows=False)]}]})
    return {"name": "GridMarks", "children": kids}


def gantry(L, name, s, banner_mesh, checkered):
    x, z, h = at_s(L.line, s)
    y = L.ground_y(x, z)
    half = L.RUN_OFF + 1.2
    kids = [{"name": "PostL", "position": [-half, 3.2, 0], "components": [renderer(L.mesh("Post"))]},
            {"name": "PostR", "position": [half, 3.2, 0], "components": [renderer(L.mesh("Post"))]},
            {"name": "Banner", "position": [0, 6.0, 0], "components": [renderer(banner_mesh)]}]
    if checkered:
        for i in range(10):
            for row in range(2):
                colour = "CheckBlack" if (i + row) % 2 == 0 else "CheckWhite"
                kids.append({"name": f"Check{row}_{i}",
                             "position": [r2(-half + 1.6 + i * 2.0), 6.35 - row * 0.7, -0.2],
                             "components": [renderer(L.mesh(colour), shadows=False)]})
    return {"name": name, "position": [r2(x), r2(y), r2(z)], "rotation": [0, yaw_deg(h), 0],
            "children": kids}


def road_line_marks(L, s, name, colour_a, colour_b, rows):
    """Squares painted across the road (start or finish line)."""
    width = L.R["road"]["width"]
    x, z, h = at_s(L.line, s)
    kids = []
    cells = 10
    w = width / cells
    for row in range(rows):
        for i in range(cells):
            lx = -width / 2 + w * (i + 0.5)
            colour = colour_a if (i + row) % 2 == 0 else colour_b
            kids.append({"name": f"Mark{row}_{i}",
                         "position": [r2(lx), 0, r2((row - (rows - 1) / 2) * w)],
                         "components": [renderer(L.mesh(colour), shadows=False)]})
    y = L.ground_y(x, z) + 0.045
    return {"name": name, "position": [r2(x), r3(y), r2(z)], "rotation": [0, yaw_deg(h), 0],
            "children": kids}


def start_and_finish(L):
    start = L.R["course"]["gridS"] + 5.0
    return [grid(L), grid_marks(L),
            road_line_marks(L, start, "StartLine", "RoadWhite", "RoadWhite", 1),
            road_line_marks(L, L.finish_s, "FinishMarks", "RoadBlack", "RoadWhite", 2),
            gantry(L, "StartGantry", start, L.mesh("StartBanner"), False),
            gantry(L, "FinishGantry", L.finish_s, L.mesh("FinishBanner"), True)]


def finish_line(L):
    x, z, h = at_s(L.line, L.finish_s)
    y = L.ground_y(x, z)
    return {"name": "FinishLine", "position": [r2(x), r2(y + 2.5), r2(z)],
            "rotation": [0, yaw_deg(h), 0],
            "components": [{"type": "BoxCollider", "isTrigger": True,
                            "size": [2 * L.RUN_OFF, 5, 3]},
                           {"type": "FinishLine"}]}


def player_cars(L):
    """Every player car of the garage, in its order, on the first slot."""
    px, pz, h, y = grid_slot(L, 0)
    return [{"template": tmpl, "name": f"Car_{i}", "position": [r2(px), r3(y + ride + 0.02), r2(pz)],
             "rotation": [0, yaw_deg(h), 0]} for i, (tmpl, ride) in enumerate(garage.CARS)]


# The body panels the car-looks tool cuts from each car (make_car_looks.py);
# a repainted car repaints them too.
CAR_PANELS = ["Bonnet", "BumperF", "BumperR", "DoorL", "DoorR", "BootLid"]


def rival_control(L, rival):
    """The driver component of a rival: race AI unless the recipe names another kind."""
    return {"type": rival.get("control", "RaceAIControl"), "AIPath": "Route",
            "AIConfigAsset": asset(rival["driver"])}


def rivals(L):
    kids = []
    for k, rv in enumerate(L.R["rivals"], start=1):
        px, pz, h, y = grid_slot(L, k)
        car = {"template": rv["template"], "name": rv["name"],
               "position": [r2(px), r3(y + rv["ride"] + 0.02), r2(pz)],
               "rotation": [0, yaw_deg(h), 0],
               "overrides": {"Body": {"MeshRenderer": {"materials": [
                   asset("materials/cars/" + rv["paint"]), asset("materials/cars/Glass"),
                   asset("materials/cars/Under")]}}},
               "components": [rival_control(L, rv)]}
        for panel in CAR_PANELS:
            car["overrides"]["Body/" + panel] = car["overrides"]["Body"]
        kids.append(car)
    return {"name": "Opponents", "active": False, "children": kids}
