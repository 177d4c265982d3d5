#!/usr/bin/env bash
# Saved progress across a game update that added cars at the end of the
# garage: a save from the three-car game keeps its coins, purchases and
# driven car, and the new cars are locked and cannot be had for less than
# their price. A stored car index beyond the list (a newer version's prefs,
# a hand-edited file) crashes nothing and unlocks nothing: car 0 is shown and
# driven.
set -uo pipefail
build=$1
src=$2
game=$build/app/vandrel/vandrel
dir=$src/tests/e2e/progress
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

n=$(python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import garage; print(len(garage.CARS))' \
    "$src/content/tools")
owned() {  # owned REPORT: the car indices flagged as bought, in order
  python3 -c 'import json,sys; p=json.load(open(sys.argv[1]))["prefs"]; print(*sorted(int(k[15:]) for k, v in p.items() if k.startswith("PrchasedVehicle") and v == 1))' "$1"
}

# A save of the three-car game: cars 1 and 2 bought, car 2 driven, 1,000
# coins. In the garage: step to each new car and press buy (too dear), back
# to car 2, select it and start level 1.
d=$tmp/old
mkdir -p "$d"
echo '{"Total_Coin": 1000, "Current_Car": 2, "PrchasedVehicle1": 1, "PrchasedVehicle2": 1, "Current_Level_number": 2, "Current_Level_number_lock": 2}' >"$d/prefs.json"
"$game" --headless --frames 240 --data-dir "$d" --input-script "$dir/old_save.json" \
    --log "$d/log" --report "$d/report.json" 2>"$d/err"
check "old save: exits 0" test $? -eq 0
r=$d/report.json
check "old save: the garage has more than three cars" test "$n" -gt 3
check "old save: level 1 loaded" test "$(json "$r" "['scene']['index']")" = 1
check "old save: car 2 is driven" test "$(json "$r" "['player']['car']")" = Car_2
check "old save: the coins are kept" test "$(json "$r" "['prefs']['Total_Coin']")" = 1000
check "old save: cars 1 and 2 still bought, no new car unlocked" test "$(owned "$r")" = "1 2"
check "old save: the level progress is kept" \
    test "$(json "$r" "['prefs']['Current_Level_number_lock']")" = 2
check "old save: no log errors" test "$(json "$r" "['log_errors']")" = 0

# A car index past the list, in the menu: car 0 is shown (it is free, so
# selecting it starts the level in it) and nothing is bought.
d=$tmp/menu-past
mkdir -p "$d"
echo '{"Total_Coin": 100000, "Current_Car": 12}' >"$d/prefs.json"
"$game" --headless --frames 120 --data-dir "$d" --input-script "$dir/select_and_start.json" \
    --log "$d/log" --report "$d/report.json" 2>"$d/err"
check "index past the list, menu: exits 0" test $? -eq 0
r=$d/report.json
check "index past the list, menu: car 0 is driven" test "$(json "$r" "['player']['car']")" = Car_0
check "index past the list, menu: car 0 stored" test "$(json "$r" "['prefs']['Current_Car']")" = 0
check "index past the list, menu: nothing paid" test "$(json "$r" "['prefs']['Total_Coin']")" = 100000
check "index past the list, menu: only car 0 owned" test "$(owned "$r")" = 0

# Straight into a level with a stored index outside the list.
for car in 12 "$n" -1; do
  d=$tmp/level$car
  mkdir -p "$d"
  echo "{\"Current_Car\": $car}" >"$d/prefs.json"
  "$game" --headless --scene 1 --frames 60 --data-dir "$d" --log "$d/log" \
      --report "$d/report.json" 2>"$d/err"
  check "level with car $car: exits 0" test $? -eq 0
  r=$d/report.json
  check "level with car $car: car 0 is driven" test "$(json "$r" "['player']['car']")" = Car_0
  check "level with car $car: the reason is logged" \
      grep -q "Current_Car $car is not one of this level's cars" "$d/log"
  check "level with car $car: the stored value is left" \
      test "$(json "$r" "['prefs']['Current_Car']")" = "$car"
  check "level with car $car: nothing unlocked" test -z "$(owned "$r")"
done

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
