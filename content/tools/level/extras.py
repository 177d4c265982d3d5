"""Hazards and props for the levels after the first, by kind, as the
recipe's "hazards" and "props" lists name them (level 1 keeps the ones
make_level_end.py builds for it):

    "hazards": [{"kind": "rockFall", "from": 300, "to": 340, "side": 1},
                {"kind": "boulders", "at": [[420, -5.5, 1.4]]},
                {"kind": "oil", "s": 510, "lateral": 1.5, "radius": 2.5}]
    "props": [{"kind": "knockCones", "at": [[95, 6.6]]}, {"kind": "chevrons", "s": 140, "side": -1}]

The first rock fall is the one the game-over screen shows (its camera and
dust); a level has at least one. Every level gets the finish fireworks and
the world's curve as well.
"""
import math

import make_level_end as E
from level.course import at_s, right_of
from level.parts import OBSTACLE_LAYER, r2, renderer


def place(L, s, lateral, up=0.0):
    return E.place(L, L.line, L.hm, s, lateral, up)


def rock_fall(L, item, first):
    """Rocks fallen onto the run-off over a stretch: the car that runs wide
    there ends in them (the game-over screen). `parts` draws it with other
    meshes (tyre stacks in a park)."""
    s0, s1 = item["from"], item["to"]
    side = item.get("side", -1)
    road = L.R["road"]
    inner = road["width"] / 2 + road["kerb"] + 0.6
    outer = L.RUN_OFF - 0.4
    lat_mid = side * (inner + outer) / 2
    mid, h = place(L, (s0 + s1) / 2, lat_mid, 0.0)
    rocks = []
    n = max(6, int((s1 - s0) / 3))
    for k in range(n):
        s = s0 + (s1 - s0) * (k + 0.5) / n
        lat = side * (inner + (outer - inner) * ((k * 37) % 5) / 4)
        pos, _ = place(L, s, lat, 0.1)
        sc = 0.55 + 0.35 * ((k * 13) % 4) / 3
        looks = item.get("parts")
        mesh = (L.part(looks[k % len(looks)]) if looks else
                "meshes/showcase/Boulder" if k % 3 == 0 else "meshes/showcase/Stone")
        rocks.append({"name": f"Rock{k}", "position": [r2(pos[i] - mid[i]) for i in range(3)],
                      "scale": [r2(sc), r2(sc * 0.8), r2(sc)],
                      "components": [renderer(mesh)]})
    name = "RockFall" if first else item.get("name", f"RockFall_{int(s0)}")
    sign, sh = place(L, s0 - 35, side * (L.RUN_OFF - 2.6), 0.0)
    width = outer - inner + 0.6
    return [
        {"name": name, "position": mid, "rotation": [0, r2(math.degrees(h)), 0],
         "components": [{"type": "BoxCollider", "isTrigger": True, "size": [r2(width), 3, r2((s1 - s0) * 1.05)],
                         "center": [0, 1.5, 0]},
                        {"type": "gameover_1"}],
         "children": [{"name": "Rocks", "rotation": [0, r2(-math.degrees(h)), 0], "children": rocks},
                      {"name": "Dust", "active": False, "position": [0, 0.5, 0], "rotation": [-90, 0, 0],
                       "components": [E.emitter((0.65, 0.58, 0.5, 0.8), (0.6, 0.55, 0.5, 0), 60, [1, 3],
                                                [0.8, 1.6], [1.5, 2.5], -0.05, 60, 2.5,
                                                additive=False, seed=9)]}]},
        {"name": name + "Sign", "position": sign, "rotation": [0, r2(math.degrees(sh) + 180), 0],
         "children": [{"name": "Post", "position": [0, 1.1, 0], "components": [renderer("meshes/levelend/SignPost")]},
                      {"name": "Board", "position": [0, 2.0, -0.1], "rotation": [0, 0, 45],
                       "components": [renderer("meshes/levelend/SignBoard")]}]}]


def boulders(L, item):
    """Big rocks lying where a driver who cuts the corner or runs wide hits
    them: solid, on the obstacle layer the computer drivers look out for."""
    out = []
    for k, (s, lat, size) in enumerate(item["at"]):
        pos, h = place(L, s, lat, 0.0)
        out.append({"name": f"Boulder_{int(s)}_{k}", "layer": OBSTACLE_LAYER, "position": pos,
                    "rotation": [0, r2(math.degrees(h) + 37 * k), 0],
                    "components": [{"type": "BoxCollider", "center": [0, r2(size * 0.5), 0],
                                    "size": [r2(size * 1.6), r2(size), r2(size * 1.6)]}],
                    "children": [{"name": "Look", "scale": [r2(size), r2(size * 0.75), r2(size)],
                                  "components": [renderer("meshes/showcase/Boulder")]}]})
    return out


def oil(L, item):
    """A slick on the asphalt: the tyres lose most of their grip on it."""
    s, lat, radius = item["s"], item.get("lateral", 0.0), item.get("radius", 2.5)
    (x0, _, z0), _ = place(L, s, lat, 0.0)
    L.mesh_file("Oil", {"generator": "cylinder", "radius": 1.0, "height": 0.01, "segments": 20,
                        "color": [0.05, 0.05, 0.07, 1]})
    # Its collision patch lies just over the road's, so the wheels find it first.
    lift = L.R["road"]["lift"] + 0.02
    segs = 12
    verts = [[x0, round(L.ground_y(x0, z0) + lift, 3), z0]]
    for k in range(segs):
        a = 2 * math.pi * k / segs
        px, pz = x0 + radius * math.cos(a), z0 + radius * math.sin(a)
        verts.append([r2(px), round(L.ground_y(px, pz) + lift, 3), r2(pz)])
    idx = []
    for k in range(segs):
        idx += [0, 1 + (k + 1) % segs, 1 + k]
    return [{"name": f"Oil_{int(s)}", "components": [
        {"type": "MeshCollider", "vertices": verts, "indices": idx},
        {"type": "ObjectGroundEntity", "GroundConfig": {
            "Caption": "Oil", "TemperatureDependent": False, "SpeedDependent": False,
            "WheelStiffness": item.get("grip", 0.35), "RollingResistanceScale": 1,
            "IdleAudioClip": "sounds/tyre_roll", "SlipAudioClip": "sounds/skid",
            "SlipParticles": {"asset": "effects/TyreSmoke"}}}],
        "children": [{"name": "Look", "position": [x0, round(L.ground_y(x0, z0) + lift - 0.01, 3), z0],
                      "scale": [r2(radius), 1, r2(radius)],
                      "components": [renderer(L.mesh("Oil"), shadows=False)]}]}]


HAZARDS = {"boulders": boulders, "oil": oil}


def hazards(L, objects):
    """The recipe's hazards; the first rock fall is the game-over screen's."""
    items = L.R.get("hazards", [])
    falls = [h for h in items if h["kind"] == "rockFall"]
    if not falls:
        raise SystemExit(f"{L.name}: a level needs a rockFall hazard (the game-over screen shows it)")
    out = []
    for item in items:
        if item["kind"] == "rockFall":
            out += rock_fall(L, item, item is falls[0])
        elif item["kind"] in HAZARDS:
            out += HAZARDS[item["kind"]](L, item)
        else:
            raise SystemExit(f"{L.name}: unknown hazard kind {item['kind']!r} "
                             f"(known: rockFall, {', '.join(sorted(HAZARDS))})")
    return out


def aim_game_over_camera(L, objects):
    """Points the game-over camera at the first rock fall, from the road before it."""
    fall = next(h for h in L.R["hazards"] if h["kind"] == "rockFall")
    side = fall.get("side", -1)
    eye, _ = place(L, fall["from"] - 22, -side * 3.0, 5.0)
    target, _ = place(L, (fall["from"] + fall["to"]) / 2, side * (L.RUN_OFF - 2.6), 0.5)
    cam = next(o for o in objects if o.get("name") == "GameOverCamera")
    cam["position"] = eye
    cam["rotation"] = E.look_at(eye, target)


# ---------------------------------------------------------------- props

def knock_cones(L, item):
    out = []
    for k, (s, lat) in enumerate(item["at"]):
        pos, h = place(L, s, lat, 0.4)
        out.append({"name": f"KnockCone{k}", "position": pos, "rotation": [0, r2(math.degrees(h)), 0],
                    "components": [{"type": "RigidBody", "mass": 4},
                                   {"type": "BoxCollider", "size": [0.5, 0.75, 0.5]},
                                   {"type": "Collide_with_Player"}],
                    "children": [{"name": "Look", "position": [0, -0.37, 0],
                                  "components": [renderer("meshes/levelend/PropCone")]}]})
    return out


def chevrons(L, item):
    """A board on the outside of a bend whose chevrons run the way the road turns."""
    side = item.get("side", -1)
    board, h = place(L, item["s"], side * (L.RUN_OFF + 1.0), 1.6)
    yaw = math.degrees(h) + (90 if side < 0 else -90)
    speed = -0.6 if side < 0 else 0.6
    return [{"name": f"ChevronBoard_{int(item['s'])}", "position": board, "rotation": [0, r2(yaw), 0],
             "components": [renderer("meshes/levelend/Board", "materials/levelend/Chevrons"),
                            {"type": "scroll_texture", "scrollSpeedX": speed}]}]


def ambience(L, item):
    """The ambience sound, started when the player drives through at item["s"]."""
    pos, h = place(L, item["s"], 0, 3)
    name = f"Ambience_{int(item['s'])}"
    return [{"name": name, "position": pos, "rotation": [0, r2(math.degrees(h)), 0],
             "components": [
                 {"type": "BoxCollider", "isTrigger": True, "size": [2 * L.RUN_OFF, 6, 4]},
                 {"type": "AudioSource", "clip": {"asset": "ambience"}, "volume": item.get("volume", 0.5),
                  "playOnAwake": False, "spatialBlend": 0},
                 {"type": "Sound_trigger", "birds_sound_1": name, "birds_sound_2": name + "/Second"}],
             "children": [{"name": "Second", "components": [
                 {"type": "AudioSource", "clip": {"asset": "ambience"}, "volume": 0.3,
                  "pitch": item.get("pitch", 1.35), "playOnAwake": False, "spatialBlend": 0}]}]}]


def finish_fireworks(L):
    fin, h = place(L, L.finish_s + 1.5, 0, 2.5)
    crackers = []
    for k, lat in enumerate((-(L.RUN_OFF + 1.4), L.RUN_OFF + 1.4)):
        pos, _ = place(L, L.finish_s + 1.5, lat, 0.5)
        crackers.append({"name": f"Cracker{k}", "active": False, "position": pos, "rotation": [-90, 0, 0],
                         "components": [E.emitter((1, 0.95, 0.6, 1), (1, 0.4, 0.1, 0), 90, [6, 11],
                                                  [0.15, 0.3], [0.8, 1.4], 0.8, 15, 0.3, seed=11 + k)]})
    return crackers + [{"name": "WinCrackers", "position": fin, "rotation": [0, r2(math.degrees(h)), 0],
                        "components": [{"type": "BoxCollider", "isTrigger": True, "size": [2 * L.RUN_OFF, 5, 2]},
                                       {"type": "WinCrackerScript",
                                        "WinCrackerParticle": [c["name"] for c in crackers]}]}]


def world_curve():
    # The world bends gently away from the camera; culling looks wide so the
    # bent far side is not cut off.
    return {"name": "WorldCurve", "components": [
        {"type": "CurveController", "EndX": 0.0006, "EndY": 0.0004, "SpeedToChange": 0.05,
         "TimeToChange": 12, "Distance": 0, "canUpdate": True},
        {"type": "cullFixer"}]}


PROPS = {"knockCones": knock_cones, "chevrons": chevrons, "ambience": ambience}


def props(L, line, hm, finish_s):
    """The level-end module's props hook: the recipe's props, the fireworks and the curve."""
    out = []
    for item in L.R.get("props", []):
        kind = PROPS.get(item["kind"])
        if kind is None:
            raise SystemExit(f"{L.name}: unknown prop kind {item['kind']!r} (known: {', '.join(sorted(PROPS))})")
        out += kind(L, item)
    return out + finish_fireworks(L) + [world_curve()]
