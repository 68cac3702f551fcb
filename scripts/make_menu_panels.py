#!/usr/bin/env python3
"""Writes the main menu's progression panels as templates: the experience
display, the experience reward track, and the daily-reward panel with the
reward box it hands its rewards out through.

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
# types from 7 plus the cards of every level reached, so listing one always-available type on
# level 1 and each locked type once keeps that count true.
TRACK = [
    ["berserker"],  # level 1: the last of the always-available types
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


def trigger_controller(trigger, length=0.3):
    """A state machine with a one-shot state played by `trigger`."""
    return {
        "parameters": {trigger: "trigger"},
        "states": [{"name": "Idle", "length": 1.0}, {"name": trigger, "length": length, "loop": False}],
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
    box = copy.deepcopy(battle.reward_box())

    def rebase(v):
        if isinstance(v, str) and v.startswith("@/Canvas/RewardBox"):
            return path + v[len("@/Canvas/RewardBox"):]
        if isinstance(v, list):
            return [rebase(x) for x in v]
        if isinstance(v, dict):
            return {k: rebase(x) for k, x in v.items()}
        return v

    box = rebase(box)
    fields = next(c for c in box["components"] if c["type"] == "RewardBox")
    del fields["DoubleBtn"], fields["nextBtn"]
    panel = next(c for c in box["children"] if c["name"] == "Panel")
    panel["children"] = [c for c in panel["children"] if c["name"] not in ("Double button", "Next button")]
    ok = next(c for c in panel["children"] if c["name"] == "OK button")
    layout = next(c for c in ok["components"] if c["type"] == "UiRect")
    layout.update(pivot=[0.5, 0], offset=[0, 24])
    return box


# ---------------------------------------------------------------------------
# Output
# ---------------------------------------------------------------------------


def all_files():
    return {
        "templates/menus/experience.json": experience_display(),
        "templates/menus/xp-track.json": track_panel(),
        "templates/menus/daily-reward.json": daily_panel(),
    }


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--check", action="store_true", help="only check that the templates match this script")
    args = ap.parse_args()
    return battle.sync(all_files(), args.check, "scripts/make_menu_panels.py", "templates")


if __name__ == "__main__":
    sys.exit(main())
