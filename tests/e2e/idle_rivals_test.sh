#!/usr/bin/env bash
# Level 1 with the player's car left standing on the grid, in each of the
# three cars: the rivals race off around it, and none of them hits it faster
# than 3 m/s (the report's hardest knock from another car).
set -uo pipefail
build=$1
game=$build/app/vandrel/vandrel
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

for car in 0 1 2; do
  mkdir -p "$tmp/$car"
  echo "{\"Current_Car\": $car, \"PrchasedVehicle$car\": 1}" >"$tmp/$car/prefs.json"
  "$game" --headless --scene 1 --seconds 60 --seed 1 --data-dir "$tmp/$car" \
      --report "$tmp/$car.json" 2>/dev/null &
done
wait

for car in 0 1 2; do
  r=$tmp/$car.json
  check "car $car: the run ends normally" test -s "$r"
  check "car $car: no error lines" test "$(json "$r" "['log_errors']")" = 0
  check "car $car: no rival hits it faster than 3 m/s" \
      python3 -c "import sys; sys.exit(not $(json "$r" "['player']['hardest_car_hit_ms']") <= 3)"
  check "car $car: it stays on the grid" \
      python3 -c "import sys; sys.exit(not $(json "$r" "['player']['distance_m']") < 1)"
done

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
