#!/usr/bin/env bash
# Takes the level-end pictures in docs/ (see docs/level-end.md):
#   docs/level_end_shots.sh [BUILD_DIR]
# All headless at 1920 × 1080, replaying the drives of the end-to-end tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
game=$build/app/vandrel/vandrel
out=$root/docs
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The keyboard drive to the line, COLLECT at 58 s, CLAIM at 61 s.
python3 - "$root/tests/e2e/level1/drive_keys.json" "$tmp/finish.json" <<'PY'
import json, sys
ev = json.load(open(sys.argv[1]))["events"]
ui = "LevelEndUI/Complete_Panel"
ev += [{"time": 58.0, "type": "tap", "path": ui + "/Coin_panel/Collect"},
       {"time": 61.0, "type": "tap", "path": ui + "/Car_Claim_panel/Claim"}]
json.dump({"events": ev}, open(sys.argv[2], "w"))
PY
# Throttle, no steering: into the rocks; RETRY at 18 s.
cat >"$tmp/hazard.json" <<'JSON'
{ "events": [ {"type": "key", "key": "W", "time": 3.5, "until": 16},
  {"time": 18.0, "type": "tap", "path": "LevelEndUI/Gameover_panel/Skip_retry_panel/Retry"} ] }
JSON
# Reverse back down the road after go.
cat >"$tmp/back.json" <<'JSON'
{ "events": [ {"type": "key", "key": "S", "time": 3.2, "until": 12} ] }
JSON
shot() {  # shot NAME SCRIPT FRAME
  rm -rf "$tmp/data"
  mkdir -p "$tmp/data"
  # Car 0 owned: the coupe is the car offered.
  echo '{"PrchasedVehicle0": 1, "Total_Coin": 30}' >"$tmp/data/prefs.json"
  "$game" --headless --scene 1 --seed 1 --data-dir "$tmp/data" --input-script "$2" \
      --screenshot "$out/$1.png" --at-frame "$3" --frames $(($3 + 1)) >/dev/null 2>&1 || true
  test -s "$out/$1.png"
}
shot level-end-countdown "$tmp/back.json" 100
shot level-end-wrong-way "$tmp/back.json" 560
shot level-end-victory "$tmp/finish.json" 3180
shot level-end-reward "$tmp/finish.json" 3250
shot level-end-coins "$tmp/finish.json" 3510
shot level-end-claim "$tmp/finish.json" 3650
shot level-end-wrecked "$tmp/hazard.json" 760
shot level-end-game-over "$tmp/hazard.json" 1020
shot level-end-game-over-claim "$tmp/hazard.json" 1110
# The farmyard's tractor, after a short drive past the hay.
cat >"$tmp/farm.json" <<'JSON'
{ "events": [ {"type": "key", "key": "W", "time": 0.5, "until": 2.6}, {"type": "key", "key": "D", "time": 1.2, "until": 2.0} ] }
JSON
"$game" --headless --scene Farm --data-dir "$tmp/farm" --input-script "$tmp/farm.json" \
    --screenshot "$out/level-end-farm-tractor.png" --at-frame 170 --frames 171 >/dev/null 2>&1 || true
echo "pictures in $out"
