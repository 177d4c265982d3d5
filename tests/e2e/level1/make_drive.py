#!/usr/bin/env python3
"""Writes the input scripts that drive level 1 from the grid to the finish:
drive_keys.json (keyboard: W held, A and D tapped to steer) and
drive_touch.json (--mobile: the on-screen Gas button held, the Left and
Right buttons held in short presses).

The steering is found with the game itself, half a second at a time: for
each slice every candidate press (left or right, 0 to 0.5 s long) is tried
by running the game headless from the start with the presses chosen so far
plus the candidate, kept up for one more second, and the one that leaves the
car nearest the road's centre line is kept. The game is deterministic, so
the finished script replays exactly what was chosen. Run it again when the
level, the cars or the driving physics change:

    python3 tests/e2e/level1/make_drive.py BUILD_DIR [keys|touch]
"""
import concurrent.futures
import json
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "content", "tools"))
import make_level1  # noqa: E402  the level's own centre line
import make_level_end  # noqa: E402  the start's count-down

SLICE = 0.5         # s per steering decision
PREVIEW = 1.0       # s the candidate is kept up for while judging it
PRESSES = [0.0, 0.08, 0.16, 0.25, 0.35, 0.5]  # s of press within a slice
START = 0.5 + make_level_end.COUNTDOWN  # s: throttle from here on, half a second after go
MAX_TIME = 90.0     # s: give up past this

MODES = {
    "keys": {"throttle": {"type": "key", "key": "W"}, "brake": {"type": "key", "key": "S"},
             "handbrake": {"type": "key", "key": "Space"}, "left": {"type": "key", "key": "A"}, "right": {"type": "key", "key": "D"},
             "mobile": False},
    "touch": {"throttle": {"type": "hold", "path": "MobileUI/Gas"},
              "brake": {"type": "hold", "path": "MobileUI/Brake"},
              "handbrake": {"type": "hold", "path": "MobileUI/HandBrake"},
              "left": {"type": "hold", "path": "MobileUI/Left"},
              "right": {"type": "hold", "path": "MobileUI/Right"}, "mobile": True},
}


class Course:
    def __init__(self):
        self.line, finish = make_level1.build_line()
        self.finish_s = self.line[finish][4]

    def locate(self, x, z):
        """(s, signed lateral offset to the right) of the nearest centre point."""
        best = min(self.line, key=lambda p: (p[0] - x) ** 2 + (p[1] - z) ** 2)
        rx, rz = make_level1.right_of(best[2])
        return best[4], (x - best[0]) * rx + (z - best[1]) * rz


def events(mode, presses, end, finish_time=None):
    """Throttle from START; past the line, brakes and then the hand brake to a stop."""
    m = MODES[mode]
    ev = []
    stop = finish_time + 0.2 if finish_time else end
    ev.append(dict(m["throttle"], time=START, until=round(stop, 3)))
    # On the phone the finish takes the controls away: nothing left to press.
    if finish_time and not m["mobile"]:
        ev.append(dict(m["brake"], time=round(stop + 0.05, 3), until=round(stop + 4.5, 3)))
        ev.append(dict(m["handbrake"], time=round(stop + 4.5, 3), until=round(end, 3)))
    for t, side, d in presses:
        if d > 0 and t < end:
            ev.append(dict(m[side], time=round(t, 3), until=round(min(t + d, end), 3)))
    return ev


def run(game, mode, ev, seconds, work):
    fd, script = tempfile.mkstemp(suffix=".json", dir=work)
    with os.fdopen(fd, "w") as f:
        json.dump({"events": ev}, f)
    report = script + ".report"
    cmd = [game, "--headless", "--scene", "1", "--seconds", f"{seconds:.3f}",
           "--input-script", script, "--report", report, "--data-dir", script + ".data"]
    if MODES[mode]["mobile"]:
        cmd.insert(2, "--mobile")
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        with open(report) as f:
            return json.load(f)["player"]
    except (OSError, ValueError, KeyError):
        return None


def main():
    game = os.path.join(sys.argv[1], "app", "vandrel", "vandrel")
    modes = sys.argv[2:] or ["keys", "touch"]
    course = Course()
    work = tempfile.mkdtemp(prefix="vandrel-drive-")
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=int(os.environ.get("DRIVE_WORKERS", min(6, os.cpu_count() or 2))))
    for mode in modes:
        presses = []
        t = START
        finish_time = None
        while t < MAX_TIME:
            candidates = [(side, d) for side in ("left", "right") for d in PRESSES
                          if not (side == "right" and d == 0)]

            def judge(c):
                trial = presses + [(t, c[0], c[1]), (t + SLICE, c[0], c[1]),
                                   (t + 2 * SLICE, c[0], c[1])]
                p = run(game, mode, events(mode, trial, t + SLICE + PREVIEW), t + SLICE + PREVIEW,
                        work)
                if not p:
                    return math.inf, c, None
                s, lat = course.locate(p["position"][0], p["position"][2])
                return abs(lat) - 0.02 * p["speed_ms"], c, p

            results = list(pool.map(judge, candidates))
            _, best, p = min(results, key=lambda r: r[0])
            presses.append((t, best[0], best[1]))
            t += SLICE
            # Where the chosen slice leaves the car, to know when it is home.
            now = run(game, mode, events(mode, presses, t), t, work)
            s, lat = course.locate(now["position"][0], now["position"][2])
            print(f"{mode} t={t:5.1f} s={s:7.1f} lat={lat:+5.2f} v={now['speed_ms']:5.1f} "
                  f"{best[0]} {best[1]}", flush=True)
            if now["finished"]:
                finish_time = t
                break
        if finish_time is None:
            sys.exit(f"{mode}: the car did not reach the finish in {MAX_TIME} s")
        end = finish_time + 10.0
        ev = events(mode, presses, end, finish_time)
        out = os.path.join(HERE, f"drive_{mode}.json")
        with open(out, "w") as f:
            f.write('{ "events": [\n')
            f.write(",\n".join("    " + json.dumps(e) for e in ev))
            f.write("\n] }\n")
        print(f"wrote {out}: finish within {finish_time:.1f} s, run {end:.1f} s")


if __name__ == "__main__":
    main()
