#!/usr/bin/env bash
# Takes the crash and towing pictures in docs/ (see docs/damage.md): the
# crash-test scene (content/tools/make_crash_test.py) run headless, the
# parked hatchback before the block reaches it and a second after the hit,
# and the hatchback towing the box trailer in the tow-test scene.
#   docs/damage_shots.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
game=$build/app/vandrel/vandrel
scene=$root/content/scenes/CrashTest.scene.json
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
shot() {  # shot NAME FRAME
  "$game" --headless --scene "$scene" --seed 1 --data-dir "$tmp/$1" \
      --screenshot "$root/docs/$1.png" --at-frame "$2" >/dev/null
}
shot damage-before 120
shot damage-after 520

# Towing: in the tow-test scene the player couples the trailer (T), drives
# off and turns left, and the mouse swings the chase camera round to the side.
python3 - "$tmp/tow.json" <<'PY'
import json, sys
ev = [{"type": "key", "key": "T", "time": 1.0, "until": 1.1},
      {"type": "key", "key": "W", "time": 3.5, "until": 9.5},
      {"type": "key", "key": "A", "time": 6.0, "until": 7.2},
      {"frame": 470, "type": "mouseMove", "position": [600, 540]},
      {"frame": 471, "type": "mouseDown", "button": "Left", "position": [600, 540]}]
ev += [{"frame": 471 + k, "type": "mouseMove", "position": [600 + 12 * k, 540]} for k in range(1, 41)]
ev.append({"frame": 515, "type": "mouseUp", "button": "Left", "position": [1080, 540]})
json.dump({"events": ev}, open(sys.argv[1], "w"))
PY
"$game" --headless --scene "$root/content/scenes/TowTest.scene.json" --seed 1 \
    --data-dir "$tmp/tow" --input-script "$tmp/tow.json" \
    --screenshot "$root/docs/damage-towing.png" --at-frame 540 --frames 580 >/dev/null
echo "pictures in $root/docs"
