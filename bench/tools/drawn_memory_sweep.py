#!/usr/bin/env python3
"""Peak RSS and gpu_mb of each level drawn in a window at each quality.

Every run is the game itself under a virtual 1920 x 1080 display, the
autopilot driving, with the quality stored in a fresh data dir's prefs.json
as a player's choice would be. The window fills the screen (a screenshot at
an early frame makes it so). Prints a Markdown table.

    bench/tools/drawn_memory_sweep.py build [--levels 1-10] [--qualities 0,1,2]
        [--apis desktop,gles] [--seconds 60] [--jobs 3]
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

NAMES = ["Low", "Medium", "High", "Ultra"]


def run(build, level, quality, api, seconds):
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "prefs.json"), "w") as f:
            json.dump({"Quality": quality}, f)
        report = os.path.join(d, "report.json")
        cmd = ["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24",
               os.path.join(build, "app/vandrel/vandrel"), "--scene", str(level),
               "--autopilot", "--seed", "1", "--seconds", str(seconds), "--data-dir", d,
               "--report", report, "--screenshot", os.path.join(d, "shot.png"),
               "--at-frame", "5"]
        if api == "gles":
            cmd.append("--gles")
        env = dict(os.environ, LP_NUM_THREADS=os.environ.get("LP_NUM_THREADS", "2"))
        done = subprocess.run(cmd, env=env, capture_output=True, text=True)
        if done.returncode != 0:
            return level, quality, api, None, done.stderr.strip()[-200:]
        r = json.load(open(report))
        if r.get("quality") != NAMES[quality]:
            return level, quality, api, None, "drew at %s" % r.get("quality")
        return level, quality, api, r["memory"], ""


def span(text):
    if "-" in text:
        a, b = text.split("-")
        return list(range(int(a), int(b) + 1))
    return [int(x) for x in text.split(",")]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("build")
    p.add_argument("--levels", default="1-10")
    p.add_argument("--qualities", default="0,1,2")
    p.add_argument("--apis", default="desktop,gles")
    p.add_argument("--seconds", type=int, default=60)
    p.add_argument("--jobs", type=int, default=3)
    a = p.parse_args()
    levels, qualities, apis = span(a.levels), span(a.qualities), a.apis.split(",")
    results = {}
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        jobs = [pool.submit(run, a.build, lv, q, api, a.seconds)
                for api in apis for lv in levels for q in qualities]
        for job in concurrent.futures.as_completed(jobs):
            lv, q, api, mem, err = job.result()
            results[(lv, q, api)] = mem
            print("level %d %s %s: %s" % (lv, NAMES[q], api,
                  err or "%.0f MB peak, gpu %.1f MB" % (mem["peak_rss_mb"], mem["gpu_mb"])),
                  file=sys.stderr, flush=True)
    for api in apis:
        print("\n%s\n" % api)
        print("| level | " + " | ".join("%s peak RSS MB | %s gpu_mb" % (NAMES[q], NAMES[q])
                                        for q in qualities) + " |")
        print("|---|" + "---|---|" * len(qualities))
        for lv in levels:
            cells = []
            for q in qualities:
                m = results.get((lv, q, api))
                cells += ["%.0f" % m["peak_rss_mb"], "%.1f" % m["gpu_mb"]] if m else ["-", "-"]
            print("| %d | %s |" % (lv, " | ".join(cells)))


if __name__ == "__main__":
    main()
