#!/usr/bin/env python3
"""Balancing runs: fights campaign levels headless with the deployment bot on a
fresh profile per battle and prints, per level, the wins out of the seeds and
the median fight time.

    python3 scripts/battle_balance.py --binary build/castlebattle --levels 0-9 --seeds 10

A release build is much faster than the sanitizer build for this. With
--base-profile every battle starts from a copy of that profile (upgraded unit
types, another deck) instead of a fresh one.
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


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--binary", default="build/castlebattle")
    ap.add_argument("--levels", default="0-9", help="level ids, e.g. 0-9 or 0,3,5-7")
    ap.add_argument("--seeds", type=int, default=10, help="seeds 1 to N per level")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    ap.add_argument("--base-profile", help="start every battle from a copy of this profile instead of a fresh one")
    ap.add_argument("extra", nargs="*", help="further arguments for castlebattle battle (after --)")
    args = ap.parse_args()

    levels = parse_levels(args.levels)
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
