#!/usr/bin/env bash
# Pictures and figures of the delivery, mountain-pass, night-city and
# pursuit levels (docs/levels/):
#   docs/levels/levels_b_shots.sh [BUILD_DIR]
# Each level is driven by the autopilot headless and drawn offscreen at
# 1920 × 1080 through the chase camera: LevelN.png mid-course, plus
# LevelN-start.png and LevelN-finish.png. Then one table row per level:
# load time (start-up, loading and one frame, wall clock), draw calls and triangles of the
# busiest drawn view, and the peak resident memory of the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
game=$build/app/vandrel/vandrel
out=$root/docs/levels
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# level: start frame, mid-course frame, a frame just past the finish (60 fps)
declare -A frames=([6]="300 2400 4830" [8]="300 2500 5060" [9]="300 2600 5160" [10]="300 2800 5640")
echo "| level | load s | draw calls (max) | triangles (max) | peak RSS MB |"
echo "|---|---|---|---|---|"
for n in 6 8 9 10; do
  read -r start mid finish <<<"${frames[$n]}"
  for pair in "start:$start" ":$mid" "finish:$finish"; do
    tag=${pair%%:*}; frame=${pair##*:}
    name=Level$n${tag:+-$tag}
    "$game" --headless --autopilot --scene "$n" --seed 1 --data-dir "$tmp/$name" \
        --screenshot "$out/$name.png" --at-frame "$frame" --report "$tmp/$name.json" >/dev/null 2>&1
  done
  /usr/bin/time -f "%e" -o "$tmp/load$n" "$game" --headless --scene "$n" --frames 1 --seed 1 \
      --data-dir "$tmp/load$n.d" >/dev/null 2>&1
  /usr/bin/time -f "%M" -o "$tmp/rss$n" "$game" --headless --autopilot --scene "$n" --seed 1 \
      --data-dir "$tmp/rss$n.d" --seconds 60 --screenshot "$tmp/rss$n.png" --at-frame 1800 \
      >/dev/null 2>&1
  python3 - "$n" "$tmp" <<'PY'
import json, sys
n, tmp = sys.argv[1], sys.argv[2]
load = float(open(f"{tmp}/load{n}").read().split()[-1])
views = [json.load(open(f"{tmp}/Level{n}{t}.json"))["render"] for t in ("-start", "", "-finish")]
calls = max(v["draw_calls_max"] for v in views if v)
tris = max(v["triangles_max"] for v in views if v)
rss = int(open(f"{tmp}/rss{n}").read().split()[-1]) / 1024
print(f"| {n} | {load:.2f} | {calls} | {tris} | {rss:.0f} |")
PY
done
