#!/usr/bin/env bash
# Level 1 from the grid to the finish line, driven through the game's own
# input: on desktop with the keyboard (W held, A and D to steer) and with
# --mobile pressing the on-screen Gas, Left and Right buttons by path. The
# report must show the player's car past the finish-line volume, having
# driven about the route's length from its start slot; the computer drivers
# must have raced too. Throttle alone, with no steering, scrapes along the
# barriers and stays well short of the line.
# The drive scripts come from tests/e2e/level1/make_drive.py.
set -uo pipefail
build=$1
src=$2
game=$build/app/vandrel/vandrel
dir=$src/tests/e2e/level1
scene=$src/content/scenes/Level1.scene.json
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

# Metres along the route (its waypoints, from the scene file) from the
# player's start slot to the point nearest x, z; with no point, to the last
# waypoint, the finish line.
progress() {
  python3 - "$scene" "$@" <<'PY'
import json, math, sys
objs = {o["name"]: o for o in json.load(open(sys.argv[1]))["objects"]}
wps = [c["position"][::2] for c in objs["Route"]["children"]]
start = next(c for c in objs["Grid"]["children"] if c["name"] == "Slot0")["position"][::2]
def nearest(p):
    return min(range(len(wps)), key=lambda k: math.dist(wps[k], p))
i = nearest(start)
j = nearest([float(v) for v in sys.argv[2:4]]) if len(sys.argv) > 3 else len(wps) - 1
print(round(math.dist(start, wps[i]) + sum(math.dist(wps[k], wps[k + 1]) for k in range(i, j)), 1))
PY
}
at() { json "$1" "['player']['position'][0]"; json "$1" "['player']['position'][2]"; }
route_m=$(progress)
check "the route has a length ($route_m m)" python3 -c "import sys; sys.exit(not float('$route_m') > 1000)"
within() {  # within VALUE LOW HIGH
  python3 -c "import sys; v, lo, hi = map(float, sys.argv[1:]); sys.exit(not lo <= v <= hi)" "$@"
}
seconds=64

for mode in keys touch; do
  extra=""
  [ $mode = touch ] && extra="--mobile"
  # shellcheck disable=SC2086
  "$game" --headless $extra --scene 1 --seconds $seconds --seed 1 --data-dir "$tmp/$mode" \
      --input-script "$dir/drive_$mode.json" --log "$tmp/$mode.log" --report "$tmp/$mode.json" \
      2>"$tmp/$mode.err"
  check "$mode: exits 0" test $? -eq 0
  r=$tmp/$mode.json
  check "$mode: report names Level1" test "$(json "$r" "['scene']['name']")" = Level1
  check "$mode: no log errors" test "$(json "$r" "['log_errors']")" = 0
  check "$mode: the player drives Car_0" test "$(json "$r" "['player']['car']")" = Car_0
  check "$mode: the player reached the finish" test "$(json "$r" "['player']['finished']")" = True
  check "$mode: the finish-line volume saw the player" grep -q "^\[FinishLine\] Car_0 reached the finish" "$tmp/$mode.log"
  d=$(json "$r" "['player']['distance_m']")
  # From the slot to the line, plus the stop in the run-out after it.
  check "$mode: drove about the route's length ($d m of $route_m m)" \
      within "$d" "$(python3 -c "print(0.98 * $route_m)")" "$(python3 -c "print(1.15 * $route_m)")"
  # shellcheck disable=SC2046
  check "$mode: the car ends past the line" within "$(progress $(at "$r"))" "$route_m" 1e9
  check "$mode: computer drivers reached the finish too" grep -q "^\[FinishLine\] Rival_" "$tmp/$mode.log"
done

# The same throttle with no steering ends against a barrier, short of the line.
python3 - "$dir/drive_keys.json" "$tmp/straight.json" <<'PY'
import json, sys
ev = [e for e in json.load(open(sys.argv[1]))["events"] if e.get("key") in ("W", "S")]
json.dump({"events": ev}, open(sys.argv[2], "w"))
PY
"$game" --headless --scene 1 --seconds $seconds --seed 1 --data-dir "$tmp/straight" \
    --input-script "$tmp/straight.json" --log "$tmp/straight.log" --report "$tmp/straight.json.r" \
    2>/dev/null
check "throttle only: exits 0" test $? -eq 0
check "throttle only: the player does not reach the finish" \
    test "$(json "$tmp/straight.json.r" "['player']['finished']")" = False
# shellcheck disable=SC2046
check "throttle only: ends far short of the line" \
    within "$(progress $(at "$tmp/straight.json.r"))" 0 "$(python3 -c "print($route_m - 100)")"

# A game pad drives too: its right trigger is the throttle (from half a
# second after the count-down's go).
cat >"$tmp/pad.json" <<'JSON'
{ "events": [ { "frame": 1, "type": "padConnect", "pad": 0 },
              { "time": 3.5, "type": "padAxis", "pad": 0, "axis": "RightTrigger", "value": 1 },
              { "time": 8.5, "type": "padAxis", "pad": 0, "axis": "RightTrigger", "value": 0 } ] }
JSON
"$game" --headless --scene 1 --seconds 9 --data-dir "$tmp/pad" --input-script "$tmp/pad.json" \
    --report "$tmp/pad.r" 2>/dev/null
check "pad: exits 0" test $? -eq 0
check "pad: the trigger moved the car on" \
    within "$(json "$tmp/pad.r" "['player']['distance_m']")" 40 200

# The stored car choice picks among Car_0 to Car_2: 2 is the pickup's slot.
mkdir -p "$tmp/pick"
echo '{"Current_Car": 2}' >"$tmp/pick/prefs.json"
"$game" --headless --scene 1 --frames 30 --data-dir "$tmp/pick" --report "$tmp/pick.r" 2>/dev/null
check "Current_Car 2: exits 0" test $? -eq 0
check "Current_Car 2: the player drives Car_2" test "$(json "$tmp/pick.r" "['player']['car']")" = Car_2

# A scene without a player car reports none.
"$game" --headless --scene 0 --frames 10 --data-dir "$tmp/menu" --report "$tmp/menu.r" 2>/dev/null
check "menu: the report's player is null" test "$(json "$tmp/menu.r" "['player']")" = None

[ $failures -eq 0 ] || { echo "$failures level 1 drive checks failed"; exit 1; }
echo "level 1 drive checks passed"
