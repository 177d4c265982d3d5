#!/usr/bin/env bash
# Takes the crash pictures in docs/ (see docs/damage.md): the crash-test
# scene (content/tools/make_crash_test.py) run headless, the parked
# hatchback before the block reaches it and a second after the hit.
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
echo "pictures in $root/docs"
