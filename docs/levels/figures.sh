#!/usr/bin/env bash
# The figures of each level, as a table: load time (start of the scene's
# load to its first frame, headless, the best of three cold processes),
# resident memory at its peak over an autopilot run to the finish (no
# renderer) and over a drawn frame (the offscreen renderer's, with the
# software GL driver of a machine without a GPU counted in), the
# autopilot's finish time against the level's limit, and the draw calls and
# triangles of the busiest view among chase-camera frames taken every 5 s
# of that run (each drawn offscreen at 1920 × 1080).
#   docs/levels/figures.sh [BUILD_DIR] [LEVEL...]
# STEP=frames between the sampled views (default 300, 5 s).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
shift || true
step=${STEP:-300}
game=$build/app/vandrel/vandrel
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cars=$(python3 -c "import sys; sys.path.insert(0, '$root/content/tools'); import garage; print(len(garage.CARS))")
field() { python3 -c "import json,sys; d=json.load(open(sys.argv[1])); v=eval('d'+sys.argv[2]); print('-' if v is None else v)" "$1" "$2"; }

printf "| level | load s | peak RSS MB headless / drawing | finish s (limit) | busiest view: draw calls | triangles |\n|---|---|---|---|---|---|\n"
recipes=()
if [ $# -gt 0 ]; then for n in "$@"; do recipes+=("$root/content/levels/Level$n.json"); done
else recipes=("$root"/content/levels/Level*.json); fi
for recipe in "${recipes[@]}"; do
  n=$(basename "$recipe" .json); n=${n#Level}
  car=$(( (n - 1) % cars ))
  d=$tmp/$n; mkdir -p "$d"
  echo "{\"Current_Car\": $car, \"PrchasedVehicle$car\": 1}" >"$d/prefs.json"
  limit=$(python3 -c "import json; print(json.load(open('$recipe')).get('timeLimit', 120))")
  best=
  for k in 1 2 3; do
    "$game" --headless --scene "$n" --frames 2 --data-dir "$d" --report "$d/load$k.json" 2>/dev/null
    t=$(field "$d/load$k.json" "['load_s']")
    best=$(python3 -c "print(min(float(x) for x in '$best $t'.split()))")
  done
  "$game" --headless --autopilot --scene "$n" --seed 1 --seconds "$limit" --data-dir "$d" --report "$d/run.json" 2>/dev/null
  finish=$(field "$d/run.json" "['player']['finish_time_s']")
  rss=$(field "$d/run.json" "['memory']['peak_rss_mb']")
  end=$(python3 -c "f='$finish'; print(int(float(f) * 60) if f != '-' else int($limit * 60))")
  calls=0; tris=0; drawn=0
  for frame in $(seq "$step" "$step" "$end"); do
    "$game" --headless --autopilot --scene "$n" --seed 1 --data-dir "$d" --screenshot "$d/f.png" \
        --at-frame "$frame" --seconds $(( frame / 60 + 1 )) --report "$d/f.json" >/dev/null 2>&1
    c=$(field "$d/f.json" "['render']['draw_calls_max']"); t=$(field "$d/f.json" "['render']['triangles_max']")
    [ "$c" -gt "$calls" ] && calls=$c
    [ "$t" -gt "$tris" ] && tris=$t
    drawn=$(python3 -c "print(max($drawn, $(field "$d/f.json" "['memory']['peak_rss_mb']")))")
  done
  printf "| %s | %.3f | %.0f / %.0f | %.1f (%s) | %s | %s |\n" "$n" "$best" "$rss" "$drawn" "$finish" "$limit" "$calls" "$tris"
done
