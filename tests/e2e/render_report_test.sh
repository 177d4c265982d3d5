#!/usr/bin/env bash
# The report's render block and the race bench's step split: null when
# nothing was drawn, the renderer's own figures when frames were drawn
# (windowed, or the headless screenshot frame), with the shadow map's and the
# UI's share of the draw calls, level 1's grid within its draw-call budget,
# and the bench's fixed plus per-car cost adding up to its mean step.
set -uo pipefail
build=$1
game=$build/app/vandrel/vandrel
bench=$build/app/race-bench/vandrel-race-bench
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

# drawn NAME FRAMES_DRAWN REPORT: the render block of a run that drew.
drawn() {
  python3 - "$2" "$3" <<'PY'
import json, sys
r = json.load(open(sys.argv[2]))["render"]
print(r)
keys = {"draw_calls_mean", "draw_calls_max", "triangles_max", "frame_cpu_ms_mean",
        "shadow_draw_calls_max", "ui_draw_calls_max"}
ok = (isinstance(r, dict) and set(r) == keys
      and all(isinstance(r[k], int) for k in
              ("draw_calls_max", "triangles_max", "shadow_draw_calls_max", "ui_draw_calls_max"))
      and 0 < r["draw_calls_mean"] <= r["draw_calls_max"]
      and r["triangles_max"] > r["draw_calls_max"]
      and 0 < r["shadow_draw_calls_max"] < r["draw_calls_max"]
      and 0 < r["ui_draw_calls_max"] < r["draw_calls_max"]
      and r["frame_cpu_ms_mean"] > 0)
# One drawn frame: its mean is its figure.
if sys.argv[1] == "1": ok = ok and r["draw_calls_mean"] == r["draw_calls_max"]
sys.exit(not ok)
PY
}

"$game" --headless --scene 1 --frames 30 --data-dir "$tmp/a" --report "$tmp/none.json" 2>"$tmp/none.err"
check "headless: exits 0" test $? -eq 0
check "headless without drawing: render is null" \
  python3 -c 'import json,sys; sys.exit(json.load(open(sys.argv[1]))["render"] is not None)' "$tmp/none.json"

"$game" --headless --scene 1 --frames 12 --screenshot "$tmp/shot.png" --at-frame 10 \
  --data-dir "$tmp/b" --report "$tmp/shot.json" 2>"$tmp/shot.err"
check "headless screenshot: exits 0" test $? -eq 0
check "headless screenshot: the one drawn frame's figures" drawn shot 1 "$tmp/shot.json"
# What GL held: at least the frame's own colour target, and null without drawing.
check "headless screenshot: gpu_mb holds at least the 1920x1080 output" python3 - "$tmp/shot.json" "$tmp/none.json" <<'PY'
import json, sys
shot, none = (json.load(open(f))["memory"] for f in sys.argv[1:])
print(shot, none)
sys.exit(not (isinstance(shot["gpu_mb"], float) and shot["gpu_mb"] > 1920 * 1080 * 4 / 2**20
              and none["gpu_mb"] is None))
PY

# Level 1 at the grid, two seconds in, with the race HUD up: the whole
# frame, shadows and UI included, stays within 150 draw calls.
"$game" --headless --scene 1 --frames 121 --screenshot "$tmp/grid.png" --at-frame 120 \
  --data-dir "$tmp/g" --report "$tmp/grid.json" 2>"$tmp/grid.err"
check "level 1 grid: exits 0" test $? -eq 0
check "level 1 grid: the one drawn frame's figures" drawn grid 1 "$tmp/grid.json"
check "level 1 grid: at most 150 draw calls, shadows and UI included" python3 - "$tmp/grid.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["render"]
sys.exit(not (r["draw_calls_max"] <= 150 and r["ui_draw_calls_max"] >= 5))
PY

xvfb-run -a -s "-screen 0 1280x720x24" "$game" --scene 1 --frames 20 --data-dir "$tmp/c" \
  --report "$tmp/window.json" 2>"$tmp/window.err"
check "windowed: exits 0" test $? -eq 0
check "windowed: figures of every frame" drawn window 20 "$tmp/window.json"

"$bench" --cars 4 --seconds 4 --seed 3 --json >"$tmp/bench.json"
check "race bench: exits 0" test $? -eq 0
check "race bench: fixed + per car x cars is the mean step" python3 - "$tmp/bench.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
fixed, per_car = d["fixed_us_per_step"], d["us_per_car_step"]
print(fixed, per_car, d["step_ms_mean"])
ok = fixed > 0 and per_car > 0 and abs(fixed + per_car * d["cars"] - 1000 * d["step_ms_mean"]) < 1e-6 * 1000 * d["step_ms_mean"] + 1e-9
sys.exit(not ok)
PY
"$bench" --cars 2 --seconds 2 >"$tmp/bench.txt"
check "race bench text: per-car and fixed cost lines" \
  bash -c 'grep -q "per car per step .* us" "$1" && grep -q "fixed per step .* us" "$1"' _ "$tmp/bench.txt"
exit $((failures > 0))
