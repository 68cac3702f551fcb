#!/usr/bin/env python3
"""Writes the main menu's progression panels as templates: the experience
display, the experience reward track, the daily-reward panel with the reward
box it hands its rewards out through, the chest buttons and chest panels, the
bonus chest, the achievements button and panel, and the player card with the
statistics page; and the options panel and the settings menu that the main
menu and the battle's pause both open.

The files it writes are committed; change the tables here and run it again
rather than editing the output by hand:

    python3 scripts/make_menu_panels.py            # writes into assets/templates/menus/
    python3 scripts/make_menu_panels.py --check    # fails when the templates are stale

The main menu scene (scenes/mainmenu.json) places the templates; the unit
types and their ids come from the battle content's roster table.
"""

import argparse
import copy
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_battle_content as battle  # noqa: E402  (the roster table and the interface helpers)
from make_battle_content import button, call, comp, image, obj, rect, set_active, stretch, text  # noqa: E402

UNIT_NAMES = [u[1] for u in battle.UNITS]
UNIT_IDS = {u[0]: i for i, u in enumerate(battle.UNITS)}

# ---------------------------------------------------------------------------
# Experience reward track
# ---------------------------------------------------------------------------

# Unit types each player level unlocks; entry k of the track is level k + 1. Every unit type
# with an id of 8 or more (locked until unlocked) appears once. The track counts the unlocked
# types from the 8 always available plus the cards of every level reached, so level 1, which
# unlocks nothing new, lists no card.
TRACK = [
    [],  # level 1: the always-available types
    ["dragon"],
    ["golem"],
    [],
    ["necromancer"],
    [],
    [],
    ["griffin"],
]
SLIDER_PER_LEVEL = 100

ENTRY_STEP = 260     # canvas units between the centres of two entries
TRACK_START = 20     # where the slider's zero sits in the scrolled content
ENTRY_SIZE = (220, 300)
CARD_SIZE = (150, 196)
TRACK_PANEL = "Xp rewards"
TRACK_VIEW = (1060, 420)  # the scroll view's visible area

PARCHMENT = (0.95, 0.9, 0.78, 1)
INK = (0.2, 0.15, 0.1, 1)
ORANGE = (0.85, 0.55, 0.2, 1)
GOLD = (1, 0.8, 0.2, 1)


# What the one-shot states do on screen: the element swells and flashes brighter, then settles.
ONE_SHOT_CURVES = {
    "Pop": {"scale": [[0, 1], [0.35, 1.22], [0.7, 0.96], [1, 1]],
            "tint": [[0, 1, 1, 1, 1], [0.35, 1.35, 1.35, 1.35, 1], [1, 1, 1, 1, 1]]},
    "zoom": {"scale": [[0, 1], [0.5, 1.12], [1, 1]],
             "tint": [[0, 1, 1, 1, 1], [0.5, 1.25, 1.25, 1.25, 1], [1, 1, 1, 1, 1]]},
}


def trigger_controller(trigger, length=0.3):
    """A state machine with a one-shot state played by `trigger`."""
    shot = {"name": trigger, "length": length, "loop": False}
    shot.update(ONE_SHOT_CURVES.get(trigger, {}))
    return {
        "parameters": {trigger: "trigger"},
        "states": [{"name": "Idle", "length": 1.0}, shot],
        "defaultState": "Idle",
        "transitions": [
            {"to": trigger, "conditions": [{"parameter": trigger}], "canTransitionToSelf": True},
            {"from": trigger, "to": "Idle", "exitTime": 1.0},
        ],
    }


def ink_text(name, value, rt, size=22, align="MiddleCenter", color=INK, active=True):
    return text(name, value, rt, size=size, align=align, color=color, active=active)


def track_card(path, key):
    """One unit card on an entry: picture, name, and the lock until the walk unlocks it."""
    here = path + "/Card"
    return obj("Card", [
        rect([0.5, 0.5], pos=(0, -6), size=CARD_SIZE),
        comp("Image", color=[0.2, 0.22, 0.3, 1]),
        comp("Outline", enabled=False, effectColor=[0, 1, 0, 1], effectDistance=[4, -4]),
        comp("Animator", controller=trigger_controller("Pop")),
        comp("xpCard", enabled=False, id=UNIT_IDS[key], cardNameText=here + "/Name", Lock=here + "/Lock",
             AvatarImg=here + "/Avatar"),
    ], [
        image("Avatar", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -8), size=(130, 130)), raycast=False),
        text("Name", UNIT_NAMES[UNIT_IDS[key]], rect([0.5, 0], pivot=[0.5, 0], pos=(0, 10), size=(146, 40)), size=20),
        image("Lock", stretch(), (0.05, 0.05, 0.08, 0.6), raycast=False, children=[
            text("Text", "Locked", rect([0.5, 0.5], size=(140, 30)), size=20, color=(1, 0.85, 0.3, 1)),
        ]),
    ])


def next_unit_level(level):
    for later in range(level + 1, len(TRACK) + 1):
        if any(UNIT_IDS[k] >= 8 for k in TRACK[later - 1]):
            return later
    return None


def track_entry(k):
    level = k + 1
    name = "Level %d" % level
    path = "@/%s/Box/Scroll/Viewport/Content/%s" % (TRACK_PANEL, name)
    cards = TRACK[k]
    assert len(cards) <= 1, "an entry holds one card in this layout"
    kids = [ink_text("Title", "Level %d" % level, rect([0.5, 1], pivot=[0.5, 1], pos=(0, -8), size=(200, 34)),
                     size=26)]
    kids += [track_card(path, key) for key in cards]
    if not cards:
        later = next_unit_level(level)
        note = "Next new unit:\nlevel %d" % later if later else "Every unit\nis yours"
        kids.append(ink_text("Note", note, rect([0.5, 0.5], pos=(0, -6), size=(200, 80)), size=20,
                             color=(0.45, 0.38, 0.3, 1)))
    kids.append(ink_text("Reach hint", "Reach level %d" % level,
                         rect([0.5, 0], pivot=[0.5, 0], pos=(0, 6), size=(200, 26)), size=18,
                         color=(0.6, 0.25, 0.1, 1)))
    return obj(name, [
        rect([0, 0.5], pos=(TRACK_START + ENTRY_STEP * level, 20), size=ENTRY_SIZE),
        comp("Image", color=[1, 0.98, 0.92, 1], takesPointer=False),
        comp("Outline", enabled=False, effectColor=[1, 0.75, 0.1, 1], effectDistance=[5, -5]),
        comp("Animator", controller=trigger_controller("Pop")),
        comp("xpLevel", enabled=False, cards=[path + "/Card" for _ in cards], hint=path + "/Reach hint"),
    ], kids)


def track_panel():
    levels = len(TRACK)
    # The walk scrolls to (v - 100) / maximum at level mark v. With the content one view wider than
    # the levels' run, that puts the level just reached at the same place in the view each time,
    # the one before it on its left, up to the last level.
    width = TRACK_VIEW[0] + ENTRY_STEP * levels
    content = "@/%s/Box/Scroll/Viewport/Content" % TRACK_PANEL
    marks = [image("Mark %d" % (k + 1), rect([0, 0.5], pos=(TRACK_START + ENTRY_STEP * (k + 1), -150), size=(28, 28)),
                   GOLD, sprite="ui/star", raycast=False) for k in range(levels)]
    slider = obj("Slider", [
        rect([0, 0.5], pivot=[0, 0.5], pos=(TRACK_START, -150), size=(ENTRY_STEP * levels, 14)),
        comp("Image", color=[0.25, 0.2, 0.15, 0.8], takesPointer=False),
        # The walk moves it; the player does not.
        comp("Slider", interactable=False, minValue=0, maxValue=SLIDER_PER_LEVEL * levels, value=0,
             wholeNumbers=True, fillRect=content + "/Slider/Fill"),
    ], [
        image("Fill", comp("UiRect", anchorMin=[0, 0], anchorMax=[0, 1], sizeOffset=[0, 0]),
              (1, 0.75, 0.15, 1), raycast=False),
    ])
    viewport = obj("Viewport", [
        stretch(),
        comp("Image", color=[0.85, 0.78, 0.62, 1]),  # takes the pointer, so the track can be dragged
        comp("ClipRect"),
    ], [
        obj("Content", [rect([0, 0.5], pivot=[0, 0.5], pos=(0, 0), size=(width, 400))],
            [slider] + marks + [track_entry(k) for k in range(levels)] + [
                ink_text("Track end", "End of the track:\nevery unit is on it",
                         rect([0, 0.5], pos=(TRACK_START + ENTRY_STEP * levels + 330, 20), size=(360, 80)), size=24,
                         color=(0.45, 0.38, 0.3, 1)),
            ]),
    ])
    box = "@/%s/Box" % TRACK_PANEL
    return obj(TRACK_PANEL, [stretch(), comp("Image", color=[0, 0, 0, 0.7])], [
        image("Box", rect([0.5, 0.5], size=(1120, 600)), PARCHMENT, children=[
            ink_text("Title", "Level rewards", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -16), size=(700, 50)), size=40),
            ink_text("Unlocked caption", "Units unlocked",
                     rect([1, 1], pivot=[1, 1], pos=(-150, -26), size=(220, 34)), size=22, align="MiddleRight"),
            ink_text("Unlocked", "", rect([1, 1], pivot=[1, 1], pos=(-30, -22), size=(110, 40)), size=30,
                     align="MiddleLeft", color=(0.2, 0.5, 0.15, 1)),
            obj("Scroll", [
                rect([0.5, 0.5], pos=(0, 0), size=TRACK_VIEW),
                comp("ScrollView", content=content, viewport=box + "/Scroll/Viewport", horizontal=True,
                     vertical=False, scrollSensitivity=40),
            ], [viewport]),
            button("Xp rewards close", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 16), size=(200, 52)), "Close",
                   [set_active("@/" + TRACK_PANEL, False)], color=ORANGE, size=28),
        ]),
    ], active=False)


def experience_display():
    """The display the main menu shows: level badge, level caption, bar and experience text, and the
    button that opens the track. The scene wires the track's parts into it."""
    root = "@/Experience"
    return obj("Experience", [
        rect([0, 1], pivot=[0, 1], pos=(20, -20), size=(360, 120)),
        comp("Animator", controller=trigger_controller("zoom", 0.4)),
        comp("ExperienceManager", xpNeededText=root + "/Bar back/Xp text", xpLevelText=root + "/Badge/Level",
             xpFillBar=root + "/Bar back/Bar", xpLevelText2=root + "/Level caption"),
    ], [
        image("Backing", stretch(), (0, 0, 0, 0.35), raycast=False),
        image("Badge", rect([0, 0.5], pivot=[0, 0.5], pos=(12, 0), size=(96, 96)), (0.4, 0.8, 1, 1),
              sprite="ui/xp", raycast=False, children=[
                  text("Level", "1", stretch(), size=44, color=(1, 1, 1, 1)),
              ]),
        text("Level caption", "等级1", rect([0, 1], pivot=[0, 1], pos=(124, -12), size=(220, 36)), size=28,
             align="MiddleLeft", color=GOLD),
        image("Bar back", rect([0, 0], pivot=[0, 0], pos=(124, 22), size=(220, 32)), (0.08, 0.08, 0.1, 1),
              raycast=False, children=[
                  obj("Bar", [
                      comp("UiRect", anchorMin=[0, 0], anchorMax=[1, 1], sizeOffset=[-6, -6]),
                      comp("Image", color=[0.3, 0.75, 1, 1], takesPointer=False, imageType="Filled",
                           fillMethod="Horizontal", fillOrigin=0, fillAmount=0),
                      comp("Outline", enabled=False, effectColor=[1, 1, 1, 0.3], effectDistance=[2, -2]),
                  ]),
                  text("Xp text", "0 / 100", stretch(), size=18, color=(1, 1, 1, 1)),
              ]),
        button("Level rewards button", rect([0, 0], pivot=[0, 1], pos=(0, -12), size=(220, 52)), "Level rewards",
               [call("OpenXpRewards", target=root, component="ExperienceManager")], color=ORANGE, size=24),
    ])


# ---------------------------------------------------------------------------
# Daily reward
# ---------------------------------------------------------------------------

# The seven days, in order: ("cash", coins) or ("card", unit type key, cards).
DAILY = [
    ("cash", 300),
    ("card", "archer", 5),
    ("cash", 600),
    ("card", "wizard", 10),
    ("cash", 1000),
    ("card", "paladin", 15),
    ("cash", 2000),
]
DAY_STEP = 140
DAILY_PANEL = "Daily rewards"


def daily_entry(k):
    name = "Day %d" % (k + 1)
    path = "@/%s/Box/Days/%s" % (DAILY_PANEL, name)
    kind = DAILY[k][0]
    fields = dict(dayText=path + "/Day", rewardText=path + "/Reward", avatarImg=path + "/Avatar", id=k,
                  xlock=path + "/Lock", hint=path + "/Today", tickmark=path + "/Claimed", spCash="ui/gold")
    if kind == "cash":
        fields.update(_rewardtype=1, rewardCount=DAILY[k][1])
        avatar_color = GOLD
    else:
        fields.update(_rewardtype=0, rewardId=UNIT_IDS[DAILY[k][1]], rewardCount=DAILY[k][2])
        avatar_color = (1, 1, 1, 1)
    label = "Coins" if kind == "cash" else UNIT_NAMES[UNIT_IDS[DAILY[k][1]]]
    return obj(name, [
        rect([0.5, 0.5], pos=((k - 3) * DAY_STEP, 0), size=(128, 196)),
        comp("Image", color=[1, 0.98, 0.92, 1], takesPointer=False),
        comp("Outline", effectColor=[1, 1, 1, 1], effectDistance=[-2, -2]),
        comp("DailyReward", **fields),
    ], [
        ink_text("Day", "", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -6), size=(120, 30)), size=24),
        image("Avatar", rect([0.5, 0.5], pos=(0, 8), size=(84, 84)), avatar_color, raycast=False),
        ink_text("Kind", label, rect([0.5, 0], pivot=[0.5, 0], pos=(0, 36), size=(124, 22)), size=16,
                 color=(0.45, 0.38, 0.3, 1)),
        ink_text("Reward", "", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 6), size=(124, 30)), size=26,
                 color=(0.6, 0.3, 0.05, 1)),
        image("Lock", stretch(), (0.1, 0.1, 0.12, 0.45), raycast=False),
        image("Claimed", stretch(), (0.15, 0.5, 0.2, 0.55), raycast=False, active=False, children=[
            text("Text", "Claimed", rect([0.5, 0.5], size=(124, 30)), size=22),
        ]),
        image("Today", rect([0.5, 0], pivot=[0.5, 1], pos=(0, -6), size=(110, 28)), (1, 0.8, 0.15, 1),
              raycast=False, active=False, children=[
                  ink_text("Text", "Next", stretch(), size=20),
              ]),
    ])


def daily_panel():
    root = "@/" + DAILY_PANEL
    box = root + "/Box"
    manager = comp("DailyRewardManager", TimeRemainingText=box + "/Countdown/Time", reaminigTime=box + "/Countdown",
                   ClaimBtn=box + "/Claim button", DoubleClaimBtn=box + "/Double claim button",
                   _dailyRewards=[box + "/Days/Day %d" % (k + 1) for k in range(len(DAILY))],
                   _Rewardbox=root + "/RewardBox")
    return obj(DAILY_PANEL, [stretch(), comp("Image", color=[0, 0, 0, 0.6]), manager], [
        image("Box", rect([0.5, 0.5], size=(1040, 520)), PARCHMENT, children=[
            ink_text("Title", "Daily reward", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -16), size=(700, 50)), size=40),
            ink_text("Subtitle", "Come back every day: one reward a day, seven days in a row.",
                     rect([0.5, 1], pivot=[0.5, 1], pos=(0, -66), size=(900, 30)), size=20,
                     color=(0.45, 0.38, 0.3, 1)),
            obj("Days", [rect([0.5, 0.5], pos=(0, 60), size=(DAY_STEP * len(DAILY), 200))],
                [daily_entry(k) for k in range(len(DAILY))]),
            # Kept clear of the lower-left of the screen, where a reward box's OK button sits.
            button("Claim button", rect([0.5, 0], pivot=[0.5, 0], pos=(-125, 118), size=(220, 64)), "Claim",
                   [call("Claim", target=root, component="DailyRewardManager")], color=(0.2, 0.55, 0.25, 1),
                   size=30, active=False),
            button("Double claim button", rect([0.5, 0], pivot=[0.5, 0], pos=(125, 118), size=(220, 64)), "双倍领取",
                   [call("doubleClaim", target=root, component="DailyRewardManager")], color=(0.75, 0.45, 0.1, 1),
                   size=30, active=False),
            obj("Countdown", [rect([0.5, 0], pivot=[0.5, 0], pos=(0, 118), size=(600, 64))], [
                ink_text("Caption", "Next reward in", rect([0, 0.5], pivot=[0, 0.5], pos=(40, 0), size=(230, 40)),
                         size=26, align="MiddleRight"),
                ink_text("Time", "", rect([1, 0.5], pivot=[1, 0.5], pos=(-30, 0), size=(280, 40)), size=30,
                         align="MiddleLeft", color=(0.6, 0.25, 0.1, 1)),
            ], active=False),
            button("Daily rewards close", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 36), size=(200, 56)), "Close",
                   [set_active(root, False)], color=ORANGE, size=28),
        ]),
        reward_box(root + "/RewardBox"),
    ], active=False)


def reward_box(path):
    """The battle's reward box layout at `path`, with OK as its only button: the daily reward has
    its own double button, so the box does not offer a second doubling."""
    box = full_reward_box(path)
    fields = next(c for c in box["components"] if c["type"] == "RewardBox")
    del fields["DoubleBtn"], fields["nextBtn"]
    panel = next(c for c in box["children"] if c["name"] == "Panel")
    panel["children"] = [c for c in panel["children"] if c["name"] not in ("Double button", "Next button")]
    ok = next(c for c in panel["children"] if c["name"] == "OK button")
    layout = next(c for c in ok["components"] if c["type"] == "UiRect")
    layout.update(pivot=[0.5, 0], offset=[0, 24])
    return box


# ---------------------------------------------------------------------------
# Options panel and settings menu
# ---------------------------------------------------------------------------

OPTIONS_PANEL = "Options panel"
SETTINGS = "Settings"
PANEL_DARK = (0.12, 0.14, 0.2, 1)
SLIDER_TRACK = (0.08, 0.09, 0.12, 1)
FILL = (0.35, 0.6, 0.95, 1)
KNOB = (0.95, 0.95, 0.98, 1)
FIELD = (0.22, 0.26, 0.36, 1)
WHITE = (1, 1, 1, 1)
SOFT = (0.8, 0.84, 0.92, 1)

# Dropdown choices; a handler gets the index.
QUALITY_NAMES = ["Very Low", "Low", "Medium", "High", "Very High", "Ultra"]
CHOICES = {
    "qualityDropdown": ("Quality", "SetQuality", QUALITY_NAMES),
    "antiAliasingDropdown": ("Anti-aliasing", "AntiAliasing", ["Off", "2x", "4x", "8x"]),
    "VsyncDropdown": ("Vertical sync", "VSync", ["Off", "Every refresh", "Every second refresh"]),
    "textureQualityDropdown": ("Texture quality", "TextureQuality", ["Full", "Half", "Quarter", "Eighth"]),
    "blendWeightsDropdown": ("Bone weights", "SetBlendWeights", ["1 bone", "2 bones", "4 bones"]),
    "anisotropicFilteringDropdown": ("Anisotropic filtering", "SetAnisotropicFiltering",
                                     ["Off", "On", "Forced on"]),
    "shadowCascadesDropdown": ("Shadow cascades", "SetShadowCascades", ["None", "Two", "Four"]),
    "shadowProjectionDropdown": ("Shadow projection", "SetShadowProjection", ["Close fit", "Stable fit"]),
}
# Sliders: caption, handler, range and preset (what a fresh profile's settings reset stores).
SLIDERS = {
    "volumeSlider": ("Master volume", "SetVolume", 0, 1, 1),
    "brightnessSlider": ("Ambient light", "SetAmbientLight", 0, 1, 0.5),
    "shadowDistanceSlider": ("Shadow distance", "SetShadowDistance", 0, 300, 150),
    "camMoveSpeedSlider": ("Camera speed", "SetCamMoveSpeed", 2, 60, 25),
    "camZoomSpeedSlider": ("Zoom speed", "SetCamZoomSpeed", 0, 2, 0.5),
    "camMouseSensitivitySlider": ("Turning speed", "SetCamMouseSensitivity", 0, 10, 3),
    "camClampAngleSlider": ("Pitch limit", "SetCamClampAngle", 0, 80, 40),
}
TABS = [  # tab button, panel field, panel name, handler, the rows on the panel
    ("General", "generalPanel", "General panel", "GeneralPanelActive",
     ["qualityDropdown", "antiAliasingDropdown", "VsyncDropdown", "textureQualityDropdown",
      "anisotropicFilteringDropdown", "blendWeightsDropdown"]),
    ("Sound", "musicPanel", "Sound panel", "MusicPanelActive", ["volumeSlider", "Mute"]),
    ("Lighting", "lightingPanel", "Lighting panel", "LightningPanelActive",
     ["brightnessSlider", "shadowDistanceSlider", "shadowCascadesDropdown", "shadowProjectionDropdown"]),
    ("Camera", "cameraPanel", "Camera panel", "CameraPanelActive",
     ["camMoveSpeedSlider", "camZoomSpeedSlider", "camMouseSensitivitySlider", "camClampAngleSlider"]),
]
ROW_STEP = 56
# The language choice sits in the box's top right corner, beside the tabs' rows; its index is
# LanguageManager's choice (0 automatic, 1 Chinese, 2 English).
LANGUAGE_CHOICES = ["Automatic", "中文", "English"]


def language_choice(box, root):
    path = box + "/Language"
    return [
        text("Language caption", "Language", rect([1, 1], pivot=[1, 1], pos=(-214, -24), size=(150, 40)), size=20,
             align="MiddleRight", color=SOFT),
        dropdown("Language", path, rect([1, 1], pivot=[1, 1], pos=(-20, -24), size=(180, 40)), LANGUAGE_CHOICES,
                 [call("SetLanguage", target=root, component="Settings")]),
    ]


def settings_slider(name, path, rt, lo, hi, value, bindings):
    """A horizontal slider at `path`: a dark track, a blue fill up to the value, a round-cornered knob."""
    return obj(name, [rt, comp("Image", color=list(SLIDER_TRACK)),
                      comp("Slider", minValue=lo, maxValue=hi, value=value, fillRect=path + "/Fill",
                           handleRect=path + "/Handle", onValueChanged=bindings)], [
        image("Fill", comp("UiRect", anchorMin=[0, 0], anchorMax=[0.5, 1], sizeOffset=[0, 0]), FILL, raycast=False),
        image("Handle", rect([0.5, 0.5], size=(22, 34)), KNOB, raycast=False),
    ])


def dropdown(name, path, rt, options, bindings):
    return obj(name, [rt, comp("Image", color=list(FIELD)),
                      comp("Dropdown", options=[{"text": o} for o in options], captionText=path + "/Label",
                           itemHeight=34, onValueChanged=bindings)], [
        text("Label", options[0], stretch(), size=20),
        text("Arrow", "v", rect([1, 0.5], pivot=[1, 0.5], pos=(-10, 0), size=(24, 30)), size=18, color=SOFT),
    ])


def settings_row(field, k, panel_path, target):
    y = -20 - k * ROW_STEP
    caption_rt = rect([0, 1], pivot=[0, 1], pos=(30, y), size=(300, 44))
    control_rt = rect([0, 1], pivot=[0, 1], pos=(340, y - 4), size=(420, 36))
    if field == "Mute":
        return [button("Mute button", rect([0, 1], pivot=[0, 1], pos=(340, y), size=(200, 48)), "Mute",
                       [call("Mute", target=target, component="Settings")], color=ORANGE, size=24)]
    if field in CHOICES:
        caption, handler, options = CHOICES[field]
        name = caption
        control = dropdown(name, panel_path + "/" + name, control_rt, options,
                           [call(handler, target=target, component="Settings")])
    else:
        caption, handler, lo, hi, preset = SLIDERS[field]
        name = caption
        control = settings_slider(name, panel_path + "/" + name, control_rt, lo, hi, preset,
                         [call(handler, target=target, component="Settings")])
    return [text(caption + " caption", caption, caption_rt, size=22, align="MiddleLeft", color=SOFT), control]


def settings_menu():
    """The settings object: active wherever it is placed, so that the stored settings apply on the
    scene's first frame (and a fresh profile's reset runs before its first battle); its menu is a
    hidden child that the buttons open."""
    root = "@/" + SETTINGS
    menu = root + "/Settings menu"
    box = menu + "/Box"
    refs = {}
    panels = []
    for k, (tab, field, panel, handler, rows) in enumerate(TABS):
        path = box + "/" + panel
        refs[field] = path
        children = []
        for i, row in enumerate(rows):
            children += settings_row(row, i, path, root)
            if row in CHOICES:
                refs[row] = path + "/" + CHOICES[row][0]
            elif row in SLIDERS:
                refs[row] = path + "/" + SLIDERS[row][0]
        panels.append(obj(panel, [rect([0.5, 0], pivot=[0.5, 0], pos=(0, 96), size=(800, 356))], children,
                          active=k == 0))
    tabs = [button(tab + " tab", rect([0.5, 1], pivot=[0.5, 1], pos=(-300 + k * 200, -80), size=(190, 50)), tab,
                   [call(handler, target=root, component="Settings")], color=FIELD, size=24)
            for k, (tab, _field, _panel, handler, _rows) in enumerate(TABS)]
    refs["languageDropdown"] = box + "/Language"
    settings = comp("Settings", settingsMenu=menu, **refs)
    return obj(SETTINGS, [stretch(), settings], [
        obj("Settings menu", [stretch(), comp("Image", color=[0, 0, 0, 0.6]), comp("s")], [
            image("Box", rect([0.5, 0.5], size=(880, 600)), PANEL_DARK, children=[
                text("Title", "Settings", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -14), size=(600, 56)), size=40),
                *tabs,
                *panels,
                *language_choice(box, root),
                button("Settings close", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 24), size=(220, 58)), "Close",
                       [call("closeSettingsMenu", target=root, component="Settings")], color=ORANGE, size=28),
            ]),
        ], active=False),
    ])


def options_panel():
    """The simple options panel: music and effects volume, three quality toggles."""
    root = "@/" + OPTIONS_PANEL
    box = root + "/Box"

    def toggle(name, label, x, quality):
        # The button takes the click; the toggle under it shows the choice (the panel switches it).
        path = box + "/Quality/" + name + " button/" + name
        return obj(name + " button", [rect([0.5, 0.5], pos=(x, 0), size=(180, 56)), comp("Image", color=list(FIELD)),
                                      comp("Button", onClick=[call("SetQuality", target=root, component="OptionsMenu",
                                                                   argument=quality)])], [
            obj(name, [stretch(), comp("Toggle", graphic=path + "/Check", group=box + "/Quality")], [
                image("Check", comp("UiRect", anchorMin=[0, 0], anchorMax=[1, 0], sizeOffset=[0, 6]), FILL,
                      raycast=False),
            ]),
            text("Text", label, stretch(), size=24),
        ])

    def volume(name, caption, y, handler, label):
        return [
            text(caption, caption, rect([0.5, 0.5], pos=(-250, y), size=(200, 40)), size=26, align="MiddleLeft",
                 color=SOFT),
            settings_slider(name, box + "/" + name, rect([0.5, 0.5], pos=(40, y), size=(340, 34)), 0, 1, 0.75,
                   [call(handler, target=root, component="OptionsMenu")]),
            text(label, "75 %", rect([0.5, 0.5], pos=(280, y), size=(110, 40)), size=26),
        ]

    options = comp("OptionsMenu", mixer="Main", MusicSlider=box + "/Music slider", SfxSlider=box + "/Sfx slider",
                   musicVolText=box + "/Music value", sfxVolText=box + "/Sfx value", low=box + "/Quality/Low button/Low",
                   med=box + "/Quality/Medium button/Medium", high=box + "/Quality/High button/High", HideOnStart=False)
    return obj(OPTIONS_PANEL, [stretch(), comp("Image", color=[0, 0, 0, 0.6]), comp("CanvasGroup"), options], [
        image("Box", rect([0.5, 0.5], size=(760, 460)), PANEL_DARK, children=[
            text("Title", "Options", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -14), size=(600, 56)), size=40),
            *volume("Music slider", "Music", 100, "SetMusicLevel", "Music value"),
            *volume("Sfx slider", "Effects", 30, "SetSfxLevel", "Sfx value"),
            text("Quality caption", "Graphics", rect([0.5, 0.5], pos=(0, -45), size=(300, 36)), size=24, color=SOFT),
            obj("Quality", [rect([0.5, 0.5], pos=(0, -100), size=(600, 60)), comp("ToggleGroup")], [
                toggle("Low", "Low", -200, 0),
                toggle("Medium", "Medium", 0, 3),
                toggle("High", "High", 200, 5),
            ]),
            button("Options close", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 24), size=(220, 58)), "Close",
                   [set_active(root, False)], color=ORANGE, size=28),
        ]),
    ], active=False)


RATE_US = "Rate us"
STAR_OFF = (0.3, 0.3, 0.35, 1)
STAR_ON = (1, 0.8, 0.2, 1)


def rate_us():
    """The star rating dialog: five star buttons over five hidden lit stars, a thank-you note."""
    root = "@/" + RATE_US
    box = root + "/Box"

    def star(k):
        x = (k - 2) * 110
        return button("Star button %d" % (k + 1), rect([0.5, 0.5], pos=(x, 10), size=(96, 96)), "",
                      [call("StarRating", target=root, component="RateUs", argument=k + 1)], color=STAR_OFF,
                      children=[image("Star", rect([0.5, 0.5], size=(80, 80)), STAR_ON, sprite="ui/star",
                                      raycast=False, active=False)])

    rate = comp("RateUs", Stars=[box + "/Stars/Star button %d/Star" % (k + 1) for k in range(5)],
                messageText=box + "/Message", ThanksDialogue=box + "/Thanks",
                storePage="https://store.example/app/", applicationId="castlebattle")
    return obj(RATE_US, [stretch(), comp("Image", color=[0, 0, 0, 0.6]), rate, comp("Areyousure")], [
        image("Box", rect([0.5, 0.5], size=(720, 420)), PANEL_DARK, children=[
            text("Title", "Rate Castle Battle", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -14), size=(600, 56)), size=38),
            text("Message", "Do you enjoy the game? Tap a star.", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -76),
                                                                      size=(640, 70)), size=24, color=SOFT),
            obj("Stars", [rect([0.5, 0.5], pos=(0, -10), size=(600, 100))], [star(k) for k in range(5)]),
            text("Thanks", "Thank you for your rating!", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 96), size=(600, 40)),
                 size=26, color=STAR_ON, active=False),
            button("Rate us close", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 24), size=(220, 58)), "Close",
                   [set_active(root, False)], color=ORANGE, size=28),
        ]),
    ], active=False)


# ---------------------------------------------------------------------------
# Chests
# ---------------------------------------------------------------------------

# The two chests of the menu: (panel name, title, chest size). A chest of size T gives T card
# rewards, then coins; the victory chest comes after five wins and is the bigger one.
VICTORY_CHEST = ("Victory chest panel", "Victory chest", 2)
FREE_CHEST = ("Free chest panel", "Free chest", 1)
VICTORIES_TO_OPEN = 5
FREE_CHEST_HOURS = 4
BONUS_CHEST = "Bonus chest"
BONUS_COINS = 50  # credited by each opening of the bonus chest

CHEST_WOOD = (0.55, 0.33, 0.15, 1)
GREEN = (0.2, 0.55, 0.25, 1)
DOUBLE = (0.75, 0.45, 0.1, 1)
NIGHT = (0.05, 0.07, 0.12, 0.96)


def chest_panel(name, title, size):
    """The chest panel (CardChest) at "@/<name>": the card presentation, the coin presentation,
    the running counter, the reward's position and the OK, double and next buttons."""
    root = "@/" + name
    box = root + "/Box"
    card = box + "/CharacterCard"
    coins = box + "/CoinsCard"
    fields = dict(
        AvatarImg=card + "/Avatar", Chesttype=size, cardNameText=card + "/Name",
        reaminigRewardsText=box + "/Position", cardLevelText=card + "/Level", cardNeededText=card + "/Needed",
        cardsFoundText=box + "/Counter", FillBar=card + "/Fill bar", Hint=card + "/Hint", CharacterCard=card,
        CoinsCard=coins, TotalCashText=coins + "/Total", TotalCashText2=coins + "/Total after",
        highlightCash=coins + "/Highlight", Cashtogive=100, nextbtn=box + "/Next button", OkBtn=box + "/OK button",
        DoubleBtn=box + "/Double button", OkBtnText=box + "/OK button/Text", DoubleText=box + "/Double button/Text")
    return obj(name, [stretch(), comp("CardChest", **fields)], [
        image("Backdrop", stretch(), (0, 0, 0, 0.7)),
        image("Box", rect([0.5, 0.5], size=(600, 500)), NIGHT, children=[
            text("Title", title, rect([0.5, 1], pivot=[0.5, 1], pos=(0, -14), size=(420, 44)), size=34, color=GOLD),
            text("Position", "", rect([1, 1], pivot=[1, 1], pos=(-20, -20), size=(110, 34)), size=24,
                 align="MiddleRight", color=(0.8, 0.8, 0.85, 1)),
            obj("CharacterCard", [rect([0.5, 0.5], pos=(0, 40), size=(320, 250))], [
                image("Avatar", rect([0.5, 1], pivot=[0.5, 1], size=(140, 130)), raycast=False),
                text("Name", "", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -134), size=(300, 30)), size=24),
                text("Level", "", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -166), size=(300, 24)), size=18,
                     color=(0.8, 0.8, 0.85, 1)),
                image("Fill frame", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 8), size=(280, 28)), (0.1, 0.1, 0.1, 1),
                      raycast=False),
                image("Fill bar", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 11), size=(274, 22)), (0.3, 0.7, 1, 1),
                      raycast=False, imageType="Filled", fillMethod="Horizontal", fillOrigin=0, fillAmount=0),
                text("Needed", "", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 10), size=(274, 24)), size=17),
                text("Hint", "Ready to upgrade!", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 40), size=(274, 24)),
                     size=17, color=(0.4, 1, 0.4, 1), active=False),
            ], active=False),
            obj("CoinsCard", [rect([0.5, 0.5], pos=(0, 40), size=(320, 250))], [
                image("Icon", rect([0.5, 1], pivot=[0.5, 1], size=(120, 120)), GOLD, sprite="ui/gold",
                      raycast=False),
                image("Highlight", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 56), size=(300, 40)), (1, 0.9, 0.3, 0.3),
                      raycast=False, active=False),
                text("Total", "", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 60), size=(300, 32)), size=24),
                text("Total after", "", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 22), size=(300, 32)), size=24,
                     color=GOLD),
            ], active=False),
            text("Counter", "", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 96), size=(300, 44)), size=34),
            button("OK button", rect([0.5, 0], pivot=[1, 0], pos=(-10, 26), size=(220, 60)), "下一个",
                   [call("OK", target=root, component="CardChest")], color=GREEN, size=26, active=False),
            button("Double button", rect([0.5, 0], pivot=[0, 0], pos=(10, 26), size=(220, 60)), "双倍领取",
                   [call("doubleOK", target=root, component="CardChest")], color=DOUBLE, size=26, active=False),
            button("Next button", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 26), size=(220, 60)), "Next",
                   [call("Get", target=root, component="CardChest")], color=GREEN, size=26, active=False),
        ]),
    ], active=False)


def chest_controllers():
    available = {
        "parameters": {"available": "bool"},
        "states": [{"name": "Idle", "length": 1.0}, {"name": "Available", "length": 0.8}],
        "defaultState": "Idle",
        "transitions": [
            {"from": "Idle", "to": "Available", "conditions": [{"parameter": "available", "is": True}]},
            {"from": "Available", "to": "Idle", "conditions": [{"parameter": "available", "is": False}]},
        ],
    }
    pulse = {"parameters": {}, "states": [{"name": "Pulse", "length": 0.8}], "defaultState": "Pulse",
             "transitions": []}
    return available, pulse


def victory_chest():
    """The victory chest button on the menu's right, with its win bar; the scene wires its panel."""
    root = "@/Victory chest"
    available, _ = chest_controllers()
    return obj("Victory chest", [
        rect([1, 1], pivot=[1, 1], pos=(-20, -96), size=(320, 170)),
        comp("VictoryChest", ChestBtn=root + "/Chest button", victoryProgressText=root + "/Bar back/Progress",
             VictoryToOpen=VICTORIES_TO_OPEN, victoryFillBar=root + "/Bar back/Bar"),
    ], [
        obj("Chest button", [
            stretch(), comp("Image", color=[0.16, 0.2, 0.3, 0.95]),
            comp("Button", tintTarget=root + "/Chest button",
                 onClick=[call("OpenChest", target=root, component="VictoryChest")]),
            comp("Animator", controller=available),
        ], [
            image("Chest", rect([0, 0.5], pivot=[0, 0.5], pos=(14, 0), size=(96, 96)), CHEST_WOOD,
                  sprite="ui/chest", raycast=False),
            text("Title", "Victory chest", rect([0, 1], pivot=[0, 1], pos=(124, -14), size=(186, 34)), size=24,
                 align="MiddleLeft", color=GOLD),
            text("Caption", "Win %d battles" % VICTORIES_TO_OPEN,
                 rect([0, 1], pivot=[0, 1], pos=(124, -50), size=(186, 28)), size=18, align="MiddleLeft",
                 color=(0.8, 0.8, 0.85, 1)),
        ]),
        image("Bar back", rect([0, 0], pivot=[0, 0], pos=(124, 24), size=(180, 34)), (0.08, 0.08, 0.1, 1),
              raycast=False, children=[
                  obj("Bar", [
                      comp("UiRect", anchorMin=[0, 0], anchorMax=[1, 1], sizeOffset=[-6, -6]),
                      comp("Image", color=[1, 0.7, 0.15, 1], takesPointer=False, imageType="Filled",
                           fillMethod="Horizontal", fillOrigin=0, fillAmount=0),
                  ]),
                  text("Progress", "0 / %d" % VICTORIES_TO_OPEN, stretch(), size=20),
              ]),
    ])


def free_chest():
    """The free chest button under the victory chest, with its countdown; the scene wires its panel."""
    root = "@/Free chest"
    _, pulse = chest_controllers()
    return obj("Free chest", [
        rect([1, 1], pivot=[1, 1], pos=(-20, -282), size=(320, 170)),
        comp("FreeChest", ChestBtn=root + "/Chest button", timeText=root + "/Chest button/Time",
             TimeToOpen=FREE_CHEST_HOURS * 3600 * 1000, Highlight=root + "/Chest button/Ready",
             HighlightChest=root + "/Chest button/Chest"),
    ], [
        obj("Chest button", [
            stretch(), comp("Image", color=[0.16, 0.2, 0.3, 0.95]),
            comp("Button", tintTarget=root + "/Chest button",
                 onClick=[call("OpenChest", target=root, component="FreeChest")]),
            comp("Animator", controller=pulse),
        ], [
            obj("Chest", [
                rect([0, 0.5], pivot=[0, 0.5], pos=(14, 0), size=(96, 96)),
                comp("Image", color=[0.35, 0.55, 0.85, 1], sprite="ui/chest", takesPointer=False),
                comp("Outline", effectColor=[1, 0.85, 0.2, 1], effectDistance=[4, -4]),
            ]),
            text("Title", "Free chest", rect([0, 1], pivot=[0, 1], pos=(124, -14), size=(186, 34)), size=24,
                 align="MiddleLeft", color=GOLD),
            text("Caption", "Every %d hours" % FREE_CHEST_HOURS,
                 rect([0, 1], pivot=[0, 1], pos=(124, -50), size=(186, 28)), size=18, align="MiddleLeft",
                 color=(0.8, 0.8, 0.85, 1)),
            text("Time", "", rect([0, 0], pivot=[0, 0], pos=(124, 24), size=(186, 34)), size=22,
                 align="MiddleLeft"),
            image("Ready", rect([1, 1], pivot=[1, 1], pos=(-8, -8), size=(58, 26)), (0.2, 0.65, 0.3, 1),
                  raycast=False, children=[text("Text", "Open!", stretch(), size=16)]),
        ]),
    ])


def bonus_chest():
    """The bonus chest the statistics page brings out: tapped open, bar drained tap by tap."""
    root = "@/" + BONUS_CHEST
    return obj(BONUS_CHEST, [
        rect([0, 0], pivot=[0, 0], pos=(20, 20), size=(220, 236)),
        comp("Image", color=[0.05, 0.07, 0.12, 0.85], takesPointer=False),
        comp("BaoXiang", coin=root + "/coin", coinReward=BONUS_COINS, coinText=root + "/coin/Amount"),
    ], [
        text("Title", "Bonus chest", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -6), size=(200, 28)), size=20,
             color=GOLD),
        image("bx", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -36), size=(110, 90)), CHEST_WOOD, sprite="ui/chest",
              raycast=False),
        image("bxk", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -36), size=(110, 90)), (1, 0.85, 0.35, 1),
              sprite="ui/chest-open", raycast=False, active=False),
        obj("coin", [rect([0.5, 1], pivot=[0.5, 1], pos=(0, -46), size=(160, 84))], [
            image("Icon", rect([0, 0.5], pivot=[0, 0.5], size=(60, 60)), GOLD, sprite="ui/gold", raycast=False),
            text("Amount", "", rect([1, 0.5], pivot=[1, 0.5], size=(96, 50)), size=34, align="MiddleLeft",
                 color=GOLD),
        ], active=False),
        image("jdt", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 76), size=(180, 18)), (0.08, 0.08, 0.1, 1),
              raycast=False, children=[
                  obj("mask", [
                      comp("UiRect", anchorMin=[0, 0], anchorMax=[1, 1], sizeOffset=[-4, -4]),
                      comp("Image", color=[1, 0.7, 0.15, 1], takesPointer=False, imageType="Filled",
                           fillMethod="Horizontal", fillOrigin=0, fillAmount=1),
                  ]),
              ]),
        button("Button", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 12), size=(180, 56)), "Tap!", [], color=GREEN,
               size=26, children=[
                   image("sp", rect([1, 0.5], pivot=[1, 0.5], pos=(-8, 0), size=(40, 40)), (0.9, 0.3, 0.3, 1),
                         sprite="ui/video", raycast=False, active=False, children=[
                             text("Text", "AD", stretch(), size=16)]),
               ]),
    ], active=False)


# ---------------------------------------------------------------------------
# Achievements
# ---------------------------------------------------------------------------

KILL, PLAY, WIN = 0, 1, 2
XP, COINS, CARD = 0, 1, 2

# The achievements in id order: (kind, unit type key or None, goal, reward kind, amount,
# card unit type key for a card reward). The first ones come within the first campaign levels
# (militia of spearmen and knights), the last ones with a long campaign.
ACHIEVEMENTS = [
    (WIN, None, 3, COINS, 200, None),
    (KILL, "spearman", 20, XP, 60, None),
    (PLAY, "knight", 20, CARD, 10, "archer"),
    (KILL, "knight", 25, COINS, 300, None),
    (PLAY, "archer", 15, XP, 80, None),
    (WIN, None, 10, CARD, 15, "paladin"),
    (PLAY, "lancer", 20, COINS, 400, None),
    (KILL, "archer", 30, CARD, 10, "wizard"),
    (PLAY, "wizard", 10, XP, 120, None),
    (KILL, "lancer", 15, COINS, 600, None),
    (WIN, None, 25, CARD, 5, "dragon"),
    (KILL, "paladin", 10, XP, 200, None),
    (PLAY, "paladin", 10, CARD, 10, "berserker"),
    (WIN, None, 50, COINS, 3000, None),
]
ACHIEVEMENTS_PANEL = "Achievements"
ACHIEVEMENTS_BUTTON = "Achievements button"
ENTRY_HEIGHT = 112
ENTRY_GAP = 10
LIST_VIEW = (1040, 470)


def tinted(button_obj, path):
    """The button greys out while it cannot be pressed: its own picture takes the state's tint."""
    next(c for c in button_obj["components"] if c["type"] == "Button")["tintTarget"] = path
    return button_obj


def achievement_entry(a):
    kind, target, goal, reward, amount, card = ACHIEVEMENTS[a]
    name = "Achievement %d" % (a + 1)
    path = "@/%s/Box/Scroll/Viewport/Content/%s" % (ACHIEVEMENTS_PANEL, name)
    fields = dict(
        Achievmentid=a, mAchievementType=kind, maxAchievements=goal, TargetId=UNIT_IDS[target] if target else 0,
        rewardnameText=path + "/Reward/Name", MissionObjectiveText=path + "/Objective",
        RemainingText=path + "/Bar back/Progress", RewardText=path + "/Reward/Amount", TargetImg=path + "/Target",
        TargetText=path + "/Target/Caption", rewardImage=path + "/Reward/Picture", ClaimBtn=path + "/Claim button",
        tick=path + "/Claimed", xpImg="ui/xp", moneyImg="ui/gold", WinImg="ui/trophy", mRewardType=reward,
        rewardId=UNIT_IDS[card] if card else 0, rewardCount=amount, normalColor=[0.3, 0.3, 0.35, 1],
        highlightColor=[1, 0.8, 0.2, 1], FillBar=path + "/Bar back/Bar", MissionNumberText=path + "/Number",
        _Rewardbox="@/%s/RewardBox" % ACHIEVEMENTS_PANEL)
    reward_colour = {XP: (0.4, 0.8, 1, 1), COINS: GOLD, CARD: (1, 1, 1, 1)}[reward]
    target_colour = GOLD if kind == WIN else (1, 1, 1, 1)
    return obj(name, [
        rect([0.5, 1], pivot=[0.5, 1], pos=(0, -(ENTRY_GAP + a * (ENTRY_HEIGHT + ENTRY_GAP))),
             size=(LIST_VIEW[0] - 30, ENTRY_HEIGHT)),
        comp("Image", color=[1, 0.98, 0.92, 1], takesPointer=False),
        comp("Outline", effectColor=[0.3, 0.3, 0.35, 1], effectDistance=[3, -3]),
        comp("Achievement", **fields),
    ], [
        ink_text("Number", "", rect([0, 0.5], pivot=[0, 0.5], pos=(14, 0), size=(100, 40)), size=22,
                 align="MiddleLeft"),
        image("Target", rect([0, 0.5], pivot=[0, 0.5], pos=(120, 8), size=(76, 76)), target_colour, raycast=False,
              children=[
                  ink_text("Caption", "", rect([0.5, 0], pivot=[0.5, 1], pos=(0, -2), size=(100, 22)), size=16,
                           color=(0.6, 0.25, 0.1, 1)),
              ]),
        ink_text("Objective", "", rect([0, 1], pivot=[0, 1], pos=(216, -12), size=(440, 36)), size=24,
                 align="MiddleLeft"),
        image("Bar back", rect([0, 0], pivot=[0, 0], pos=(216, 18), size=(420, 32)), (0.25, 0.2, 0.15, 1),
              raycast=False, children=[
                  obj("Bar", [
                      comp("UiRect", anchorMin=[0, 0], anchorMax=[1, 1], sizeOffset=[-6, -6]),
                      comp("Image", color=[0.3, 0.75, 0.3, 1], takesPointer=False, imageType="Filled",
                           fillMethod="Horizontal", fillOrigin=0, fillAmount=0),
                  ]),
                  text("Progress", "", stretch(), size=20),
              ]),
        obj("Reward", [rect([1, 0.5], pivot=[1, 0.5], pos=(-200, 0), size=(150, 100))], [
            image("Picture", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -4), size=(56, 56)), reward_colour,
                  raycast=False),
            ink_text("Name", "", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 22), size=(150, 20)), size=16,
                     color=(0.45, 0.38, 0.3, 1)),
            ink_text("Amount", "", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 0), size=(150, 24)), size=20,
                     color=(0.6, 0.3, 0.05, 1)),
        ]),
        tinted(button("Claim button", rect([1, 0.5], pivot=[1, 0.5], pos=(-20, 0), size=(160, 56)), "Claim",
                      [call("Claim", target=path, component="Achievement")], color=GREEN, size=24),
               path + "/Claim button"),
        image("Claimed", rect([1, 0.5], pivot=[1, 0.5], pos=(-20, 0), size=(160, 56)), (0.15, 0.5, 0.2, 0.35),
              raycast=False, active=False, children=[
                  ink_text("Text", "Claimed", stretch(), size=24, color=(0.1, 0.4, 0.15, 1)),
              ]),
    ])


def achievements_panel():
    root = "@/" + ACHIEVEMENTS_PANEL
    box = root + "/Box"
    count = len(ACHIEVEMENTS)
    height = ENTRY_GAP + count * (ENTRY_HEIGHT + ENTRY_GAP)
    viewport = obj("Viewport", [
        stretch(),
        comp("Image", color=[0.85, 0.78, 0.62, 1]),  # takes the pointer, so the list can be dragged
        comp("ClipRect"),
    ], [
        obj("Content", [rect([0.5, 1], pivot=[0.5, 1], size=(LIST_VIEW[0], height))],
            [achievement_entry(a) for a in range(count)]),
    ])
    return obj(ACHIEVEMENTS_PANEL, [stretch(), comp("AchievementsC")], [
        image("Backdrop", stretch(), (0, 0, 0, 0.7)),
        image("Box", rect([0.5, 0.5], size=(1100, 640)), PARCHMENT, children=[
            ink_text("Title", "Achievements", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -16), size=(700, 50)), size=40),
            ink_text("Subtitle", "Reach a goal, then claim its reward once.",
                     rect([0.5, 1], pivot=[0.5, 1], pos=(0, -64), size=(900, 28)), size=20,
                     color=(0.45, 0.38, 0.3, 1)),
            obj("Scroll", [
                rect([0.5, 0.5], pos=(0, -4), size=LIST_VIEW),
                comp("ScrollView", content=box + "/Scroll/Viewport/Content", viewport=box + "/Scroll/Viewport",
                     horizontal=False, vertical=True, scrollSensitivity=40),
            ], [viewport]),
            button("Achievements close", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 14), size=(200, 52)), "Close",
                   [set_active(root, False)], color=ORANGE,
                   size=28),
        ]),
        full_reward_box(root + "/RewardBox"),
    ], active=False)


def achievements_button():
    """The menu's achievements button with its claimed-count badge; the scene wires the panel."""
    root = "@/" + ACHIEVEMENTS_BUTTON
    return obj(ACHIEVEMENTS_BUTTON, [
        rect([0, 1], pivot=[0, 1], pos=(20, -324), size=(300, 56)),
        comp("Image", color=[0.18, 0.22, 0.3, 0.95]),
        comp("Button", tintTarget=root, onClick=[call("OpenAchievemnts", target=root,
                                                      component="AchievementNotification")]),
        comp("AchievementNotification", notificationText=root + "/Badge/Text", TotalAchievements=len(ACHIEVEMENTS)),
    ], [
        text("Text", "Achievements", rect([0, 0.5], pivot=[0, 0.5], pos=(16, 0), size=(180, 40)), size=24,
             align="MiddleLeft"),
        image("Badge", rect([1, 0.5], pivot=[1, 0.5], pos=(-8, 0), size=(92, 40)), (0.85, 0.55, 0.2, 1),
              raycast=False, children=[
                  text("Text", "0 / %d" % len(ACHIEVEMENTS), stretch(), size=20),
              ]),
    ])


def full_reward_box(path):
    """The battle's reward box layout at `path`, with its double and next buttons."""
    box = copy.deepcopy(battle.reward_box())

    def rebase(v):
        if isinstance(v, str) and v.startswith("@/Canvas/RewardBox"):
            return path + v[len("@/Canvas/RewardBox"):]
        if isinstance(v, list):
            return [rebase(x) for x in v]
        if isinstance(v, dict):
            return {k: rebase(x) for k, x in v.items()}
        return v

    return rebase(box)


# ---------------------------------------------------------------------------
# Player statistics
# ---------------------------------------------------------------------------

STATS = "Statistics"
PLAYER_CARD = "Player card"
# The avatar choices: the pictures of our own unit models.
AVATARS = ["avatars/knight", "avatars/archer", "avatars/wizard", "avatars/paladin", "avatars/lancer",
           "avatars/dragon"]
RANK_BADGES = [("ranks/none", (0.45, 0.45, 0.5, 1)), ("ranks/bronze", (0.8, 0.5, 0.25, 1)),
               ("ranks/silver", (0.8, 0.82, 0.88, 1)), ("ranks/gold", (1, 0.8, 0.2, 1))]
FIGURES = [
    ("levelsCompletedText", "Levels completed"),
    ("mostKillsText", "Most kills in a battle"),
    ("totalKillsText", "Total kills"),
    ("roundsPlayedText", "Battles played"),
    ("KDAText", "Kills per battle"),
    ("timePlayedText", "Time played"),
]
AVATAR_STEP = 110


def player_card():
    """The menu's player card: avatar, name and rank, opening the statistics page. The scene wires
    its parts into the page's StatsManager and its button to the page."""
    root = "@/" + PLAYER_CARD
    return obj(PLAYER_CARD, [
        rect([0, 1], pivot=[0, 1], pos=(20, -216), size=(300, 96)),
        comp("Image", color=[0.18, 0.22, 0.3, 0.95]),
        comp("Button", tintTarget=root),  # the scene binds it to the statistics page
    ], [
        image("Avatar", rect([0, 0.5], pivot=[0, 0.5], pos=(10, 0), size=(76, 76)), raycast=False,
              sprite=AVATARS[0]),
        text("Name", "", rect([0, 1], pivot=[0, 1], pos=(98, -10), size=(190, 32)), size=24, align="MiddleLeft"),
        text("Rank", "", rect([0, 0], pivot=[0, 0], pos=(98, 34), size=(190, 26)), size=20, align="MiddleLeft",
             color=GOLD),
        text("Caption", "Player profile", rect([0, 0], pivot=[0, 0], pos=(98, 8), size=(190, 24)), size=16,
             align="MiddleLeft", color=(0.7, 0.7, 0.75, 1)),
    ])


def statistics_page():
    root = "@/" + STATS
    box = root + "/StatsBox/Box"
    change = root + "/StatsBox/Change name box"
    figures = box + "/Figures"
    fields = dict(
        profileImage1=box + "/Avatar frame/Avatar", rankImage=box + "/Rank/Badge", nameText1=box + "/Name",
        rankText2=box + "/Rank/Rank", rankingText=box + "/Rank/Rating", NameInput=change + "/Box/Field",
        avatars=AVATARS, rankSprites=[b[0] for b in RANK_BADGES], rankColors=[list(b[1]) for b in RANK_BADGES],
        avatarBorders=[box + "/Avatars/Avatar %d" % (k + 1) for k in range(len(AVATARS))],
        StatsBox=root + "/StatsBox", ChangenameBox=change)
    for field, _ in FIGURES:
        fields[field] = figures + "/" + field + "/Value"
    figure_rows = []
    for k, (field, caption) in enumerate(FIGURES):
        col, row = k % 2, k // 2
        figure_rows.append(image(field, rect([0, 1], pivot=[0, 1], pos=(col * 440, -row * 64), size=(420, 54)),
                                 (1, 0.98, 0.92, 1), raycast=False, children=[
            ink_text("Caption", caption, rect([0, 0.5], pivot=[0, 0.5], pos=(16, 0), size=(250, 40)), size=22,
                     align="MiddleLeft", color=(0.45, 0.38, 0.3, 1)),
            ink_text("Value", "", rect([1, 0.5], pivot=[1, 0.5], pos=(-16, 0), size=(160, 40)), size=26,
                     align="MiddleRight", color=(0.6, 0.25, 0.1, 1)),
        ]))
    avatar_choices = []
    for k, sprite in enumerate(AVATARS):
        avatar_choices.append(obj("Avatar %d" % (k + 1), [
            rect([0, 0.5], pivot=[0, 0.5], pos=(k * AVATAR_STEP, 0), size=(96, 96)),
            comp("Image", color=[1, 1, 1, 1]),
            comp("Button", onClick=[call("SelectAvatar", target=root, component="StatsManager", argument=k)]),
        ], [
            image("Picture", rect([0.5, 0.5], size=(84, 84)), (1, 1, 1, 1), sprite=sprite, raycast=False),
        ]))
    rank_badge_colour = RANK_BADGES[0][1]
    page = obj("StatsBox", [stretch()], [
        image("Backdrop", stretch(), (0, 0, 0, 0.7)),
        image("Box", rect([0.5, 0.5], size=(1000, 640)), PARCHMENT, children=[
            ink_text("Title", "Player profile", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -14), size=(600, 48)),
                     size=38),
            image("Avatar frame", rect([0, 1], pivot=[0, 1], pos=(50, -70), size=(150, 150)), (0.25, 0.2, 0.15, 1),
                  raycast=False, children=[
                      image("Avatar", rect([0.5, 0.5], size=(136, 136)), raycast=False, sprite=AVATARS[0]),
                  ]),
            ink_text("Name caption", "Name", rect([0, 1], pivot=[0, 1], pos=(230, -76), size=(300, 26)), size=20,
                     align="MiddleLeft", color=(0.45, 0.38, 0.3, 1)),
            ink_text("Name", "", rect([0, 1], pivot=[0, 1], pos=(230, -104), size=(330, 44)), size=32,
                     align="MiddleLeft"),
            button("Change name button", rect([0, 1], pivot=[0, 1], pos=(230, -160), size=(200, 48)), "Change name",
                   [call("ChangeName", target=root, component="StatsManager")], color=ORANGE, size=22),
            obj("Rank", [rect([1, 1], pivot=[1, 1], pos=(-50, -70), size=(330, 150))], [
                image("Badge", rect([0, 0.5], pivot=[0, 0.5], size=(120, 120)), rank_badge_colour, raycast=False,
                      sprite=RANK_BADGES[0][0]),
                ink_text("Rank", "", rect([0, 0.5], pivot=[0, 0.5], pos=(136, 22), size=(194, 40)), size=28,
                         align="MiddleLeft"),
                ink_text("Rating", "", rect([0, 0.5], pivot=[0, 0.5], pos=(136, -22), size=(194, 34)), size=24,
                         align="MiddleLeft", color=(0.6, 0.25, 0.1, 1)),
            ]),
            obj("Figures", [rect([0.5, 1], pivot=[0.5, 1], pos=(0, -240), size=(860, 190))], figure_rows),
            ink_text("Avatars caption", "Choose your avatar",
                     rect([0, 0], pivot=[0, 0], pos=(70, 186), size=(400, 28)), size=22, align="MiddleLeft",
                     color=(0.45, 0.38, 0.3, 1)),
            obj("Avatars", [rect([0, 0], pivot=[0, 0], pos=(70, 84), size=(AVATAR_STEP * len(AVATARS), 96))],
                avatar_choices),
            button("Statistics close", rect([1, 0], pivot=[1, 0], pos=(-40, 24), size=(180, 52)), "Close",
                   [set_active(root + "/StatsBox", False)],
                   color=ORANGE, size=26),
        ]),
        obj("Change name box", [stretch()], [
            image("Backdrop", stretch(), (0, 0, 0, 0.6)),
            image("Box", rect([0.5, 0.5], size=(560, 260)), NIGHT, children=[
                text("Title", "Your name", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -16), size=(400, 40)), size=30,
                     color=GOLD),
                obj("Field", [
                    rect([0.5, 0.5], pos=(0, 10), size=(460, 60)),
                    comp("Image", color=[1, 1, 1, 1]),
                    comp("InputField", characterLimit=16, textComponent=change + "/Box/Field/Text",
                         placeholder=change + "/Box/Field/Placeholder"),
                ], [
                    ink_text("Text", "", rect([0, 0], anchor_max=[1, 1], pos=(0, 0), size=(-24, 0)), size=28,
                             align="MiddleLeft"),
                    ink_text("Placeholder", "Type a name", rect([0, 0], anchor_max=[1, 1], pos=(0, 0), size=(-24, 0)),
                             size=28, align="MiddleLeft", color=(0.6, 0.6, 0.6, 1)),
                ]),
                button("Save name button", rect([0.5, 0], pivot=[1, 0], pos=(-10, 20), size=(200, 56)), "OK",
                       [call("SaveName", target=root, component="StatsManager"), set_active(change, False)],
                       color=GREEN, size=26),
                button("Cancel name button", rect([0.5, 0], pivot=[0, 0], pos=(10, 20), size=(200, 56)), "Cancel",
                       [set_active(change, False)],
                       color=(0.35, 0.35, 0.4, 1), size=26),
            ]),
        ], active=False),
    ], active=False)
    return obj(STATS, [stretch(), comp("StatsManager", **fields)], [page])


# ---------------------------------------------------------------------------
# Output
# ---------------------------------------------------------------------------


def all_files():
    return {
        "templates/menus/experience.json": experience_display(),
        "templates/menus/xp-track.json": track_panel(),
        "templates/menus/daily-reward.json": daily_panel(),
        "templates/menus/options.json": options_panel(),
        "templates/menus/settings.json": settings_menu(),
        "templates/menus/rate-us.json": rate_us(),
        "templates/menus/victory-chest.json": victory_chest(),
        "templates/menus/free-chest.json": free_chest(),
        "templates/menus/victory-chest-panel.json": chest_panel(*VICTORY_CHEST),
        "templates/menus/free-chest-panel.json": chest_panel(*FREE_CHEST),
        "templates/menus/bonus-chest.json": bonus_chest(),
        "templates/menus/achievements.json": achievements_panel(),
        "templates/menus/achievements-button.json": achievements_button(),
        "templates/menus/player-card.json": player_card(),
        "templates/menus/statistics.json": statistics_page(),
    }


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--check", action="store_true", help="only check that the templates match this script")
    args = ap.parse_args()
    return battle.sync(all_files(), args.check, "scripts/make_menu_panels.py", "templates")


if __name__ == "__main__":
    sys.exit(main())
