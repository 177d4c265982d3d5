#!/usr/bin/env bash
# The delivery, mountain-pass, night-city and pursuit levels, each driven by
# the autopilot: the player's car reaches the finish within the level's time
# limit (counted from the start signal), the level counts as finished, and
# no error line is logged. The delivery counts only with its trailer on;
# the pursuit's patrol car follows the player all the way to the finish.
set -uo pipefail
build=$1
src=$2
game=$build/app/vandrel/vandrel
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

levels="6 8 9 10"
limit() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["timeLimit"])' \
    "$src/content/levels/Level$1.json"; }

for n in $levels; do
  mkdir -p "$tmp/$n"
  seconds=$(python3 -c "print($(limit "$n") + 10)")
  "$game" --headless --autopilot --scene "$n" --seconds "$seconds" --seed 1 --data-dir "$tmp/$n" \
      --log "$tmp/$n.log" --report "$tmp/$n.json" 2>"$tmp/$n.err" &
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

for n in $levels; do
  r=$tmp/$n.json
  check "level $n: the run ends normally" test -s "$r"
  check "level $n: the player's car finished" test "$(json "$r" "['player']['finished']")" = True
  check "level $n: the level counts as finished" \
      grep -q "^\[On_trigger_collision\] Car_0 finished level $n" "$tmp/$n.log"
  check "level $n: within $(limit "$n") s of the start" python3 - "$tmp/$n.log" "$(limit "$n")" <<'PY'
import re, sys
log = open(sys.argv[1]).read()
go = float(re.search(r"\[StartGrid\] Go at ([0-9.]+) s", log).group(1))
at = float(re.search(r"\[FinishLine\] Car_0 reached the finish at ([0-9.]+) s", log).group(1))
print(f"    finish after {at - go:.1f} s")
sys.exit(not at - go <= float(sys.argv[2]))
PY
  check "level $n: no error lines" test "$(json "$r" "['log_errors']")" = 0
done
check "level 10: the patrol car hunted the player down the whole road" python3 - "$tmp/10.log" <<'PY'
import re, sys
log = open(sys.argv[1]).read()
me = float(re.search(r"\[FinishLine\] Car_0 reached the finish at ([0-9.]+) s", log).group(1))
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
