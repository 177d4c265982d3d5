#!/usr/bin/env bash
# Takes the chase-camera picture of each level in docs/levels/ (LevelN.png,
# one line each in docs/levels/README.md):
#   docs/levels/shots.sh [BUILD_DIR]
# Headless, drawn offscreen at 1920 × 1080: the race AI drives the player's
# car (--autopilot, the same car as the level's test) and the picture is
# taken at the frame below, where the level shows what it is about.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
game=$build/app/vandrel/vandrel
out=$root/docs/levels
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cars=$(python3 -c "import sys; sys.path.insert(0, '$root/content/tools'); import garage; print(len(garage.CARS))")

shot() {  # shot LEVEL FRAME
  local n=$1 frame=$2 car=$(( ($1 - 1) % cars ))
  mkdir -p "$tmp/$n"
  echo "{\"Current_Car\": $car, \"PrchasedVehicle$car\": 1}" >"$tmp/$n/prefs.json"
  "$game" --headless --autopilot --scene "$n" --seed 1 --data-dir "$tmp/$n" \
      --screenshot "$out/Level$n.png" --at-frame "$frame" --seconds $(( frame / 60 + 1 )) >/dev/null
}
shot 1 900
shot 2 2700
shot 3 1500
shot 4 900
shot 5 2400
shot 7 2400
