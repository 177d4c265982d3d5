#!/usr/bin/env bash
# Takes the level 1 pictures in docs/ (see docs/level1.md):
#   docs/level1_shots.sh [BUILD_DIR]
# The desktop ones are headless (drawn offscreen at 1920 × 1080, the drive
# replayed exactly); the phone one is a --mobile window on a 2400 × 1080
# virtual screen under Xvfb, so it runs at that screen's frame rate.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
game=$build/app/vandrel/vandrel
drive=$root/tests/e2e/level1
out=$root/docs
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The keyboard drive with the change-view key (C) tapped `taps` times at the start.
with_view() {  # with_view TAPS FILE
  python3 - "$drive/drive_keys.json" "$1" "$2" <<'PY'
import json, sys
ev = json.load(open(sys.argv[1]))["events"]
ev += [{"time": 0.2 + 0.2 * k, "type": "key", "key": "C"} for k in range(int(sys.argv[2]))]
json.dump({"events": ev}, open(sys.argv[3], "w"))
PY
}
shot() {  # shot NAME TAPS FRAME
  with_view "$2" "$tmp/$1.json"
  "$game" --headless --scene 1 --seed 1 --data-dir "$tmp/$1" --input-script "$tmp/$1.json" \
      --screenshot "$out/$1.png" --at-frame "$3" --seconds 64 >/dev/null
}
shot level1-chase-near 0 900
shot level1-chase-far 1 900
shot level1-bonnet 2 900
shot level1-finish 1 2860

# The grid: the mouse swings the chase camera round to look back at it.
python3 - "$tmp/grid.json" <<'PY'
import json, sys
ev = [{"frame": 20, "type": "mouseMove", "position": [600, 540]},
      {"frame": 21, "type": "mouseDown", "button": "Left", "position": [600, 540]}]
ev += [{"frame": 21 + k, "type": "mouseMove", "position": [600 + 10 * k, 540]} for k in range(1, 61)]
ev.append({"frame": 105, "type": "mouseUp", "button": "Left", "position": [1200, 540]})
json.dump({"events": ev}, open(sys.argv[1], "w"))
PY
"$game" --headless --scene 1 --seed 1 --data-dir "$tmp/grid" --input-script "$tmp/grid.json" \
    --screenshot "$out/level1-grid.png" --at-frame 100 --frames 110 >/dev/null

# The phone layout: Gas held, the strip of secondary buttons opened.
cat >"$tmp/phone.json" <<'JSON'
{ "events": [
  { "time": 0.5, "until": 60, "type": "hold", "path": "MobileUI/Gas" },
  { "time": 1.0, "type": "tap", "path": "MobileUI/Buttons/Open" } ] }
JSON
xvfb-run -a -s "-screen 0 2400x1080x24" "$game" --mobile --scene 1 --data-dir "$tmp/phone" \
    --input-script "$tmp/phone.json" --screenshot "$out/level1-mobile-2400x1080.png" \
    --at-frame 32 >/dev/null 2>&1
echo "pictures in $out"
