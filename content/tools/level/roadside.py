"""Scenery kinds for the later levels: slippery patches on the road, traffic
and the patrol car, street lamps, and scatters of meshes the level makes
itself (snow banks, snowy pines, city blocks, farm buildings). Registered in
scenery.KINDS when scenery.py imports this module.

    {"kind": "patches", "surface": "Ice", "spans": [[from m, to m], ...], "color": rgba}
    {"kind": "traffic", "cars": [{"template", "s", "lateral", "paint", "driver", "name"?}]}
    {"kind": "police", "s": m (behind the grid is negative), "lateral": m, "wait": true}
    {"kind": "streetLamps", "every": m, "from": m, "to": m, "offset": m, "light": rgba}
    {"kind": "made", "meshes": {name: mesh fields}, "scatter": {scatter item, parts by name}}
"""
import math
import os

from content_kit import write_json
from level import scenery
from level.course import at_s, resample, right_of
from level.parts import CAR_PANELS, asset, r2, r3, renderer, strip_collider, yaw_deg


def patches(L, item):
    """Stretches of another surface laid over the road: the wheels feel
    its grip (a collider just above the road's own, with that surface's
    ground config) and the player sees it coming (a pale sheet on the road).
    All spans of one item share one collider, so the cars' sound rig counts
    the surface once."""
    road = L.R["road"]
    half = item.get("width", road["width"]) / 2
    surface = item["surface"]
    colour = item.get("color", [0.86, 0.92, 0.98, 1])
    name = item.get("name", surface + "Patches")
    verts, idx, kids = [], [], []
    for k, (a, b) in enumerate(item["spans"]):
        strip = strip_collider(L, name, resample(L.line, 3.0, lo=a, hi=b), half,
                               road["lift"] + 0.015, surface)["components"][0]
        idx += [i + len(verts) for i in strip["indices"]]
        verts += strip["vertices"]
        path = [[r2(p[0]), 0, r2(p[1])] for p in resample(L.line, 4.0, lo=a, hi=b)]
        mesh = L.mesh_file(f"{name}{k}", {"generator": "road", "path": path, "closed": False,
                                          "width": half * 2, "kerbWidth": 0, "color": colour,
                                          "heightOffset": 0.045,
                                          "ground": asset(L.mesh("Terrain"))})
        kids.append({"name": f"Sheet{k}", "components": [renderer(mesh, shadows=False)]})
    collider = strip_collider(L, name, resample(L.line, 3.0, lo=0, hi=1), half, 0, surface)
    collider["components"][0].update({"vertices": verts, "indices": idx})
    collider["children"] = kids
    return [collider]


def place(L, s, lateral, lift):
    x, z, h = at_s(L.line, s)
    rx, rz = right_of(h)
    px, pz = x + rx * lateral, z + rz * lateral
    return [r2(px), r3(L.ground_y(px, pz) + lift), r2(pz)], h


def painted(car, paint):
    mats = [asset("materials/cars/" + paint), asset("materials/cars/Glass"),
            asset("materials/cars/Under")]
    car["overrides"] = {"Body": {"MeshRenderer": {"materials": mats}}}
    for panel in CAR_PANELS:
        car["overrides"]["Body/" + panel] = car["overrides"]["Body"]


# Root height over the ground at rest, per template (the looks tool's ride).
RIDE = {"cars/TrafficSaloon": 0.43, "cars/TrafficVan": 0.49, "cars/Tractor": 0.48,
        "cars/PoliceCar": 0.43, "cars/Hatchback": 0.383, "cars/SportsCar": 0.393,
        "cars/Pickup": 0.514}


def traffic(L, item):
    """Ordinary vehicles already on the road, driving it calmly ahead of the
    race: they find their place on the route where they stand."""
    kids = []
    for k, c in enumerate(item["cars"]):
        pos, h = place(L, c["s"], c.get("lateral", 0), RIDE[c["template"]] + 0.03)
        car = {"template": c["template"], "name": c.get("name", f"Traffic_{k}"), "position": pos,
               "rotation": [0, yaw_deg(h), 0],
               "components": [{"type": "RaceAIControl", "AIPath": "Route",
                               "AIConfigAsset": asset(c.get("driver", "ai/RaceAI_Traffic"))}]}
        if "paint" in c:
            painted(car, c["paint"])
        kids.append(car)
    return [held(item.get("name", "Traffic"), kids)]


def held(name, cars):
    """Cars that are no player's: kept inactive until the level has started
    (the game controller would take them for the player's cars otherwise)."""
    for car in cars:
        car["active"] = False
        car["tag"] = "Traffic"  # out of the race standings
    return {"name": name, "components": [{"type": "WakeChildren"}], "children": cars}


def police(L, item):
    """The patrol car, parked with its bar flashing, that sets off after the
    player's car once it is seen (or comes close) and never gives up."""
    pos, h = place(L, item.get("s", -20), item.get("lateral", 0), RIDE["cars/PoliceCar"] + 0.03)
    car = {"template": "cars/PoliceCar", "name": item.get("name", "Police"), "position": pos,
           "rotation": [0, yaw_deg(h), 0],
           "components": [{"type": "PursuitAIControl",
                           "AIConfigAsset": asset(item.get("driver", "ai/PursuitAI_Default"))},
                          {"type": "PursuePlayer"}]}
    return [held(item.get("name", "Police") + "Post", [car])]


def street_lamps(L, item):
    """Lamp posts along both kerbs, each with a lit head, a pool of light on
    the road under it (drawn, so the road reads lit at any distance) and a
    local light that falls on the cars passing by."""
    road = L.R["road"]
    colour = item.get("light", [1.0, 0.82, 0.55, 1])
    glow = [round(c * 2.2, 3) for c in colour[:3]] + [1]
    pool = [round(c * item.get("poolStrength", 0.12), 3) for c in colour[:3]] + [1]
    material(L, "LampGlow", {"vertexColors": False, "color": colour, "emission": glow})
    # Added on top of the road: a warm pool that fades with the fog.
    material(L, "LightPool", {"vertexColors": False, "color": pool, "unlit": True,
                              "blend": "Additive"})
    L.mesh_file("LampPost", {"generator": "cylinder", "radius": 0.1, "height": 7.0,
                             "segments": 8, "color": [0.22, 0.23, 0.25, 1]})
    L.mesh_file("LampHead", {"generator": "roundedBox", "size": [0.5, 0.18, 0.9], "bevel": 0.05,
                             "color": [1, 1, 1, 1]})
    # Three rings added on top of each other: brightest under the lamp.
    rings = [("PoolOuter", 1.0), ("PoolInner", 0.5)]
    for ring, share in rings:
        L.mesh_file(ring, {"generator": "cylinder", "radius": round(item.get("pool", 6.5) * share, 2),
                           "height": 0.01, "segments": 20, "color": [1, 1, 1, 1]})
    offset = item.get("offset", road["width"] / 2 + road["kerb"] + 1.0)
    kids = []
    s, k = item.get("from", 0), 0
    to = item.get("to", L.finish_s + 60)
    while s <= to:
        side = -1 if k % 2 == 0 else 1
        pos, h = place(L, s, side * offset, 0)
        kids.append({"name": f"Lamp{k}", "position": pos, "rotation": [0, yaw_deg(h), 0],
                     "children": [
                         {"name": "Post", "position": [0, 3.5, 0],
                          "components": [renderer(L.mesh("LampPost"))]},
                         {"name": "Head", "position": [-side * 0.9, 7.0, 0], "rotation": [0, 90, 0],
                          "components": [renderer(L.mesh("LampHead"), "materials/levels/LampGlow",
                                                  False)]},
                         {"name": "Pool", "position": [-side * 2.2, 0.11, 0], "children": [
                             {"name": ring, "position": [0, 0.01 * k, 0], "components": [
                                 renderer(L.mesh(ring), "materials/levels/LightPool", False)]}
                             for k, (ring, _) in enumerate(rings)]},
                         {"name": "Light", "position": [-side * 0.9, 6.6, 0], "components": [
                             {"type": "Light", "lightType": "Point", "color": colour,
                              "intensity": item.get("intensity", 1.4), "range": 16}]}]})
        s += item.get("every", 40) / 2
        k += 1
    return [{"name": item.get("name", "StreetLamps"), "children": kids}]


def material(L, name, fields):
    write_json(os.path.join(L.out, "materials", "levels", name + ".asset.json"),
               {"type": "Material", "fields": fields})


def made(L, item):
    """A scatter of meshes this level makes itself."""
    for name, fields in item["meshes"].items():
        L.mesh_file(name, fields)
    sc = dict(item["scatter"])
    sc["parts"] = [L.mesh(p) if "/" not in p else p for p in sc["parts"]]
    return scenery.scatter(L, sc)


def trailer_at_start(L, item):
    """The box trailer behind the player's car on the grid, coupled as the
    level starts (CoupleAtStart puts it at whichever car's hitch)."""
    x, z, h = at_s(L.line, L.R["course"]["gridS"])
    lateral = -L.R["grid"]["lane"]
    back = item.get("back", 4.6)
    rx, rz = right_of(h)
    px = x + rx * lateral - math.sin(h) * back
    pz = z + rz * lateral - math.cos(h) * back
    return [{"template": "trailers/BoxTrailer", "name": item.get("name", "Trailer"),
             "position": [r2(px), round(L.ground_y(px, pz) + 0.4, 3), r2(pz)],
             "rotation": [0, r2(math.degrees(h)), 0], "components": [{"type": "CoupleAtStart"}]}]


scenery.KINDS.update({
    "patches": patches,
    "traffic": traffic,
    "police": police,
    "streetLamps": street_lamps,
    "made": made,
    "trailerAtStart": trailer_at_start,
})
