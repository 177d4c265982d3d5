"""The end of a level and what happens around the race, for the level tools:
the finish gate with its victory sequence (panels, cameras, fireworks,
applause), the coin effect, the claim stand with the offered car, the
game-over screen with a rock-fall hazard, the race HUD (count-down,
position, time, wrong way) and the scene props.

The level tool (make_level.py) calls write_assets() once and adds
level_end_objects(...) to each level's scene; both are plain functions of
this module. The sprites go to
content/ui/levelend/, the coin and the claim display templates to
content/templates/.
"""
import json
import math
import os

import garage
from content_kit import button, label, png, rect, rounded_rect_sdf, write_json

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.normpath(os.path.join(HERE, ".."))
OUT = CONTENT  # where the files go; the level tool points it elsewhere to check them
UI = "ui/levelend"

COINS_PER_FINISH = 5          # coins of the finish reward, 50 each
COUNTDOWN = 3.0               # s from the level's start to go
# Every player car can be claimed, in garage order (a claim stores the car's
# index); the name on the claim stand is the template's unless given here.
CLAIM_NAMES = {"cars/SportsCar": "Sports Coupe", "cars/MuscleCar": "Muscle Car",
               "cars/SuperSaloon": "Super Saloon"}
CLAIM_CARS = [(CLAIM_NAMES.get(t, t.split("/")[1]), t) for t, _ in garage.CARS]

GOLD = (1.0, 0.78, 0.2, 1)
NAVY = (0.07, 0.1, 0.2, 0.92)
GREEN = (0.18, 0.68, 0.32, 1)
RED = (0.82, 0.2, 0.16, 1)
GREY = (0.3, 0.33, 0.4, 1)
WHITE = (1, 1, 1, 1)


# ---------------------------------------------------------------- sprites

def clamp01(v):
    return max(0.0, min(1.0, v))


def card_pixel(w, h, r):
    """A rounded card: dark fill lighter at the top, a bright rim; tinted by the image colour."""
    def px(x, y):
        d = rounded_rect_sdf(x, y, w, h, r)
        if d > 1.0:
            return (255, 255, 255, 0)
        a = clamp01(0.5 - d)
        if d > -5:
            return (255, 255, 255, int(255 * a))
        v = 0.62 + 0.3 * (1 - y / h)
        return (int(255 * v), int(255 * v), int(255 * v), int(255 * a * 0.96))
    return px


def pill_pixel(w, h):
    def px(x, y):
        d = rounded_rect_sdf(x, y, w, h, h / 2 - 2)
        if d > 1.0:
            return (255, 255, 255, 0)
        a = clamp01(0.5 - d)
        shade = 0.78 + 0.22 * (1 - y / h) if d < -6 else 1.0
        if y < h * 0.45 and d < -6:
            shade = min(1.0, shade + 0.08)
        v = int(255 * shade)
        return (v, v, v, int(255 * a))
    return px


def banner_pixel(w, h):
    """A ribbon: a band with notched tails, light at the top edge."""
    def px(x, y):
        tail = 70
        cy = abs(y - h / 2)
        inside = cy < h * 0.36
        if x < tail or x > w - tail:
            t = x if x < tail else w - x
            notch = (h * 0.36) * (1 - t / tail)
            inside = inside and cy > notch * 0.0 and not (cy < notch * 0.8 and t < tail * 0.6)
            dark = 0.7
        else:
            dark = 1.0
        if not inside:
            return (255, 255, 255, 0)
        edge = h * 0.36 - cy
        v = (0.75 + 0.25 * (1 - (y - h * 0.14) / (h * 0.72))) * dark
        if edge < 5:
            v = min(1.0, v + 0.2)
        c = int(255 * clamp01(v))
        return (c, c, c, int(255 * clamp01(edge / 1.5)))
    return px


def rays_pixel(n):
    def px(x, y):
        dx, dy = x - n / 2, y - n / 2
        r = math.hypot(dx, dy) / (n / 2)
        if r > 1:
            return (255, 255, 255, 0)
        a = math.atan2(dy, dx)
        ray = 0.5 + 0.5 * math.cos(a * 14)
        fade = (1 - r) ** 1.4
        return (255, 255, 255, int(255 * clamp01(ray * fade * 0.9 + 0.25 * fade)))
    return px


def coin_pixel(n):
    def px(x, y):
        dx, dy = x - n / 2, y - n / 2
        r = math.hypot(dx, dy)
        R = n / 2 - 2
        if r > R + 1:
            return (0, 0, 0, 0)
        a = clamp01(R + 0.5 - r)
        light = clamp01(0.75 - (dx + dy) / (2.2 * R) * 0.5)
        if r > R * 0.78:        # the rim
            col = (0.93 * light + 0.2, 0.68 * light + 0.1, 0.12)
        else:
            col = (1.0 * light + 0.1, 0.82 * light + 0.05, 0.25 * light)
        # a five-pointed star in the middle
        ang = math.atan2(-dy, dx) - math.pi / 2
        k = (ang % (2 * math.pi / 5)) / (2 * math.pi / 5)
        star_r = R * 0.52 * (0.5 + 0.5 * abs(1 - 2 * k)) ** 1.0
        if r < star_r * 1.0 and r < R * 0.7:
            col = (1.0, 0.95, 0.6)
        return tuple(int(255 * clamp01(c)) for c in col) + (int(255 * a),)
    return px


def disc_pixel(n):
    """A soft round backing that keeps big digits readable on any background."""
    def px(x, y):
        r = math.hypot(x - n / 2, y - n / 2) / (n / 2)
        if r > 1:
            return (0, 0, 0, 0)
        a = clamp01((1 - r) * 14) * (0.95 if r < 0.93 else 1.0)
        v = 255 if r > 0.94 else 40
        return (v, v, v, int(255 * a))
    return px


def chevron_pixel(w, h):
    """Orange chevrons pointing along +u on dark, tiling across the board."""
    def px(x, y):
        u = (x + abs(y - h / 2)) % (w / 2)
        on = u < w / 5
        return (255, 140, 20, 255) if on else (30, 32, 38, 255)
    return px


def write_sprites():
    ui = os.path.join(OUT, UI)
    png(os.path.join(ui, "Card.png"), 320, 180, card_pixel(320, 180, 26))
    png(os.path.join(ui, "Button.png"), 288, 96, pill_pixel(288, 96))
    png(os.path.join(ui, "Banner.png"), 640, 160, banner_pixel(640, 160))
    png(os.path.join(ui, "Rays.png"), 256, 256, rays_pixel(256))
    png(os.path.join(ui, "Coin.png"), 96, 96, coin_pixel(96))
    png(os.path.join(ui, "Disc.png"), 192, 192, disc_pixel(192))
    png(os.path.join(ui, "Chevrons.png"), 128, 64, chevron_pixel(128, 64))
    write_json(os.path.join(OUT, "materials", "levelend", "Chevrons.asset.json"),
               {"type": "Material", "fields": {"texture": UI + "/Chevrons", "textureScale": [8, 1],
                                               "color": [1, 1, 1, 1], "emission": [0.25, 0.12, 0.02, 1]}})


# ---------------------------------------------------------------- templates

def strip_to_looks(obj):
    """A copy of a car template with only what is drawn: meshes, no physics."""
    out = {k: v for k, v in obj.items() if k in ("name", "position", "rotation", "scale")}
    comps = [c for c in obj.get("components", []) if c["type"] == "MeshRenderer"]
    if comps:
        out["components"] = comps
    kids = [strip_to_looks(c) for c in obj.get("children", [])]
    kids = [k for k in kids if k.get("components") or k.get("children")]
    if kids:
        out["children"] = kids
    return out


def write_templates():
    for name, tmpl in CLAIM_CARS:
        with open(os.path.join(CONTENT, tmpl + ".template.json")) as f:
            car = json.load(f)
        looks = strip_to_looks(car)
        body = {"name": "Body", "position": [0, 0.38, 0], "children": looks.get("children", [])}
        write_json(os.path.join(OUT, "templates", "claim", tmpl.split("/")[1] + ".template.json"),
                   {"name": name, "components": [
                       {"type": "Rotator", "directionRotation": "animateRotationY",
                        "rotationSpeed": 30}],
                    "children": [body]})
    write_json(os.path.join(OUT, "templates", "levelend", "Coin.template.json"),
               {"name": "Coin", "rect": rect((0.5, 0.5), (0, 0), (96, 96)),
                "components": [{"type": "UIImage", "sprite": UI + "/Coin", "raycastTarget": False},
                               {"type": "CollectingAnimation", "_moveUpFactor": 9,
                                "_moveHorizontalFactor": 26, "_scaleDiminutionFactor": 1.6,
                                "_expansionDuration": 0.45, "_animationSpeed": 1.6}]})


def write_farm_scene():
    """A farmyard with the stand-alone tractor: arrows or WASD drive it,
    space changes the camera's viewpoint, R goes back to the menu."""
    mesh_file("TractorBody", {"generator": "roundedBox", "size": [1.4, 1.1, 2.6], "bevel": 0.15,
                              "color": [0.2, 0.55, 0.2, 1]})
    mesh_file("TractorCab", {"generator": "roundedBox", "size": [1.2, 1.2, 1.1], "bevel": 0.08,
                             "color": [0.9, 0.9, 0.85, 1]})
    mesh_file("FrontTyre", {"generator": "wheel", "radius": 0.42, "width": 0.3, "segments": 14,
                            "rimRadius": 0.25, "color": [0.12, 0.12, 0.13, 1],
                            "accentColor": [0.95, 0.75, 0.1, 1]})
    mesh_file("RearTyre", {"generator": "wheel", "radius": 0.72, "width": 0.45, "segments": 18,
                           "rimRadius": 0.45, "color": [0.12, 0.12, 0.13, 1],
                           "accentColor": [0.95, 0.75, 0.1, 1]})
    mesh_file("Yard", {"generator": "box", "size": [120, 1, 120], "color": [0.45, 0.62, 0.3, 1]})
    mesh_file("Hay", {"generator": "cylinder", "radius": 0.8, "height": 1.2, "segments": 16,
                      "color": [0.9, 0.78, 0.35, 1]})
    wheels = [("WheelFL", -0.85, 1.0, 0.42, "FrontTyre"), ("WheelFR", 0.85, 1.0, 0.42, "FrontTyre"),
              ("WheelRL", -0.95, -0.8, 0.72, "RearTyre"), ("WheelRR", 0.95, -0.8, 0.72, "RearTyre")]
    spring = {"spring": 40000, "damper": 4000, "targetPosition": 0.5}
    kids = [{"name": "COM", "position": [0, -0.3, 0]},
            {"name": "Body", "position": [0, 0.25, 0.2], "components": [renderer("meshes/levelend/TractorBody")]},
            {"name": "Cab", "position": [0, 1.2, -0.6], "components": [renderer("meshes/levelend/TractorCab")]},
            {"name": "SteeringWheel", "position": [0, 1.1, 0.1], "rotation": [-50, 0, 0]},
            {"name": "ViewBehind", "position": [0, 3.5, -8]},
            {"name": "ViewSide", "position": [7, 2.5, 0]}]
    for name, x, z, r, _ in wheels:
        kids.append({"name": name, "position": [x, 0.1, z], "components": [
            {"type": "WheelCollider", "radius": r, "mass": 40, "suspensionDistance": 0.2,
             "suspensionSpring": spring}]})
    looks = [{"name": name + "Look", "components": [renderer("meshes/levelend/" + tyre)]}
             for name, _, _, _, tyre in wheels]
    scene = {"name": "Farm", "objects": [
        {"name": "Environment", "components": [{
            "type": "SceneEnvironment", "sunDirection": [-0.4, -0.7, 0.55], "sunColor": [1, 0.95, 0.85, 1],
            "sunIntensity": 1.0, "ambientSky": [0.5, 0.58, 0.72, 1], "ambientGround": [0.33, 0.31, 0.26, 1],
            "shadows": True, "skyTop": [0.25, 0.47, 0.85, 1], "skyHorizon": [0.77, 0.87, 0.96, 1]}]},
        {"name": "Yard", "position": [0, -0.5, 0], "components": [
            renderer("meshes/levelend/Yard", shadows=False), {"type": "BoxCollider", "size": [120, 1, 120]}]},
        {"name": "Hay", "children": [{"name": f"Bale{k}", "position": [r2(-12 + 6 * k), 0.6, 14],
                                      "rotation": [0, 0, 90], "components": [
                                          renderer("meshes/levelend/Hay"),
                                          {"type": "BoxCollider", "size": [1.6, 1.2, 1.6]}]}
                                     for k in range(5)]},
        {"name": "Tractor", "position": [0, 0.9, 0], "children": kids, "components": [
            {"type": "RigidBody", "mass": 1800},
            {"type": "BoxCollider", "center": [0, 0.4, 0], "size": [1.4, 1.0, 3.0]},
            {"type": "TractorController", "maxTorque": 900, "maxSteer": 35,
             "wheelMeshes": [n + "Look" for n, *_ in wheels],
             "wheelColliders": ["Tractor/" + n for n, *_ in wheels],
             "steeringWheelMesh": "Tractor/SteeringWheel", "centerOfMass": "Tractor/COM",
             "followCamera": "Camera", "cameraTargets": ["Tractor/ViewBehind", "Tractor/ViewSide"]}]}]
        + looks + [
        {"name": "Camera", "tag": "MainCamera", "position": [0, 4, -9],
         "components": [{"type": "Camera", "fieldOfView": 55}]}]}
    write_json(os.path.join(OUT, "scenes", "Farm.scene.json"), scene)


def write_assets():
    write_sprites()
    write_templates()
    write_farm_scene()


# ---------------------------------------------------------------- UI pieces

def full(name, colour, children=(), active=True, raycast=True):
    o = {"name": name, "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         "components": [{"type": "UIImage", "color": list(colour), "raycastTarget": raycast}],
         "children": list(children)}
    if not active:
        o["active"] = False
    return o


def text(name, s, size, anchor, pos, box, colour=WHITE, align="MiddleCenter"):
    return {"name": name, "rect": rect(anchor, pos, box),
            "components": [{"type": "UIText", "text": s, "fontSize": size, "alignment": align,
                            "wrap": False, "color": list(colour)}]}


def image(name, sprite, anchor, pos, box, colour=WHITE, children=(), active=True):
    o = {"name": name, "rect": rect(anchor, pos, box),
         "components": [{"type": "UIImage", "sprite": UI + "/" + sprite, "color": list(colour),
                         "raycastTarget": False}],
         "children": list(children)}
    if not active:
        o["active"] = False
    return o


def action(path, pos, size, tint, caption, calls, anchor=(0.5, 0.5), text_size=44):
    b = button(path, "UIButton", anchor, pos, size, "Button", tint, caption, text_size,
               sprite_dir=UI)
    b["components"].append({"type": "ButtonCall", "Calls": [
        {"Target": t, "Component": c, "Method": m} for t, c, m in calls]})
    return b


def card(name, pos, size, children, tint=NAVY, active=False, anchor=(0.5, 0.5)):
    return image(name, "Card", anchor, pos, size, tint, children, active)


def banner(name, caption, pos, colour, size=(1100, 275), text_size=128, active=False):
    return image(name, "Banner", (0.5, 0.5), pos, size, colour,
                 [text("Caption", caption, text_size, (0.5, 0.5), (0, 4), (size[0] - 180, size[1]),
                       (0.16, 0.1, 0.02, 1) if colour == GOLD else WHITE)], active)


FIN = "FinishGate"
FIN_C = "On_trigger_collision"
ROOT = "LevelEndUI"


def level_end_ui(coins=COINS_PER_FINISH):
    p = ROOT + "/"
    complete = full("Complete_Panel", (0.02, 0.03, 0.08, 0.45), raycast=False, children=[
        text("Title", "LEVEL 1 COMPLETE", 76, (0.5, 1), (0, -110), (1400, 110), GOLD),
        text("Result", "", 56, (0.5, 1), (0, -200), (1400, 80)),
        image("Victory_Img", "Rays", (0.5, 0.5), (0, 40), (1000, 1000), (1, 0.85, 0.4, 0.55), [
            banner("Banner", "VICTORY!", (0, 0), GOLD, active=True)], active=False),
        card("Coin_panel", (0, -70), (900, 520), [
            text("Heading", "YOUR REWARD", 58, (0.5, 1), (0, -70), (800, 80), GOLD),
            image("Coin", "Coin", (0.5, 0.5), (-130, 30), (150, 150)),
            text("Amount", "+%d" % (50 * coins), 96, (0.5, 0.5), (90, 30), (320, 130)),
            action(p + "Complete_Panel/Coin_panel/Collect", (0, -170), (440, 130), GREEN,
                   "COLLECT", [("CoinEffect", "CollectingEffectController", "CollectItem"),
                               (FIN, FIN_C, "Call_Claim_cars")], text_size=50)]),
        card("Car_Claim_panel", (0, 200), (1180, 300), [
            text("Heading", "A NEW CAR FOR YOU", 54, (0.5, 1), (0, -56), (1000, 70), GOLD),
            text("CarName", "", 64, (0.5, 1), (0, -130), (1000, 80)),
            action(p + "Complete_Panel/Car_Claim_panel/Claim", (-230, 70), (400, 120), GREEN,
                   "CLAIM", [(FIN, FIN_C, "Claim_car")], anchor=(0.5, 0), text_size=50),
            action(p + "Complete_Panel/Car_Claim_panel/Decline", (230, 70), (400, 120), GREY,
                   "NO THANKS", [(FIN, FIN_C, "LossIt")], anchor=(0.5, 0), text_size=42)],
             anchor=(0.5, 0)),
        banner("Car_Unlocked_panel", "CAR UNLOCKED!", (0, 300), GOLD, (1000, 250), 104)])
    total = image("Total_Coin_panel", "Button", (1, 1), (-230, -80), (360, 110), NAVY, [
        image("Icon", "Coin", (0, 0.5), (60, 0), (92, 92)),
        text("Count", "0", 56, (0, 0.5), (210, 0), (220, 90), WHITE, "MiddleRight")], active=False)
    total["children"][1]["components"].append({"type": "ItemDisplayer"})
    # Coins burst from the reward's coin icon.
    pop = {"name": "CoinPop", "active": False, "rect": rect((0.5, 0.5), (-130, -40), (10, 10))}
    loading = full("Loading", (0.04, 0.05, 0.1, 1), active=False, children=[
        text("Caption", "LOADING\u2026", 84, (0.5, 0.5), (0, 40), (1000, 120)),
        {"name": "Bar", "rect": rect((0.5, 0.5), (0, -70), (700, 26)),
         "components": [{"type": "UIImage", "color": [1, 1, 1, 0.15]},
                        {"type": "UIProgressBar", "fillImage": p + "Loading/Bar/Fill"}],
         "children": [{"name": "Fill", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                "sizeDelta": [0, 0]},
                       "components": [{"type": "UIImage", "color": list(GOLD),
                                       "fillMethod": "Horizontal", "fillAmount": 0}]}]}])
    return {"name": ROOT, "rect": {},
            "components": [{"type": "Canvas", "sortOrder": 10, "matchWidthOrHeight": 1}],
            "children": [complete, gameover_ui(), total, pop, loading]}


GO = "GameOver"
GO_C = "gameover_script"


def gameover_ui():
    p = ROOT + "/Gameover_panel/"
    return full("Gameover_panel", (0.25, 0.02, 0.02, 0.45), active=False, raycast=False, children=[
        text("LevelNumber", "LEVEL 1", 60, (0.5, 1), (0, -90), (800, 90), (1, 0.85, 0.8, 1)),
        banner("Wrecked_img", "WRECKED!", (0, 60), RED),
        card("Skip_retry_panel", (0, -40), (1000, 560), [
            text("Heading", "GAME OVER", 92, (0.5, 1), (0, -90), (900, 120), (1, 0.55, 0.45, 1)),
            action(p + "Skip_retry_panel/Retry", (0, 20), (560, 130), GREEN, "RETRY",
                   [(GO, GO_C, "Retry")], text_size=52),
            action(p + "Skip_retry_panel/Skip", (-175, -150), (330, 120), (0.95, 0.55, 0.1, 1),
                   "SKIP LEVEL", [(GO, GO_C, "Skip_level")], text_size=40),
            action(p + "Skip_retry_panel/Home", (175, -150), (270, 120), GREY, "HOME",
                   [(GO, GO_C, "Home")], text_size=40)]),
        card("Yes_No_panel", (0, 0), (700, 300), [
            text("Heading", "ARE YOU SURE?", 60, (0.5, 0.5), (0, 0), (600, 100))]),
        card("Car_Claim_panel", (0, 200), (1180, 300), [
            text("Heading", "TRY AGAIN WITH A NEW CAR?", 54, (0.5, 1), (0, -56), (1100, 70), GOLD),
            text("CarName", "", 64, (0.5, 1), (0, -130), (1000, 80)),
            action(p + "Car_Claim_panel/Claim", (-230, 70), (400, 120), GREEN, "CLAIM",
                   [(GO, GO_C, "Claim_car")], anchor=(0.5, 0), text_size=50),
            action(p + "Car_Claim_panel/Decline", (230, 70), (400, 120), GREY, "NO THANKS",
                   [(GO, GO_C, "Lose_it")], anchor=(0.5, 0), text_size=42)], anchor=(0.5, 0)),
        banner("Car_Unlocked_panel", "CAR UNLOCKED!", (0, 300), GOLD, (1000, 250), 104)])


def countdown():
    t = text("Countdown", "", 220, (0.5, 0.5), (0, 140), (340, 340), GOLD)
    t["components"].insert(0, {"type": "UIImage", "sprite": UI + "/Disc",
                               "color": [0.07, 0.1, 0.2, 0.9], "raycastTarget": False})
    return t


def race_hud():
    return {"name": "RaceHUD", "rect": {},
            "components": [{"type": "Canvas", "sortOrder": 4, "matchWidthOrHeight": 1},
                           {"type": "RaceTracker", "Route": "Route", "Finish": "FinishLine",
                            "Grid": "StartGrid", "PositionText": "RaceHUD/Panel/Position/Value",
                            "TimeText": "RaceHUD/Panel/Time/Value", "WrongWay": "RaceHUD/WrongWay",
                            "Panel": "RaceHUD/Panel"}],
            "children": [
                {"name": "Panel", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                           "sizeDelta": [0, 0]},
                 "children": [
                     image("Position", "Button", (0, 1), (190, -90), (300, 110), (0.07, 0.1, 0.2, 0.7), [
                         text("Label", "POS", 30, (0, 0.5), (60, 0), (80, 60), GOLD),
                         text("Value", "", 60, (0, 0.5), (190, 0), (160, 90))]),
                     # Under the position, clear of the phone panel's tab at the top centre.
                     image("Time", "Button", (0, 1), (205, -205), (330, 100), (0.07, 0.1, 0.2, 0.7), [
                         text("Value", "0:00.00", 54, (0.5, 0.5), (0, 0), (300, 90))])]},
                countdown(),
                image("WrongWay", "Card", (0.5, 0.5), (0, 200), (820, 170), (0.85, 0.12, 0.1, 0.9), [
                    text("Caption", "\u26a0 WRONG WAY", 84, (0.5, 0.5), (0, 0), (780, 140))],
                      active=False)]}


# ---------------------------------------------------------------- the world

def renderer(mesh, material="materials/showcase/World", shadows=True):
    return {"type": "MeshRenderer", "mesh": {"asset": mesh}, "materials": [{"asset": material}],
            "castShadows": shadows}


def mesh_file(name, fields):
    write_json(os.path.join(OUT, "meshes", "levelend", name + ".asset.json"),
               {"type": "Mesh", "fields": fields})
    return "meshes/levelend/" + name


def r2(v):
    return round(v, 2)


def emitter(colour_a, colour_b, rate, speed, size, life, gravity, cone=35, radius=0.5,
            additive=True, shape="Cone", seed=0, max_particles=400):
    return {"type": "ParticleEmitter", "maxParticles": max_particles, "rate": rate,
            "startSpeed": speed, "startSize": size, "startLifetime": life,
            "startColor": list(colour_a), "endColor": list(colour_b), "endSizeScale": 0.6,
            "shape": shape, "shapeRadius": radius, "coneAngle": cone, "gravity": gravity,
            "drag": 0.4, "additive": additive, "seed": seed}


def look_at(eye, target):
    dx, dy, dz = (target[i] - eye[i] for i in range(3))
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = -math.degrees(math.atan2(dy, math.hypot(dx, dz)))
    return [r2(pitch), r2(yaw), 0]


def place(L, line, hm, s, lateral, up=0.0):
    x, z, h = L.at_s(line, s)
    rx, rz = L.right_of(h)
    px, pz = x + rx * lateral, z + rz * lateral
    return [r2(px), r2(hm.height_at(px, pz) + up), r2(pz)], h


def write_meshes():
    mesh_file("Podium", {"generator": "cylinder", "radius": 3.2, "height": 0.5, "segments": 40,
                         "color": [0.92, 0.72, 0.18, 1]})
    mesh_file("PodiumBase", {"generator": "cylinder", "radius": 3.6, "height": 0.25,
                             "segments": 40, "color": [0.2, 0.22, 0.28, 1]})
    mesh_file("SignPost", {"generator": "box", "size": [0.15, 2.2, 0.15], "color": [0.5, 0.5, 0.52, 1]})
    mesh_file("SignBoard", {"generator": "roundedBox", "size": [1.6, 1.2, 0.1], "bevel": 0.05,
                            "color": [0.98, 0.8, 0.1, 1]})
    mesh_file("Mast", {"generator": "cylinder", "radius": 0.35, "height": 12, "segments": 12,
                       "color": [0.9, 0.9, 0.88, 1]})
    mesh_file("Blade", {"generator": "box", "size": [0.5, 5.5, 0.12], "color": [0.95, 0.95, 0.93, 1]})
    mesh_file("Hub", {"generator": "cylinder", "radius": 0.5, "height": 0.6, "segments": 12,
                      "color": [0.85, 0.25, 0.2, 1]})
    mesh_file("Track", {"generator": "box", "size": [5, 0.04, 260], "color": [0.55, 0.45, 0.32, 1]})
    mesh_file("Van", {"generator": "roundedBox", "size": [2.0, 2.0, 4.6], "bevel": 0.25,
                      "color": [0.25, 0.45, 0.75, 1]})
    mesh_file("Truck", {"generator": "roundedBox", "size": [2.4, 2.8, 7.0], "bevel": 0.2,
                        "color": [0.85, 0.6, 0.15, 1]})
    mesh_file("Pit", {"generator": "box", "size": [7, 1.5, 4], "color": [0.25, 0.2, 0.15, 1]})
    mesh_file("Gate", {"generator": "box", "size": [4.5, 0.25, 0.25], "color": [0.85, 0.2, 0.15, 1]})
    mesh_file("Board", {"generator": "box", "size": [0.15, 1.4, 14], "color": [1, 1, 1, 1]})
    mesh_file("PropCone", {"generator": "cone", "radius": 0.28, "height": 0.75, "segments": 10,
                           "color": [1, 0.45, 0.1, 1]})


def finish_gate(L, line, hm, finish_s):
    pos, h = place(L, line, hm, finish_s, 0, 2.5)
    gate = {"name": FIN, "position": pos, "rotation": [0, r2(math.degrees(h)), 0],
            "components": [
                {"type": "BoxCollider", "isTrigger": True, "size": [2 * L.RUN_OFF, 5, 3]},
                {"type": "On_trigger_collision", "loadingScreen": ROOT + "/Loading",
                 "car_Claim": [{"asset": "templates/claim/" + t.split("/")[1]} for _, t in CLAIM_CARS],
                 "Complete_Panel": ROOT + "/Complete_Panel",
                 "Victory_Img": ROOT + "/Complete_Panel/Victory_Img",
                 "Coin_panel": ROOT + "/Complete_Panel/Coin_panel",
                 "Total_Coin_panel": ROOT + "/Total_Coin_panel",
                 "Car_Claim_panel": ROOT + "/Complete_Panel/Car_Claim_panel",
                 "Car_Unlocked_panel": ROOT + "/Complete_Panel/Car_Unlocked_panel",
                 "Controls_Panel": "MobileUI", "Coin_position": ROOT + "/CoinPop",
                 "Car_claim_position": "ClaimStand",
                 "Particle_1": "Celebration/Fireworks1", "Particle_2": "Celebration/Fireworks2",
                 "Particle_3": "Celebration/Confetti", "Particle_4": "ClaimSparkles",
                 "Particle_5": "Celebration/Streamers", "level_sound": "Music",
                 "After_Finish_camera": "FinishCamera", "After_Finish_camera_2": "ClaimCamera",
                 "Claps_sound": "Applause", "Result_text": ROOT + "/Complete_Panel/Result",
                 "Claim_car_name": ROOT + "/Complete_Panel/Car_Claim_panel/CarName"}]}
    if L.R.get("finishNeedsTrailer"):
        gate["components"][1]["NeedsTrailer"] = True
    return gate


def celebration(L, line, hm, finish_s):
    above, h = place(L, line, hm, finish_s, 0, 10)
    left, _ = place(L, line, hm, finish_s + 2, -8, 8)
    right, _ = place(L, line, hm, finish_s + 2, 8, 8)
    low, _ = place(L, line, hm, finish_s - 6, 0, 7)
    up = [-90, 0, 0]
    kids = [
        {"name": "Fireworks1", "active": False, "position": [r2(left[i] - above[i]) for i in range(3)],
         "rotation": up, "components": [emitter((1, 0.8, 0.2, 1), (1, 0.2, 0.1, 0), 260, [9, 16],
                                                [0.25, 0.5], [1.2, 2.0], 0.6, 30, seed=3)]},
        {"name": "Fireworks2", "active": False, "position": [r2(right[i] - above[i]) for i in range(3)],
         "rotation": up, "components": [emitter((0.4, 0.8, 1, 1), (0.8, 0.3, 1, 0), 260, [9, 16],
                                                [0.25, 0.5], [1.2, 2.0], 0.6, 30, seed=4)]},
        {"name": "Confetti", "active": False, "position": [r2(low[i] - above[i]) for i in range(3)],
         "rotation": [90, 0, 0], "components": [emitter((1, 1, 1, 1), (1, 0.5, 0.8, 0.6), 120, [1, 3],
                                                        [0.15, 0.3], [3, 4.5], 0.15, 70, 6,
                                                        additive=False, shape="Sphere", seed=5)]},
        {"name": "Streamers", "active": False, "position": [0, -6, 0], "rotation": up,
         "components": [emitter((1, 0.9, 0.3, 1), (0.3, 1, 0.5, 0), 180, [6, 12], [0.2, 0.4],
                                [1.5, 2.5], 0.5, 45, 4, seed=6)]}]
    return {"name": "Celebration", "position": above, "rotation": [0, 0, 0], "children": kids}


def claim_stand(L, line, hm, finish_s):
    stand, h = place(L, line, hm, finish_s + 40, 20, 0.5)
    # On the highest ground under the podium, so no slope cuts into it.
    top = max(hm.height_at(stand[0] + 3.6 * math.cos(a / 8 * math.pi), stand[2] + 3.6 * math.sin(a / 8 * math.pi))
              for a in range(16))
    stand[1] = r2(max(stand[1], top + 0.5))
    yaw = math.degrees(h)
    rx, rz = L.right_of(h)
    fx, fz = math.sin(h), math.cos(h)
    # From the hill side, looking back over the car toward the valley and the sky.
    ex, ez = stand[0] + rx * 8.5 - fx * 3, stand[2] + rz * 8.5 - fz * 3
    eye = [r2(ex), r2(max(stand[1] + 2.4, hm.height_at(ex, ez) + 1.5)), r2(ez)]
    target = [stand[0], stand[1] + 0.5, stand[2]]
    return [
        {"name": "ClaimStand", "active": False, "position": stand, "rotation": [0, r2(yaw + 120), 0],
         "children": [
             {"name": "Podium", "position": [0, -0.25, 0], "components": [renderer("meshes/levelend/Podium")]},
             {"name": "Base", "position": [0, -0.5, 0], "components": [renderer("meshes/levelend/PodiumBase")]}]},
        {"name": "ClaimSparkles", "active": False, "position": [stand[0], r2(stand[1] - 0.2), stand[2]],
         "rotation": [-90, 0, 0],
         "components": [emitter((1, 0.9, 0.5, 1), (1, 0.7, 0.2, 0), 70, [1.5, 3.5], [0.08, 0.18],
                                [1.2, 2.2], -0.05, 80, 3.0, seed=7)]},
        {"name": "ClaimCamera", "tag": "MainCamera", "active": False, "position": eye,
         "rotation": look_at(eye, target), "components": [{"type": "Camera", "fieldOfView": 42}]}]


def finish_camera(L, line, hm, finish_s):
    eye, _ = place(L, line, hm, finish_s + 26, -3.5, 3.2)
    target, _ = place(L, line, hm, finish_s, 0, 5.5)
    return {"name": "FinishCamera", "tag": "MainCamera", "active": False, "position": eye,
            "rotation": look_at(eye, target), "components": [{"type": "Camera", "fieldOfView": 55}]}


def sounds(coins=COINS_PER_FINISH):
    return [
        {"name": "Music", "tag": "music", "components": [
            {"type": "AudioSource", "clip": {"asset": "music"}, "loop": True, "volume": 0.35,
             "playOnAwake": True, "spatialBlend": 0}]},
        {"name": "Applause", "active": False, "components": [
            {"type": "AudioSource", "clip": {"asset": "applause"}, "volume": 0.9,
             "playOnAwake": True, "spatialBlend": 0}]},
        {"name": "CoinEffect", "components": [
            {"type": "AudioSource", "clip": {"asset": "coins"}, "volume": 0.7, "playOnAwake": False,
             "spatialBlend": 0},
            {"type": "CollectingEffectController", "_playSoundMode": "AT_THE_END",
             "_expansionMode": "EXPLOSION", "_emissionRate": 0.09,
             "_itemDisplayer": ROOT + "/Total_Coin_panel/Count", "_popPosition": ROOT + "/CoinPop",
             "_itemPrefab": {"asset": "templates/levelend/Coin"},
             "_defaultQuantity": coins}]}]


HAZARD_S = (158.0, 205.0)   # m along the course: the outside of the first right-hander


def hazard(L, line, hm, span=HAZARD_S):
    """Rocks fallen onto the left run-off where the first right-hander begins:
    a driver who runs wide there, or does not steer at all, ends in them."""
    s0, s1 = span
    mid, h = place(L, line, hm, (s0 + s1) / 2, -8.0, 0.0)
    rocks = []
    for k in range(16):
        s = s0 + (s1 - s0) * (k + 0.5) / 16
        lat = -6.9 - 2.0 * ((k * 37) % 5) / 4
        pos, _ = place(L, line, hm, s, lat, 0.1)
        sc = 0.55 + 0.35 * ((k * 13) % 4) / 3
        rocks.append({"name": f"Rock{k}", "position": [r2(pos[i] - mid[i]) for i in range(3)],
                      "scale": [r2(sc), r2(sc * 0.8), r2(sc)],
                      "components": [renderer("meshes/showcase/Boulder" if k % 3 == 0
                                              else "meshes/showcase/Stone")]})
    sign, sh = place(L, line, hm, s0 - 35, -7.0, 0.0)
    length = (s1 - s0) * 1.05
    return [
        {"name": "RockFall", "position": mid, "rotation": [0, r2(math.degrees(h)), 0],
         "components": [{"type": "BoxCollider", "isTrigger": True, "size": [3.4, 3, r2(length)],
                         "center": [0, 1.5, 0]},
                        {"type": "gameover_1"}],
         "children": [{"name": "Rocks", "rotation": [0, r2(-math.degrees(h)), 0], "children": rocks},
                      {"name": "Dust", "active": False, "position": [0, 0.5, 0], "rotation": [-90, 0, 0],
                       "components": [emitter((0.65, 0.58, 0.5, 0.8), (0.6, 0.55, 0.5, 0), 60, [1, 3],
                                              [0.8, 1.6], [1.5, 2.5], -0.05, 60, 2.5,
                                              additive=False, seed=9)]}]},
        {"name": "RockSign", "position": sign, "rotation": [0, r2(math.degrees(sh) + 180), 0],
         "children": [{"name": "Post", "position": [0, 1.1, 0], "components": [renderer("meshes/levelend/SignPost")]},
                      {"name": "Board", "position": [0, 2.0, -0.1], "rotation": [0, 0, 45],
                       "components": [renderer("meshes/levelend/SignBoard")]}]}]


def game_over(L, line, hm, span=HAZARD_S):
    eye, _ = place(L, line, hm, span[0] - 22, 3.0, 5.0)
    target, _ = place(L, line, hm, (span[0] + span[1]) / 2, -7.0, 0.5)
    p = ROOT + "/Gameover_panel/"
    return [
        {"name": "GameOverCamera", "tag": "MainCamera", "active": False, "position": eye,
         "rotation": look_at(eye, target), "components": [{"type": "Camera", "fieldOfView": 50}]},
        {"name": GO, "components": [{
            "type": "gameover_script", "loadingScreen": ROOT + "/Loading",
            "loadingBar": ROOT + "/Loading/Bar",
            "car_claim": [{"asset": "templates/claim/" + t.split("/")[1]} for _, t in CLAIM_CARS],
            "Wrecked_img": p + "Wrecked_img", "Skip_retry_panel": p + "Skip_retry_panel",
            "Yes_No_panel": p + "Yes_No_panel", "Gameover_panel": ROOT + "/Gameover_panel",
            "Car_Unlocked_panel": p + "Car_Unlocked_panel", "Car_Claim_panel": p + "Car_Claim_panel",
            "Car_claim_position": "ClaimStand", "particle_1": "RockFall/Dust",
            "particle_4": "ClaimSparkles", "particle_5": "Celebration/Streamers",
            "Hide_controls": "MobileUI", "level_number": p + "LevelNumber",
            "After_Finish_camera": "GameOverCamera", "After_Finish_camera_2": "ClaimCamera",
            "Claim_car_name": p + "Car_Claim_panel/CarName"}]}]


# ---------------------------------------------------------------- props

def props(L, line, hm, finish_s):
    out = []
    # A wind turbine on the hill by the grandstand: Rotator on the hub.
    mast, _ = place(L, line, hm, 60, -34, 0)
    out.append({"name": "WindTurbine", "position": mast, "children": [
        {"name": "Mast", "position": [0, 6, 0], "components": [renderer("meshes/levelend/Mast")]},
        {"name": "Hub", "position": [0, 12, -0.6], "rotation": [90, 0, 0],
         "components": [renderer("meshes/levelend/Hub"),
                        {"type": "Rotator", "directionRotation": "animateRotationY",
                         "rotationSpeed": 70}],
         "children": [{"name": f"Blade{k}", "rotation": [0, k * 120, 90],
                       "children": [{"name": "Vane", "position": [0, 2.9, 0],
                                     "components": [renderer("meshes/levelend/Blade")]}]}
                      for k in range(3)]}]})
    # Cones on the run-off that the player's car knocks away.
    for k, (s, lat) in enumerate(((95, 6.6), (98, 7.4), (101, 6.9), (260, -6.8), (263, -7.5))):
        pos, h = place(L, line, hm, s, lat, 0.4)
        out.append({"name": f"KnockCone{k}", "position": pos, "rotation": [0, r2(math.degrees(h)), 0],
                    "components": [{"type": "RigidBody", "mass": 4},
                                   {"type": "BoxCollider", "size": [0.5, 0.75, 0.5]},
                                   {"type": "Collide_with_Player"}],
                    "children": [{"name": "Look", "position": [0, -0.37, 0],
                                  "components": [renderer("meshes/levelend/PropCone")]}]})
    # A board along the bend whose chevrons run the way the road turns.
    board, h = place(L, line, hm, 140, -10.6, 1.6)
    out.append({"name": "ChevronBoard", "position": board, "rotation": [0, r2(math.degrees(h) + 90), 0],
                "components": [renderer("meshes/levelend/Board", "materials/levelend/Chevrons"),
                               {"type": "scroll_texture", "scrollSpeedX": -0.6}]})
    # Birds where the road enters the forest: both ambience sounds on the player's way in.
    birds, h = place(L, line, hm, 420, 0, 3)
    out.append({"name": "BirdsTrigger", "position": birds, "rotation": [0, r2(math.degrees(h)), 0],
                "components": [
                    {"type": "BoxCollider", "isTrigger": True, "size": [2 * L.RUN_OFF, 6, 4]},
                    {"type": "AudioSource", "clip": {"asset": "ambience"}, "volume": 0.5,
                     "playOnAwake": False, "spatialBlend": 0},
                    {"type": "Sound_trigger", "birds_sound_1": "BirdsTrigger",
                     "birds_sound_2": "BirdsTrigger/Second"}],
                "children": [{"name": "Second", "components": [
                    {"type": "AudioSource", "clip": {"asset": "ambience"}, "volume": 0.3,
                     "pitch": 1.35, "playOnAwake": False, "spatialBlend": 0}]}]})
    # Fireworks at the finish for whoever crosses first: WinCrackerScript.
    fin, h = place(L, line, hm, finish_s + 1.5, 0, 2.5)
    crackers = []
    for k, lat in enumerate((-11, 11)):
        pos, _ = place(L, line, hm, finish_s + 1.5, lat, 0.5)
        crackers.append({"name": f"Cracker{k}", "active": False, "position": pos, "rotation": [-90, 0, 0],
                         "components": [emitter((1, 0.95, 0.6, 1), (1, 0.4, 0.1, 0), 90, [6, 11],
                                                [0.15, 0.3], [0.8, 1.4], 0.8, 15, 0.3, seed=11 + k)]})
    out += crackers
    out.append({"name": "WinCrackers", "position": fin, "rotation": [0, r2(math.degrees(h)), 0],
                "components": [{"type": "BoxCollider", "isTrigger": True, "size": [2 * L.RUN_OFF, 5, 2]},
                               {"type": "WinCrackerScript",
                                "WinCrackerParticle": [c["name"] for c in crackers]}]})
    # A farm track away from the course: traffic driving ahead, a sink at its end,
    # a ping-pong gate over it.
    origin, h = place(L, line, hm, 120, -70, 0)
    yaw = math.degrees(h)
    out.append({"name": "FarmTrack", "position": [origin[0], r2(origin[1] + 0.02), origin[2]],
                "rotation": [0, r2(yaw), 0], "children": [
                    {"name": "Track", "position": [0, 0, 120], "components": [renderer("meshes/levelend/Track", shadows=False)]},
                    {"name": "Van", "position": [0, 1.2, 10], "components": [
                        renderer("meshes/levelend/Van"), {"type": "RigidBody", "useGravity": False, "mass": 1500},
                        {"type": "BoxCollider", "size": [2.0, 2.0, 4.6]}, {"type": "Move_Car"}]},
                    {"name": "Truck", "position": [0, 1.6, 40], "components": [
                        renderer("meshes/levelend/Truck"), {"type": "RigidBody", "useGravity": False, "mass": 6000},
                        {"type": "BoxCollider", "size": [2.4, 2.8, 7.0]}, {"type": "Move_Car1"}]},
                    {"name": "Harvester", "position": [0, 1.2, 70], "components": [
                        renderer("meshes/levelend/Van", "materials/showcase/World"),
                        {"type": "RigidBody", "useGravity": False, "mass": 3000},
                        {"type": "BoxCollider", "size": [2.0, 2.0, 4.6]}, {"type": "Move_Car2"}]},
                    {"name": "Sink", "position": [0, 0.75, 245], "components": [
                        renderer("meshes/levelend/Pit"), {"type": "BoxCollider", "size": [7, 1.5, 4]},
                        {"type": "Collider_Script"},
                        {"type": "Ai_destroy"}]},
                    {"name": "Gate", "position": [0, 3.2, 120], "components": [
                        renderer("meshes/levelend/Gate"),
                        {"type": "RigidBody", "isKinematic": True, "useGravity": False},
                        {"type": "BoxCollider", "size": [4.5, 0.25, 0.25]},
                        {"type": "MoveRB", "StartPosition": [-4, 3.2, 120], "EndPosition": [4, 3.2, 120],
                         "Speed": 2.5, "UseRBMovePosition": True}]},
                    {"name": "SurveyPath", "children": [{"name": f"Mark{k}", "position": [0, 0, 40 * k]}
                                                        for k in range(4)]},
                    {"name": "SurveyPathSwitch", "components": [
                        {"type": "Camera_path_Enabled_disabled",
                         "Camera_path_object": "FarmTrack/SurveyPath"}]}]})
    # The world bends gently away from the camera; culling looks wide so the
    # bent far side is not cut off.
    out.append({"name": "WorldCurve", "components": [
        {"type": "CurveController", "EndX": 0.0006, "EndY": 0.0004, "SpeedToChange": 0.05,
         "TimeToChange": 12, "Distance": 0, "canUpdate": True},
        {"type": "cullFixer"}]})
    return out


def tag_player_cars(objects):
    """The player's cars carry the tag the finish and the hazards look for."""
    for o in objects:
        if o.get("name", "").startswith("Car_"):
            o["tag"] = "Player"
        if o.get("name") == "StartGrid":
            o["components"][0]["CountdownSeconds"] = COUNTDOWN
            o["components"][0]["CountdownText"] = "RaceHUD/Countdown"


def level_end_objects(L, objects, props_kind=None, hazard_kind=None):
    """Everything of this module for a level, appended to `objects`. `L` is
    the level being built (level.build.Level: its centre line, ground, run-off
    and recipe); the recipe's "rockFall" and "coins" set the rock fall and the
    reward. `props_kind(L, line, hm, finish_s)` and `hazard_kind(L, objects)`
    make a level's own props and hazards (None: level 1's)."""
    line, hm, finish_s = L.line, L.hm, L.finish_s
    coins = L.R.get("coins", COINS_PER_FINISH)
    write_meshes()
    tag_player_cars(objects)
    objects += [finish_gate(L, line, hm, finish_s), celebration(L, line, hm, finish_s),
                finish_camera(L, line, hm, finish_s)]
    objects += claim_stand(L, line, hm, finish_s)
    objects += sounds(coins)
    span = tuple(L.R.get("rockFall", HAZARD_S))
    objects += hazard_kind(L, objects) if hazard_kind else hazard(L, line, hm, span)
    objects += game_over(L, line, hm, span)
    objects += (props_kind or props)(L, line, hm, finish_s)
    objects += [race_hud(), level_end_ui(coins)]
