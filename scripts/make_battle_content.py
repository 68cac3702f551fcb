#!/usr/bin/env python3
"""Writes the battle's content: unit templates of both sides, castles, effects,
the arrow, the roster of the player's unit types (templates/roster.json, which
the battle and the menu scenes place) and the battle scene (scenes/battle.json)
with its interface, cameras and campaign levels.

The files it writes are committed; change the tables here and run it again
rather than editing the output by hand:

    python3 scripts/make_battle_content.py            # writes into assets/
    python3 scripts/make_battle_content.py --check    # fails when assets/ is stale

Layout of the field: the battle ground is 200 x 200 units around the origin,
its top at y = 0. The player's side is at negative z, the enemy's at positive
z; castles stand 80 units out on each side.
"""

import argparse
import json
import math
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ASSETS = os.path.join(ROOT, "assets")

# ---------------------------------------------------------------------------
# Unit types
# ---------------------------------------------------------------------------

# The roster, in id order. Ids 0 to 7 are always available; 8 and up are unlocked
# by cards. Columns:
#   key, name, base health, damage per second, range (shown), speed (shown),
#   price, gold credited on death, agent speed, agent radius, engage radius,
#   reach (agent stopping distance), attack cycle seconds, kind, extra settings.
# The reach is what really decides how far a unit strikes; "range" is the card
# value and matches the reach here. Archers shoot one arrow per attack cycle.
UNITS = [
    # key            name             hp    dps  rng   spd  price gold aspd  rad  engage reach cycle kind
    ("knight",       "Knight",        120,  10,  2.0,  3.5,  10,  2,   3.5,  0.5, 12,    2.0,  1.0, "melee", {}),
    ("archer",       "Archer",         70,   9, 14.0,  3.0,  10,  2,   3.0,  0.5, 18,   14.0,  1.2, "archer", {}),
    ("wizard",       "Wizard",         80,   6, 10.0,  2.5,  18,  4,   2.5,  0.5, 14,   10.0,  1.4, "wizard",
     {"skeletonAmount": 2, "newSkeletonsWaitTime": 12}),
    ("lancer",       "Lancer",        110,  12,  3.0,  6.5,  12,  3,   6.5,  0.7, 16,    3.0,  0.9, "melee", {}),
    ("paladin",      "Paladin",       280,  14,  2.0,  2.2,  18,  4,   2.2,  0.6, 10,    2.0,  1.3, "melee", {}),
    ("spearman",     "Spearman",       75,   8,  3.0,  3.2,  12,  2,   3.2,  0.5, 12,    3.0,  1.1, "melee", {}),
    ("crossbowman",  "Crossbowman",    80,  12, 16.0,  2.6,  16,  3,   2.6,  0.5, 20,   16.0,  1.6, "archer", {}),
    ("berserker",    "Berserker",     130,  18,  2.0,  4.5,  16,  3,   4.5,  0.5, 14,    2.0,  0.8, "melee", {}),
    ("dragon",       "Dragon",        700,  45,  6.0,  5.0,  80, 15,   5.0,  1.0, 20,    6.0,  1.5, "melee", {}),
    ("golem",        "Golem",        1000,  25,  2.5,  1.8,  60, 10,   1.8,  1.0, 10,    2.5,  2.0, "melee", {}),
    ("necromancer",  "Necromancer",   140,  10, 12.0,  2.4,  36,  6,   2.4,  0.5, 16,   12.0,  1.4, "wizard",
     {"skeletonAmount": 4, "newSkeletonsWaitTime": 10}),
    ("griffin",      "Griffin Rider", 320,  26,  3.0,  7.0,  40,  8,   7.0,  0.9, 20,    3.0,  1.0, "melee", {}),
]

# Raised by wizards; not in the roster, so it has no Stats record and fights
# with the values of its own behaviour.
SKELETON = {"lives": 45, "damage": 6, "speed": 3.2, "engage": 12, "reach": 2.0, "gold": 1, "cycle": 1.0}
SKELETON_RADIUS = 0.5

# Bodies never overlap, so a unit whose reach is no longer than its own radius plus its
# target's could never strike it; every type keeps this much room to spare against the widest.
REACH_SPARE = 0.3


def check_reaches():
    radii = [u[9] for u in UNITS] + [SKELETON_RADIUS]
    widest = max(radii)
    for u in UNITS + [("skeleton", "Skeleton", 0, 0, 0, 0, 0, 0, 0, SKELETON_RADIUS, 0, SKELETON["reach"])]:
        key, radius, reach = u[0], u[9], u[11]
        if reach < radius + widest + REACH_SPARE:
            sys.exit("make_battle_content.py: the %s's reach %.2f cannot strike a unit of radius %.2f from its own "
                     "radius %.2f; keep reach >= both radii + %.1f" % (key, reach, widest, radius, REACH_SPARE))

# Cards needed to upgrade a unit type, by its current level - 1; an upgrade costs 200 coins a
# card. The steps stay small enough for the coins of the next few victories to pay for the next
# level of a deck type (scripts/battle_balance.py --campaign measures the curve).
CARDS_PER_LEVEL = [10, 15, 25, 40, 60, 90, 130, 180, 250, 350]

DECK_SLOTS = 5  # the deck buttons of the battle; a fresh deck holds unit types 0 to 4

# ---------------------------------------------------------------------------
# Small JSON helpers
# ---------------------------------------------------------------------------


def obj(name, components=None, children=None, tag=None, active=True, position=None, rotation=None, scale=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    t = {}
    if position is not None:
        t["position"] = list(position)
    if rotation is not None:
        t["rotation"] = list(rotation)
    if scale is not None:
        t["scale"] = list(scale)
    if t:
        o["transform"] = t
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(type_, **fields):
    c = {"type": type_}
    c.update(fields)
    return c


def particles(**fields):
    base = {"duration": 1.0, "loop": False, "playOnCreate": True, "startLifetime": 1.0, "startSpeed": 3.0,
            "startSize": 0.5, "rateOverTime": 0, "maxParticles": 200, "shape": "sphere"}
    base.update(fields)
    return comp("ParticleSystem", **base)


# ---------------------------------------------------------------------------
# Effects, arrow, castles
# ---------------------------------------------------------------------------


def effect_templates():
    return {
        "templates/effects/death.json": obj("Death effect", [
            particles(duration=0.5, startLifetime=1.0, startSpeed=2.5, startSize=0.6,
                      startColor=[0.55, 0.5, 0.45, 0.8], gravityModifier=0.3,
                      bursts=[{"time": 0, "count": 16}]),
            comp("DeleteParticles", lifetime=2.0)]),
        "templates/effects/new-unit.json": obj("New unit effect", [
            particles(duration=0.4, startLifetime=0.8, startSpeed=3.0, startSize=0.4,
                      startColor=[1.0, 0.9, 0.4, 0.9], shape="hemisphere",
                      bursts=[{"time": 0, "count": 24}]),
            comp("DeleteParticles", lifetime=1.5)]),
        # The bomb: a flash, a fireball, a blast ring running out along the ground to about the
        # bomb's radius (BombRange 20: 10 units), and smoke that hangs over the spot a while.
        "templates/effects/bomb-explosion.json": obj("Bomb explosion", [
            particles(duration=0.6, startLifetime=1.2, startSpeed=7.0, startSize=3.5,
                      startColor=[1.0, 0.55, 0.12, 1.0], gravityModifier=-0.15, radius=1.5,
                      bursts=[{"time": 0, "count": 70}]),
            comp("DeleteParticles", lifetime=5.0)], children=[
            obj("Flash", [particles(duration=0.3, startLifetime=0.4, startSpeed=0.0, startSize=16.0,
                                    startColor=[1.0, 0.95, 0.7, 0.9], radius=0.5,
                                    bursts=[{"time": 0, "count": 3}])], position=[0, 1.5, 0]),
            obj("Blast ring", [particles(duration=0.3, startLifetime=1.0, startSpeed=10.0, startSize=2.2,
                                         startColor=[0.95, 0.45, 0.12, 0.95], shape="cone", angle=88,
                                         radius=0.5, gravityModifier=0.6, bursts=[{"time": 0, "count": 90}])],
                position=[0, 0.3, 0], rotation=[-90, 0, 0]),
            obj("Smoke", [particles(duration=0.5, startLifetime=3.5, startSpeed=2.5, startSize=5.0,
                                    startColor=[0.3, 0.28, 0.26, 0.7], shape="hemisphere", radius=3.0,
                                    gravityModifier=-0.05, bursts=[{"time": 0.1, "count": 30}])],
                position=[0, 0.5, 0], rotation=[-90, 0, 0]),
        ]),
        "templates/effects/smoke.json": obj("Castle smoke", [
            particles(duration=3.0, startLifetime=4.0, startSpeed=2.0, startSize=4.0,
                      startColor=[0.45, 0.42, 0.4, 0.6], rateOverTime=20, shape="hemisphere"),
            comp("DeleteParticles", lifetime=8.0)]),
    }


def arrow_template():
    # Thrown once by its archer with a force of up to a few hundred newtons for one
    # physics step; a mass of 0.4 kg carries it about as far as the archer's reach.
    return obj("Arrow", [
        comp("Rigidbody", mass=0.4, drag=0.0, angularDrag=0.05, useGravity=True),
        comp("SphereCollider", radius=0.2, isTrigger=True),
        comp("Arrow"),
    ])


def castle_template(name, tag, lives):
    # Footprint 8 x 8: the navigation mesh keeps walkable ground within 5 units of
    # the castle's centre, so units sent to it find a place at its walls. `size`
    # reaches a little beyond the walls, so a ring of attackers can all strike.
    half = 4.0
    return obj(name, [
        comp("Castle", lives=lives, size=7.0, fracture="@/%s/Ruins" % name),
        comp("BoxCollider", center=[0, 5, 0], size=[2 * half, 10, 2 * half]),
        comp("NavMeshObstacle", center=[0, 5, 0], size=[2 * half, 10, 2 * half]),
    ], children=[
        obj("Keep", position=[0, 5, 0]),
        obj("Ruins", [comp("Destruction", Smoke="templates/effects/smoke.json")], active=False),
    ], tag=tag)


# ---------------------------------------------------------------------------
# Units
# ---------------------------------------------------------------------------


def controller(cycle, wizard):
    states = [
        {"name": "Idle", "length": 2.0},
        {"name": "Walk", "length": 1.0},
        # Its length is the attack cycle: an archer looses one arrow per cycle.
        {"name": "Attack", "length": cycle},
        {"name": "Die", "length": 1.2, "loop": False},
    ]
    transitions = [
        {"to": "Die", "conditions": [{"parameter": "Die"}]},
        {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Start"}], "duration": 0.15},
        {"from": "Walk", "to": "Attack", "conditions": [{"parameter": "Attacking", "is": True}]},
        {"from": "Attack", "to": "Walk", "conditions": [{"parameter": "Attacking", "is": False}]},
    ]
    if wizard:
        # A casting before the fight returns to standing; one during the fight to walking.
        states += [{"name": "Cast", "length": 1.0}, {"name": "Cast standing", "length": 1.0}]
        transitions += [
            {"from": "Idle", "to": "Cast standing", "conditions": [{"parameter": "Spawning", "is": True}]},
            {"from": "Cast standing", "to": "Idle", "conditions": [{"parameter": "Spawning", "is": False}]},
            {"from": "Cast standing", "to": "Cast", "conditions": [{"parameter": "Start"}]},
            {"from": "Walk", "to": "Cast", "conditions": [{"parameter": "Spawning", "is": True}]},
            {"from": "Attack", "to": "Cast", "conditions": [{"parameter": "Spawning", "is": True}]},
            {"from": "Cast", "to": "Walk", "conditions": [{"parameter": "Spawning", "is": False}]},
        ]
    return {
        "parameters": {"Idle": "bool", "Attacking": "bool", "Spawning": "bool", "Start": "trigger", "Die": "trigger"},
        "states": states,
        "defaultState": "Idle",
        "transitions": transitions,
    }


def on_demand(o):
    # Built by the unit when first shown (the health bar at the first loss, the ring at the first
    # selection): most units of a big battle never show them, and each costs about a kilobyte.
    o["onDemand"] = True
    return o


def unit_children(name, height, wizard, archer):
    kids = [
        obj("Model", [comp("Animator", controller=None)]),  # controller filled by the caller
        on_demand(obj("Health", [], position=[0, height + 0.6, 0], children=[
            obj("Healthbar", [comp("Slider", minValue=0, maxValue=100, value=100, interactable=False)]),
        ])),
        on_demand(obj("selected object", position=[0, 0.05, 0])),
        obj("Level", position=[0, height + 1.1, 0], children=[
            obj("Text1", [comp("Text", text="", fontSize=12, alignment="MiddleCenter", takesPointer=False)]),
            obj("Text2", [comp("Text", text="", fontSize=12, alignment="MiddleCenter", takesPointer=False)],
                position=[0, -0.35, 0]),
        ]),
        obj("dust", [particles(duration=1.0, loop=True, playOnCreate=False, startLifetime=0.6, startSpeed=1.0,
                               startSize=0.4, startColor=[0.6, 0.52, 0.4, 0.5], rateOverTime=10, maxParticles=30,
                               shape="cone", angle=35)], rotation=[-90, 0, 0]),
    ]
    if archer:
        kids.append(obj("Arrow spawner", position=[0, 1.5, 0.8]))
    if wizard:
        kids.append(obj("Spawn effect", [particles(duration=2.0, loop=True, playOnCreate=False, startLifetime=1.0,
                                                   startSpeed=1.5, startSize=0.5, startColor=[0.5, 0.3, 1.0, 0.8],
                                                   rateOverTime=30, shape="hemisphere")],
                        position=[1.5, 0.1, 0], rotation=[-90, 0, 0]))
    return kids


def unit_template(index, row):
    key, name, hp, dps, rng, spd, price, gold, aspd, rad, engage, reach, cycle, kind, extra = row
    wizard = kind == "wizard"
    archer = kind == "archer"
    height = 2.0 if rad <= 0.7 else 2.0 + 2 * (rad - 0.7)
    character = comp("Character",
                     minAttackDistance=engage, castleStoppingDistance=reach, addGold=gold,
                     attackTag="Enemy", attackCastleTag="Enemy Castle",
                     dieParticles="templates/effects/death.json",
                     levelObj="@/%s/Level" % name,
                     LevelText1="@/%s/Level/Text1" % name, LevelText2="@/%s/Level/Text2" % name)
    if wizard:
        character.update(wizard=True, spawnEffect="@/%s/Spawn effect" % name,
                         skeleton="templates/units/skeleton.json", **extra)
    components = [
        comp("Stats", level=1, Name=name, b_health=hp, b_movSpeed=spd, b_range=rng, b_dmg=dps,
             avatar="avatars/" + key, price=price, id=index, isPlayer=True),
        character,
        comp("NavAgent", speed=aspd, acceleration=12, angularSpeed=360, radius=rad, height=height),
        comp("CapsuleCollider", center=[0, height / 2, 0], radius=rad, height=height),
        # Kinematic: the path agent moves the unit, and arrows' triggers still see it.
        comp("Rigidbody", isKinematic=True, useGravity=False),
    ]
    if archer:
        components.append(comp("archer", arrow="templates/units/arrow.json",
                               arrowSpawner="@/%s/Arrow spawner" % name, animator="@/%s/Model" % name))
    kids = unit_children(name, height, wizard, archer)
    kids[0]["components"][0]["controller"] = controller(cycle, wizard)
    return obj(name, components, kids, tag="Knight")


def skeleton_template():
    s = SKELETON
    kids = unit_children("Skeleton", 2.0, False, False)
    kids[0]["components"][0]["controller"] = controller(s["cycle"], False)
    return obj("Skeleton", [
        comp("Character", lives=s["lives"], damage=s["damage"], minAttackDistance=s["engage"],
             castleStoppingDistance=s["reach"], addGold=s["gold"], attackTag="Enemy", attackCastleTag="Enemy Castle",
             dieParticles="templates/effects/death.json"),
        comp("NavAgent", speed=s["speed"], acceleration=12, angularSpeed=360, radius=SKELETON_RADIUS, height=2.0),
        comp("CapsuleCollider", center=[0, 1, 0], radius=SKELETON_RADIUS, height=2.0),
        comp("Rigidbody", isKinematic=True, useGravity=False),
        # Without a Stats record nothing names the model, so the look says it.
        comp("ModelLook", model="skeleton"),
    ], kids, tag="Knight")


def enemy_template(key, name, wizard):
    # The enemy side of a unit type: same body and values, other tags, facing the player.
    character = {"attackTag": "Knight", "attackCastleTag": "Player Castle"}
    if wizard:
        character["skeleton"] = "templates/enemies/skeleton.json"
    t = {"template": "templates/units/%s.json" % key, "name": "Enemy " + name.lower(), "tag": "Enemy",
         "transform": {"rotation": [0, 180, 0]}, "set": {"Character": character}}
    if key != "skeleton":
        t["set"]["Stats"] = {"isPlayer": False}
    return t


def levelled_enemy(key, level):
    return {"template": "templates/enemies/%s.json" % key, "set": {"Stats": {"level": level}}}


# ---------------------------------------------------------------------------
# Campaign levels
# ---------------------------------------------------------------------------

UNIT_KEYS = [u[0] for u in UNITS]
KIND = {u[0]: u[13] for u in UNITS}
PRICE = {u[0]: u[6] for u in UNITS}

# Where each kind stands in an army, front to back.
ROLE_ORDER = ["golem", "paladin", "knight", "spearman", "berserker", "lancer", "griffin",
              "archer", "crossbowman", "wizard", "necromancer", "dragon"]


# From the seventh campaign level on, the enemy army gains a sixth of a level per level: an
# eighth of its units one level up, then a quarter, and so on, all of them a level up six levels
# later. A player who spends the rewards on upgrades gains a level on one or two deck types per
# victory there, so each level asks a little more than the last (scripts/battle_balance.py
# --campaign measures the curve).
ENEMY_LEVEL_FROM = 6
ENEMY_LEVELS_PER_LEVEL = 1.0 / 6.0
ENEMY_LEVEL_STEPS = 8  # the share of the army a level up goes in eighths


def enemy_strength(i):
    """The enemy army's mean unit level in campaign level i."""
    return 1 + max(i - ENEMY_LEVEL_FROM + 1, 0) * ENEMY_LEVELS_PER_LEVEL


def enemy_level(i):
    """The level of the enemy's wave units (and of most of its army) in campaign level i."""
    return int(math.floor(enemy_strength(i) + 1e-9))


def soldier_level(i, k):
    """The level of the k-th soldier of level i's army: enemy_level(i), or one more for the
    share of the army that the fraction of enemy_strength(i) asks for, spread through the ranks."""
    s = enemy_strength(i)
    base = enemy_level(i)
    share = s - base
    return base + (1 if (k % ENEMY_LEVEL_STEPS) < round(share * ENEMY_LEVEL_STEPS) else 0)


def army(i):
    """The enemy army of level i as (unit key, count), growing in size and in kinds: each level's
    army is worth more than the one before (topped up with knights where the steps below tie)."""
    units = dict(base_army(i))
    if i > 0:
        previous = sum(PRICE[k] * c for k, c in army(i - 1))
        while sum(PRICE[k] * c for k, c in units.items()) <= previous:
            units["knight"] += 1
    return list(units.items())


def base_army(i):
    n = i
    if n < 3:
        # The first levels meet a militia: spearmen with a few knights, and no archers.
        comp_ = [("knight", 1 + n), ("spearman", 5 + n)]
        if n == 2:
            comp_.append(("lancer", 1))
        return comp_
    comp_ = [("knight", 3 + n // 2), ("spearman", 3 + n // 3)]
    if n >= 3:
        comp_.append(("archer", n // 2))
    if n >= 2:
        comp_.append(("lancer", 1 + n // 4))
    if n >= 4:
        comp_.append(("wizard", 1 + n // 8))
    if n >= 5:
        comp_.append(("paladin", 1 + n // 6))
    if n >= 7:
        comp_.append(("crossbowman", 1 + n // 6))
    if n >= 9:
        comp_.append(("berserker", 1 + n // 5))
    if n >= 14:
        comp_.append(("golem", 1 + (n - 14) // 6))
    if n >= 16:
        comp_.append(("necromancer", 1 + (n - 16) // 7))
    if n >= 18:
        comp_.append(("griffin", 1 + (n - 18) // 5))
    if n >= 20:
        comp_.append(("dragon", 1 + (n - 20) // 5))
    return comp_


def wave_settings(i):
    """The enemy waves of level i, or None: from the sixth level on."""
    if i < 5:
        return None
    kinds = ["knight", "spearman"]
    if i >= 8:
        kinds.append("archer")
    if i >= 12:
        kinds.append("lancer")
    if i >= 17:
        kinds.append("berserker")
    if i >= 22:
        kinds.append("paladin")
    return {
        "kinds": kinds,
        "startEnemyCount": 2 + (i - 4) // 4,
        "spawnWait": 1.5,
        "waveWait": max(15, 30 - i // 2),
        "startWait": 25,
        "extraEnemiesPerWave": 1,
        "randomSpawnPositions": i % 2 == 1,
    }


def castles(i, side):
    """Castles of one side: one of 500, or from some levels on two of 250 each."""
    if side == "enemy":
        two = i >= 6 and i % 3 == 0
        z, tag, template = 80, "Enemy Castle", "templates/castles/enemy-castle.json"
        label = "Enemy castle"
    else:
        two = i >= 15 and i % 4 == 1
        z, tag, template = -80, "Player Castle", "templates/castles/player-castle.json"
        label = "Player castle"
    if not two:
        return [{"template": template, "name": label, "transform": {"position": [0, 0, z]}}]
    return [{"template": template, "name": "%s %s" % (label, side_name),
             "transform": {"position": [x, 0, z]}, "set": {"Castle": {"lives": 250}}}
            for x, side_name in ((-35, "west"), (35, "east"))]


def formation(units, front_z=26.0, spacing=2.6, width=12):
    """Places an army in rows on the enemy half, front to back by role."""
    order = sorted(units, key=lambda u: ROLE_ORDER.index(u[0]))
    places = []
    row, col_in_row = 0, 0
    prev_role_group = None
    for key, count in order:
        group = "front" if KIND[key] == "melee" else "back"
        if prev_role_group == "front" and group == "back" and col_in_row:
            row, col_in_row = row + 1, 0  # the back line starts a row of its own
        prev_role_group = group
        for _ in range(count):
            # Columns go out from the middle: 0, -1, 1, -2, 2, ...
            c = (col_in_row + 1) // 2 * (1 if col_in_row % 2 == 0 else -1)
            x = c * spacing + (spacing / 2 if row % 2 else 0)
            z = front_z + row * spacing * 1.1
            places.append((key, round(x, 2), round(z, 2)))
            col_in_row += 1
            if col_in_row >= width:
                row, col_in_row = row + 1, 0
    return places


def level_object(i):
    lv = enemy_level(i)
    units = army(i)
    kids = castles(i, "player") + castles(i, "enemy")
    soldiers = []
    for k, (key, x, z) in enumerate(formation(units)):
        e = {"template": "templates/enemies/%s.json" % key, "name": "%s %d" % (key.capitalize(), k + 1),
             "transform": {"position": [x, 0, z]}}
        level = soldier_level(i, k)
        if level > 1:
            e["set"] = {"Stats": {"level": level}}
        soldiers.append(e)
    kids.append(obj("Enemy army", children=soldiers))
    waves = wave_settings(i)
    if waves:
        # The spawn points come before the spawner: it gathers them when the level wakes.
        points = [(-55, 92), (55, 92), (0, 96)][: 2 if i < 12 else 3]
        for n, (x, z) in enumerate(points):
            kids.append(obj("Spawn point %d" % (n + 1), tag="Enemy spawn position",
                            position=[x, 0, z], rotation=[0, 180, 0]))
        kids.append(obj("Enemy waves", [comp(
            "EnemySpawner",
            enemies=["templates/enemies/levels/%s-%d.json" % (key, lv) for key in waves["kinds"]],
            startEnemyCount=waves["startEnemyCount"], spawnWait=waves["spawnWait"], waveWait=waves["waveWait"],
            startWait=waves["startWait"], extraEnemiesPerWave=waves["extraEnemiesPerWave"],
            randomSpawnPositions=waves["randomSpawnPositions"])]))
    total = sum(count for _, count in units)
    return obj("Level %d" % (i + 1), [comp("Level", TargetKills=total)], kids, active=False)


LEVEL_COUNT = 30

# ---------------------------------------------------------------------------
# The interface
# ---------------------------------------------------------------------------


def rect(anchor_min, anchor_max=None, pivot=None, pos=(0, 0), size=(100, 100)):
    anchor_max = anchor_max or anchor_min
    pivot = pivot or [0.5, 0.5]
    return comp("UiRect", anchorMin=list(anchor_min), anchorMax=list(anchor_max), pivot=list(pivot),
                offset=list(pos), sizeOffset=list(size))


def stretch():
    return comp("UiRect", anchorMin=[0, 0], anchorMax=[1, 1], sizeOffset=[0, 0])


def text(name, value, rt, size=18, align="MiddleCenter", color=(1, 1, 1, 1), active=True):
    return obj(name, [rt, comp("Text", text=value, fontSize=size, alignment=align, color=list(color),
                               takesPointer=False)], active=active)


def image(name, rt, color=(1, 1, 1, 1), sprite="", raycast=True, children=None, active=True, **extra):
    img = comp("Image", color=list(color), takesPointer=raycast, **extra)
    if sprite:
        img["sprite"] = sprite
    return obj(name, [rt, img], children, active=active)


def button(name, rt, label, bindings, color=(0.18, 0.22, 0.3, 0.95), size=20, active=True, extra=None,
           children=None, label_color=(1, 1, 1, 1)):
    kids = [text("Text", label, stretch(), size=size, color=label_color)] + (children or [])
    comps = [rt, comp("Image", color=list(color)), comp("Button", onClick=bindings)]
    if extra:
        comps += extra
    return obj(name, comps, kids, active=active)


def call(method, target="@/Manager", component=None, argument=None):
    b = {"target": target, "method": method}
    if component:
        b["component"] = component
    if argument is not None:
        b["argument"] = argument
    return b


def set_active(target, on):
    return {"target": target, "method": "SetActive", "argument": on}


def game_panel():
    bar_bg = (0.1, 0.1, 0.1, 0.8)
    return obj("Game panel", [stretch()], [
        image("Player health frame", rect([0, 1], pivot=[0, 1], pos=(20, -16), size=(300, 26)), bar_bg, raycast=False),
        image("Player health bar", rect([0, 1], pivot=[0, 1], pos=(23, -19), size=(294, 20)), (0.2, 0.75, 0.3, 1),
              raycast=False, imageType="Filled", fillMethod="Horizontal", fillOrigin=0, fillAmount=1),
        text("Player castle label", "Your castle", rect([0, 1], pivot=[0, 1], pos=(20, -44), size=(300, 22)),
             size=16, align="MiddleLeft"),
        image("Enemy health frame", rect([1, 1], pivot=[1, 1], pos=(-20, -16), size=(300, 26)), bar_bg, raycast=False),
        image("Enemy health bar", rect([1, 1], pivot=[1, 1], pos=(-23, -19), size=(294, 20)), (0.85, 0.2, 0.2, 1),
              raycast=False, imageType="Filled", fillMethod="Horizontal", fillOrigin=1, fillAmount=1),
        text("Enemy castle label", "Enemy castle", rect([1, 1], pivot=[1, 1], pos=(-20, -44), size=(300, 22)),
             size=16, align="MiddleRight"),
        image("Army balance frame", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -16), size=(360, 14)),
              (0.85, 0.2, 0.2, 0.9), raycast=False),
        image("Player castle strength bar", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -16), size=(360, 14)),
              (0.25, 0.55, 1, 1), raycast=False, imageType="Filled", fillMethod="Horizontal", fillOrigin=0,
              fillAmount=0.5),
        text("Timer", "00 : 00", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -34), size=(200, 34)), size=28),
        text("Level caption", "Level", rect([0.5, 1], pivot=[1, 1], pos=(-4, -68), size=(100, 24)), size=18,
             align="MiddleRight"),
        text("Level number", "1", rect([0.5, 1], pivot=[0, 1], pos=(4, -68), size=(100, 24)), size=18,
             align="MiddleLeft"),
        text("Enemies killed caption", "Enemies killed:", rect([1, 1], pivot=[1, 1], pos=(-64, -70), size=(180, 24)),
             size=16, align="MiddleRight"),
        text("Enemies killed", "0", rect([1, 1], pivot=[1, 1], pos=(-20, -70), size=(40, 24)), size=18,
             align="MiddleRight"),
        text("Units lost caption", "Units lost:", rect([0, 1], pivot=[0, 1], pos=(20, -70), size=(110, 24)), size=16,
             align="MiddleLeft"),
        text("Units lost", "0", rect([0, 1], pivot=[0, 1], pos=(130, -70), size=(60, 24)), size=18,
             align="MiddleLeft"),
        button("Pause button", rect([1, 1], pivot=[1, 1], pos=(-20, -100), size=(56, 56)), "II", [call("PauseGame")]),
        button("Mission button", rect([1, 1], pivot=[1, 1], pos=(-84, -100), size=(56, 56)), "?",
               [call("openMissionPanel")]),
        button("Units button", rect([0, 0], pivot=[0, 0], pos=(16, 158), size=(44, 36)), "-", [call("showHideUnits")],
               size=24),
        button("Minimap button", rect([1, 1], pivot=[1, 1], pos=(-148, -100), size=(56, 56)), "+",
               [call("showHideMinimap")], size=24),
        # The fight button is the deployment's start button: it shows once a unit stands on the field.
        button("Fight button", rect([1, 0], pivot=[1, 0], pos=(-20, 170), size=(170, 72)), "FIGHT!",
               [call("StartFight"), set_active("@/Canvas/Game panel/Fight button", False)],
               color=(0.8, 0.25, 0.15, 1), size=30, active=False),
        # Part of the battle screen, so it goes away with it when the battle ends.
        mission_panel(),
    ])


def stat_rows():
    """The stats panel's rows: a caption on the left, the value the button fills in on the right."""
    rows = []
    for k, (name, caption) in enumerate([("Health", "Health"), ("Damage", "Damage / s"), ("Range", "Range"),
                                         ("Speed", "Speed"), ("Price", "Gold")]):
        y = -30 - 22 * k
        color = (1, 0.85, 0.3, 1) if name == "Price" else (1, 1, 1, 1)
        rows.append(text(name + " caption", caption, rect([0, 1], pivot=[0, 1], pos=(8, y), size=(80, 20)), size=14,
                         align="MiddleLeft", color=(0.75, 0.78, 0.85, 1)))
        rows.append(text(name, "", rect([1, 1], pivot=[1, 1], pos=(-8, y), size=(60, 20)), size=14,
                         align="MiddleRight", color=color))
    return rows


# Centre of the stats panel, from the middle of the card row: just left of the first card.
STATS_PANEL_X = -(DECK_SLOTS * 124) / 2 - 77


def deck_button(slot):
    name = "Unit button %d" % slot
    path = "@/Canvas/Character panel/Character buttons/" + name
    x = (slot - (DECK_SLOTS - 1) / 2) * 124
    # Every card's panel shows in the same place, in the bar between the gold and the first card,
    # so that the selected card's numbers never cover the field.
    stats_panel = image("Stats panel", rect([0.5, 0.5], pos=(STATS_PANEL_X - x, 0), size=(140, 140)),
                        (0.05, 0.07, 0.12, 0.9), raycast=False, active=False, children=[
                            text("Name", "", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -6), size=(130, 22)), size=16),
                        ] + stat_rows())
    return obj(name, [
        rect([0.5, 0.5], pos=(x, 0), size=(112, 124)),
        comp("Image", color=[0.16, 0.18, 0.24, 1]),
        comp("Button", onClick=[call("selectUnit", component="CharacterManager", argument=slot)]),
        comp("Outline", effectColor=[0, 0, 0, 0.5], effectDistance=[3, -3]),
        comp("Stats", isPlayer=True, id=0),
        comp("CharacterBtn", LevelText=path + "/Level", PriceText=path + "/Price",
             PriceText2=path + "/Stats panel/Price", avatar=path + "/Avatar", NameText=path + "/Stats panel/Name",
             HealthText=path + "/Stats panel/Health",
             RangeText=path + "/Stats panel/Range", DmgText=path + "/Stats panel/Damage",
             SpeedText=path + "/Stats panel/Speed", StatsOBJ=path + "/Stats panel"),
    ], [
        image("Avatar", rect([0.5, 0.5], pos=(0, 8), size=(92, 84)), raycast=False),
        text("Level", "1", rect([0, 1], pivot=[0, 1], pos=(4, -2), size=(50, 20)), size=14, align="MiddleLeft"),
        text("Price", "10", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 2), size=(100, 22)), size=16,
             color=(1, 0.85, 0.3, 1)),
        stats_panel,
    ])


def character_panel():
    return obj("Character panel", [rect([0, 0], [1, 0], pivot=[0.5, 0], pos=(0, 0), size=(0, 150))], [
        image("Background", stretch(), (0.05, 0.06, 0.1, 0.85)),
        obj("Character buttons", [rect([0.5, 0.5], pos=(0, 0), size=(DECK_SLOTS * 124, 130))],
            [deck_button(s) for s in range(DECK_SLOTS)]),
        button("Bomb button", rect([1, 0.5], pivot=[1, 0.5], pos=(-20, 20), size=(110, 50)), "Bomb",
               [call("placeBomb", component="CharacterManager")], color=(0.5, 0.2, 0.1, 1)),
        # White, or red while selection mode is on; the label stays dark on both.
        button("Select button", rect([1, 0.5], pivot=[1, 0.5], pos=(-20, -38), size=(110, 44)), "Select",
               [call("selectCharacters", component="CharacterManager")], color=(1, 1, 1, 1),
               label_color=(0.1, 0.1, 0.12, 1)),
        image("Gold icon", rect([0, 0.5], pivot=[0, 0.5], pos=(24, 10), size=(36, 36)), (1, 0.8, 0.2, 1),
              sprite="ui/gold", raycast=False),
        text("gold text", "0", rect([0, 0.5], pivot=[0, 0.5], pos=(66, 10), size=(120, 40)), size=28,
             align="MiddleLeft", color=(1, 0.85, 0.3, 1)),
        text("gold warning", "Not enough gold!", rect([0.5, 1], pivot=[0.5, 0], pos=(0, 180), size=(400, 40)),
             size=26, color=(1, 0.3, 0.2, 1)),
        # What the bomb did, or why it cannot be dropped now.
        obj("bomb notice", [rect([0.5, 1], pivot=[0.5, 0], pos=(0, 226), size=(620, 44))], [
            image("Background", stretch(), (0.08, 0.05, 0.04, 0.8), raycast=False),
            text("Text", "", stretch(), size=24, color=(1, 0.75, 0.35, 1)),
        ], active=False),
    ])


def mission_panel():
    return image("Mission", rect([0, 1], pivot=[0, 1], pos=(16, -100), size=(300, 110)), (0.05, 0.07, 0.12, 0.85),
                 children=[
                     text("Title", "Mission", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -6), size=(280, 24)), size=18,
                          color=(1, 0.85, 0.3, 1)),
                     text("Mission text", "Destroy the enemy castles!",
                          rect([0.5, 0.5], pos=(0, -6), size=(280, 50)), size=16),
                     button("Close button", rect([1, 1], pivot=[1, 1], pos=(-4, -4), size=(26, 26)), "x",
                            [set_active("@/Canvas/Game panel/Mission", False)], size=16),
                 ])


def centered_panel(name, size, children, color=(0.05, 0.07, 0.12, 0.95)):
    return image(name, rect([0.5, 0.5], size=size), color, children=children)


def dim(name="Backdrop", alpha=0.6):
    return image(name, stretch(), (0, 0, 0, alpha))


def pause_dialogue():
    return obj("Pause dialogue", [stretch()], [
        dim(),
        centered_panel("Panel", (360, 390), [
            text("Title", "Paused", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -14), size=(300, 40)), size=30),
            button("Resume button", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -70), size=(260, 50)), "Resume",
                   [call("ResumeGame")]),
            button("Restart button", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -130), size=(260, 50)), "Restart",
                   [call("Restart")]),
            # Giving up from the pause dialog closes it first, so the defeat screen shows on a running game.
            button("Surrender button", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -190), size=(260, 50)), "Surrender",
                   [call("ResumeGame"), call("surrender")]),
            button("Main menu button", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -250), size=(260, 50)), "Main menu",
                   [call("MainMenu")]),
            # The settings menu pauses the game itself, and closing it resumes the battle.
            button("Settings button", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -310), size=(260, 50)), "Settings",
                   [call("ResumeGame"), call("openSettingsMenu", target="@/Canvas/Settings", component="Settings")]),
        ]),
    ], active=False)


def victory_menu():
    return obj("VictoryMenu", [stretch()], [
        dim(alpha=0.5),
        text("Title", "Victory!", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -60), size=(600, 80)), size=64,
             color=(1, 0.85, 0.3, 1)),
        # After the last level.
        text("Campaign complete", "Campaign complete: you have won every level!",
             rect([0.5, 1], pivot=[0.5, 1], pos=(0, -140), size=(700, 36)), size=26, active=False),
        obj("VictoryBtns", [rect([0.5, 0], pivot=[0.5, 0], pos=(0, 60), size=(640, 70))], [
            button("Main menu button", rect([0, 0.5], pivot=[0, 0.5], pos=(0, 0), size=(200, 60)), "Main menu",
                   [call("MainMenu")]),
            button("Restart button", rect([0.5, 0.5], size=(200, 60)), "Restart", [call("Restart")]),
            button("Next button", rect([1, 0.5], pivot=[1, 0.5], pos=(0, 0), size=(200, 60)), "Next",
                   [call("Next")], color=(0.2, 0.55, 0.25, 1)),
        ], active=False),
    ], active=False)


def game_over_menu():
    return obj("GameOverMenu", [stretch()], [
        dim(alpha=0.6),
        text("Title", "Defeat", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -60), size=(600, 80)), size=64,
             color=(0.9, 0.3, 0.25, 1)),
        obj("Buttons", [rect([0.5, 0], pivot=[0.5, 0], pos=(0, 60), size=(440, 70))], [
            button("Main menu button", rect([0, 0.5], pivot=[0, 0.5], pos=(0, 0), size=(200, 60)), "Main menu",
                   [call("MainMenu")]),
            button("Restart button", rect([1, 0.5], pivot=[1, 0.5], pos=(0, 0), size=(200, 60)), "Try again",
                   [call("Restart")], color=(0.2, 0.55, 0.25, 1)),
        ]),
    ], active=False)


def rewards_panel():
    """What the end screen credits: up to three stars over dim slots, then the experience and the coins,
    each under its caption (the Manager counts the numbers up)."""
    slots = [image("Star slot %d" % (k + 1), rect([0.5, 1], pivot=[0.5, 1], pos=((k - 1) * 110, -14), size=(96, 96)),
                   (0.22, 0.24, 0.3, 1), sprite="ui/star", raycast=False) for k in range(3)]
    stars = [image("Star %d" % (k + 1), rect([0.5, 1], pivot=[0.5, 1], pos=((k - 1) * 110, -14), size=(96, 96)),
                   (1, 0.85, 0.2, 1), sprite="ui/star", raycast=False, active=False) for k in range(3)]
    caption = (0.75, 0.78, 0.85, 1)
    return obj("RewardsPanel", [rect([0.5, 0.5], pos=(0, 0), size=(460, 250))], [
        image("Background", stretch(), (0.05, 0.07, 0.12, 0.92), raycast=False),
    ] + slots + stars + [
        text("Xp caption", "Experience", rect([0, 0], pivot=[0, 0], pos=(30, 74), size=(190, 26)), size=18,
             align="MiddleLeft", color=caption),
        image("Xp icon", rect([0, 0], pivot=[0, 0], pos=(30, 24), size=(44, 44)), (0.4, 0.8, 1, 1), sprite="ui/xp",
              raycast=False),
        text("Xp reward", "0", rect([0, 0], pivot=[0, 0], pos=(82, 24), size=(130, 44)), size=30, align="MiddleLeft"),
        text("Coins caption", "Coins", rect([0, 0], pivot=[0, 0], pos=(240, 74), size=(190, 26)), size=18,
             align="MiddleLeft", color=caption),
        image("Coins icon", rect([0, 0], pivot=[0, 0], pos=(240, 24), size=(44, 44)), (1, 0.8, 0.2, 1),
              sprite="ui/gold", raycast=False),
        text("Coins reward", "0", rect([0, 0], pivot=[0, 0], pos=(292, 24), size=(150, 44)), size=30,
             align="MiddleLeft", color=(1, 0.85, 0.3, 1)),
    ], active=False)


def reward_box():
    box = "@/Canvas/RewardBox"
    return obj("RewardBox", [
        stretch(),
        comp("RewardBox", AvatarImg=box + "/Panel/CharacterCard/Avatar", mRewardType=2,
             cardNameText=box + "/Panel/CharacterCard/Name", cardLevelText=box + "/Panel/CharacterCard/Level",
             cardNeededText=box + "/Panel/CharacterCard/Needed", cardsFoundText=box + "/Panel/Counter",
             FillBar=box + "/Panel/CharacterCard/Fill bar", Hint=box + "/Panel/CharacterCard/Hint",
             CharacterCard=box + "/Panel/CharacterCard", CoinsCard=box + "/Panel/CoinsCard",
             XpCard=box + "/Panel/XpCard", TotalCashText=box + "/Panel/CoinsCard/Total",
             TotalCashText2=box + "/Panel/CoinsCard/Total after", highlightCash=box + "/Panel/CoinsCard/Highlight",
             OkBtn=box + "/Panel/OK button", DoubleBtn=box + "/Panel/Double button",
             nextBtn=box + "/Panel/Next button"),
    ], [
        dim(alpha=0.7),
        centered_panel("Panel", (560, 440), [
            text("Title", "Reward", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -12), size=(500, 40)), size=30,
                 color=(1, 0.85, 0.3, 1)),
            obj("CharacterCard", [rect([0.5, 0.5], pos=(0, 30), size=(300, 240))], [
                image("Avatar", rect([0.5, 1], pivot=[0.5, 1], pos=(0, 0), size=(140, 130)), raycast=False),
                text("Name", "", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -134), size=(280, 28)), size=22),
                text("Level", "", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -164), size=(280, 22)), size=18),
                image("Fill frame", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 8), size=(260, 26)), (0.1, 0.1, 0.1, 1),
                      raycast=False),
                image("Fill bar", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 11), size=(254, 20)), (0.3, 0.7, 1, 1),
                      raycast=False, imageType="Filled", fillMethod="Horizontal", fillOrigin=0, fillAmount=0),
                text("Needed", "", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 9), size=(254, 22)), size=16),
                text("Hint", "Ready to upgrade!", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 38), size=(254, 22)),
                     size=16, color=(0.4, 1, 0.4, 1), active=False),
            ], active=False),
            obj("CoinsCard", [rect([0.5, 0.5], pos=(0, 30), size=(300, 240))], [
                image("Icon", rect([0.5, 1], pivot=[0.5, 1], size=(120, 120)), (1, 0.8, 0.2, 1), sprite="ui/gold",
                      raycast=False),
                text("Total", "", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 60), size=(280, 30)), size=22),
                text("Total after", "", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 24), size=(280, 30)), size=22),
                image("Highlight", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 56), size=(290, 38)), (1, 0.9, 0.3, 0.3),
                      raycast=False, active=False),
            ], active=False),
            obj("XpCard", [rect([0.5, 0.5], pos=(0, 30), size=(300, 240))], [
                image("Icon", rect([0.5, 1], pivot=[0.5, 1], size=(120, 120)), (0.4, 0.8, 1, 1), sprite="ui/xp",
                      raycast=False),
            ], active=False),
            text("Counter", "", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 92), size=(300, 40)), size=32),
            button("OK button", rect([0.5, 0], pivot=[1, 0], pos=(-10, 24), size=(200, 56)), "OK",
                   [call("OK", target=box)], color=(0.2, 0.55, 0.25, 1), active=False),
            button("Double button", rect([0.5, 0], pivot=[0, 0], pos=(10, 24), size=(200, 56)), "双倍领取",
                   [call("DoubleOK", target=box)], color=(0.75, 0.45, 0.1, 1), active=False),
            # After a doubled card reward only this one shows; it closes the box like OK.
            button("Next button", rect([0.5, 0], pivot=[0.5, 0], pos=(0, 24), size=(200, 56)), "Next",
                   [call("OK", target=box)], color=(0.2, 0.55, 0.25, 1), active=False),
        ]),
    ], active=False)


def tutorial():
    """The deployment tutorial: a page at a time, Next and Skip, and a do-not-show-again toggle.
    "Close button" skips (closes) it, as the input scripts of the screenshots expect."""
    pages = [
        "Pick a unit card below, then tap your side of the field to place it there.",
        "Each unit costs battle gold, shown over the cards. Tap a placed unit to take it back and get its gold.",
        "The bomb button drops a bomb where you tap: every enemy in its range falls.",
        "Press FIGHT! when your army is ready: it marches on the enemy castles. Win by bringing them down.",
    ]
    root = "@/Canvas/_Tutorial"
    return obj("_Tutorial", [rect([0.5, 0.5], pos=(0, 60), size=(620, 260)),
                             comp("Tutorial", Tips=[root + "/Page %d" % (k + 1) for k in range(len(pages))],
                                  dontShow=root + "/Do not show/Toggle", BgFade="@/Canvas/_tutorialFade")], [
        image("Background", stretch(), (0.08, 0.1, 0.16, 0.97)),
        text("Title", "How to play", rect([0.5, 1], pivot=[0.5, 1], pos=(0, -10), size=(580, 36)), size=26,
             color=(1, 0.85, 0.3, 1)),
        *[text("Page %d" % (k + 1), page, rect([0.5, 0.5], pos=(0, 30), size=(560, 90)), size=20, active=False)
          for k, page in enumerate(pages)],
        obj("Do not show", [rect([0, 0], pivot=[0, 0], pos=(20, 74), size=(300, 32))], [
            obj("Toggle", [rect([0, 0.5], pivot=[0, 0.5], pos=(0, 0), size=(28, 28)), comp("Image", color=[1, 1, 1, 1]),
                           comp("Toggle", graphic=root + "/Do not show/Toggle/Check")], [
                image("Check", rect([0.5, 0.5], size=(18, 18)), (0.2, 0.55, 0.25, 1), raycast=False),
            ]),
            text("Label", "Do not show again", rect([0, 0.5], pivot=[0, 0.5], pos=(40, 0), size=(260, 30)), size=18,
                 align="MiddleLeft"),
        ]),
        button("Close button", rect([0.5, 0], pivot=[0.5, 0], pos=(-100, 14), size=(180, 48)), "Skip",
               [call("SkipBtn", target=root, component="Tutorial")], color=(0.35, 0.35, 0.4, 1)),
        button("Next button", rect([0.5, 0], pivot=[0.5, 0], pos=(100, 14), size=(180, 48)), "Next",
               [call("NextBtn", target=root, component="Tutorial")], color=(0.2, 0.55, 0.25, 1)),
    ], active=False)


def canvas():
    return obj("Canvas", [comp("Canvas", referenceResolution=[1280, 720], matchWidthOrHeight=0.5),
                          comp("TranslateObject")], [
        game_panel(),
        character_panel(),
        image("CamJoystick", rect([0, 0], pivot=[0, 0], pos=(16, 204), size=(110, 110)), (1, 1, 1, 0.25),
              sprite="ui/joystick"),
        # Under the pause, mission and minimap buttons, clear of the enemy's bar and the fight button.
        obj("Minimap", [rect([1, 1], pivot=[1, 1], pos=(-20, -168), size=(200, 160)),
                        comp("Image", color=[0.24, 0.42, 0.2, 0.85], takesPointer=False), comp("MinimapView")],
            active=False),
        pause_dialogue(),
        victory_menu(),
        game_over_menu(),
        rewards_panel(),
        reward_box(),
        dim("_tutorialFade", alpha=0.55) | {"active": False},
        tutorial(),
        # Room for a banner advert at the top centre, clear of the deck, the buttons and the bars.
        obj("Banner slot", [rect([0.5, 1], pivot=[0.5, 1], pos=(0, -96), size=(468, 60))]),
        image("_FadeBox", stretch(), (0, 0, 0, 1)),
        # Applies the stored settings as the battle starts (a fresh profile's reset included); hidden menu.
        {"name": "Settings", "template": "templates/menus/settings.json"},
    ])


# ---------------------------------------------------------------------------
# Cameras and the world
# ---------------------------------------------------------------------------


def vcam(name, position, rotation, priority=10, fov=60, **extra):
    return obj(name, [comp("VirtualCamera", priority=priority, fieldOfView=fov, **extra)],
               position=position, rotation=rotation)


def cameras():
    main = obj("Main Camera", [
        comp("Camera", fieldOfView=60, nearClipPlane=0.3, farClipPlane=1000),
        # Blends on real time, so the spectator camera's cuts show while the game is paused.
        comp("CameraDirector", defaultBlend=1.5, ignoreTimeScale=True),
    ], tag="MainCamera", position=[0, 50, -105], rotation=[45, 0, 0])
    # The rig the player steers; both battle views ride on it. vCam2 comes after vCam1
    # so that it wins once both have priority 20 (the later activation wins a tie).
    # Deployment (vCam1) looks over the player's deployment zone at the enemy army: low and with a
    # narrow lens, so that the far rows stand some 15 pixels tall on a 720-line screen rather than
    # a tenth of that from high above. The fight view (vCam2) is the same view moved 15 units
    # forward, towards where the armies meet, with the player's army still in the picture.
    rig = obj("cam", [comp("CamController", xLimit=[-90, 90], zLimit=[-110, 40])], [
        vcam("vCam1", [0, 30, -25], [25, 0, 0], fov=40),
        vcam("vCam2", [0, 30, -10], [25, 0, 0], fov=40),
    ], position=[0, 0, -60])
    opening = obj("blendlist", [comp("ShotList", priority=15, loop=False, steps=[
        {"camera": "@/blendlist/Shot 1", "hold": 1.5, "blend": 0},
        {"camera": "@/blendlist/Shot 2", "hold": 1.0, "blend": 2.0},
        {"camera": "@/blendlist/Shot 3", "hold": 0.5, "blend": 2.0},
    ])], [
        vcam("Shot 1", [0, 22, 128], [14, 180, 0], priority=0),
        vcam("Shot 2", [135, 48, 0], [20, -90, 0], priority=0),
        vcam("Shot 3", [0, 44, -138], [24, 0, 0], priority=0),
    ], active=False)
    # The spectator camera cuts between these, each following a random unit.
    spectator = obj("pausecam", [comp("PauseCamera", vcam1="@/pausecam/vcam1", vcam2="@/pausecam/vcam2")], [
        vcam("vcam1", [-95, 42, -95], [20, 45, 0], followOffset=[0, 12, -18]),
        vcam("vcam2", [95, 42, 95], [20, -135, 0], followOffset=[0, 12, -18]),
    ], active=False)
    return [main, rig, opening, spectator]


def world():
    ground = obj("Battle ground", [
        comp("BoxCollider", center=[0, -0.5, 0], size=[200, 1, 200]),
        comp("NavMeshSettings", maxAgents=2000, maxAgentRadius=1.5),
        comp("Drawable", shape="ground"),
    ], tag="Battle ground")
    rocks = []
    for n, (x, z, sx, sz) in enumerate([(-78, -10, 10, 14), (80, 12, 12, 10), (-62, 48, 8, 8), (60, -42, 9, 7)]):
        rocks.append(obj("Rock %d" % (n + 1), [
            comp("BoxCollider", center=[0, 1.5, 0], size=[sx, 3, sz]),
            comp("NavMeshObstacle", center=[0, 1.5, 0], size=[sx, 3, sz]),
        ], position=[x, 0, z]))
    sun = obj("Sun", [comp("Light", lightType="directional", intensity=1.1, color=[1, 0.96, 0.88, 1])],
              rotation=[50, -30, 0])
    # Where the player is meant to deploy; a marker without a collider, so taps go through to the ground.
    # The deployment camera frames this zone together with the enemy army.
    spawn_area = obj("SpawnArea", position=[0, 0.02, -28], scale=[56, 0.04, 32])
    bomb_marker = obj("Bomb range", [comp("Light", lightType="spot", spotAngle=20, range=120, intensity=3,
                                          color=[1, 0.3, 0.2, 1])], position=[0, 75, 0], rotation=[90, 0, 0],
                      active=False)
    return [ground, obj("Terrain", children=rocks), sun, spawn_area, bomb_marker]


def manager():
    levels = ["@/Levels/Level %d" % (i + 1) for i in range(LEVEL_COUNT)]
    c = "@/Canvas/"
    return obj("Manager", [
        comp("Manager", destroyCastle=True, killEnemies=0, timeSeconds=0,
             minimap={"background": [0, 0, 0, 0], "borderColor": [1, 1, 1, 0.8], "borderWidth": 2},
             Minimap=c + "Minimap", GameOverMenu=c + "GameOverMenu", VictoryMenu=c + "VictoryMenu",
             GamePanel=c + "Game panel", characterButtons=c + "Character panel", showMinimap=False,
             showHideUnitsButton=c + "Game panel/Units button", showHideMinimapButton=c + "Game panel/Minimap button",
             playerCastleStrengthBar=c + "Game panel/Player castle strength bar", missionPanel=c + "Game panel/Mission",
             enemiesKilledText=c + "Game panel/Enemies killed", playersKilledText=c + "Game panel/Units lost",
             SpawnArea="@/SpawnArea", timerText=c + "Game panel/Timer", Levels=levels,
             RewardsPanel=c + "RewardsPanel", trophies=[c + "RewardsPanel/Star %d" % (k + 1) for k in range(3)],
             xprewardText=c + "RewardsPanel/Xp reward", coinsrewardText=c + "RewardsPanel/Coins reward",
             CamJoystick=c + "CamJoystick", blendlist="@/blendlist", vCam1="@/cam/vCam1", vCam2="@/cam/vCam2",
             playerHealthBar=c + "Game panel/Player health bar", enemyHealthBar=c + "Game panel/Enemy health bar",
             cam="@/cam", pausecam="@/pausecam", LevelnumText=c + "Game panel/Level number",
             _rewardBox=c + "RewardBox", VictoryBtns=c + "VictoryMenu/VictoryBtns",
             campaignComplete=c + "VictoryMenu/Campaign complete", _FadeBox=c + "_FadeBox",
             _Tutorial=c + "_Tutorial", _tutorialFade=c + "_tutorialFade", pauseDialogue=c + "Pause dialogue",
             missionText=c + "Game panel/Mission/Mission text"),
        comp("CharacterManager", startGold=100,
             rectangleStyle={"background": [0.3, 0.7, 1, 0.15], "borderColor": [0.3, 0.7, 1, 0.9], "borderWidth": 1},
             newUnitEffect="templates/effects/new-unit.json", cursorTexture="cursors/normal",
             cursorTexture1="cursors/select", BombRange=20, bombExplosion="templates/effects/bomb-explosion.json",
             goldText=c + "Character panel/gold text", goldWarning=c + "Character panel/gold warning",
             characterList=c + "Character panel/Character buttons", selectButton=c + "Character panel/Select button",
             bombRange="@/Bomb range",
             Deck_cards=[c + "Character panel/Character buttons/Unit button %d" % s for s in range(DECK_SLOTS)],
             startBtn=c + "Game panel/Fight button", bOrvaneEditor=True,
             bombNotice=c + "Character panel/bomb notice",
             highlightColor=[1, 0.9, 0.2, 1], baseColor=[0, 0, 0, 0.5]),
    ])


def battle_sounds():
    # The fight's own sounds go through the effects group, so the sound settings govern them.
    return obj("Battle sounds", [
        comp("AudioSource", playOnCreate=False, outputGroup="SFX"),
        comp("BattleSounds", sword="sword", bow="bow", death="death", castleFall="castle fall", bomb="bomb"),
    ])


def roster():
    # Its own template, so that every screen that shows unit cards can place it: the first copy
    # lives for the whole run and later copies go (GameCharacters).
    return obj("GameCharacters", [comp("GameCharacters",
                                       PlayerCharacters=["templates/units/%s.json" % k for k in UNIT_KEYS],
                                       cardxLevel=CARDS_PER_LEVEL)])


ROSTER_TEMPLATE = "templates/roster.json"


# The language manager, written by make_chinese_pictures.py; it comes first so that it is awake
# before the canvas translates itself.
LANGUAGE_TEMPLATE = "templates/language-manager.json"


def battle_scene():
    objects = [{"name": "LanguageManager", "template": LANGUAGE_TEMPLATE},
               {"name": "GameCharacters", "template": ROSTER_TEMPLATE}, manager(), battle_sounds()] + world() + cameras() + [canvas(), obj("Levels", children=[
        level_object(i) for i in range(LEVEL_COUNT)])]
    return {"objects": objects}


# ---------------------------------------------------------------------------
# Output
# ---------------------------------------------------------------------------


def all_files():
    files = {}
    for i, row in enumerate(UNITS):
        files["templates/units/%s.json" % row[0]] = unit_template(i, row)
        files["templates/enemies/%s.json" % row[0]] = enemy_template(row[0], row[1], row[13] == "wizard")
    files["templates/units/skeleton.json"] = skeleton_template()
    files["templates/enemies/skeleton.json"] = enemy_template("skeleton", "Skeleton", False)
    files["templates/units/arrow.json"] = arrow_template()
    files["templates/castles/player-castle.json"] = castle_template("Player castle", "Player Castle", 500)
    files["templates/castles/enemy-castle.json"] = castle_template("Enemy castle", "Enemy Castle", 500)
    files.update(effect_templates())
    for i in range(LEVEL_COUNT):
        waves = wave_settings(i)
        if waves:
            for key in waves["kinds"]:
                files["templates/enemies/levels/%s-%d.json" % (key, enemy_level(i))] = levelled_enemy(
                    key, enemy_level(i))
    files[ROSTER_TEMPLATE] = roster()
    files["scenes/battle.json"] = battle_scene()
    return files


def render(data):
    return json.dumps(data, indent=1, ensure_ascii=False) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--check", action="store_true", help="only check that assets/ matches this script")
    args = ap.parse_args()
    check_reaches()
    return sync(all_files(), args.check, "scripts/make_battle_content.py", "assets", GENERATED_FOLDERS)


GENERATED_FOLDERS = ["templates/enemies/levels"]


def sync(files, check, script, what, generated_folders=()):
    """Writes the files (paths under assets/) that differ from what is on disk, or with check
    only reports them; returns the exit status."""
    stale = []
    for rel, data in sorted(files.items()):
        path = os.path.join(ASSETS, rel)
        out = render(data)
        old = open(path, encoding="utf-8").read() if os.path.exists(path) else None
        if old == out:
            continue
        stale.append(rel)
        if not check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(out)
    # A folder the script alone fills holds nothing it no longer writes (levelled wave enemies of
    # an enemy level the campaign has dropped).
    for folder in generated_folders:
        path = os.path.join(ASSETS, folder)
        for name in sorted(os.listdir(path)) if os.path.isdir(path) else []:
            rel = folder + "/" + name
            if rel not in files:
                stale.append(rel)
                if not check:
                    os.remove(os.path.join(ASSETS, rel))
    if check and stale:
        print("%s are out of date (run %s): %s" % (what, script, ", ".join(stale)), file=sys.stderr)
        return 1
    if not check:
        print("wrote %d file(s)" % len(stale))
    return 0


if __name__ == "__main__":
    sys.exit(main())
