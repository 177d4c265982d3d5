"""What the player sees over the race: the phone's control panel (steering
bottom left, pedals bottom right, hand brake and boost beside them,
secondary buttons in a sliding strip at the top), the time-scale label and
the hints floating over the road.
"""
import math
import os

from content_kit import button, button_pixel, png, rect, rounded_rect_sdf
from level.course import at_s
from level.parts import r2, yaw_deg


def write_sprites(out):
    """The panel's button sprites; every level draws its buttons with them."""
    ui = os.path.join(out, "ui", "level1")
    png(os.path.join(ui, "Round.png"), 128, 128,
        lambda x, y: button_pixel(math.hypot(x - 64, y - 64) - 62, y, 128))
    png(os.path.join(ui, "Pedal.png"), 128, 192,
        lambda x, y: button_pixel(rounded_rect_sdf(x, y, 124, 188, 30) if x < 126 and y < 190
                                  else 2, y, 192))
    png(os.path.join(ui, "Pill.png"), 192, 96,
        lambda x, y: button_pixel(rounded_rect_sdf(x - 2, y - 2, 188, 92, 44), y, 96))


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


def add_hints(L, objects):
    """Hints floating over the road that fade as a car drives through them.

    Each hint is a trigger volume across the road with a DisappearingText,
    and a WorldLabel that shows its label (kept in the HUD canvas) where the
    camera sees the hint.
    """
    hud = next(o for o in objects if o["name"] == "HUD")
    labels = []
    for k, (s, text) in enumerate(L.R["hints"]):
        x, z, h = at_s(L.line, s)
        y = L.ground_y(x, z)
        path = f"HUD/Hints/Hint{k}"
        labels.append({"name": f"Hint{k}", "active": False, "rect": rect((0.5, 0.5), (0, 0), (1200, 90)),
                       "components": [{"type": "UIText", "text": text, "fontSize": 64,
                                       "alignment": "MiddleCenter", "wrap": False,
                                       "color": [1, 0.84, 0.28, 1]}]})
        objects.append({"name": f"Hint{k}", "position": [r2(x), r2(y + 3.5), r2(z)],
                        "rotation": [0, yaw_deg(h), 0],
                        "components": [{"type": "BoxCollider", "isTrigger": True,
                                        "size": [2 * L.RUN_OFF, 7, 4]},
                                       {"type": "DisappearingText", "Text": path, "DisappearTime": 1.5},
                                       {"type": "WorldLabel", "Label": path, "ReferenceDistance": 30, "MinScale": 0.5,
                                        "MaxScale": 1}]})
    hud["children"].append({"name": "Hints", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                      "sizeDelta": [0, 0]},
                            "children": labels})
