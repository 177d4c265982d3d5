#!/usr/bin/env bash
# The report's player.dashboard is what the dashboard shows: after a few
# seconds of full throttle after the start count-down on level 1 (desktop and phone rigs) the speed
# text is the car's speed in km/h rounded half to even, the unit is "kmh",
# the gear is a forward gear or "N" and the rev state is one of the three.
set -uo pipefail
build=$1
src=$2
game=$build/app/vandrel/vandrel
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
echo '[ { "frame": 5, "type": "keyDown", "key": "W" } ]' >"$tmp/throttle.json"
for mode in desktop mobile; do
  extra=""
  [ $mode = mobile ] && extra="--mobile"
  # shellcheck disable=SC2086
  "$game" --headless $extra --scene 1 --frames 480 --seed 1 --data-dir "$tmp/$mode" \
      --input-script "$tmp/throttle.json" --report "$tmp/$mode.json" 2>"$tmp/$mode.err"
  check "$mode: exits 0" test $? -eq 0
  check "$mode: the dashboard matches the car" python3 - "$tmp/$mode.json" <<'PY'
import json, sys
p = json.load(open(sys.argv[1]))["player"]
d = p["dashboard"]
kmh = p["speed_ms"] * 3.6
ok = (d["unit_text"] == "kmh" and int(d["speed_text"]) == round(kmh) and kmh > 30
      and (d["gear_text"] == "N" or int(d["gear_text"]) >= 1)
      and d["rpm_state"] in ("Low", "Medium", "High"))
print(d, round(kmh, 2))
sys.exit(not ok)
PY
done
[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
