#!/usr/bin/env bash
# --autopilot: the race AI drives the player's car along the level's route
# with the rig bound as for a person. Level 1 is finished in every car, with
# no error line; half way the dashboard reads the driven car; without the flag the
# idle player's car stays on the grid.
set -uo pipefail
build=$1
src=${2:-$(dirname "$0")/../..}
game=$build/app/vandrel/vandrel
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

# Every player car, in garage order.
cars=$(python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import garage; print(*range(len(garage.CARS)))' \
    "$src/content/tools")
check "the garage lists the player cars" test -n "$cars"
for car in $cars; do
  mkdir -p "$tmp/$car"
  echo "{\"Current_Car\": $car, \"PrchasedVehicle$car\": 1}" >"$tmp/$car/prefs.json"
  "$game" --headless --autopilot --scene 1 --seconds 90 --seed 1 --data-dir "$tmp/$car" \
      --log "$tmp/$car.log" --report "$tmp/$car.json" 2>"$tmp/$car.err" &
done
# Half a minute in: the rig is bound to the driven car as for a person.
mkdir -p "$tmp/mid"
"$game" --headless --autopilot --scene 1 --seconds 30 --seed 1 --data-dir "$tmp/mid" \
    --report "$tmp/mid.json" 2>/dev/null &
mkdir -p "$tmp/idle"
"$game" --headless --scene 1 --seconds 20 --seed 1 --data-dir "$tmp/idle" \
    --report "$tmp/idle.json" 2>/dev/null &
wait

for car in $cars; do
  r=$tmp/$car.json
  check "car $car: the run ends normally" test -s "$r"
  check "car $car: Car_$car is driven" test "$(json "$r" "['player']['car']")" = "Car_$car"
  check "car $car: the race AI took the wheel" grep -q "^\[Autopilot\] the race AI drives Car_$car" "$tmp/$car.log"
  check "car $car: level 1 finished" test "$(json "$r" "['player']['finished']")" = True
  check "car $car: no error lines" test "$(json "$r" "['log_errors']")" = 0
done
check "half way: the dashboard shows the driven car's speed" python3 - "$tmp/mid.json" <<'PY'
import json, sys
p = json.load(open(sys.argv[1]))["player"]
kmh = p["speed_ms"] * 3.6
sys.exit(not (p["dashboard"] and kmh > 40 and int(p["dashboard"]["speed_text"]) == round(kmh)))
PY
check "without the flag the idle car stays put" \
    python3 -c "import sys; sys.exit(not $(json "$tmp/idle.json" "['player']['distance_m']") < 1)"

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
