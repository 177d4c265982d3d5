#!/usr/bin/env python3
"""Writes the menu scene (scene 0: the garage with its turntable, the car shop,
the level list, the loading screen, the no-connection panel) and the consent
scene, with the menu's sprites and the garage set's meshes, from the compact
tables below. The cars' display models are taken from the car templates'
looks, so a new car in content/cars only needs a row in CARS.

    python3 content/tools/make_menu.py [OUT_DIR]

With OUT_DIR the files go there instead of into content/ (the tests check
that the committed files are what the tool makes).
"""
import json
import math
import os
import sys

from content_kit import button_pixel, label, png, rect, rounded_rect_sdf, write_json

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = sys.argv[1] if len(sys.argv) > 1 else CONTENT
UI = "ui/menu"

# The garage lists the cars the levels list (the game controller's AllCars in
# level 1), in the same order, so a car added there appears here too. Shop
# data per car template: title, price in coins, stats 0..100 (speed, brake,
# engine, nitro). A car without a row is priced by its place and rated from
# its template.
SHOP = {
    "cars/Hatchback": ("HATCHBACK", 0, 52, 48, 45, 30),
    "cars/SportsCar": ("SPORTS COUPE", 2500, 88, 74, 80, 65),
    "cars/Pickup": ("PICKUP", 4000, 60, 58, 85, 50),
    "cars/HotHatch": ("HOT HATCH", 5500, 84, 80, 78, 35),
    "cars/Roadster": ("ROADSTER", 7000, 70, 72, 55, 30),
    "cars/RallyCar": ("RALLY CAR", 9000, 86, 80, 88, 75),
    "cars/OffroadSUV": ("OFF-ROAD SUV", 11000, 66, 64, 90, 30),
    "cars/MuscleCar": ("MUSCLE CAR", 13500, 92, 68, 90, 70),
    "cars/SuperSaloon": ("SUPER SALOON", 16000, 95, 76, 95, 60),
    "cars/Supercar": ("SUPERCAR", 20000, 100, 92, 100, 85),
}
SHOWN_LENGTH = 4.3  # m, the longest car shown at full size
PRICE_STEP = 1500  # coins per place in the list, for cars without a row
LEVELS = 10
LEVEL_NAMES = {
    1: "VALLEY SPRINT",
    2: "COASTAL ROAD",
    3: "FOREST STAGE",
    4: "DESERT CANYON",
    5: "HILL CLIMB",
    6: "DELIVERY",
    7: "DRIFT PARK",
    8: "MOUNTAIN PASS",
    9: "NIGHT CITY",
    10: "PURSUIT",
}

GOLD = (1.0, 0.78, 0.18, 1)
GREEN = (0.16, 0.7, 0.34, 1)
ORANGE = (0.98, 0.55, 0.1, 1)
DARK = (0.2, 0.25, 0.34, 0.92)
CARD = (0.09, 0.12, 0.19, 0.86)
BLUE = (0.18, 0.42, 0.9, 1)
SLOT = (0.16, 0.22, 0.36, 1)
WHITE = (1, 1, 1, 1)

GARAGE = "MenuUI/Garage/"
LEVELS_PANEL = "MenuUI/Levels/"


def asset(name):
    return {"asset": name}


def mesh_file(name, fields):
    write_json(os.path.join(OUT, "meshes", "menu", name + ".asset.json"),
               {"type": "Mesh", "fields": fields})
    return "meshes/menu/" + name


def material_file(name, fields):
    write_json(os.path.join(OUT, "materials", "menu", name + ".asset.json"),
               {"type": "Material", "fields": fields})
    return "materials/menu/" + name


def renderer(mesh, material, shadows=True):
    return {"type": "MeshRenderer", "mesh": asset(mesh), "materials": [asset(material)],
            "castShadows": shadows}


def call(target, method):
    return {"target": target, "method": method}


def menu_button(path, anchor, pos, size, sprite, tint, text, text_size, calls, kids=()):
    """A button that calls `calls` (object path, method) in order when clicked."""
    name = path.rsplit("/", 1)[-1]
    return {"name": name, "rect": rect(anchor, pos, size),
            "components": [
                {"type": "UIImage", "sprite": UI + "/" + sprite, "color": list(tint)},
                {"type": "UIButton", "targetGraphic": path, "normalColor": [1, 1, 1, 1],
                 "highlightedColor": [1.08, 1.08, 1.08, 1], "pressedColor": [0.8, 0.8, 0.8, 1]},
                {"type": "MenuButton", "onClick": [call(t, m) for t, m in calls]}],
            "children": ([label(text, text_size)] if text else []) + list(kids)}


def image(name, anchor, pos, size, sprite=None, colour=WHITE, raycast=False, pivot=(0.5, 0.5),
          extra=None, kids=()):
    c = {"type": "UIImage", "color": list(colour), "raycastTarget": raycast}
    if sprite:
        c["sprite"] = UI + "/" + sprite
    c.update(extra or {})
    return {"name": name, "rect": rect(anchor, pos, size, pivot), "components": [c],
            "children": list(kids)}


def text(name, anchor, pos, size, value, font, colour=WHITE, align="MiddleCenter", pivot=(0.5, 0.5)):
    return {"name": name, "rect": rect(anchor, pos, size, pivot),
            "components": [{"type": "UIText", "text": value, "fontSize": font, "alignment": align,
                            "wrap": False, "color": list(colour)}]}


def full(name, colour, sprite=None, raycast=True, kids=()):
    c = {"type": "UIImage", "color": list(colour), "raycastTarget": raycast}
    if sprite:
        c["sprite"] = UI + "/" + sprite
    return {"name": name, "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            "components": [c], "children": list(kids)}


# ---------------------------------------------------------------- sprites

def write_sprites():
    ui = os.path.join(OUT, UI)
    png(os.path.join(ui, "Pill.png"), 192, 96,
        lambda x, y: button_pixel(rounded_rect_sdf(x - 2, y - 2, 188, 92, 44), y, 96))
    png(os.path.join(ui, "Round.png"), 128, 128,
        lambda x, y: button_pixel(math.hypot(x - 64, y - 64) - 62, y, 128))

    def card(x, y):
        d = rounded_rect_sdf(x, y, 256, 256, 28)
        return (255, 255, 255, int(255 * max(0.0, min(1.0, 0.5 - d))))
    png(os.path.join(ui, "Card.png"), 256, 256, card)

    def bar(x, y):
        d = rounded_rect_sdf(x, y, 256, 32, 15)
        return (255, 255, 255, int(255 * max(0.0, min(1.0, 0.5 - d))))
    png(os.path.join(ui, "Bar.png"), 256, 32, bar)

    def coin(x, y):
        r = math.hypot(x - 32, y - 32)
        a = max(0.0, min(1.0, 30.5 - r))
        if r > 24:
            c = (214, 150, 20)
        elif r > 21:
            c = (255, 226, 110)
        else:
            c = (250, 196, 40) if abs(x - 32) > 4 or abs(y - 32) > 12 else (255, 236, 150)
        return c + (int(255 * a),)
    png(os.path.join(ui, "Coin.png"), 64, 64, coin)

    def lock(x, y):
        # A padlock: a rounded body and a shackle arc above it.
        body = rounded_rect_sdf(x - 14, y - 52, 100, 66, 12)
        shackle = abs(math.hypot(x - 64, y - 52) - 24) - 7 if y < 56 else 99
        d = min(body, shackle)
        a = max(0.0, min(1.0, 0.5 - d))
        keyhole = math.hypot(x - 64, y - 78) < 8 or (abs(x - 64) < 3.5 and 78 < y < 98)
        c = (40, 44, 52) if keyhole and body < 0 else (246, 246, 248)
        return c + (int(255 * a),)
    png(os.path.join(ui, "Lock.png"), 128, 128, lock)

    def backdrop(x, y):
        # The loading and consent screens: a deep blue with a light band.
        t = y / 256
        band = math.exp(-((x / 256 - 0.5) ** 2) * 6)
        r, g, b = 10 + 22 * band * (1 - t), 16 + 40 * band * (1 - t), 32 + 70 * band * (1 - t)
        return (int(r), int(g), int(b), 255)
    png(os.path.join(ui, "Backdrop.png"), 256, 256, backdrop)


# ---------------------------------------------------------------- garage set

def level_cars():
    """The templates of the level's selectable cars, in car-index order."""
    with open(os.path.join(CONTENT, "scenes", "Level1.scene.json")) as f:
        objects = {o["name"]: o for o in json.load(f)["objects"]}
    controller = next(c for c in objects["GameController"]["components"]
                      if c["type"] == "GameController")
    return [objects[name]["template"] for name in controller["AllCars"]]


def rated(index, template_name):
    """Shop data for a car without a row, from what its template says it is."""
    with open(os.path.join(CONTENT, template_name + ".template.json")) as f:
        t = json.load(f)
    comps = {c["type"]: c for c in t["components"]}
    car, mass = comps["CarController"], comps["RigidBody"].get("mass", 1200)
    engine = car.get("Engine", {})
    brakes = sum(c.get("MaxBrakeTorque", 0) for w in t["children"] for c in w.get("components", [])
                 if c["type"] == "Wheel")

    def pct(v):
        return int(max(5, min(100, round(v))))
    torque_per_tonne = engine.get("MaxMotorTorque", 150) / (mass / 1000)
    title = car.get("VehicleName", template_name.rsplit("/", 1)[-1]).upper()
    return (title, PRICE_STEP * index, pct(engine.get("MaxRPM", 6000) / 80),
            pct(brakes / mass * 15), pct(torque_per_tonne / 2.5),
            pct(engine.get("BoostAmount", 1) * 20 if engine.get("EnableBoost") else 20))


def shop():
    return [(t,) + (SHOP.get(t) or rated(i, t)) for i, t in enumerate(level_cars())]


CARS = shop()


def garage_set():
    floor_mat = material_file("Floor", {"color": [0.13, 0.14, 0.16, 1], "specular": 0.55})
    wall_mat = material_file("Wall", {"color": [0.2, 0.22, 0.26, 1], "specular": 0.1})
    disc_mat = material_file("Disc", {"color": [0.1, 0.105, 0.12, 1], "specular": 0.35})
    ring_mat = material_file("Ring", {"color": [1.0, 0.55, 0.12, 1], "unlit": True})
    strip_mat = material_file("LightStrip", {"color": [0.92, 0.95, 1.0, 1], "unlit": True})
    accent_mat = material_file("Accent", {"color": [0.18, 0.42, 0.9, 1], "unlit": True})
    floor = mesh_file("Floor", {"generator": "box", "size": [40, 0.2, 40], "color": [1, 1, 1, 1]})
    wall = mesh_file("Wall", {"generator": "box", "size": [40, 12, 0.4], "color": [1, 1, 1, 1]})
    side = mesh_file("SideWall", {"generator": "box", "size": [0.4, 12, 40], "color": [1, 1, 1, 1]})
    disc = mesh_file("Disc", {"generator": "cylinder", "radius": 2.9, "height": 0.16,
                              "segments": 64, "color": [1, 1, 1, 1]})
    ring = mesh_file("Ring", {"generator": "cylinder", "radius": 3.0, "height": 0.06,
                              "segments": 64, "color": [1, 1, 1, 1]})
    strip = mesh_file("Strip", {"generator": "box", "size": [7, 0.08, 0.35], "color": [1, 1, 1, 1]})
    pillar = mesh_file("Pillar", {"generator": "box", "size": [0.7, 12, 0.7], "color": [1, 1, 1, 1]})
    band = mesh_file("Band", {"generator": "box", "size": [40, 0.12, 0.05], "color": [1, 1, 1, 1]})
    kids = [
        {"name": "Floor", "position": [0, -0.1, 0], "components": [renderer(floor, floor_mat, False)]},
        {"name": "BackWall", "position": [0, 6, 11], "components": [renderer(wall, wall_mat, False)]},
        {"name": "LeftWall", "position": [-12, 6, 0], "components": [renderer(side, wall_mat, False)]},
        {"name": "RightWall", "position": [12, 6, 0], "components": [renderer(side, wall_mat, False)]},
        {"name": "WallBand", "position": [0, 1.2, 10.78], "components": [renderer(band, accent_mat, False)]},
        {"name": "Ring", "position": [0, 0.03, 0], "components": [renderer(ring, ring_mat, False)]},
    ]
    for i, x in enumerate((-7.5, 7.5)):
        kids.append({"name": f"Pillar{i}", "position": [x, 6, 9.5],
                     "components": [renderer(pillar, wall_mat, False)]})
    post = mesh_file("WallLight", {"generator": "box", "size": [0.14, 5, 0.05], "color": [1, 1, 1, 1]})
    for i, x in enumerate((-5.5, -2, 2, 5.5)):
        kids.append({"name": f"WallLight{i}", "position": [x, 3.8, 10.78],
                     "components": [renderer(post, accent_mat, False)]})
    for i, z in enumerate((-3, 1.5, 6)):
        kids.append({"name": f"Strip{i}", "position": [0, 5.2, z],
                     "components": [renderer(strip, strip_mat, False)]})
    lights = [
        ("KeyLight", [-3.5, 4.5, -4], [1, 0.95, 0.88, 1], 2.4, 16),
        ("FillLight", [4, 3.2, -3], [0.75, 0.85, 1, 1], 1.4, 14),
        ("RimLight", [0, 4, 5], [1, 0.7, 0.4, 1], 1.8, 14),
        ("TopLight", [0, 5, 0.5], [1, 1, 1, 1], 0.9, 8),
    ]
    for name, pos, colour, intensity, rng in lights:
        kids.append({"name": name, "position": pos, "components": [
            {"type": "Light", "lightType": "Point", "color": colour, "intensity": intensity,
             "range": rng}]})
    return {"name": "Garage", "children": kids}, disc, disc_mat


def display_model(index, template_name):
    """The car's look without its physics: body, lamps and wheels at rest on the floor."""
    with open(os.path.join(CONTENT, "cars", template_name + ".template.json")) as f:
        t = json.load(f)
    by_name = {c["name"]: c for c in t.get("children", [])}
    body = by_name["Body"]
    ride = -body["position"][1]

    def visual(o):
        out = {"name": o["name"], "position": o.get("position", [0, 0, 0])}
        if "rotation" in o:
            out["rotation"] = o["rotation"]
        comps = [c for c in o.get("components", []) if c["type"] == "MeshRenderer"]
        if comps:
            out["components"] = comps
        kids = [visual(c) for c in o.get("children", [])]
        if kids:
            out["children"] = kids
        return out

    model = visual(body)
    model["position"] = [0, 0, 0]
    kids = [model]
    for wheel in (c for c in t["children"] if c["name"].startswith("Wheel")):
        collider = next(c for c in wheel["components"] if c["type"] == "WheelCollider")
        view = next(c for c in wheel.get("children", []) if c["name"] == "View")
        x, _, z = wheel["position"]
        kids.append({"name": wheel["name"], "position": [x, collider["radius"], z],
                     "children": [visual(c) for c in view.get("children", [])]})
    # A long car is shown a little smaller so it stays on the turntable and
    # clear of the arrows; its length runs from head to tail lamps.
    lamps = [k["position"][2] for k in body.get("children", []) if "lamp" in k["name"].lower()]
    length = max(lamps) - min(lamps) if len(lamps) > 1 else 0
    length = length if length > 0 else SHOWN_LENGTH
    scale = round(min(1.0, SHOWN_LENGTH / length), 3)
    return {"name": f"Car_{index}", "active": False, "position": [0, 0.16, 0],
            "scale": [scale, scale, scale], "children": kids, "_ride": ride}


def turntable(disc, disc_mat):
    cars = [display_model(i, c[0].rsplit("/", 1)[-1]) for i, c in enumerate(CARS)]
    for c in cars:
        c.pop("_ride")
    g = GARAGE
    prefabs = [{"vehicle": f"Turntable/Car_{i}", "title": title, "price": price, "speed": speed,
                "Break": brake, "engine": eng, "nitro": nitro}
               for i, (_, title, price, speed, brake, eng, nitro) in enumerate(CARS)]
    # Seen from the front three-quarter at first; the turntable does the rest.
    return {"name": "Turntable", "rotation": [0, 212, 0], "components": [{
        "type": "Car_Select", "Total_Coin": "MenuUI/TopBar/Coins/Amount",
        "Buy_Panel": g + "BuyPanel", "Next_btn": g + "NextButton", "Mainmenu": "MenuUI/Garage",
        "Level_selection_panel": "MenuUI/Levels", "cameraRotateSpeed": 5,
        "vehicleRoot": "Turntable", "vehicle_cost": g + "BuyPanel/Price/Amount",
        "Car_prefabs": prefabs, "spec_speed": g + "Stats/Speed/Fill",
        "spec_break": g + "Stats/Brake/Fill", "spec_engine": g + "Stats/Engine/Fill",
        "spec_nitro": g + "Stats/Nitro/Fill", "Car_name": g + "Stats/Title",
        "Lock_icon": g + "Locked"}],
        "children": [{"name": "Disc", "position": [0, 0.08, 0],
                      "components": [renderer(disc, disc_mat, False)]}] + cars}


# ---------------------------------------------------------------- menu UI

def top_bar():
    tl, tr = (0, 1), (1, 1)
    t = "MenuUI/TopBar/"
    coins = image("Coins", tr, (-330, -70), (360, 96), "Pill", DARK, kids=[
        image("Icon", (0, 0.5), (52, 0), (64, 64), "Coin"),
        text("Amount", (0, 0.5), (100, 0), (220, 80), "0", 50, GOLD, "MiddleLeft", (0, 0.5))])
    kids = [
        text("Logo", tl, (60, -70), (600, 110), "VANDREL", 88, WHITE, "MiddleLeft", (0, 0.5)),
        text("Tagline", tl, (64, -138), (600, 40), "STREET RACING", 30, (1, 0.62, 0.2, 1),
             "MiddleLeft", (0, 0.5)),
        coins,
        menu_button(t + "FreeCoins", tr, (-90, -70), (96, 96), "Round", GREEN, "+", 64,
                    [("Turntable", "Free_coins")]),
    ]
    return {"name": "TopBar", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            "children": kids}


def side_buttons():
    """Music, sound, share, rate and the rest: a column down the right edge."""
    p = GARAGE + "Side/"
    r = (1, 0.5)
    x = -90
    music = [("MusicOn", "MUSIC\nON", "Music_Disable", BLUE), ("MusicOff", "MUSIC\nOFF", "Music_enable", DARK)]
    sound = [("SoundOn", "SOUND\nON", "Mute_sound", BLUE), ("SoundOff", "SOUND\nOFF", "Un_Mute_sound", DARK)]
    kids = []
    for (name, label_text, method, tint) in music:
        kids.append(menu_button(p + name, r, (x, 300), (120, 120), "Round", tint, label_text, 24,
                                [("Sound", method)]))
    for (name, label_text, method, tint) in sound:
        kids.append(menu_button(p + name, r, (x, 160), (120, 120), "Round", tint, label_text, 24,
                                [("Sound", method)]))
    rows = [("Share", "SHARE", "Share", "OnAndroidTextSharingClick"),
            ("Rate", "RATE", "Share", "RateUs"),
            ("Privacy", "PRIVACY", "Turntable", "Privacy_policy"),
            ("Consent", "ADS\nCHOICES", "AdMob", "LoadUmpScene")]
    for i, (name, caption, target, method) in enumerate(rows):
        kids.append(menu_button(p + name, r, (x, 20 - 140 * i), (120, 120), "Round", DARK, caption,
                                24, [(target, method)]))
    return {"name": "Side", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            "children": kids}


def stat_row(name, caption, y):
    return {"name": name, "rect": rect((0, 1), (40, y), (480, 60), (0, 0.5)), "children": [
        text("Caption", (0, 0.5), (0, 10), (200, 40), caption, 28, (0.8, 0.85, 0.95, 1),
             "MiddleLeft", (0, 0.5)),
        image("Back", (0, 0.5), (0, -18), (480, 22), "Bar", (1, 1, 1, 0.14), pivot=(0, 0.5)),
        image("Fill", (0, 0.5), (0, -18), (480, 22), "Bar", (1, 0.6, 0.15, 1), pivot=(0, 0.5),
              extra={"fillMethod": "Horizontal", "fillAmount": 0.5, "fillOrigin": "Left"})]}


def garage_panel():
    g = GARAGE
    bl, bc, br, ml, mr, tc = (0, 0), (0.5, 0), (1, 0), (0, 0.5), (1, 0.5), (0.5, 1)
    stats = image("Stats", (0, 0.5), (60, 40), (560, 440), "Card", CARD, pivot=(0, 0.5), kids=[
        text("Title", (0, 1), (40, -56), (480, 70), "HATCHBACK", 52, WHITE, "MiddleLeft", (0, 0.5)),
        stat_row("Speed", "SPEED", -140), stat_row("Brake", "BRAKES", -215),
        stat_row("Engine", "ENGINE", -290), stat_row("Nitro", "NITRO", -365)])
    buy = {"name": "BuyPanel", "active": False, "rect": rect(bc, (0, 110), (760, 130)), "children": [
        image("Price", (0, 0.5), (0, 0), (340, 110), "Pill", DARK, pivot=(0, 0.5), kids=[
            image("Icon", (0, 0.5), (60, 0), (70, 70), "Coin"),
            text("Amount", (0, 0.5), (110, 0), (220, 90), "0", 56, GOLD, "MiddleLeft", (0, 0.5))]),
        menu_button(g + "BuyPanel/Buy", (1, 0.5), (-190, 0), (380, 120), "Pill", ORANGE, "BUY", 56,
                    [("Turntable", "Buy_Vehicle")])]}
    locked = {"name": "Locked", "active": False, "rect": rect(tc, (0, -200), (360, 90)), "children": [
        image("Badge", (0.5, 0.5), (0, 0), (360, 90), "Pill", (0.7, 0.12, 0.1, 0.85)),
        image("Icon", (0, 0.5), (58, 0), (64, 64), "Lock"),
        text("Text", (0, 0.5), (110, 0), (230, 80), "LOCKED", 44, WHITE, "MiddleLeft", (0, 0.5))]}
    kids = [
        stats,
        menu_button(g + "Prev", ml, (700, -190), (140, 140), "Round", DARK, "\u25c0", 64,
                    [("Turntable", "Pre_Vehicle")]),
        menu_button(g + "Next", mr, (-300, -190), (140, 140), "Round", DARK, "\u25b6", 64,
                    [("Turntable", "Next_Vehicle")]),
        menu_button(g + "NextButton", bc, (0, 110), (460, 130), "Pill", GREEN, "SELECT  \u25b6", 56,
                    [("Turntable", "Select_Car"), ("Turntable", "Next_Scene")]),
        buy, locked, side_buttons(),
        menu_button(g + "Quit", bl, (150, 90), (200, 96), "Pill", DARK, "QUIT", 38,
                    [("Turntable", "Quit_Game")]),
        menu_button(g + "MoreGames", br, (-320, 90), (320, 96), "Pill", DARK, "MORE GAMES", 36,
                    [("Turntable", "more_games")]),
    ]
    return {"name": "Garage", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            "children": kids}


def level_panel():
    p = LEVELS_PANEL
    slots = []
    size, gap = 220, 40
    for i in range(LEVELS):
        row, col = divmod(i, 5)
        x = (col - 2) * (size + gap)
        y = 150 - row * (size + gap + 30)
        scene = i + 1
        made = os.path.isfile(os.path.join(CONTENT, "scenes", f"Level{scene}.scene.json"))
        name = LEVEL_NAMES.get(scene, f"LEVEL {scene}") if made else "COMING SOON"
        slot = {"name": f"Slot{i}", "rect": rect((0.5, 0.5), (x, y), (size, size)), "components": [
            {"type": "UIImage", "sprite": UI + "/Card", "color": list(SLOT)},
            {"type": "UIButton", "normalColor": [1, 1, 1, 1],
             "highlightedColor": [1.1, 1.1, 1.1, 1], "pressedColor": [0.8, 0.8, 0.8, 1]},
            {"type": "LevelButton", "Level_selection": "LevelSelection", "Level_index": scene}],
            "children": [
                text("Number", (0.5, 0.5), (0, 18), (size, 120), str(scene), 96, WHITE),
                text("Name", (0.5, 0), (0, 30), (size, 40), name, 22, (0.85, 0.9, 1, 1)),
                # The lock covers the whole slot, so a closed level cannot be chosen.
                image("Lock", (0.5, 0.5), (0, 0), (size, size), "Card", (0, 0, 0, 0.97),
                      raycast=True, kids=[image("Icon", (0.5, 0.5), (0, 8), (110, 110), "Lock")])]}
        slots.append(slot)
    kids = [
        full("Shade", (0, 0, 0, 0.72)),
        text("Title", (0.5, 1), (0, -190), (900, 100), "SELECT LEVEL", 76, WHITE),
        {"name": "Grid", "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                                  "sizeDelta": [0, 0]}, "children": slots},
        menu_button(p + "Back", (0, 0), (190, 100), (280, 110), "Pill", DARK, "\u25c0  BACK", 44,
                    [("Turntable", "Back_menu")]),
        menu_button(p + "Start", (1, 0), (-290, 110), (440, 130), "Pill", GREEN, "START  \u25b6", 60,
                    [("LevelSelection", "Lvl_srt")]),
    ]
    return {"name": "Levels", "active": False,
            "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, "children": kids}


def menu_canvas():
    return {"name": "MenuUI", "rect": {},
            "components": [{"type": "Canvas", "sortOrder": 1, "matchWidthOrHeight": 1}],
            "children": [top_bar(), garage_panel(), level_panel()]}


def loading_screen():
    return {"name": "LoadingScreen", "active": False, "rect": {},
            "components": [{"type": "Canvas", "sortOrder": 10, "matchWidthOrHeight": 1}],
            "children": [full("Backdrop", WHITE, "Backdrop", kids=[
                text("Logo", (0.5, 0.5), (0, 140), (1200, 160), "VANDREL", 150, WHITE),
                text("Hint", (0.5, 0.5), (0, 40), (1400, 60),
                     "Tip: let off the gas before a bend, then power out of it.", 34,
                     (0.75, 0.82, 0.95, 1)),
                image("BarBack", (0.5, 0.5), (0, -120), (1000, 36), "Bar", (1, 1, 1, 0.15)),
                image("BarFill", (0.5, 0.5), (0, -120), (1000, 36), "Bar", (1, 0.6, 0.15, 1),
                      extra={"fillMethod": "Horizontal", "fillAmount": 0, "fillOrigin": "Left"},
                      kids=[]),
                {"name": "Bar", "rect": rect((0.5, 0.5), (0, -120), (1000, 36)),
                 "components": [{"type": "UIProgressBar", "fillImage": "LoadingScreen/Backdrop/BarFill"}]},
                text("Progress", (0.5, 0.5), (0, -190), (800, 60), "LOADING  0%", 40, WHITE)])]}


def offline_panel():
    return {"name": "OfflineUI", "rect": {},
            "components": [{"type": "Canvas", "sortOrder": 20, "matchWidthOrHeight": 1}],
            "children": [{"name": "Panel", "active": False,
                          "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                          "children": [full("Shade", (0, 0, 0, 0.8)),
                                       image("Card", (0.5, 0.5), (0, 0), (1000, 560), "Card", (0.1, 0.13, 0.2, 0.98), kids=[
                                           text("Title", (0.5, 1), (0, -100), (900, 90), "NO CONNECTION", 70, WHITE),
                                           text("Body1", (0.5, 0.5), (0, 30), (900, 50),
                                                "Vandrel needs a network connection.", 36, (0.8, 0.86, 0.96, 1)),
                                           text("Body2", (0.5, 0.5), (0, -25), (900, 50),
                                                "Check your Wi-Fi or mobile data.", 36, (0.8, 0.86, 0.96, 1)),
                                           menu_button("OfflineUI/Panel/Card/TryAgain", (0.5, 0), (0, 110), (420, 120),
                                                       "Pill", ORANGE, "TRY AGAIN", 50, [("Internet", "Try_Again")])])]}]}


def menu_scene():
    garage, disc, disc_mat = garage_set()
    objects = [
        {"name": "Environment", "components": [{
            "type": "SceneEnvironment", "sunDirection": [-0.3, -0.9, 0.3],
            "sunColor": [0.9, 0.92, 1, 1], "sunIntensity": 0.35,
            "ambientSky": [0.34, 0.37, 0.45, 1], "ambientGround": [0.14, 0.14, 0.16, 1],
            "shadows": True, "shadowStrength": 0.6, "fog": True, "fogColor": [0.05, 0.06, 0.08, 1],
            "fogStart": 14, "fogEnd": 40, "skyTop": [0.04, 0.05, 0.07, 1],
            "skyHorizon": [0.08, 0.09, 0.12, 1], "skyBottom": [0.04, 0.04, 0.05, 1],
            "sunDiscSize": 1.0}]},
        {"name": "Main Camera", "tag": "MainCamera", "position": [-1.7, 1.6, -5.4],
         "rotation": [10, 10, 0],
         "components": [{"type": "Camera", "fieldOfView": 60, "nearClip": 0.2, "farClip": 80}]},
        garage,
        turntable(disc, disc_mat),
        {"name": "LevelSelection", "components": [{
            "type": "level_selection", "loadingScreen": "LoadingScreen",
            "Lock_imgs": [f"{LEVELS_PANEL}Grid/Slot{i}/Lock" for i in range(LEVELS)],
            "Level_btns": [f"{LEVELS_PANEL}Grid/Slot{i}" for i in range(LEVELS)],
            "loadingBar": "LoadingScreen/Backdrop/Bar",
            "loadingText": "LoadingScreen/Backdrop/Progress",
            "normalColor": list(SLOT), "chosenColor": list(ORANGE)}]},
        {"name": "Sound", "components": [{
            "type": "Sound_handler", "Music_on_btn": GARAGE + "Side/MusicOn",
            "Music_off_btn": GARAGE + "Side/MusicOff", "Sound_on_btn": GARAGE + "Side/SoundOn",
            "Sound_off_btn": GARAGE + "Side/SoundOff"}]},
        {"name": "Music", "tag": "music", "components": [{
            "type": "AudioSource", "clip": asset("sounds/music"), "loop": True, "playOnAwake": True,
            "volume": 0.5, "spatialBlend": 0}]},
        {"name": "Share", "components": [{"type": "Share_Script"}]},
        {"name": "Internet", "components": [{"type": "Check_Internet",
                                             "Internet_connection_Panel": "OfflineUI/Panel"}]},
        {"name": "AdMob", "components": [{"type": "GoogleAdMobController"}]},
        menu_canvas(),
        loading_screen(),
        offline_panel(),
    ]
    return {"name": "Menu", "objects": objects}


def consent_scene():
    return {"name": "GoogleUmpScene", "objects": [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1, -5],
         "components": [{"type": "Camera", "fieldOfView": 60}]},
        {"name": "Consent", "components": [{
            "type": "GoogleUmpManager", "StatusText": "ConsentUI/Backdrop/Card/Status",
            "ContinueButton": "ConsentUI/Backdrop/Card/Continue"}]},
        {"name": "Back", "components": [{"type": "SceneLoader", "Scene": 0}]},
        {"name": "ConsentUI", "rect": {},
         "components": [{"type": "Canvas", "sortOrder": 1, "matchWidthOrHeight": 1}],
         "children": [full("Backdrop", WHITE, "Backdrop", kids=[
             image("Card", (0.5, 0.5), (0, 0), (1100, 620), "Card", (0.1, 0.13, 0.2, 0.96), kids=[
                 text("Title", (0.5, 1), (0, -100), (1000, 90), "YOUR PRIVACY CHOICES", 64, WHITE),
                 text("Body1", (0.5, 0.5), (0, 60), (1000, 50),
                      "Adverts keep Vandrel free to play.", 36, (0.8, 0.86, 0.96, 1)),
                 text("Body2", (0.5, 0.5), (0, 5), (1000, 50),
                      "Here you choose how they may use your data.", 36, (0.8, 0.86, 0.96, 1)),
                 text("Status", (0.5, 0.5), (0, -70), (1000, 50), "Checking your privacy choices...",
                      34, GOLD),
                 menu_button("ConsentUI/Backdrop/Card/Continue", (0.5, 0), (0, 100), (440, 120), "Pill",
                             GREEN, "CONTINUE", 50, [("Back", "Load")])])])]},
    ]}


def main():
    write_sprites()
    write_json(os.path.join(OUT, "scenes", "Menu.scene.json"), menu_scene(), indent=None)
    write_json(os.path.join(OUT, "scenes", "GoogleUmpScene.scene.json"), consent_scene(),
               indent=None)
    print(f"menu: {len(CARS)} cars, {LEVELS} level slots")


if __name__ == "__main__":
    main()
