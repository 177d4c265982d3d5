#!/usr/bin/env bash
# What a player meets on a machine without a display or a sound card: a
# plain reason and exit 2 instead of a game running unseen, and one audio
# line instead of the sound libraries' own errors.
set -uo pipefail
build=$1
src=$2
game=$build/app/vandrel/vandrel
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
  timeout 60 "$game" --scene 0 --frames 5 --data-dir "$tmp/data" 2>"$tmp/err.txt" >/dev/null
rc=$?
check "no display: exit 2" test $rc -eq 2
check "no display: says so" grep -q "^vandrel: no display to open a window on" "$tmp/err.txt"
check "no display: points to --headless" grep -q -- "--headless" "$tmp/err.txt"
check "no sound library noise" test "$(grep -c -e 'ALSA lib' -e 'AL lib' "$tmp/err.txt")" -eq 0
check "at most one audio line" test "$(grep -c '^Audio:' "$tmp/err.txt")" -le 1

# scripts/play says the same before it builds anything.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER VANDREL_BUILD_DIR="$tmp/never-built" \
  timeout 60 "$src/scripts/play" --scene 1 2>"$tmp/play.txt" >/dev/null
rc=$?
check "scripts/play with no display: exit 2" test $rc -eq 2
check "scripts/play points to --headless" grep -q -- "scripts/play --headless" "$tmp/play.txt"
check "scripts/play built nothing" test ! -e "$tmp/never-built"

if [ $failures -ne 0 ]; then cat "$tmp/err.txt" "$tmp/play.txt"; echo "$failures checks failed"; exit 1; fi
