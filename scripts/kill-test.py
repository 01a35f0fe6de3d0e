#!/usr/bin/env python3
"""Crash safety of the settings store: a real autoplay run is killed with SIGKILL at random
moments (and just after a win), and after each kill the database must open, pass SQLite's
integrity check, and hold exactly the settings of some frame of the same run played to the
end: every frame that had committed, and nothing of a frame that had not. Progress never goes
back: the frame found is never before a win the killed run had already reported.

    python3 scripts/kill-test.py build/sawfield [--kills N] [--levels N] [--seed N]

The number of kills defaults to $SAWFIELD_KILLS, else 30 (what CI runs, well within a minute).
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


def run_args(sawfield, store, trace, levels):
    return [sawfield, "sim", "--store", store, "--autoplay", "--levels", str(levels), "--trace", trace]


def fresh(store):
    for suffix in ("", "-wal", "-shm", "-journal"):
        if os.path.exists(store + suffix):
            os.remove(store + suffix)


def reference(sawfield, folder, levels):
    """Per frame, the settings as they stand at its end, and the frame of each reported win."""
    store, trace = os.path.join(folder, "reference.db"), os.path.join(folder, "reference.jsonl")
    fresh(store)
    done = subprocess.run(run_args(sawfield, store, trace, levels), capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("the reference run failed: " + done.stderr)
    frames, wins = [], []  # frames: (frame, settings after it), in order
    state, current = {}, None
    with open(trace) as f:
        for line in f:
            e = json.loads(line)
            if e["frame"] != current:
                if current is not None:
                    frames.append((current, dict(state)))
                current = e["frame"]
            if e["event"] == "setting":
                state[e["key"]] = normal(e["type"], e["value"])
            if e["event"] == "level_done" and e.get("won"):
                wins.append(e["frame"])
    frames.append((current, dict(state)))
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("sawfield")
    ap.add_argument("--kills", type=int, default=int(os.environ.get("SAWFIELD_KILLS", "30")))
    ap.add_argument("--levels", type=int, default=3)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    rng = random.Random(a.seed)
    folder = tempfile.mkdtemp(prefix="sawfield-kill-")
    try:
        frames, wins_at = reference(a.sawfield, folder, a.levels)
        reopened = 0
        for n in range(a.kills):
            after_win = n % 6 == 5
            store, wins = killed_run(a.sawfield, folder, a.levels, after_win, rng)
            try:
                values = stored(store) if os.path.exists(store) else {}
            except (sqlite3.Error, AssertionError) as e:
                sys.exit("kill %d: the store does not open cleanly: %s" % (n + 1, e))
            # Every frame's commit is whole: the store is the settings after some frame. The trace
            # lists only frames with events; each one's settings stand until the next one's.
            held = [until(frames, i) for i, (f, state) in enumerate(frames) if state == values]
            if not held and values:
                sys.exit("kill %d: the store matches no frame of the run: %r" % (n + 1, values))
            # The run had reported `wins` wins, so the frames before the last one had committed.
            floor = wins_at[wins - 1] - 1 if wins else -1
            if values and max(held) < floor:
                sys.exit("kill %d: the store went back to frame %d, before the win at frame %d"
                         % (n + 1, max(held), floor + 1))
            if wins and not values:
                sys.exit("kill %d: the store lost everything after %d win(s)" % (n + 1, wins))
            # The game itself opens it again.
            again = subprocess.run([a.sawfield, "sim", "--store", store, "--seconds", "0.05"],
                                   capture_output=True, text=True)
            if again.returncode != 0:
                sys.exit("kill %d: the game cannot open the store: %s" % (n + 1, again.stderr.strip()))
            reopened += 1
        print("%d kills (%d just after a win): %d stores reopened, passed the integrity check and "
              "held every committed frame; no value lost" % (a.kills, a.kills // 6, reopened))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
