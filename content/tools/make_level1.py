#!/usr/bin/env python3
"""Writes level 1, "Valley Sprint": content/scenes/Level1.scene.json and the
meshes it draws (content/meshes/level1/).

The course is an open road through a green valley, described below as
straights and arcs. From its centre line this script makes:
  - the terrain: a mesh recipe (hills, level along the road) and, for the
    tyres, a heightfield with the very same heights (the recipe's formula is
    repeated here), its surface grass;
  - the road as drawn (a road mesh recipe on the terrain) and, a few
    centimetres above the ground, two collision strips with their surfaces:
    asphalt over the road and its kerbs, sand over the run-off beside it;
  - barriers on both sides, boxes on the obstacle layer, red and white;
  - the computer drivers' route (an open AIPath) with speed limits the bends
    allow, ending at the finish line, a trigger volume;
  - the grid (start positions tagged "Respawn"), the three player cars
    "Car_0" to "Car_2" on the first slot and three computer cars behind;
  - gantries, a grandstand, cones, forest, rocks and distant mountains;
  - the game controller with its time-scale label and the phone's control
    panel (steering bottom left, pedals bottom right, hand brake and boost
    beside them, secondary buttons in a sliding strip at the top).
It also draws the panel's button sprites (content/ui/level1/*.png).

Run it again after changing the layout: python3 content/tools/make_level1.py
"""
import json
import math
import os

from content_kit import button, button_pixel, label, png, rect, rounded_rect_sdf, write_json
import garage
import make_level_end

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.normpath(os.path.join(HERE, ".."))

# The course: straights ("S", length) and arcs ("A", radius, degrees, positive right).
COURSE = [
    ("S", 150),
    ("A", 130, 45),
    ("S", 90),
    ("A", 250, -80),
    ("S", 100),
    ("A", 320, 55),
    ("S", 80),
    ("A", 400, -25),
    ("S", 160),
]
LEAD_IN = 30.0     # m of road behind the grid
RUN_OUT = 250.0    # m of road past the finish line, closed by a wall
GRID_S = 40.0      # m along the course of the first grid slot

ROAD_WIDTH = 10.0  # m of asphalt
KERB = 0.7         # m, each side
RUN_OFF = 9.6      # m from the centre line to the barriers' inner face
BARRIER_THICK = 0.5
BARRIER_HEIGHT = 1.0  # m as drawn
BARRIER_WALL = 2.2    # m as the cars meet it: a car that hits the low block
                      # at an angle would ride up over it
ROAD_LIFT = 0.05   # m, the asphalt's collision strip above the ground
SAND_LIFT = 0.025  # m, the run-off's

TERRAIN = {"cellSize": 6.0, "hillHeight": 20.0, "hillSize": 85.0, "swell": 1.6, "seed": 7,
           "flatWidth": 30.0, "margin": 170.0}

GRIP = 0.8         # g the speed limits assume
BRAKING = 4.5      # m/s²
TOP = 60.0         # m/s

OBSTACLE_LAYER = 8

CARS = [(f"Car_{i}", tmpl, ride) for i, (tmpl, ride) in enumerate(garage.CARS)]
RIVALS = [("Rival_1", "cars/SportsCar", 0.393, "PaintWhite", "ai/RaceAI_Balanced"),
          ("Rival_2", "cars/Hatchback", 0.383, "PaintGreen", "ai/RaceAI_Aggressive"),
          ("Rival_3", "cars/Pickup", 0.514, "PaintOrange", "ai/RaceAI_Balanced")]


# ---------------------------------------------------------------- centre line

def build_line():
    """Points every ~1 m: (x, z, heading in radians, radius or inf, s)."""
    x, z, h = 0.0, -LEAD_IN, 0.0
    pts = [(x, z, h, math.inf)]
    for _ in range(int(LEAD_IN)):
        z += 1.0
        pts.append((x, z, h, math.inf))
    for piece in COURSE:
        if piece[0] == "S":
            n = int(piece[1])
            for _ in range(n):
                x += math.sin(h) * piece[1] / n
                z += math.cos(h) * piece[1] / n
                pts.append((x, z, h, math.inf))
        else:
            _, r, deg = piece
            arc = r * math.radians(abs(deg))
            n = max(1, int(round(arc)))
            dh = math.radians(deg) / n
            step = arc / n
            for _ in range(n):
                h += dh / 2
                x += math.sin(h) * step
                z += math.cos(h) * step
                h += dh / 2
                pts.append((x, z, h, r))
    finish_index = len(pts) - 1
    for _ in range(int(RUN_OUT)):
        x += math.sin(h)
        z += math.cos(h)
        pts.append((x, z, h, math.inf))
    out, s = [], 0.0
    for i, p in enumerate(pts):
        if i:
            s += math.dist(pts[i - 1][:2], p[:2])
        out.append(p + (s - LEAD_IN,))
    return out, finish_index


def resample(pts, spacing, lo=None, hi=None):
    sel = [p for p in pts if (lo is None or p[4] >= lo - 1e-6) and (hi is None or p[4] <= hi + 1e-6)]
    out = [sel[0]]
    for p in sel[1:]:
        if p[4] - out[-1][4] >= spacing - 1e-6:
            out.append(p)
    if out[-1] is not sel[-1]:
        if sel[-1][4] - out[-1][4] < spacing * 0.4 and len(out) > 1:
            out[-1] = sel[-1]
        else:
            out.append(sel[-1])
    return out


def right_of(h):
    return math.cos(h), -math.sin(h)


def at_s(pts, s):
    """Centre point, heading at distance s (linear between the 1 m points)."""
    for i in range(1, len(pts)):
        if pts[i][4] >= s:
            a, b = pts[i - 1], pts[i]
            t = (s - a[4]) / max(b[4] - a[4], 1e-9)
            return a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, b[2]
    return pts[-1][0], pts[-1][1], pts[-1][2]


# ---------------------------------------------------------------- the ground
# The terrain generator's height formula, repeated so the heightfield the
# tyres roll on is the ground that is drawn.

PERM = [151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103,
        30, 69, 142, 8, 99, 37, 240, 21, 10, 23, 190, 6, 148, 247, 120, 234, 75, 0, 26, 197,
        62, 94, 252, 219, 203, 117, 35, 11, 32, 57, 177, 33, 88, 237, 149, 56, 87, 174, 20,
        125, 136, 171, 168, 68, 175, 74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158, 231,
        83, 111, 229, 122, 60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143,
        54, 65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169, 200, 196,
        135, 130, 116, 188, 159, 86, 164, 100, 109, 198, 173, 186, 3, 64, 52, 217, 226, 250,
        124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212, 207, 206, 59, 227, 47, 16, 58,
        17, 182, 189, 28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44, 154, 163, 70, 221, 153,
        101, 155, 167, 43, 172, 9, 129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178,
        185, 112, 104, 218, 246, 97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162,
        241, 81, 51, 145, 235, 249, 14, 239, 107, 49, 192, 214, 31, 181, 199, 106, 157, 184,
        84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93, 222, 114, 67, 29,
        24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180]


def perm(i):
    return PERM[i & 255]


def grad(h, x, y):
    return [x + y, -x + y, x - y, -x - y, x, -x, y, -y][h & 7]


def perlin(x, y):
    fx, fy = math.floor(x), math.floor(y)
    xi, yi = int(fx), int(fy)
    xf, yf = x - fx, y - fy
    fade = lambda t: t * t * t * (t * (t * 6 - 15) + 10)
    u, v = fade(xf), fade(yf)
    aa, ab = perm(perm(xi) + yi), perm(perm(xi) + yi + 1)
    ba, bb = perm(perm(xi + 1) + yi), perm(perm(xi + 1) + yi + 1)
    x1 = grad(aa, xf, yf) + u * (grad(ba, xf - 1, yf) - grad(aa, xf, yf))
    x2 = grad(ab, xf, yf - 1) + u * (grad(bb, xf - 1, yf - 1) - grad(ab, xf, yf - 1))
    return (x1 + v * (x2 - x1)) * 0.5 + 0.5


class PathDistance:
    """Distance in the ground plane to a polyline, with a bucket grid."""

    def __init__(self, path, bucket=40.0):
        self.bucket = bucket
        self.cells = {}
        for i in range(len(path) - 1):
            a, b = path[i], path[i + 1]
            for cx in range(int(math.floor(min(a[0], b[0]) / bucket)) - 1,
                            int(math.floor(max(a[0], b[0]) / bucket)) + 2):
                for cz in range(int(math.floor(min(a[1], b[1]) / bucket)) - 1,
                                int(math.floor(max(a[1], b[1]) / bucket)) + 2):
                    self.cells.setdefault((cx, cz), []).append((a, b))

    def __call__(self, x, z):
        segs = self.cells.get((int(math.floor(x / self.bucket)), int(math.floor(z / self.bucket))))
        if not segs:
            return 1e9
        best = 1e9
        for a, b in segs:
            abx, abz = b[0] - a[0], b[1] - a[1]
            l2 = abx * abx + abz * abz
            t = 0.0 if l2 <= 0 else max(0.0, min(1.0, ((x - a[0]) * abx + (z - a[1]) * abz) / l2))
            best = min(best, math.hypot(x - (a[0] + abx * t), z - (a[1] + abz * t)))
        return best


def smooth01(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def terrain_height(x, z, dist):
    T = TERRAIN
    s = max(T["hillSize"], 1.0)
    gentle = T["swell"] * math.sin(x * 0.021 + 0.7) * math.cos(z * 0.017)
    off = (T["seed"] % 997) * 13.1
    hills = T["hillHeight"] * (perlin(x / s + off, z / s) * 1.4 - 0.25 +
                               0.35 * perlin(x / (s * 0.35) + off, z / (s * 0.35) + 5.3))
    d = dist(x, z)
    away = smooth01((d - T["flatWidth"] * 0.5) / max(T["flatWidth"], 1.0))
    return gentle + max(hills, 0.0) * away


class Heightmap:
    def __init__(self, origin, cells_x, cells_z, cell, dist):
        self.ox, self.oz = origin
        self.cx, self.cz, self.cell = cells_x, cells_z, cell
        self.h = [terrain_height(self.ox + i * cell, self.oz + j * cell, dist)
                  for j in range(cells_z + 1) for i in range(cells_x + 1)]

    def at(self, i, j):
        i = max(0, min(self.cx, i))
        j = max(0, min(self.cz, j))
        return self.h[j * (self.cx + 1) + i]

    def height_at(self, x, z):
        """As the drawn mesh splits its cells, along the (0,0)-(1,1) diagonal."""
        fx = max(0.0, min(float(self.cx), (x - self.ox) / self.cell))
        fz = max(0.0, min(float(self.cz), (z - self.oz) / self.cell))
        ix, iz = min(int(fx), self.cx - 1), min(int(fz), self.cz - 1)
        u, v = fx - ix, fz - iz
        h00, h10 = self.at(ix, iz), self.at(ix + 1, iz)
        h01, h11 = self.at(ix, iz + 1), self.at(ix + 1, iz + 1)
        if u >= v:
            return h00 + (h10 - h00) * u + (h11 - h10) * v
        return h00 + (h11 - h01) * u + (h01 - h00) * v


# ---------------------------------------------------------------- helpers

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


def ground_config(name):
    with open(os.path.join(CONTENT, "ground", name + ".template.json")) as f:
        t = json.load(f)
    return next(c for c in t["components"] if c["type"] == "ObjectGroundEntity")["GroundConfig"]


def mesh_file(name, fields):
    write_json(os.path.join(CONTENT, "meshes", "level1", name + ".asset.json"),
               {"type": "Mesh", "fields": fields})
    return "meshes/level1/" + name


# ---------------------------------------------------------------- sprites

def write_sprites():
    ui = os.path.join(CONTENT, "ui", "level1")
    png(os.path.join(ui, "Round.png"), 128, 128,
        lambda x, y: button_pixel(math.hypot(x - 64, y - 64) - 62, y, 128))
    png(os.path.join(ui, "Pedal.png"), 128, 192,
        lambda x, y: button_pixel(rounded_rect_sdf(x, y, 124, 188, 30) if x < 126 and y < 190
                                  else 2, y, 192))
    png(os.path.join(ui, "Pill.png"), 192, 96,
        lambda x, y: button_pixel(rounded_rect_sdf(x - 2, y - 2, 188, 92, 44), y, 96))


# ---------------------------------------------------------------- scene parts

def environment():
    return {"name": "Environment", "components": [{
        "type": "SceneEnvironment", "sunDirection": [-0.5, -0.58, 0.64],
        "sunColor": [1, 0.94, 0.82, 1], "sunIntensity": 1.0,
        "ambientSky": [0.5, 0.58, 0.72, 1], "ambientGround": [0.33, 0.31, 0.26, 1],
        "shadows": True, "shadowStrength": 0.7, "fog": True, "fogColor": [0.74, 0.83, 0.93, 1],
        "fogStart": 120, "fogEnd": 520, "skyTop": [0.25, 0.47, 0.85, 1],
        "skyHorizon": [0.77, 0.87, 0.96, 1], "skyBottom": [0.55, 0.6, 0.62, 1],
        "sunDiscSize": 0.9994}]}


def strip_collider(name, centre, half, lift, hm, surface):
    verts, idx = [], []
    for (x, z, h, _, _) in centre:
        rx, rz = right_of(h)
        for side in (-1, 1):
            px, pz = x + rx * half * side, z + rz * half * side
            verts.append([r3(px), r3(hm.height_at(px, pz) + lift), r3(pz)])
    for i in range(len(centre) - 1):
        a, b, c, d = 2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 3
        idx += [a, c, b, b, c, d]
    return {"name": name, "components": [
        {"type": "MeshCollider", "vertices": verts, "indices": idx},
        {"type": "ObjectGroundEntity", "GroundConfig": ground_config(surface)}]}


def barriers(line, hm):
    """Pieces along both sides, at most 8 m, shorter where the road bends."""
    out = []
    offset = RUN_OFF + BARRIER_THICK / 2
    wall_centre = [0, r2((BARRIER_WALL - BARRIER_HEIGHT) / 2), 0]
    n = 0
    for side in (-1, 1):
        side_pts = []
        for (x, z, h, r, s) in line:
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
            y = hm.height_at(mx, mz)
            colour = "BarrierRed" if n % 2 == 0 else "BarrierWhite"
            out.append({"name": f"Barrier{n}", "layer": OBSTACLE_LAYER,
                        "position": [r2(mx), r2(y + BARRIER_HEIGHT / 2), r2(mz)],
                        "rotation": [0, r2(yaw), 0],
                        "components": [{"type": "BoxCollider", "center": wall_centre,
                                        "size": [BARRIER_THICK, BARRIER_WALL, r2(length)]}],
                        "children": [{"name": "Block", "scale": [1, 1, r2(length)],
                                      "components": [renderer("meshes/level1/" + colour)]}]})
            n += 1
            i = j
    # The wall across the end of the run-out.
    x, z, h, _, _ = line[-1]
    rx, rz = right_of(h)
    pieces = 8
    for k in range(pieces):
        lx = -offset + (k + 0.5) * 2 * offset / pieces
        px, pz = x + rx * lx, z + rz * lx
        out.append({"name": f"Barrier{n}", "layer": OBSTACLE_LAYER,
                    "position": [r2(px), r2(hm.height_at(px, pz) + BARRIER_HEIGHT / 2), r2(pz)],
                    "rotation": [0, r2(math.degrees(h) + 90), 0],
                    "components": [{"type": "BoxCollider", "center": wall_centre,
                                    "size": [BARRIER_THICK, BARRIER_WALL,
                                             r2(2 * offset / pieces + 0.3)]}],
                    "children": [{"name": "Block", "scale": [1, 1, r2(2 * offset / pieces + 0.3)],
                                  "components": [renderer("meshes/level1/Barrier" +
                                                          ("Red" if k % 2 else "White"))]}]})
        n += 1
    return out


def speed_limits(wps):
    n = len(wps)
    corner = [min(TOP, math.sqrt(GRIP * 9.81 * r)) if r != math.inf else TOP for (_, _, _, r, _) in wps]
    v = [min(corner[min(max(i + k, 0), n - 1)] for k in (-1, 0, 1)) for i in range(n)]
    for i in range(n - 2, -1, -1):
        d = math.dist(wps[i][:2], wps[i + 1][:2])
        v[i] = min(v[i], math.sqrt(v[i + 1] ** 2 + 2 * BRAKING * d))
    return v


def route(line, finish_s, hm):
    wps = resample(line, 12.0, lo=0.0, hi=finish_s)
    v = speed_limits(wps)
    children, waypoints = [], []
    for i, (x, z, h, r, s) in enumerate(wps):
        children.append({"name": f"WP{i}", "position": [r2(x), r2(hm.height_at(x, z)), r2(z)]})
        room = 4.0 if r == math.inf else 2.5
        waypoints.append({"Point": f"Route/WP{i}", "OvertakeZoneLeft": room,
                          "OvertakeZoneRight": room, "SpeedLimit": round(v[i], 1)})
    return {"name": "Route", "components": [
        {"type": "AIPath", "LoopedPath": False, "MaxSpeedLimit": 150,
         "AIConfigAsset": asset("ai/RaceAI_Balanced"), "Waypoints": waypoints}],
        "children": children}


def grid_slot(line, hm, k):
    s = GRID_S - 8.0 * k
    x, z, h = at_s(line, s)
    rx, rz = right_of(h)
    lane = -2.6 if k % 2 == 0 else 2.6
    px, pz = x + rx * lane, z + rz * lane
    return px, pz, h, hm.height_at(px, pz)


def gantry(name, line, hm, s, banner_mesh, checkered):
    x, z, h = at_s(line, s)
    y = hm.height_at(x, z)
    half = RUN_OFF + 1.2
    kids = [{"name": "PostL", "position": [-half, 3.2, 0], "components": [renderer(mesh_post())]},
            {"name": "PostR", "position": [half, 3.2, 0], "components": [renderer(mesh_post())]},
            {"name": "Banner", "position": [0, 6.0, 0], "components": [renderer(banner_mesh)]}]
    if checkered:
        for i in range(10):
            for row in range(2):
                colour = "CheckBlack" if (i + row) % 2 == 0 else "CheckWhite"
                kids.append({"name": f"Check{row}_{i}",
                             "position": [r2(-half + 1.6 + i * 2.0), 6.35 - row * 0.7, -0.2],
                             "components": [renderer("meshes/level1/" + colour, shadows=False)]})
    return {"name": name, "position": [r2(x), r2(y), r2(z)], "rotation": [0, yaw_deg(h), 0],
            "children": kids}


def mesh_post():
    return "meshes/level1/Post"


def road_line_marks(line, hm, s, name, colour_a, colour_b, rows):
    """Squares painted across the road (start or finish line)."""
    x, z, h = at_s(line, s)
    kids = []
    cells = 10
    w = (ROAD_WIDTH) / cells
    for row in range(rows):
        for i in range(cells):
            lx = -ROAD_WIDTH / 2 + w * (i + 0.5)
            colour = colour_a if (i + row) % 2 == 0 else colour_b
            kids.append({"name": f"Mark{row}_{i}",
                         "position": [r2(lx), 0, r2((row - (rows - 1) / 2) * w)],
                         "components": [renderer("meshes/level1/" + colour, shadows=False)]})
    y = hm.height_at(x, z) + 0.045
    return {"name": name, "position": [r2(x), r3(y), r2(z)], "rotation": [0, yaw_deg(h), 0],
            "children": kids}


def grid_marks(line, hm):
    kids = []
    for k in range(4):
        px, pz, h, y = grid_slot(line, hm, k)
        kids.append({"name": f"Slot{k}", "position": [r2(px), r3(y + 0.045), r2(pz)],
                     "rotation": [0, yaw_deg(h), 0],
                     "children": [
                         {"name": "Front", "position": [0, 0, 2.6],
                          "components": [renderer("meshes/level1/GridLine", shadows=False)]},
                         {"name": "Side", "position": [-1.15 if k % 2 == 0 else 1.15, 0, 1.6],
                          "components": [renderer("meshes/level1/GridSide", shadows=False)]}]})
    return {"name": "GridMarks", "children": kids}


def grandstand(line, hm, s, side):
    x, z, h = at_s(line, s)
    rx, rz = right_of(h)
    d = RUN_OFF + 7.0
    px, pz = x + rx * d * side, z + rz * d * side
    y = hm.height_at(px, pz)
    kids = []
    for step in range(4):
        kids.append({"name": f"Step{step}", "position": [0, 0.35 + step * 0.7, r2(step * 1.1 * -1)],
                     "components": [renderer("meshes/level1/StandStep")]})
    # Spectators: little coloured blocks on the steps.
    colours = ["CrowdRed", "CrowdBlue", "CrowdYellow", "CrowdWhite"]
    c = 0
    for step in range(4):
        for i in range(14):
            kids.append({"name": f"Fan{step}_{i}",
                         "position": [r2(-9.1 + i * 1.4 + (step % 2) * 0.5),
                                      r2(0.7 + step * 0.7 + 0.4), r2(-step * 1.1 - 0.2)],
                         "components": [renderer("meshes/level1/" + colours[c % 4])]})
            c += 1 + (i * 7 + step * 3) % 3
    kids.append({"name": "Roof", "position": [0, 4.6, -1.8],
                 "components": [renderer("meshes/level1/StandRoof")]})
    for i, lx in enumerate((-10, 10)):
        kids.append({"name": f"Pillar{i}", "position": [lx, 2.3, -3.6],
                     "components": [renderer("meshes/level1/StandPillar")]})
    yaw = math.degrees(h) + (90 if side < 0 else -90)
    return {"name": "Grandstand", "position": [r2(px), r2(y), r2(pz)], "rotation": [0, r2(yaw), 0],
            "children": kids}


def cones(line, hm):
    kids = []
    n = 0
    for s in (GRID_S + 12, 130, 140, 145):
        for side in (-1, 1):
            x, z, h = at_s(line, s)
            rx, rz = right_of(h)
            d = ROAD_WIDTH / 2 + KERB + 1.2
            px, pz = x + rx * d * side, z + rz * d * side
            kids.append({"name": f"Cone{n}", "position": [r2(px), r2(hm.height_at(px, pz)), r2(pz)],
                         "components": [renderer("meshes/showcase/Cone")]})
            n += 1
    return {"name": "Cones", "children": kids}


def player_cars(line, hm):
    px, pz, h, y = grid_slot(line, hm, 0)
    return [{"template": tmpl, "name": name, "position": [r2(px), r3(y + ride + 0.02), r2(pz)],
             "rotation": [0, yaw_deg(h), 0]} for name, tmpl, ride in CARS]


def rivals(line, hm):
    kids = []
    for k, (name, tmpl, ride, paint, config) in enumerate(RIVALS, start=1):
        px, pz, h, y = grid_slot(line, hm, k)
        kids.append({
            "template": tmpl, "name": name, "position": [r2(px), r3(y + ride + 0.02), r2(pz)],
            "rotation": [0, yaw_deg(h), 0],
            "overrides": {"Body": {"MeshRenderer": {"materials": [
                asset("materials/cars/" + paint), asset("materials/cars/Glass"),
                asset("materials/cars/Under")]}}},
            "components": [{"type": "RaceAIControl", "AIPath": "Route",
                            "AIConfigAsset": asset(config)}]})
    return {"name": "Opponents", "active": False, "children": kids}


# The body panels the car-looks tool cuts from each car (make_car_looks.py);
# a repainted car repaints them too.
CAR_PANELS = ["Bonnet", "BumperF", "BumperR", "DoorL", "DoorR", "BootLid"]


def repaint_panels(group):
    for car in group["children"]:
        body = car.get("overrides", {}).get("Body")
        if body:
            for panel in CAR_PANELS:
                car["overrides"]["Body/" + panel] = body


def parked_trailer(line, hm):
    """The box trailer on the left run-off beside the grid, facing along the
    road, where the player can pull over and reverse up to it."""
    x, z, h = at_s(line, GRID_S - 4.0)
    rx, rz = right_of(h)
    px, pz = x - rx * 7.6, z - rz * 7.6
    return {"template": "trailers/BoxTrailer", "name": "Trailer",
            "position": [r2(px), r3(hm.height_at(px, pz) + 0.4), r2(pz)],
            "rotation": [0, yaw_deg(h), 0]}


def finish_line(line, hm, finish_s):
    x, z, h = at_s(line, finish_s)
    y = hm.height_at(x, z)
    return {"name": "FinishLine", "position": [r2(x), r2(y + 2.5), r2(z)],
            "rotation": [0, yaw_deg(h), 0],
            "components": [{"type": "BoxCollider", "isTrigger": True,
                            "size": [2 * RUN_OFF, 5, 3]},
                           {"type": "FinishLine"}]}


def mountains(cx, cz, radius):
    out = []
    for i in range(11):
        a = i / 11 * 2 * math.pi + 0.3
        d = radius * (1.0 + 0.12 * math.sin(i * 2.3))
        s = 1.0 + 0.35 * math.sin(i * 1.7 + 1)
        out.append({"name": f"Mountain{i}", "position": [r2(cx + math.sin(a) * d), -10, r2(cz + math.cos(a) * d)],
                    "scale": [r2(s * 1.6), r2(s * 1.4), r2(s * 1.6)],
                    "components": [renderer("meshes/showcase/Mountain", "materials/showcase/Distant",
                                            False)]})
    return out


# ---------------------------------------------------------------- the panel

DARK = (0.09, 0.1, 0.13, 0.5)


def mobile_panel():
    bl, br, tr, top = (0, 0), (1, 0), (1, 1), (0.5, 1)
    drive = [
        button("MobileUI/Left", "CustomButton", bl, (200, 190), (240, 240), "Round", DARK, "\u25c0", 110),
        button("MobileUI/Right", "CustomButton", bl, (480, 190), (240, 240), "Round", DARK, "\u25b6", 110),
        button("MobileUI/Gas", "CustomButton", br, (-190, 250), (220, 340), "Pedal",
               (0.16, 0.62, 0.3, 0.6), "GAS", 44),
        button("MobileUI/Brake", "CustomButton", br, (-440, 190), (220, 240), "Pedal",
               (0.78, 0.18, 0.14, 0.6), "BRAKE", 38),
        button("MobileUI/HandBrake", "CustomButton", br, (-660, 150), (180, 180), "Round", DARK,
               "HAND\nBRAKE", 28),
        button("MobileUI/Boost", "CustomButton", br, (-190, 560), (190, 190), "Round",
               (0.95, 0.5, 0.08, 0.6), "BOOST", 34),
        button("MobileUI/ChangeView", "UIButton", tr, (-110, -110), (140, 140), "Round", DARK, "VIEW", 30),
    ]
    strip = [("ResetCar", "RESET"), ("RestartScene", "RESTART"), ("NextCar", "NEXT CAR"),
             ("Lights", "LIGHTS"), ("LeftTurn", "\u25c0 SIGNAL"), ("Alarm", "HAZARD"),
             ("RightTurn", "SIGNAL \u25b6"), ("Trailer", "TRAILER")]
    width = 180 * len(strip) + 40
    kids = [{"name": "Background", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                            "sizeDelta": [0, 0]},
             "components": [{"type": "UIImage", "color": [0.08, 0.09, 0.12, 0.55],
                             "raycastTarget": False}]}]
    for i, (name, text) in enumerate(strip):
        kids.append(button("MobileUI/Buttons/" + name, "UIButton", (0, 0.5), (40 + 90 + i * 180, 0), (166, 96), "Pill",
                           DARK, text, 24))
    for name, text in (("Open", "\u25bc"), ("Close", "\u25b2")):
        tab = button("MobileUI/Buttons/" + name, "UIButton", (0.5, 0), (0, -42), (160, 72), "Pill", DARK, text, 40)
        kids.append(tab)
    panel = {"name": "Buttons", "rect": rect(top, (0, 140), (width, 130), pivot=(0.5, 1)),
             "components": [{"type": "MobileButtonsPanel", "CloseY": 140, "OpenY": -12,
                             "OpenCloseSpeed": 1000, "OpenButton": "MobileUI/Buttons/Open",
                             "CloseButton": "MobileUI/Buttons/Close"}],
             "children": kids}
    p = "MobileUI/"
    return {"name": "MobileUI", "rect": {},
            "components": [
                {"type": "Canvas", "sortOrder": 2, "matchWidthOrHeight": 1},
                {"type": "MobileUI", "LeftButton": p + "Left", "RightButton": p + "Right",
                 "AccelerometrButton": p + "Gas", "BrakeButton": p + "Brake",
                 "BoostButton": p + "Boost", "HandBrakeButton": p + "HandBrake",
                 "LeftTurnButton": p + "Buttons/LeftTurn", "RightTurnButton": p + "Buttons/RightTurn",
                 "AlarmButton": p + "Buttons/Alarm", "LightsButton": p + "Buttons/Lights",
                 "TrailerButton": p + "Buttons/Trailer", "ChangeViewButton": p + "ChangeView",
                 "ResetCarButton": p + "Buttons/ResetCar",
                 "RestartSceneButton": p + "Buttons/RestartScene",
                 "SelectNextCarButton": p + "Buttons/NextCar"}],
            "children": drive + [panel]}


def hud():
    return {"name": "HUD", "rect": {},
            "components": [{"type": "Canvas", "sortOrder": 3, "matchWidthOrHeight": 1}],
            "children": [{"name": "TimeScale", "rect": rect((0, 1), (40, -40), (560, 64), (0, 1)),
                          "components": [{"type": "UIText", "text": "Time scale: 1", "fontSize": 40,
                                          "alignment": "MiddleLeft", "wrap": False,
                                          "color": [1, 1, 1, 0.95]}]}]}


# ---------------------------------------------------------------- hints

HINTS = [(GRID_S + 45, "Keep to the asphalt"),
         (330, "Brake before the bends"),
         (620, "L lights  \u2022  Z / X signals  \u2022  H hazard"),
         (950, "Shift or BOOST to boost")]


def add_hints(objects, line, hm):
    """Hints floating over the road that fade as a car drives through them.

    Each hint is a trigger volume across the road with a DisappearingText,
    and a WorldLabel that shows its label (kept in the HUD canvas) where the
    camera sees the hint.
    """
    hud = next(o for o in objects if o["name"] == "HUD")
    labels = []
    for k, (s, text) in enumerate(HINTS):
        x, z, h = at_s(line, s)
        y = hm.height_at(x, z)
        path = f"HUD/Hints/Hint{k}"
        labels.append({"name": f"Hint{k}", "active": False, "rect": rect((0.5, 0.5), (0, 0), (1200, 90)),
                       "components": [{"type": "UIText", "text": text, "fontSize": 64,
                                       "alignment": "MiddleCenter", "wrap": False,
                                       "color": [1, 0.84, 0.28, 1]}]})
        objects.append({"name": f"Hint{k}", "position": [r2(x), r2(y + 3.5), r2(z)],
                        "rotation": [0, yaw_deg(h), 0],
                        "components": [{"type": "BoxCollider", "isTrigger": True,
                                        "size": [2 * RUN_OFF, 7, 4]},
                                       {"type": "DisappearingText", "Text": path, "DisappearTime": 1.5},
                                       {"type": "WorldLabel", "Label": path, "ReferenceDistance": 30, "MinScale": 0.5,
                                        "MaxScale": 1}]})
    hud["children"].append({"name": "Hints", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                      "sizeDelta": [0, 0]},
                            "children": labels})


# ---------------------------------------------------------------- meshes

def write_meshes(road_path, terrain_fields):
    mesh_file("Terrain", terrain_fields)
    mesh_file("Road", {"generator": "road", "path": road_path, "closed": False,
                       "width": ROAD_WIDTH, "kerbWidth": KERB, "color": [0.29, 0.3, 0.32, 1],
                       "ground": asset("meshes/level1/Terrain")})
    bounds_min = [terrain_fields["origin"][0] + 10, terrain_fields["origin"][2] + 10]
    bounds_max = [terrain_fields["origin"][0] + terrain_fields["cells"][0] * TERRAIN["cellSize"] - 10,
                  terrain_fields["origin"][2] + terrain_fields["cells"][1] * TERRAIN["cellSize"] - 10]
    mesh_file("Forest", {"generator": "scatter", "parts": [
        asset("meshes/showcase/PineTall"), asset("meshes/showcase/PineShort"),
        asset("meshes/showcase/PineTall"), asset("meshes/showcase/Bush")],
        "count": 3600, "seed": 31, "areaMin": bounds_min, "areaMax": bounds_max,
        "ground": asset("meshes/level1/Terrain"), "avoid": asset("meshes/level1/Road"),
        "clearance": 15.5, "scaleMin": 0.75, "scaleMax": 1.4})
    mesh_file("Rocks", {"generator": "scatter", "parts": [
        asset("meshes/showcase/Boulder"), asset("meshes/showcase/Stone"),
        asset("meshes/showcase/Stone")],
        "count": 140, "seed": 12, "areaMin": bounds_min, "areaMax": bounds_max,
        "ground": asset("meshes/level1/Terrain"), "avoid": asset("meshes/level1/Road"),
        "clearance": 13, "scaleMin": 0.6, "scaleMax": 1.6})
    mesh_file("BarrierRed", {"generator": "box", "size": [BARRIER_THICK, BARRIER_HEIGHT, 1],
                             "color": [0.86, 0.2, 0.16, 1]})
    mesh_file("BarrierWhite", {"generator": "box", "size": [BARRIER_THICK, BARRIER_HEIGHT, 1],
                               "color": [0.93, 0.93, 0.9, 1]})
    mesh_file("Post", {"generator": "roundedBox", "size": [0.6, 6.4, 0.6], "bevel": 0.08,
                       "color": [0.92, 0.92, 0.9, 1]})
    span = 2 * (RUN_OFF + 1.2) + 0.6
    mesh_file("StartBanner", {"generator": "roundedBox", "size": [span, 1.5, 0.35], "bevel": 0.1,
                              "color": [0.95, 0.55, 0.12, 1]})
    mesh_file("FinishBanner", {"generator": "roundedBox", "size": [span, 1.6, 0.3], "bevel": 0.1,
                               "color": [0.15, 0.15, 0.17, 1]})
    mesh_file("CheckBlack", {"generator": "box", "size": [1, 0.7, 0.08], "color": [0.08, 0.08, 0.09, 1]})
    mesh_file("CheckWhite", {"generator": "box", "size": [1, 0.7, 0.08], "color": [0.95, 0.95, 0.93, 1]})
    cell = ROAD_WIDTH / 10
    mesh_file("RoadBlack", {"generator": "box", "size": [cell, 0.01, cell], "color": [0.07, 0.07, 0.08, 1]})
    mesh_file("RoadWhite", {"generator": "box", "size": [cell, 0.01, cell], "color": [0.94, 0.94, 0.92, 1]})
    mesh_file("GridLine", {"generator": "box", "size": [2.6, 0.01, 0.25], "color": [0.94, 0.94, 0.92, 1]})
    mesh_file("GridSide", {"generator": "box", "size": [0.2, 0.01, 2.2], "color": [0.94, 0.94, 0.92, 1]})
    mesh_file("StandStep", {"generator": "box", "size": [21, 0.7, 1.2], "color": [0.62, 0.63, 0.66, 1]})
    mesh_file("StandRoof", {"generator": "roundedBox", "size": [22, 0.25, 5.2], "bevel": 0.06,
                            "color": [0.2, 0.45, 0.8, 1]})
    mesh_file("StandPillar", {"generator": "box", "size": [0.3, 4.6, 0.3], "color": [0.9, 0.9, 0.9, 1]})
    for name, c in (("CrowdRed", [0.85, 0.25, 0.2, 1]), ("CrowdBlue", [0.2, 0.4, 0.85, 1]),
                    ("CrowdYellow", [0.95, 0.78, 0.2, 1]), ("CrowdWhite", [0.92, 0.92, 0.9, 1])):
        mesh_file(name, {"generator": "roundedBox", "size": [0.5, 0.8, 0.45], "bevel": 0.08,
                         "color": c})


# ---------------------------------------------------------------- main

def main():
    line, finish_index = build_line()
    finish_s = line[finish_index][4]
    road = resample(line, 4.0)
    road_path = [[r2(p[0]), 0, r2(p[1])] for p in road]

    xs = [p[0] for p in line]
    zs = [p[1] for p in line]
    m, cell = TERRAIN["margin"], TERRAIN["cellSize"]
    ox, oz = math.floor((min(xs) - m) / cell) * cell, math.floor((min(zs) - m) / cell) * cell
    cells_x = int(math.ceil((max(xs) + m - ox) / cell))
    cells_z = int(math.ceil((max(zs) + m - oz) / cell))
    dist = PathDistance([(p[0], p[2]) for p in road_path])
    hm = Heightmap((ox, oz), cells_x, cells_z, cell, dist)
    terrain_fields = {"generator": "terrain", "cells": [cells_x, cells_z], "cellSize": cell,
                      "origin": [ox, 0, oz], "hillHeight": TERRAIN["hillHeight"],
                      "hillSize": TERRAIN["hillSize"], "swell": TERRAIN["swell"],
                      "seed": TERRAIN["seed"], "path": road_path, "closed": False,
                      "flatWidth": TERRAIN["flatWidth"],
                      "layerColors": [[0.37, 0.6, 0.27, 1], [0.78, 0.69, 0.48, 1],
                                      [0.48, 0.36, 0.24, 1], [0.55, 0.54, 0.52, 1]]}
    write_meshes(road_path, terrain_fields)
    write_sprites()
    make_level_end.write_assets()

    strips = resample(line, 3.0)
    objects = [
        environment(),
        {"template": "ground/GroundDetection", "name": "GroundDetection"},
        {"name": "GameController", "components": [{
            "type": "GameController", "TimeScaleText": "HUD/TimeScale",
            "StartPositions": ["Grid/Slot0"], "AllCars": [c[0] for c in CARS]}]},
        # The mesh is made in world coordinates; the heightfield's object
        # stands on its first sample.
        {"name": "Terrain", "components": [renderer("meshes/level1/Terrain", shadows=False)]},
        {"name": "Ground", "position": [ox, 0, oz], "components": [
            {"type": "TerrainCollider", "samplesX": cells_x + 1, "samplesZ": cells_z + 1,
             "size": [cells_x * cell, 0, cells_z * cell], "heights": [r3(h) for h in hm.h]},
            {"type": "ObjectGroundEntity", "GroundConfig": ground_config("Grass")}]},
        {"name": "Road", "components": [renderer("meshes/level1/Road", shadows=False)]},
        strip_collider("RoadSurface", strips, ROAD_WIDTH / 2 + KERB, ROAD_LIFT, hm, "Asphalt"),
        strip_collider("RunOff", strips, RUN_OFF, SAND_LIFT, hm, "Sand"),
        {"name": "Barriers", "children": barriers(line, hm)},
        route(line, finish_s, hm),
        finish_line(line, hm, finish_s),
        {"name": "Grid", "children": [
            {"name": f"Slot{k}", "tag": "Respawn",
             "position": [r2(grid_slot(line, hm, k)[0]), r3(grid_slot(line, hm, k)[3] + 0.6),
                          r2(grid_slot(line, hm, k)[1])],
             "rotation": [0, yaw_deg(grid_slot(line, hm, k)[2]), 0]} for k in range(4)]},
        grid_marks(line, hm),
        road_line_marks(line, hm, GRID_S + 5.0, "StartLine", "RoadWhite", "RoadWhite", 1),
        road_line_marks(line, hm, finish_s, "FinishMarks", "RoadBlack", "RoadWhite", 2),
        gantry("StartGantry", line, hm, GRID_S + 5.0, "meshes/level1/StartBanner", False),
        gantry("FinishGantry", line, hm, finish_s, "meshes/level1/FinishBanner", True),
        grandstand(line, hm, GRID_S - 6.0, -1),
        cones(line, hm),
        {"name": "Forest", "components": [renderer("meshes/level1/Forest")]},
        {"name": "Rocks", "components": [renderer("meshes/level1/Rocks")]},
    ]
    cx, cz = ox + cells_x * cell / 2, oz + cells_z * cell / 2
    objects += mountains(cx, cz, max(cells_x, cells_z) * cell * 0.62)
    objects += player_cars(line, hm)
    objects.append(rivals(line, hm))
    repaint_panels(objects[-1])
    objects.append(parked_trailer(line, hm))
    objects.append({"name": "StartGrid", "components": [
        {"type": "StartGrid", "Opponents": ["Opponents"]}]})
    objects.append(mobile_panel())
    objects.append(hud())
    add_hints(objects, line, hm)
    make_level_end.level_end_objects(line, hm, finish_s, objects)
    # Serves the adverts the finish and game-over screens ask for.
    objects.append({"name": "AdMob", "components": [{"type": "GoogleAdMobController"}]})

    scene = {"name": "Level1", "objects": objects}
    write_json(os.path.join(CONTENT, "scenes", "Level1.scene.json"), scene, indent=None)
    print(f"route {finish_s:.0f} m to the finish, road {line[-1][4] + LEAD_IN:.0f} m, "
          f"terrain {cells_x}x{cells_z} cells, {len(objects)} top-level objects")


if __name__ == "__main__":
    main()
