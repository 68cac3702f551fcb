#!/usr/bin/env python3
"""Writes the two-player battle's content: the player object template (both match
components, a network identity, castles "0" and "1", the inactive "Camera"), the
networked unit templates of the deck, the networked arrow and effects, the unit
button and kill label, and the match scene (scenes/match.json) with its field,
flags, network hub, connection menu and interface.

The files it writes are committed; change the tables here and run it again
rather than editing the output by hand:

    python3 scripts/make_match_content.py            # writes into assets/
    python3 scripts/make_match_content.py --check    # fails when assets/ is stale

Layout of the field: the ground is 200 x 140 units around the origin, split at
x = 0. The host's player object stands at x = -70 (turned to face +x), the other
player's at x = +70; each player's castles stand 25 units either side of it.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_battle_content as battle  # noqa: E402  (the shared JSON helpers and the unit table)

obj, comp, particles = battle.obj, battle.comp, battle.particles
rect, stretch, text, image, button, call = battle.rect, battle.stretch, battle.text, battle.image, battle.button, battle.call

# ---------------------------------------------------------------------------
# Match rules (the values the player object template carries)
# ---------------------------------------------------------------------------

START_X = 70.0
CASTLE_Z = 25.0
CASTLE_LIVES = 100  # per castle, two per player
START_GOLD = 120
MAX_GOLD = 200
ADD_GOLD = 10
ADD_GOLD_TIME = 1.5
BOMB_LOADING_SPEED = 0.05  # 20 s to a full charge
BOMB_RANGE = 20

# The deck: keys of the single-player roster; the unit values come from its table.
DECK = ["knight", "archer", "lancer", "paladin", "crossbowman", "berserker"]

# Network asset ids: the player object, effects and arrow, then the units in deck order.
ASSET_PLAYER = 1
ASSET_ARROW = 2
ASSET_DEATH = 3
ASSET_NEW_UNIT = 4
ASSET_EXPLOSION = 5
ASSET_FIRST_UNIT = 10

ROWS = {row[0]: row for row in battle.UNITS}
MODELS = {"knight": "swordsman", "archer": "archer", "lancer": "lancer", "paladin": "heavy",
          "crossbowman": "archer", "berserker": "axeman"}

# ---------------------------------------------------------------------------
# Templates
# ---------------------------------------------------------------------------


def unit_path(key):
    return "templates/match/units/%s.json" % key


def networked_effect(name, asset, source, lifetime):
    """A copy of a single-player effect that the host spawns and removes."""
    effect = dict(battle.effect_templates()[source])
    effect["name"] = name
    comps = [c for c in effect["components"] if c["type"] != "DeleteParticles"]
    effect["components"] = [comp("NetEntity", assetId=asset)] + comps + [comp("NetLifetime", lifetime=lifetime)]
    return effect


def arrow_template():
    return obj("Arrow", [
        comp("NetEntity", assetId=ASSET_ARROW),
        comp("Rigidbody", mass=0.7, drag=0.0, angularDrag=0.05, useGravity=True),
        comp("Drawable", shape="arrow"),
        comp("NetLifetime", lifetime=3.0),
    ])


def unit_template(slot, key):
    _, name, hp, dps, rng, spd, price, gold, aspd, rad, engage, reach, cycle, kind, extra = ROWS[key]
    archer = kind == "archer"
    height = 2.0 if rad <= 0.7 else 2.0 + 2 * (rad - 0.7)
    kids = [k for k in battle.unit_children(name, height, False, archer) if k["name"] != "Level"]
    # The networked unit points at its health bar's fill from the start, so every piece is built
    # with the unit here (the campaign's units build some only when first shown).
    for k in kids:
        k.pop("onDemand", None)
    kids[0]["components"][0]["controller"] = battle.controller(cycle, False)
    # The health bar's fill, coloured by side when the unit is tagged.
    kids[1]["children"][0]["children"] = [obj("Fill", [comp("Image", color=[1, 1, 1, 1], takesPointer=False)])]
    components = [
        comp("NetEntity", assetId=ASSET_FIRST_UNIT + slot),
        comp("CharacterMultiplayer", lives=hp, damage=dps, minAttackDistance=engage, castleStoppingDistance=reach,
             dieParticles="templates/match/effects/death.json", unitType=name,
             healthBarFill="@/%s/Health/Healthbar/Fill" % name),
        comp("NavAgent", speed=aspd, acceleration=12, angularSpeed=360, radius=rad, height=height,
             stoppingDistance=reach),
        comp("CapsuleCollider", center=[0, height / 2, 0], radius=rad, height=height),
        comp("Rigidbody", isKinematic=True, useGravity=False),
        comp("ModelLook", model=MODELS[key]),
    ]
    if archer:
        kids.append(obj("Held arrow", position=[0.3, 1.4, 0.5], active=False))
        components.append(comp("ArcherMultiplayer", arrow="templates/match/arrow.json",
                               arrowSpawner="@/%s/Arrow spawner" % name, animationArrow="@/%s/Held arrow" % name))
    return obj(name, components, kids)


def unit_button():
    return obj("Unit button", [
        rect([0, 0], pivot=[0, 0], pos=(16, 16), size=(150, 96)),
        comp("Image", color=[1, 1, 1, 1]),
        comp("Button"),
        comp("Outline", effectColor=[1, 0.9, 0.2, 1], effectDistance=[3, -3]),
    ], [text("Text", "", rect([0, 0], [1, 1], size=(-10, -10)), size=14, color=(0.1, 0.1, 0.1, 1))])


def kill_label():
    return obj("Kill label", [
        rect([1, 1], pivot=[1, 1], pos=(0, 0), size=(300, 28)),
        comp("Image", color=[0, 0, 0, 0.55], takesPointer=False),
        comp("DeleteParticles", lifetime=4.0),
    ], [text("Text", "", stretch(), size=16, color=(1, 0.85, 0.3, 1))])


def castle(name, z):
    return obj(name, [
        comp("Castle", lives=CASTLE_LIVES, size=7.0),
        comp("BoxCollider", center=[0, 5, 0], size=[8, 10, 8]),
    ], [obj("Keep", position=[0, 5, 0])], position=[0, 0, z])


def player_template():
    troops = [{"deployableTroops": unit_path(k), "troopCosts": ROWS[k][6], "buttonImage": "avatars/" + k}
              for k in DECK]
    return obj("Player", [
        comp("NetEntity", assetId=ASSET_PLAYER),
        comp("CharacterManagerMultiplayer",
             rectangleStyle={"background": [0.3, 0.7, 1, 0.15], "borderColor": [0.3, 0.7, 1, 0.9], "borderWidth": 1},
             newUnitEffect="templates/match/effects/new-unit.json", cursorTexture="cursors/normal",
             cursorTexture1="cursors/select", highlightSelectedButton=True, buttonHighlight=[1, 0.9, 0.2, 1],
             button="templates/match/unit-button.json", bombLoadingSpeed=BOMB_LOADING_SPEED, BombRange=BOMB_RANGE,
             bombExplosion="templates/match/effects/bomb-explosion.json", killLabel="templates/match/kill-label.json",
             ownHalfOnly=True, maxGold=MAX_GOLD, addGoldTime=ADD_GOLD_TIME, addGold=ADD_GOLD, troops=troops,
             gold=START_GOLD),
        comp("GameManagerMultiplayer", fadespeed=1.0, cam="@/Player/Camera"),
    ], [
        castle("0", -CASTLE_Z),
        castle("1", CASTLE_Z),
        # Looks back across the field from behind the own castles.
        obj("Camera", [comp("Camera", fieldOfView=60, nearClipPlane=0.3, farClipPlane=1000)], tag="MainCamera",
            position=[20, 42, 0], rotation=[40, -90, 0], active=False),
    ])


# ---------------------------------------------------------------------------
# The scene
# ---------------------------------------------------------------------------


# Every object the match finds by name is active in the file (a search by name finds active
# objects only); the match hides what should not show yet.


def world():
    ground = obj("Battle ground", [
        comp("BoxCollider", center=[0, -0.5, 0], size=[200, 1, 140]),
        comp("NavMeshSettings", maxAgents=600, maxAgentRadius=1.5),
        comp("Drawable", shape="ground"),
    ], tag="Battle ground")
    # The middle line, and a flag at each corner of it; the flags take their side's colour.
    line = obj("Middle line", [comp("ModelLook", model="box", color=[0.9, 0.9, 0.8, 0.6])],
               position=[0, 0.03, 0], scale=[1.2, 0.05, 140])
    flags = [obj("Flag %d" % (n + 1), [comp("ModelLook", model="box", color=[0.8, 0.8, 0.8, 1])], tag="Flag",
                 position=[x, 3, z], scale=[0.6, 6, 0.6])
             for n, (x, z) in enumerate([(-6, -66), (-6, 66), (6, -66), (6, 66)])]
    sun = obj("Sun", [comp("Light", lightType="directional", intensity=1.1, color=[1, 0.96, 0.88, 1])],
              rotation=[50, -30, 0])
    bomb = obj("Bomb range", [comp("Light", lightType="spot", spotAngle=BOMB_RANGE, range=120, intensity=3,
                                   color=[1, 0.3, 0.2, 1])], position=[0, 75, 0], rotation=[90, 0, 0])
    marker = obj("target", [comp("ModelLook", model="box", color=[1, 0.9, 0.2, 0.8])], position=[0, 0.1, 0],
                 scale=[1.5, 0.1, 1.5])
    return [ground, line] + flags + [sun, bomb, marker]


def network_hub():
    c = "@/Canvas/Connection menu/"
    spawnables = (["templates/match/arrow.json"] +
                  ["templates/match/effects/%s.json" % e for e in ("death", "new-unit", "bomb-explosion")] +
                  [unit_path(k) for k in DECK])
    return obj("Network", [comp("NetHub", port=7777, address="127.0.0.1", playerTemplate="templates/match/player.json",
                                startPositions=[[-START_X, 0, 0], [START_X, 0, 0]], spawnables=spawnables,
                                menu="@/Canvas/Connection menu", addressField=c + "Address",
                                hostButton=c + "Host button", joinButton=c + "Join button",
                                stopButton=c + "Stop button", statusText=c + "Status"),
                           comp("MatchMenu")])


def connection_menu():
    return obj("Connection menu", [rect([0.5, 0.5], pos=(0, -40), size=(520, 300)),
                                   comp("Image", color=[0.05, 0.07, 0.12, 0.92])], [
        text("Title", "Two-player battle", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -14), size=(480, 40)), size=28),
        button("Host button", rect([0.5, 1], pivot=[0.5, 1], pos=(-130, -70), size=(220, 56)), "Host",
               [call("hostGame", target="@/Network", component="NetHub")], color=(0.15, 0.45, 0.25, 1)),
        button("Join button", rect([0.5, 1], pivot=[0.5, 1], pos=(130, -70), size=(220, 56)), "Join",
               [call("joinGame", target="@/Network", component="NetHub")], color=(0.15, 0.3, 0.55, 1)),
        obj("Address", [rect([0.5, 1], pivot=[0.5, 1], pos=(0, -140), size=(480, 44)),
                        comp("Image", color=[1, 1, 1, 0.92]),
                        comp("InputField", text="", characterLimit=64,
                             textComponent="@/Canvas/Connection menu/Address/Text")],
            [text("Text", "", rect([0, 0], [1, 1], size=(-16, 0)), size=20, align="MiddleLeft",
                  color=(0.1, 0.1, 0.1, 1))]),
        text("Status", "not connected", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -194), size=(480, 30)), size=16,
             color=(0.8, 0.85, 0.9, 1)),
        button("Stop button", rect([0.5, 0], pivot=[0.5, 0], pos=(-130, 16), size=(220, 48)), "Stop",
               [call("stopGame", target="@/Network", component="NetHub")], color=(0.45, 0.2, 0.15, 1)),
        button("Main menu button", rect([0.5, 0], pivot=[0.5, 0], pos=(130, 16), size=(220, 48)), "Main menu",
               [call("mainMenu", target="@/Network", component="MatchMenu")]),
    ])


def strength_bars():
    bg = (0.1, 0.1, 0.1, 0.8)
    return [
        image("Left castle strength frame", rect([0, 1], pivot=[0, 1], pos=(20, -16), size=(320, 26)), bg, raycast=False),
        image("Left castle strength bar", rect([0, 1], pivot=[0, 1], pos=(23, -19), size=(314, 20)), (1, 0, 0, 1),
              raycast=False, imageType="Filled", fillMethod="Horizontal", fillOrigin=0, fillAmount=1),
        text("Left castle strength text", "0", rect([0, 1], pivot=[0, 1], pos=(20, -44), size=(320, 24)), size=18,
             align="MiddleLeft"),
        image("Right castle strength frame", rect([1, 1], pivot=[1, 1], pos=(-20, -16), size=(320, 26)), bg,
              raycast=False),
        image("Right castle strength bar", rect([1, 1], pivot=[1, 1], pos=(-23, -19), size=(314, 20)), (0, 0, 1, 1),
              raycast=False, imageType="Filled", fillMethod="Horizontal", fillOrigin=1, fillAmount=1),
        text("Right castle strength text", "0", rect([1, 1], pivot=[1, 1], pos=(-20, -44), size=(320, 24)), size=18,
             align="MiddleRight"),
    ]


def deployment_panel():
    return [
        obj("Character buttons", [rect([0, 0], pivot=[0, 0], pos=(0, 0), size=(1000, 128))]),
        image("Gold bar", rect([0, 0], pivot=[0, 0], pos=(16, 132), size=(300, 18)), (1, 0.8, 0.2, 1), raycast=False,
              imageType="Filled", fillMethod="Horizontal", fillOrigin=0, fillAmount=0.5),
        text("Gold text", "0", rect([0, 0], pivot=[0, 0], pos=(324, 128), size=(120, 26)), size=20, align="MiddleLeft",
             color=(1, 0.85, 0.3, 1)),
        text("gold warning", "Not enough gold!", rect([0.5, 0.5], pos=(0, 60), size=(500, 40)), size=26,
             color=(1, 0.8, 0.2, 1)),
        text("Unit deploy warning 1", "Place your units on the right half of the field",
             rect([0.5, 0.5], pos=(0, 100), size=(700, 40)), size=24, color=(1, 0.4, 0.3, 1)),
        text("Unit deploy warning 2", "Place your units on the left half of the field",
             rect([0.5, 0.5], pos=(0, 100), size=(700, 40)), size=24, color=(1, 0.4, 0.3, 1)),
        button("Bomb button", rect([1, 0], pivot=[1, 0], pos=(-20, 20), size=(120, 56)), "BOMB", [],
               color=(0.7, 0.25, 0.15, 1)),
        image("Loading bar", rect([1, 0], pivot=[1, 0], pos=(-20, 80), size=(120, 12)), (1, 0, 0, 1), raycast=False,
              imageType="Filled", fillMethod="Horizontal", fillOrigin=0, fillAmount=0),
        button("Character selection button", rect([1, 0], pivot=[1, 0], pos=(-150, 20), size=(120, 56)), "SELECT", []),
        obj("Kills list", [rect([1, 1], pivot=[1, 1], pos=(-20, -80), size=(300, 300))]),
    ]


def result_panel():
    return obj("Battle result", [rect([0.5, 0.5], size=(520, 340)), comp("Image", color=[0.2, 0.2, 0.2, 0.95]),
                                 comp("CanvasGroup", alpha=0)], [
        text("result title", "", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -20), size=(480, 70)), size=52),
        text("Duration caption", "Duration", rect([0.5, 1], pivot=[1, 1], pos=(-10, -110), size=(200, 34)), size=22,
             align="MiddleRight"),
        text("duration", "", rect([0.5, 1], pivot=[0, 1], pos=(10, -110), size=(200, 34)), size=22, align="MiddleLeft"),
        text("Killed enemies caption", "Enemies killed", rect([0.5, 1], pivot=[1, 1], pos=(-10, -150), size=(200, 34)),
             size=22, align="MiddleRight"),
        text("killed enemies", "", rect([0.5, 1], pivot=[0, 1], pos=(10, -150), size=(200, 34)), size=22,
             align="MiddleLeft"),
        text("Killed allies caption", "Units lost", rect([0.5, 1], pivot=[1, 1], pos=(-10, -190), size=(200, 34)),
             size=22, align="MiddleRight"),
        text("killed allies", "", rect([0.5, 1], pivot=[0, 1], pos=(10, -190), size=(200, 34)), size=22,
             align="MiddleLeft"),
        button("Play again button", rect([0.5, 0], pivot=[0.5, 0], pos=(-130, 24), size=(220, 56)), "Play again",
               [call("playAgain", target="@/Network", component="MatchMenu")]),
        button("Main menu button", rect([0.5, 0], pivot=[0.5, 0], pos=(130, 24), size=(220, 56)), "Main menu",
               [call("mainMenu", target="@/Network", component="MatchMenu")]),
    ])


def canvas():
    return obj("Canvas", [comp("Canvas", referenceResolution=[1280, 720], matchWidthOrHeight=0.5),
                          comp("TranslateObject")],
               # Later siblings are drawn over earlier ones and take the pointer first: the
               # result panel (shown in the file, hidden by the match once a player is there)
               # lies under the connection menu.
               strength_bars() + deployment_panel() + [
                   result_panel(),
                   obj("Connection", [rect([0.5, 1], pivot=[0.5, 1], pos=(0, -80), size=(560, 60)),
                                      comp("Image", color=[0, 0, 0, 0.6], takesPointer=False),
                                      comp("CanvasGroup", alpha=1)],
                       [text("Text", "Waiting for the other player...", stretch(), size=24)]),
                   connection_menu(),
               ])


def match_scene():
    return {"objects": [{"name": "LanguageManager", "template": battle.LANGUAGE_TEMPLATE}, network_hub()]
            + world() + [canvas()]}


def all_files():
    files = {
        "templates/match/player.json": player_template(),
        "templates/match/arrow.json": arrow_template(),
        "templates/match/unit-button.json": unit_button(),
        "templates/match/kill-label.json": kill_label(),
        "templates/match/effects/death.json": networked_effect("Death effect", ASSET_DEATH,
                                                               "templates/effects/death.json", 2.0),
        "templates/match/effects/new-unit.json": networked_effect("New unit effect", ASSET_NEW_UNIT,
                                                                  "templates/effects/new-unit.json", 1.5),
        "templates/match/effects/bomb-explosion.json": networked_effect("Bomb explosion", ASSET_EXPLOSION,
                                                                        "templates/effects/bomb-explosion.json", 5.0),
        "scenes/match.json": match_scene(),
    }
    for slot, key in enumerate(DECK):
        files[unit_path(key)] = unit_template(slot, key)
    return files


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--check", action="store_true", help="only check that assets/ matches this script")
    args = ap.parse_args()
    return battle.sync(all_files(), args.check, "scripts/make_match_content.py", "the match's assets",
                       ["templates/match/units"])


if __name__ == "__main__":
    sys.exit(main())
