#!/usr/bin/env python3
"""Writes content/scenes/TestCircuit.scene.json: the AI test circuit.

The circuit is described below as straights and arcs; this script samples
its centre line into route waypoints, gives every waypoint a speed limit
that the corners ahead allow (braking included) and overtaking room that
is wide on straights and narrow in corners, and places the grid, two boost
volumes and an open sprint route beside the circuit. Road, ground and
barriers are made from the waypoints when the scene loads
(RouteRoadBuilder), so only the waypoints are authored.

Run it again after changing the layout: python3 content/tools/make_test_circuit.py

It also writes TestCircuitWide.scene.json, the same circuit with a grid of
eighty slots four abreast, for the race bench's table of step cost against
the number of cars.
"""
import json
import math
import os

SPACING = 12.0       # m between waypoints
GRIP = 0.8           # lateral grip the speed limits assume, in g
BRAKING = 4.5        # m/s², deceleration the braking zones assume
TOP = 60.0           # m/s, limit on straights
WIDE, NARROW = 4.0, 1.5  # m of overtaking room each side


def build(start, heading, pieces):
    """Centre line points (x, z) with curvature radius, every ~1 m."""
    x, z = start
    h = math.radians(heading)
    pts = [(x, z, math.inf)]
    for kind, a, b in pieces:
        if kind == "S":
            n = max(1, int(a))
            for _ in range(n):
                x += math.sin(h) * a / n
                z += math.cos(h) * a / n
                pts.append((x, z, math.inf))
        else:  # arc: radius a, turn b degrees (positive right)
            arc = a * math.radians(abs(b))
            n = max(1, int(arc))
            dh = math.radians(b) / n
            step = arc / n
            for _ in range(n):
                h += dh / 2
                x += math.sin(h) * step
                z += math.cos(h) * step
                h += dh / 2
                pts.append((x, z, a))
    return pts, (x, z, math.degrees(h))


def resample(pts, spacing, closed):
    out = [pts[0]]
    acc = 0.0
    for i in range(1, len(pts)):
        acc += math.dist(pts[i - 1][:2], pts[i][:2])
        if acc >= spacing:
            out.append(pts[i])
            acc = 0.0
    if closed and math.dist(out[-1][:2], out[0][:2]) < spacing * 0.5:
        out.pop()
    if not closed and out[-1] is not pts[-1]:
        out.append(pts[-1])
    return out


def limits(wps, closed):
    n = len(wps)
    corner = [min(TOP, math.sqrt(GRIP * 9.81 * r)) if r != math.inf else TOP for (_, _, r) in wps]
    # Look a little either side: a waypoint beside an arc belongs to it.
    v = [min(corner[(i + k) % n] if closed else corner[min(max(i + k, 0), n - 1)]
             for k in (-1, 0, 1)) for i in range(n)]
    # Braking zones: from each waypoint the car must be able to slow for every
    # one after it. Two passes around a loop settle the wrap.
    for _ in range(2 if closed else 1):
        for i in range(n - 2, -1, -1) if not closed else range(2 * n - 1, -1, -1):
            a, b = i % n, (i + 1) % n
            d = math.dist(wps[a][:2], wps[b][:2])
            v[a] = min(v[a], math.sqrt(v[b] ** 2 + 2 * BRAKING * d))
    return v


def route(name, wps, closed, config, y=0.0):
    v = limits(wps, closed)
    children = []
    for i, (x, z, r) in enumerate(wps):
        children.append({"name": f"WP{i}", "position": [round(x, 2), y, round(z, 2)]})
    waypoints = []
    for i, (x, z, r) in enumerate(wps):
        room = WIDE if r == math.inf and (closed or 0 < i < len(wps) - 1) else NARROW
        waypoints.append({"Point": f"{name}/WP{i}", "OvertakeZoneLeft": room,
                          "OvertakeZoneRight": room, "SpeedLimit": round(v[i], 1)})
    return {
        "name": name,
        "components": [
            {"type": "AIPath", "LoopedPath": closed, "MaxSpeedLimit": 150,
             "AIConfigAsset": {"asset": config}, "Waypoints": waypoints},
            {"type": "RouteRoadBuilder", "RoadWidth": 12, "RunOff": 4,
             "RoadMaterial": {"asset": "materials/circuit/Asphalt"}},
        ],
        "children": children,
    }


def circuit():
    pieces = [
        ("S", 340, 0),     # main straight, start line at its south end
        ("A", 110, 90),    # fast right
        ("S", 200, 0),
        ("A", 30, -40),    # chicane: left, right, left
        ("A", 30, 80),
        ("A", 30, -40),
        ("S", 140, 0),
        ("A", 55, 90),     # medium right, now heading south
        ("S", 560, 0),
        ("A", 16, 180),    # hairpin, back north
        ("S", 60, 0),
        ("A", 45, -90),    # left, heading west
    ]
    pts, (x, z, h) = build((0.0, -100.0), 0.0, pieces)
    # Close the lap: straight west, then a right turn onto the main straight.
    r_last = 40.0
    west = x - r_last
    pts2, (x2, z2, h2) = build((x, z), h, [("S", west, 0), ("A", r_last, 90)])
    pts += pts2[1:]
    rest = -100.0 - z2
    assert abs(x2) < 0.5 and abs(h2 % 360) < 0.5 and rest > 0, (x2, z2, h2)
    pts3, _ = build((x2, z2), h2, [("S", rest, 0)])
    pts += pts3[1:]
    return pts[:-1]


def sprint():
    pieces = [("S", 600, 0), ("A", 150, 35), ("S", 150, 0), ("A", 120, -60), ("S", 200, 0),
              ("A", 100, 25), ("S", 150, 0)]
    pts, _ = build((-260.0, -120.0), 0.0, pieces)
    return pts


def grid(count=20):
    """Start slots on the main straight, two abreast, pole nearest the first
    bend: rows 8 m apart, so twenty fit on the straight ahead of the last
    bend."""
    slots = []
    for i in range(count):
        slots.append({"name": f"Grid{i}", "tag": "Respawn",
                      "position": [3.0 if i % 2 else -3.0, 0.6, -24.0 - 8.0 * (i // 2)]})
    return slots


WIDE_GRID = 80       # slots in the wide variant
WIDE_ABREAST = 4     # cars side by side in its rows
WIDE_ROW = 8.0       # m between its rows


def wide_grid():
    """Eighty slots, four abreast on the 12 m road, rows 8 m apart from the
    start line back down the main straight and the straight before it."""
    slots = []
    lanes = [-4.5, -1.5, 1.5, 4.5]
    for i in range(WIDE_GRID):
        row, lane = divmod(i, WIDE_ABREAST)
        slots.append({"name": f"Grid{i}", "tag": "Respawn",
                      "position": [lanes[lane], 0.6, round(60.0 - WIDE_ROW * row, 1)]})
    return slots


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    cw = resample(circuit(), SPACING, True)
    sw = resample(sprint(), SPACING, False)
    length = sum(math.dist(cw[i][:2], cw[(i + 1) % len(cw)][:2]) for i in range(len(cw)))
    objects = [
        {"name": "Environment", "components": [{"type": "SceneEnvironment"}]},
        route("Circuit", cw, True, "ai/RaceAI_Balanced"),
        route("Sprint", sw, False, "ai/RaceAI_Balanced"),
        {"name": "BoostMain", "position": [0, 1.5, 120],
         "components": [{"type": "BoxCollider", "isTrigger": True, "size": [12, 3, 40]},
                        {"type": "AITrigger", "BoostProbability": 0.6}]},
    ]
    # Second boost volume on the long southward straight.
    boost_back = {"name": "BoostBack", "position": [round(cw[0][0], 1), 1.5, 0],
                  "components": [{"type": "BoxCollider", "isTrigger": True,
                                  "size": [12, 3, 40]},
                                 {"type": "AITrigger", "BoostProbability": 0.6}]}
    objects.append(boost_back)
    objects += grid()
    scene = {"name": "TestCircuit", "objects": objects}
    # The southward straight: the waypoint nearest its middle.
    back = [p for p in cw if p[2] == math.inf and abs(p[0] - max(q[0] for q in cw)) < 1]
    if back:
        mid = back[len(back) // 2]
        boost_back["position"] = [round(mid[0], 1), 1.5, round(mid[1], 1)]
    out = os.path.join(here, "..", "scenes", "TestCircuit.scene.json")
    with open(out, "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")
    wide = {"name": "TestCircuitWide",
            "objects": [o for o in objects if not o["name"].startswith("Grid")] + wide_grid()}
    out = os.path.join(here, "..", "scenes", "TestCircuitWide.scene.json")
    with open(out, "w") as f:
        json.dump(wide, f, indent=1)
        f.write("\n")
    print(f"circuit {len(cw)} waypoints, {length:.0f} m; sprint {len(sw)} waypoints")


if __name__ == "__main__":
    main()
