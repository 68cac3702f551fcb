#!/usr/bin/env python3
"""Balancing runs: fights campaign levels headless with the deployment bot on a
fresh profile per battle and prints, per level, the wins out of the seeds and
the median fight time.

    python3 scripts/battle_balance.py --binary build/castlebattle --levels 0-9 --seeds 10

A release build is much faster than the sanitizer build for this. With
--base-profile every battle starts from a copy of that profile (upgraded unit
types, another deck) instead of a fresh one.

With --campaign it plays the campaign instead, as one player would: the levels
in order on one profile, each until it is won (seeds 1, 2, ... for the tries,
at most --max-tries), spending after every battle, won or lost, by this rule:

    while some unit type of the deck can be upgraded (its cards reach the
    number its level needs and the coins the price, 200 coins a card), upgrade
    the one with the lowest level, the lowest unit type id among equals.

The deck stays the fresh deck (no "DeckCard" keys: unit types 0 to 4). Only
the battles' own rewards come in (coins and experience, the first-victory card
reward); chests, the daily reward and achievements are left out, so the curve
is the least a player gets. It prints, per level, the tries it took, the coins
and the deck's cards on hand after spending, and the deck's levels.

    python3 scripts/battle_balance.py --campaign --levels 0-9 --max-tries 15
"""

import argparse
import concurrent.futures
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile


def parse_levels(text):
    levels = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-", 1)
            levels.extend(range(int(a), int(b) + 1))
        else:
            levels.append(int(part))
    return levels


def fight(binary, level, seed, extra, base_profile):
    with tempfile.TemporaryDirectory(prefix="cb-balance-") as d:
        profile = os.path.join(d, "profile.sqlite3")
        if base_profile:
            shutil.copyfile(base_profile, profile)
        cmd = [binary, "battle", "--level", str(level), "--seed", str(seed), "--json", "--profile", profile] + extra
        p = subprocess.run(cmd, capture_output=True, text=True)
        if p.returncode != 0:
            return level, seed, {"error": (p.stderr.strip().splitlines() or ["exit %d" % p.returncode])[-1]}
        return level, seed, json.loads(p.stdout.strip().splitlines()[-1])


DECK = [0, 1, 2, 3, 4]  # the fresh deck
UPGRADE_COINS_PER_CARD = 200


def profile_entries(binary, profile):
    p = subprocess.run([binary, "profile", "--profile", profile, "export"], capture_output=True, text=True)
    if p.returncode != 0:
        sys.exit("profile export failed: " + p.stderr.strip())
    return {e["key"]: e["value"] for e in json.loads(p.stdout)["entries"]}


def profile_set(binary, profile, key, value):
    p = subprocess.run([binary, "profile", "--profile", profile, "set", key, "int", str(value)],
                       capture_output=True, text=True)
    if p.returncode != 0:
        sys.exit("profile set %s failed: %s" % (key, p.stderr.strip()))


def cards_per_level(assets):
    """The roster's cardxLevel: cards needed to upgrade from level L, at index L - 1."""
    with open(os.path.join(assets, "templates", "roster.json"), encoding="utf-8") as f:
        roster = json.load(f)
    for c in roster["components"]:
        if c.get("type") == "GameCharacters":
            return c["cardxLevel"]
    sys.exit("templates/roster.json has no GameCharacters component")


def spend(binary, profile, needed):
    """The spending rule (see the top of this file); returns the upgrades made as (id, new level)."""
    entries = profile_entries(binary, profile)
    coins = entries.get("Coins", 500)
    levels = {t: entries.get("P%d" % t, 1) for t in DECK}
    cards = {t: entries.get("CardsFound%d" % t, 1) for t in DECK}
    done = []
    while True:
        ready = []
        for t in DECK:
            n = needed[min(max(levels[t] - 1, 0), len(needed) - 1)]
            if cards[t] >= n and coins >= UPGRADE_COINS_PER_CARD * n:
                ready.append((levels[t], t, n))
        if not ready:
            break
        _, t, n = min(ready)
        cards[t] -= n
        coins -= UPGRADE_COINS_PER_CARD * n
        levels[t] += 1
        done.append((t, levels[t]))
    for t, _ in done:
        profile_set(binary, profile, "CardsFound%d" % t, cards[t])
        profile_set(binary, profile, "P%d" % t, levels[t])
    if done:
        profile_set(binary, profile, "Coins", coins)
    return done


def campaign(args, levels):
    assets = args.assets or os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "assets")
    needed = cards_per_level(assets)
    extra = list(args.extra) + (["--assets", args.assets] if args.assets else [])
    with tempfile.TemporaryDirectory(prefix="cb-campaign-") as d:
        profile = os.path.join(d, "profile.sqlite3")
        print("| level id | tries to win | coins | deck cards (type: cards) | deck levels |")
        print("|---|---|---|---|---|")
        for lv in levels:
            tries, won = 0, False
            while not won and tries < args.max_tries:
                tries += 1
                cmd = [args.binary, "battle", "--level", str(lv), "--seed", str(tries), "--json", "--profile",
                       profile] + extra
                p = subprocess.run(cmd, capture_output=True, text=True)
                if p.returncode != 0:
                    sys.exit("level %d, try %d: %s" % (lv, tries, (p.stderr.strip().splitlines() or ["?"])[-1]))
                won = json.loads(p.stdout.strip().splitlines()[-1])["victory"]
                spend(args.binary, profile, needed)
            e = profile_entries(args.binary, profile)
            cards = ", ".join("%d: %d" % (t, e.get("CardsFound%d" % t, 1)) for t in DECK)
            lvls = " ".join(str(e.get("P%d" % t, 1)) for t in DECK)
            print("| %d | %s | %d | %s | %s |" % (lv, str(tries) if won else "not won in %d" % tries,
                                                 e.get("Coins", 500), cards, lvls), flush=True)
            if not won:
                return 1
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--binary", default="build/castlebattle")
    ap.add_argument("--levels", default="0-9", help="level ids, e.g. 0-9 or 0,3,5-7")
    ap.add_argument("--seeds", type=int, default=10, help="seeds 1 to N per level")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    ap.add_argument("--base-profile", help="start every battle from a copy of this profile instead of a fresh one")
    ap.add_argument("--campaign", action="store_true",
                    help="play the levels in order on one profile, spending by the stated rule")
    ap.add_argument("--max-tries", type=int, default=15, help="with --campaign: tries per level before giving up")
    ap.add_argument("--assets", help="content folder for the game (default: the one it was built with)")
    ap.add_argument("extra", nargs="*", help="further arguments for castlebattle battle (after --)")
    args = ap.parse_args()

    levels = parse_levels(args.levels)
    if args.campaign:
        return campaign(args, levels)
    results = {lv: [] for lv in levels}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        jobs = [pool.submit(fight, args.binary, lv, s, args.extra, args.base_profile)
                for lv in levels for s in range(1, args.seeds + 1)]
        for j in concurrent.futures.as_completed(jobs):
            lv, seed, r = j.result()
            results[lv].append((seed, r))

    print("| level id | wins / %d | losses | undecided | median fight s | median enemies killed |" % args.seeds)
    print("|---|---|---|---|---|---|")
    failed = False
    for lv in levels:
        rs = [r for _, r in sorted(results[lv], key=lambda x: x[0])]
        errors = [r["error"] for r in rs if "error" in r]
        ok = [r for r in rs if "error" not in r]
        wins = sum(1 for r in ok if r["victory"])
        losses = sum(1 for r in ok if r["defeat"] and not r["victory"])
        undecided = sum(1 for r in ok if not r["victory"] and not r["defeat"])
        med = statistics.median(r["fightSeconds"] for r in ok) if ok else float("nan")
        kills = statistics.median(r["enemiesKilled"] for r in ok) if ok else float("nan")
        print("| %d | %d | %d | %d | %.1f | %g |" % (lv, wins, losses, undecided, med, kills))
        for e in errors:
            failed = True
            print("  level %d: %s" % (lv, e), file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
