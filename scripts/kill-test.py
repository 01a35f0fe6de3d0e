#!/usr/bin/env python3
"""Crash safety of the settings store: a real autoplay run is killed with SIGKILL at random
moments (and just after a win), and after each kill the database must open, pass SQLite's
integrity check, and hold exactly the settings of some frame of the same run played to the
end: every frame that had committed, and nothing of a frame that had not. Progress never goes
back: the frame found is never before a win the killed run had already reported.

A second round kills the autoplayer in the idle hubs, most often right after a zone has taken
its payment (while its fill runs), else at a random line of its trace: the store must never
hold a payment without its purchase (money lost, the zone to be paid again) nor a purchase
without its payment, and never less than the frames before the last trace line the run wrote.

    python3 scripts/kill-test.py build/sawfield [--kills N] [--levels N] [--seed N] [--hub-build FILE]

The number of kills of each round defaults to $SAWFIELD_KILLS, else 30 (what CI runs, well
within a minute and a half).
"""

import argparse
import os
import random
import re
import shutil
import signal
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import json


def as_float(v):
    """The value as the game's single-precision float holds it."""
    return struct.unpack("f", struct.pack("f", v))[0]


def normal(kind, value):
    return ("float", as_float(value)) if kind == "float" else ("int", int(value))


def run_args(sawfield, store, trace, levels, build=None):
    return [sawfield, "sim", "--store", store, "--autoplay", "--levels", str(levels), "--trace", trace] + (
        ["--build", build] if build else [])


def fresh(store):
    for suffix in ("", "-wal", "-shm", "-journal"):
        if os.path.exists(store + suffix):
            os.remove(store + suffix)


# The key a one-payment zone stores its purchase under, by kind (its prefix; the zone's name follows).
PURCHASE_KEY = {"BuyNewArea": "IsBought", "UpgradeArea": "Level"}


def reference(sawfield, folder, levels, build=None):
    """Per frame with events: (frame, the settings as they stand at its end, the purchases paid for
    but not stored by then, the zones whose fill runs), and the frame of each reported win."""
    store, trace = os.path.join(folder, "reference.db"), os.path.join(folder, "reference.jsonl")
    fresh(store)
    done = subprocess.run(run_args(sawfield, store, trace, levels, build), capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("the reference run failed: " + done.stderr)
    frames, wins = [], []
    state, current = {}, None
    unpaid, filling, paid_now, written_now = set(), set(), set(), set()

    def close():
        nonlocal unpaid
        # A payment and its purchase in one frame are one commit, whatever their order in it.
        unpaid = (unpaid | paid_now) - written_now
        paid_now.clear()
        written_now.clear()
        frames.append((current, dict(state), frozenset(unpaid), frozenset(filling)))

    with open(trace) as f:
        for line in f:
            e = json.loads(line)
            if e["frame"] != current:
                if current is not None:
                    close()
                current = e["frame"]
            if e["event"] == "setting":
                state[e["key"]] = normal(e["type"], e["value"])
                written_now.add(e["key"])
            if e["event"] == "zone_paid" and e["kind"] in PURCHASE_KEY:
                paid_now.add(PURCHASE_KEY[e["kind"]] + e["zone"])
                filling.add(e["zone"])
            if e["event"] in ("zone_opened", "zone_level"):
                filling.discard(e["zone"])
            if e["event"] == "level_done" and e.get("won"):
                wins.append(e["frame"])
    close()
    return frames, wins


def until(frames, i):
    """The last frame whose end has the settings of frames[i]: the frame before the next listed one."""
    return frames[i + 1][0] - 1 if i + 1 < len(frames) else float("inf")


def stored(store):
    """Opens the database after a kill: integrity, then every row."""
    db = sqlite3.connect(store)
    try:
        check = db.execute("PRAGMA integrity_check").fetchall()
        if check != [("ok",)]:
            raise AssertionError("integrity check: %r" % check)
        # Killed before the store had made its table: nothing was committed yet.
        if not db.execute("SELECT 1 FROM sqlite_master WHERE name = 'settings'").fetchall():
            return {}
        return {k: normal(t, v) for k, t, v in db.execute("SELECT key, type, value FROM settings")}
    finally:
        db.close()


def killed_run(sawfield, folder, levels, after_win, rng):
    """Runs, kills, and returns the number of wins the run had reported before the kill."""
    store, trace = os.path.join(folder, "killed.db"), os.path.join(folder, "killed.jsonl")
    fresh(store)
    p = subprocess.Popen(run_args(sawfield, store, trace, levels), stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True)
    wins = 0
    if after_win:
        for line in p.stdout:  # the runner flushes each level line as it happens
            if re.match(r"level \d+ won", line):
                wins += 1
                break
    else:
        time.sleep(rng.uniform(0.0, 2.0))
    p.send_signal(signal.SIGKILL)
    rest = p.stdout.read()
    p.wait()
    wins += len(re.findall(r"^level \d+ won", rest, re.M))
    return store, wins


def killed_hub_run(sawfield, folder, build, levels, payments, lines, rng):
    """Runs the hubs with the trace on a line-buffered standard output and kills the run right after
    a zone's payment (most kills) or after a random number of trace lines. Returns the store and the
    last frame the run had written a line of: every frame before it had committed."""
    store = os.path.join(folder, "killed-hub.db")
    fresh(store)
    p = subprocess.Popen(["stdbuf", "-oL"] + run_args(sawfield, store, "-", levels, build),
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    aimed = rng.random() < 0.8 and payments > 0
    nth = rng.randint(1, payments) if aimed else rng.randint(1, lines)
    seen, last = 0, -1
    for line in p.stdout:
        m = re.match(r'\{"t": [^,]*, "frame": (\d+), "event": "([a-z_]+)"', line)
        if not m:
            continue
        last = int(m.group(1))
        seen += 1 if not aimed or m.group(2) == "zone_paid" else 0
        if seen >= nth:
            break
    if aimed and rng.random() < 0.5:
        time.sleep(rng.uniform(0.0, 0.002))  # within the second the fill takes, at most a few hundred frames on
    p.send_signal(signal.SIGKILL)
    for line in p.stdout.read().splitlines():  # written before the kill
        m = re.match(r'\{"t": [^,]*, "frame": (\d+)', line)
        last = int(m.group(1)) if m else last
    p.wait()
    return store, last, aimed


def judge(n, store, frames, floor):
    """Checks the store a kill left; `floor`: a frame it must hold at least. Returns whether it stopped
    during a purchase's fill."""
    try:
        values = stored(store) if os.path.exists(store) else {}
    except (sqlite3.Error, AssertionError) as e:
        sys.exit("kill %d: the store does not open cleanly: %s" % (n, e))
    # Every frame's commit is whole: the store is the settings after some frame. The trace lists only
    # frames with events; each one's settings stand until the next one's.
    held = [i for i, fr in enumerate(frames) if fr[1] == values]
    if not held:
        if values:
            sys.exit("kill %d: the store matches no frame of the run: %r" % (n, values))
        first = next((f for f, state, _, _ in frames if state), float("inf"))
        if floor >= first:
            sys.exit("kill %d: the store lost everything, though frame %d had committed" % (n, floor))
        return False
    if max(until(frames, i) for i in held) < floor:
        sys.exit("kill %d: the store went back to frame %d, before frame %d that had committed"
                 % (n, max(until(frames, i) for i in held), floor))
    if all(frames[i][2] for i in held):
        sys.exit("kill %d: the store holds a payment without its purchase (%s): the money is lost and the "
                 "zone would be paid again" % (n, ", ".join(sorted(frames[held[0]][2]))))
    return any(frames[i][3] for i in held)


def reopen(sawfield, n, store, build=None):
    """The game itself opens the store again."""
    again = subprocess.run([sawfield, "sim", "--store", store, "--seconds", "0.05"] +
                           (["--build", build] if build else []), capture_output=True, text=True)
    if again.returncode != 0:
        sys.exit("kill %d: the game cannot open the store: %s" % (n, again.stderr.strip()))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("sawfield")
    ap.add_argument("--kills", type=int, default=int(os.environ.get("SAWFIELD_KILLS", "30")))
    ap.add_argument("--levels", type=int, default=3)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--hub-build", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                                        "tests", "app", "golden", "hubs-build.json"))
    a = ap.parse_args()
    if not shutil.which("stdbuf"):
        sys.exit("the kill test needs stdbuf (coreutils) to read the trace line by line")
    rng = random.Random(a.seed)
    folder = tempfile.mkdtemp(prefix="sawfield-kill-")
    try:
        frames, wins_at = reference(a.sawfield, folder, a.levels)
        for n in range(1, a.kills + 1):
            after_win = n % 6 == 0
            store, wins = killed_run(a.sawfield, folder, a.levels, after_win, rng)
            # The run had reported `wins` wins, so the frames before the last one had committed.
            judge(n, store, frames, wins_at[wins - 1] - 1 if wins else -1)
            reopen(a.sawfield, n, store)
        print("%d kills (%d just after a win): %d stores reopened, passed the integrity check and "
              "held every committed frame; no value lost" % (a.kills, a.kills // 6, a.kills))

        frames, _ = reference(a.sawfield, folder, a.levels, a.hub_build)
        with open(os.path.join(folder, "reference.jsonl")) as f:
            lines = f.readlines()
        payments = sum(1 for line in lines if '"event": "zone_paid"' in line)
        during_fill = aimed_kills = 0
        for n in range(1, a.kills + 1):
            store, last, aimed = killed_hub_run(a.sawfield, folder, a.hub_build, a.levels, payments, len(lines), rng)
            aimed_kills += aimed
            during_fill += judge(n, store, frames, last - 1)
            reopen(a.sawfield, n, store, a.hub_build)
        print("%d kills in the hubs (%d right after one of the run's %d payments; %d stopped during a "
              "purchase's fill): no payment without its purchase, no purchase without its payment, no "
              "committed frame lost" % (a.kills, aimed_kills, payments, during_fill))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
