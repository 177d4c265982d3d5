#!/usr/bin/env bash
# Every level made by the level tool, after the first, is finishable: with
# the race AI at the wheel (--autopilot) the player's car reaches the finish
# inside the level's authored time limit (the recipe's "timeLimit", counted
# from the load, so with the start's count-down) and nothing logs an error.
# The car differs from level to level (car index = level - 1 among the
# garage's cars), so each car is driven somewhere. Level 1 has its own tests.
# Some levels have their own rules, checked on the same runs: the delivery
# counts only with its trailer on, and the pursuit's patrol car follows the
# player all the way to the finish.
set -uo pipefail
build=$1
src=$2
game=$build/app/vandrel/vandrel
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
cars=$(python3 -c "import sys; sys.path.insert(0, '$src/content/tools'); import garage; print(len(garage.CARS))")

levels=()
for recipe in "$src"/content/levels/Level*.json; do
  n=$(basename "$recipe" .json)
  n=${n#Level}
  [ "$n" = 1 ] && continue
  levels+=("$n")
done
[ ${#levels[@]} -gt 0 ] || { echo "FAIL no level recipes past the first"; exit 1; }

for n in "${levels[@]}"; do
  car=$(( (n - 1) % cars ))
  limit=$(python3 -c "import json; print(json.load(open('$src/content/levels/Level$n.json')).get('timeLimit', 120))")
  mkdir -p "$tmp/$n"
  echo "{\"Current_Car\": $car, \"PrchasedVehicle$car\": 1}" >"$tmp/$n/prefs.json"
  "$game" --headless --autopilot --scene "$n" --seconds "$(python3 -c "print($limit + 5)")" --seed 1 \
      --data-dir "$tmp/$n" --log "$tmp/$n.log" --report "$tmp/$n.json" 2>"$tmp/$n.err" &
done
# The delivery with the trailer left behind: reaching the depot is not enough.
python3 - "$src/content/scenes/Level6.scene.json" "$tmp/Solo.scene.json" <<'PY'
import json, sys
scene = json.load(open(sys.argv[1]))
for o in scene["objects"]:
    if o.get("name") == "Trailer":
        o["components"] = [c for c in o.get("components", []) if c["type"] != "CoupleAtStart"]
json.dump(scene, open(sys.argv[2], "w"))
PY
mkdir -p "$tmp/solo"
"$game" --headless --autopilot --scene "$tmp/Solo.scene.json" --seconds 160 --seed 1 \
    --data-dir "$tmp/solo" --log "$tmp/solo.log" --report "$tmp/solo.json" 2>/dev/null &
wait

for n in "${levels[@]}"; do
  car=$(( (n - 1) % cars ))
  limit=$(python3 -c "import json; print(json.load(open('$src/content/levels/Level$n.json')).get('timeLimit', 120))")
  r=$tmp/$n.json
  check "level $n: the run ends normally" test -s "$r"
  check "level $n: scene $n is Level$n" test "$(json "$r" "['scene']['name']")" = "Level$n"
  check "level $n: Car_$car is driven" test "$(json "$r" "['player']['car']")" = "Car_$car"
  check "level $n: finished" test "$(json "$r" "['player']['finished']")" = True
  check "level $n: inside its ${limit} s" python3 -c "
import json, sys
t = json.load(open('$r'))['player']['finish_time_s']
print('level $n finished at', t, 's')
sys.exit(not (t is not None and t <= $limit))"
  check "level $n: no error lines" test "$(json "$r" "['log_errors']")" = 0
  check "level $n: the level counts as finished" \
      grep -q "^\[On_trigger_collision\] Car_$car finished level $n" "$tmp/$n.log"
done

car=$(( 9 % cars ))
check "level 10: the patrol car hunted the player down the whole road" python3 - "$tmp/10.log" "Car_$car" <<'PY'
import re, sys
log = open(sys.argv[1]).read()
me = float(re.search(r"\[FinishLine\] %s reached the finish at ([0-9.]+) s" % sys.argv[2], log).group(1))
cop = re.search(r"\[FinishLine\] Police reached the finish at ([0-9.]+) s", log)
print(f"    police {float(cop.group(1)) - me:.1f} s behind" if cop else "    police never arrived")
sys.exit(not (cop and float(cop.group(1)) - me < 15))
PY
check "level 6: the trailer was coupled at the start" grep -q "^\[CoupleAtStart\] Trailer coupled" "$tmp/6.log"
check "level 6 without the trailer: the depot does not count" \
    grep -q "came without its trailer" "$tmp/solo.log"
check "level 6 without the trailer: not finished" \
    bash -c "! grep -q '^\[On_trigger_collision\] Car_0 finished' '$tmp/solo.log'"

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
