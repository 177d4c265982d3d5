#!/usr/bin/env bash
# Takes the dashboard and lamp pictures in docs/ (see docs/presentation.md):
#   docs/presentation_shots.sh [BUILD_DIR]
# Desktop shots are headless (offscreen at 1920 × 1080, the drive replayed
# exactly); the phone one is a --mobile window on a 2400 × 1080 virtual
# screen under Xvfb at a fixed frame time. The sports coupe (turbo and
# boost) drives, so every gauge shows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
game=$build/app/vandrel/vandrel
keys=$root/tests/e2e/level1/drive_keys.json
out=$root/docs
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for d in desk phone dusk hint; do
  mkdir -p "$tmp/$d"
  echo '{"Current_Car": 1}' >"$tmp/$d/prefs.json"
done
echo '{"Current_Car": 0}' >"$tmp/dusk/prefs.json"

# The level's keyboard drive (throttle held, steering
# along the road) up to END seconds, with extra keys: adds
# {"key": K, "time": T, "until": U} events.
with_keys() {  # with_keys DRIVE OUT END [KEY TIME UNTIL]...
  python3 - "$@" <<'PY'
import json, sys
ev = json.load(open(sys.argv[1]))["events"]
end = float(sys.argv[3])
extra = sys.argv[4:]
for k in range(0, len(extra), 3):
    key, t, u = extra[k], float(extra[k + 1]), float(extra[k + 2])
    ev = [e for e in ev if not (e.get("key") == key and e["time"] < u and e["until"] > t)]
    ev.append({"type": "key", "key": key, "time": t, "until": u})
ev = [dict(e, until=min(e["until"], end)) for e in ev if e["time"] < end - 0.05]
json.dump({"events": ev}, open(sys.argv[2], "w"))
PY
}

with_keys "$keys" "$tmp/desk.json" 7.5
"$game" --headless --scene 1 --seed 1 --data-dir "$tmp/desk" --input-script "$tmp/desk.json" \
    --screenshot "$out/dashboard-1920x1080.png" --at-frame 420 --frames 460 >/dev/null

# The phone: throttle held (Gas is a held key on the keyboard too), no steering.
echo '[ { "frame": 5, "type": "keyDown", "key": "W" } ]' >"$tmp/phone.json"
xvfb-run -a -s "-screen 0 2400x1080x24" "$game" --mobile --scene 1 --seed 1 --frame-dt 0.0166667 \
    --data-dir "$tmp/phone" --input-script "$tmp/phone.json" \
    --screenshot "$out/dashboard-mobile-2400x1080.png" --at-frame 240 >/dev/null 2>&1

# Dusk: headlights on (L), the left signal (Z) blinking, then the brake
# held; the shot falls in a lit half of the blink.
python3 "$root/docs/tools/make_dusk_scene.py" "$root/content/scenes/Level1.scene.json" \
    "$tmp/Level1Dusk.scene.json" >/dev/null
with_keys "$keys" "$tmp/dusk.json" 6.5 L 0.1 0.15 Z 3.0 3.05 W 0.5 5.0 S 5.0 8.0
"$game" --headless --scene "$tmp/Level1Dusk.scene.json" --seed 1 --data-dir "$tmp/dusk" \
    --input-script "$tmp/dusk.json" --screenshot "$out/lamps-dusk-1920x1080.png" \
    --at-frame 366 --frames 400 >/dev/null

# A hint over the road ahead, before the car reaches it.
with_keys "$keys" "$tmp/hint.json" 17.5
"$game" --headless --scene 1 --seed 1 --data-dir "$tmp/hint" --input-script "$tmp/hint.json" \
    --screenshot "$out/hint-1920x1080.png" --at-frame 1020 --frames 1060 >/dev/null
echo "pictures in $out"
