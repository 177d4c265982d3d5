#!/usr/bin/env python3
"""Draws the dashboard's sprites (content/ui/dashboard/) and puts the
dashboard into the "GamePanelUI" of both player rig templates.

The gauges are drawn white or in their own colours with alpha for the
shape, so the HUD can tint the needle and gear ring by the engine's revs and
the damage icons by each part's health. The desktop rig has the tachometer
bottom right and the damage diagram bottom left; the phone rig keeps both
clear of the touch buttons (content/tools/make_level1.py lays those out):
the tachometer sits above the pedals and the hand brake, right of the car,
the damage diagram top left.

Run it again after changing a gauge: python3 content/tools/make_dashboard.py
"""
import json
import math
import os

from content_kit import png, rect, rounded_rect_sdf

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..")
UI = os.path.join(CONTENT, "ui", "dashboard")
SPRITES = "ui/dashboard/"

DIAL = 384          # px, tachometer sprites
SWEEP = 270.0       # degrees of the rev scale
TICKS = 9           # major ticks across the sweep


def clamp01(v):
    return max(0.0, min(1.0, v))


def cover(d):
    """Anti-aliased coverage of a shape whose signed distance is d (px)."""
    return clamp01(0.5 - d)


def over(dst, src):
    """src (r, g, b, a in 0..1) over dst."""
    a = src[3] + dst[3] * (1 - src[3])
    if a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    return tuple((src[i] * src[3] + dst[i] * dst[3] * (1 - src[3])) / a for i in range(3)) + (a,)


def out(c):
    return tuple(int(round(255 * clamp01(v))) for v in c)


def sweep_angle(dx, dy):
    """Degrees clockwise from straight down (sprite rows run downwards)."""
    return math.degrees(math.atan2(-dx, dy)) % 360.0


def from_up(dx, dy):
    """Degrees clockwise from straight up."""
    return math.degrees(math.atan2(dx, -dy))


def dial_pixel(x, y):
    c = DIAL / 2
    dx, dy = x - c, y - c
    r = math.hypot(dx, dy)
    px = (0.0, 0.0, 0.0, 0.0)
    # Smoked glass face, lighter towards the top.
    shade = 0.07 + 0.05 * (1 - y / DIAL)
    px = over(px, (shade, shade * 1.05, shade * 1.2, 0.92 * cover(r - 186)))
    # Bright bezel.
    px = over(px, (0.85, 0.88, 0.92, 0.9 * cover(abs(r - 184) - 3)))
    px = over(px, (0.3, 0.33, 0.38, 0.8 * cover(abs(r - 146) - 1)))
    a = from_up(dx, dy)
    if abs(a) <= SWEEP / 2 + 1:
        step = SWEEP / (TICKS - 1)
        rel = (a + SWEEP / 2) / step
        near = round(rel * 2) / 2
        dist_deg = abs(rel - near) * step
        along = math.radians(dist_deg) * r
        major = abs(near - round(near)) < 1e-6
        inner = 130 if major else 138
        width = 2.6 if major else 1.4
        if inner <= r <= 148:
            red = near >= TICKS - 2
            col = (1.0, 0.32, 0.25) if red else (0.95, 0.96, 1.0)
            px = over(px, col + (cover(along - width),))
    return out(px)


def arc_pixel(x, y):
    c = DIAL / 2
    dx, dy = x - c, y - c
    r = math.hypot(dx, dy)
    t = clamp01(sweep_angle(dx, dy) / SWEEP)
    # Cool blue at idle, amber, then hot red towards the limiter.
    if t < 0.65:
        k = t / 0.65
        col = (0.2 + 0.3 * k, 0.75 + 0.1 * k, 1.0 - 0.3 * k)
    elif t < 0.85:
        k = (t - 0.65) / 0.2
        col = (0.5 + 0.5 * k, 0.85, 0.7 - 0.55 * k)
    else:
        k = (t - 0.85) / 0.15
        col = (1.0, 0.85 - 0.6 * k, 0.15)
    a = cover(abs(r - 160) - 9) * (0.75 + 0.25 * clamp01((r - 151) / 18))
    return out(col + (a,))


def needle_pixel(x, y, w=32, h=200):
    # Pivot 30 px above the bottom; a tail below it, a sharp tip at the top.
    pivot = h - 30
    half = 2.0 + 5.0 * clamp01((y - 10) / (pivot - 10)) if y < pivot else 5.0
    d = abs(x - w / 2) - half
    d = max(d, 6 - y, y - (h - 4))
    glow = cover(d)
    return out((1.0, 1.0, 1.0, glow))


def hub_pixel(x, y, s=64):
    r = math.hypot(x - s / 2, y - s / 2)
    px = over((0, 0, 0, 0), (0.12, 0.13, 0.15, cover(r - 22)))
    px = over(px, (0.85, 0.87, 0.9, cover(abs(r - 21) - 2.2)))
    return out(px)


def ring_pixel(x, y, s=128):
    r = math.hypot(x - s / 2, y - s / 2)
    px = over((0, 0, 0, 0), (0.05, 0.05, 0.06, 0.75 * cover(r - 58)))
    px = over(px, (1.0, 1.0, 1.0, cover(abs(r - 56) - 3.5)))
    return out(px)


def turbo_pixel(x, y, s=192):
    c = s / 2
    dx, dy = x - c, y - c
    r = math.hypot(dx, dy)
    px = over((0, 0, 0, 0), (0.07, 0.08, 0.1, 0.9 * cover(r - 93)))
    px = over(px, (0.85, 0.88, 0.92, 0.9 * cover(abs(r - 91) - 2)))
    a = from_up(dx, dy)
    if -2 <= a <= 92:
        band = cover(abs(r - 72) - 5)
        k = clamp01(a / 90)
        px = over(px, (0.3 + 0.7 * k, 0.8 - 0.35 * k, 1.0 - 0.8 * k, 0.9 * band))
        near = round(a / 22.5) * 22.5
        along = math.radians(abs(a - near)) * r
        if 56 <= r <= 64 and 0 <= near <= 90:
            px = over(px, (0.95, 0.96, 1.0, cover(along - 1.5)))
    return out(px)


def pill_pixel(x, y, w=256, h=40):
    a = cover(rounded_rect_sdf(x, y, w, h, h / 2 - 1))
    return out((1, 1, 1, a))


def panel_pixel(x, y, s=128):
    d = rounded_rect_sdf(x, y, s, s, 28)
    px = over((0, 0, 0, 0), (0.06, 0.07, 0.09, 0.7 * cover(d)))
    px = over(px, (0.8, 0.83, 0.88, 0.5 * cover(abs(d + 1.5) - 1.2)))
    return out(px)


def car_top_pixel(x, y, w=128, h=224):
    body = rounded_rect_sdf(x - 16, y - 6, w - 32, h - 12, 30)
    px = over((0, 0, 0, 0), (1, 1, 1, 0.2 * cover(body)))
    px = over(px, (1, 1, 1, 0.8 * cover(abs(body + 1.5) - 1.8)))
    # Windscreen and rear window.
    for top, height in ((62, 30), (150, 22)):
        win = rounded_rect_sdf(x - 30, y - top, w - 60, height, 8)
        px = over(px, (1, 1, 1, 0.55 * cover(win)))
    return out(px)


def wheel_pixel(x, y, w=28, h=48):
    return out((1, 1, 1, cover(rounded_rect_sdf(x, y, w, h, 7))))


def engine_pixel(x, y, s=56):
    block = rounded_rect_sdf(x - 8, y - 12, s - 16, s - 20, 5)
    d = block
    # Cooling fins on top and the pulley on the left.
    for i in range(4):
        fin = rounded_rect_sdf(x - (12 + i * 9), y - 4, 5, 12, 2)
        d = min(d, fin)
    d = min(d, math.hypot(x - 6, y - 30) - 6)
    return out((1, 1, 1, cover(d)))


def write_sprites():
    png(os.path.join(UI, "Dial.png"), DIAL, DIAL, dial_pixel)
    png(os.path.join(UI, "Arc.png"), DIAL, DIAL, arc_pixel)
    png(os.path.join(UI, "Needle.png"), 32, 200, needle_pixel)
    png(os.path.join(UI, "Hub.png"), 64, 64, hub_pixel)
    png(os.path.join(UI, "GearRing.png"), 128, 128, ring_pixel)
    png(os.path.join(UI, "TurboDial.png"), 192, 192, turbo_pixel)
    png(os.path.join(UI, "Bar.png"), 256, 40, pill_pixel)
    png(os.path.join(UI, "Panel.png"), 128, 128, panel_pixel)
    png(os.path.join(UI, "CarTop.png"), 128, 224, car_top_pixel)
    png(os.path.join(UI, "Wheel.png"), 28, 48, wheel_pixel)
    png(os.path.join(UI, "Engine.png"), 56, 56, engine_pixel)


# ---------------------------------------------------------------- widgets

WHITE = [1, 1, 1, 1]


def image(name, r, sprite, colour=WHITE, **fields):
    comp = {"type": "UIImage", "sprite": SPRITES + sprite, "color": list(colour),
            "raycastTarget": False}
    comp.update(fields)
    return {"name": name, "rect": r, "components": [comp]}


def text(name, r, value, size, colour=WHITE, align="MiddleCenter"):
    return {"name": name, "rect": r,
            "components": [{"type": "UIText", "text": value, "fontSize": size,
                            "alignment": align, "wrap": False, "color": list(colour)}]}


CENTRE = (0.5, 0.5)
FILL = {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}


def tachometer(anchor, pos, size=360):
    """The rev dial with speed and gear; the needle turns about the centre."""
    needle = {"name": "Needle", "rect": rect(CENTRE, (0, 0), (1, 1)),
              "children": [image("Arrow", rect(CENTRE, (0, 0), (0.06 * size, 0.435 * size),
                                               pivot=(0.5, 30 / 200)), "Needle")]}
    # The arc's fill starts at the bottom; turned by 45° it starts where the
    # scale does, at half past seven.
    arc = image("Arc", rect(CENTRE, (0, 0), (size, size)), "Arc", fillMethod="Radial360",
                fillOrigin="Bottom", fillClockwise=True, fillAmount=0)
    arc["rotation"] = [0, 0, -45]
    return {"name": "Tachometer", "rect": rect(anchor, pos, (size, size)), "children": [
        image("Dial", FILL, "Dial"),
        arc,
        text("Rpm", rect(CENTRE, (0, 0.30 * size), (200, 40)), "x1000 rpm", 0.05 * size,
             (0.7, 0.74, 0.8, 0.9)),
        needle,
        image("Hub", rect(CENTRE, (0, 0), (0.13 * size, 0.13 * size)), "Hub"),
        text("Speed", rect(CENTRE, (0, -0.13 * size), (0.6 * size, 0.26 * size)), "0",
             0.22 * size),
        text("Units", rect(CENTRE, (0, -0.26 * size), (0.4 * size, 0.08 * size)), "kmh",
             0.06 * size, (0.75, 0.8, 0.88, 1)),
        {"name": "Gear", "rect": rect(CENTRE, (0, -0.43 * size), (0.26 * size, 0.26 * size)),
         "children": [image("Ring", FILL, "GearRing"),
                      text("Value", FILL, "N", 0.15 * size)]},
    ]}


def turbo_gauge(anchor, pos, size=150):
    return {"name": "Turbo", "rect": rect(anchor, pos, (size, size)), "children": [
        image("Dial", FILL, "TurboDial"),
        text("Label", rect(CENTRE, (-0.12 * size, -0.26 * size), (size, 30)), "TURBO",
             0.13 * size, (0.75, 0.8, 0.88, 1)),
        {"name": "Needle", "rect": rect(CENTRE, (0, 0), (1, 1)),
         "children": [image("Arrow", rect(CENTRE, (0, 0), (0.09 * size, 0.44 * size), pivot=(0.5, 0.15)),
                            "Needle", (1, 0.6, 0.2, 1))]},
        image("Hub", rect(CENTRE, (0, 0), (0.2 * size, 0.2 * size)), "Hub"),
    ]}


def boost_bar(anchor, pos, width=300):
    return {"name": "Boost", "rect": rect(anchor, pos, (width, 64)), "children": [
        text("Label", rect((0, 1), (0, -12), (width, 26), pivot=(0, 0.5)), "BOOST", 24,
             (0.75, 0.8, 0.88, 1), "MiddleLeft"),
        image("Back", rect((0.5, 0), (0, 18), (width, 28)), "Bar", (0.06, 0.07, 0.09, 0.75)),
        image("Fill", rect((0.5, 0), (0, 18), (width - 8, 20)), "Bar", (1, 0.55, 0.1, 1),
              fillMethod="Horizontal", fillOrigin="Left", fillAmount=1),
    ]}


def damage_diagram(anchor, pos):
    return {"name": "Damage", "rect": rect(anchor, pos, (200, 250)), "children": [
        image("Panel", FILL, "Panel"),
        image("Body", rect(CENTRE, (0, 0), (112, 196)), "CarTop", (0.8, 0.85, 0.92, 0.9)),
        image("Wheel", rect(CENTRE, (0, 0), (22, 38)), "Wheel"),
        image("Engine", rect(CENTRE, (0, 50), (44, 44)), "Engine"),
    ]}


def car_state_ui(p):
    """The CarStateUI component; p is the path of the dashboard's root."""
    t = p + "Tachometer/"
    return {"type": "CarStateUI",
            "CurrentSpeedText": t + "Speed", "MeasurementUnits": t + "Units",
            "CurrentGearText": t + "Gear/Value", "GearCircleImage": t + "Gear/Ring",
            "ArrowImage": t + "Needle/Arrow", "ArrowRotateTransform": t + "Needle",
            "ZeroRpmArrowAngle": SWEEP / 2, "MaxRpmArrowAnle": -SWEEP / 2,
            "FillTachometrImage": t + "Arc", "ZeroRpmFill": 0, "MaxRpmFill": SWEEP / 360,
            "LowRpmColor": [1, 1, 1, 1], "MediumRpmColor": [1, 0.78, 0.2, 1],
            "HighRpmColor": [1, 0.25, 0.18, 1], "ChangeColorSpeed": 10,
            "TurboStateGO": p + "Turbo", "TurboArrowTransform": p + "Turbo/Needle",
            "ZeroTurboAngle": 0, "MaxTurboAngle": -90,
            "BoostStateGO": p + "Boost", "BoostFillImage": p + "Boost/Fill",
            "ZeroBoostFillAmount": 0, "MaxBoostFillAmount": 1,
            "FullHPPartColor": [0.85, 0.9, 0.95, 0.9], "HightHPPartColor": [0.3, 0.9, 0.35, 1],
            "LowHPPartColor": [1, 0.22, 0.12, 1], "DeadPartColor": [0.25, 0.25, 0.27, 0.9],
            "MaxLocalDistanceBetweenWheels": 82, "WheelImageRef": p + "Damage/Wheel",
            "EngineImage": p + "Damage/Engine"}


def panel(mobile):
    if mobile:
        # Above the pedals and the hand brake, right of the car: the chase
        # camera keeps the car bottom centre, the steering arrows hold the
        # bottom left (make_level1.py lays the buttons out).
        parts = [tachometer((1, 0), (-520, 480), 300),
                 turbo_gauge((1, 0), (-745, 560), 120),
                 boost_bar((1, 0), (-520, 680), 260),
                 damage_diagram((0, 1), (150, -230))]
    else:
        parts = [tachometer((1, 0), (-240, 235), 400),
                 turbo_gauge((1, 0), (-530, 120), 160),
                 boost_bar((1, 0), (-240, 480), 320),
                 damage_diagram((0, 0), (150, 175))]
    return parts


def dress(name, mobile):
    path = os.path.join(CONTENT, "rigs", name + ".template.json")
    with open(path) as f:
        rig = json.load(f)
    root = rig["components"][0]
    if "GamePanelUI" not in root["InitializeObjects"]:
        root["InitializeObjects"].append("GamePanelUI")
    gp = next(c for c in rig["children"] if c["name"] == "GamePanelUI")
    gp["components"] = [c for c in gp["components"] if c["type"] != "CarStateUI"]
    for c in gp["components"]:
        if c["type"] == "Canvas":
            # Laid out against the screen's height, like the touch buttons.
            c["matchWidthOrHeight"] = 1
    gp["components"].append(car_state_ui("GamePanelUI/Dashboard/"))
    gp["children"] = [{"name": "Dashboard", "rect": dict(FILL), "children": panel(mobile)}]
    with open(path, "w") as f:
        json.dump(rig, f, indent=1)
        f.write("\n")


def main():
    write_sprites()
    dress("PlayerController", False)
    dress("PlayerController_ForMobile", True)
    print("dashboard sprites in ui/dashboard, both rigs dressed")


if __name__ == "__main__":
    main()
