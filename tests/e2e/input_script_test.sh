#!/usr/bin/env bash
# Scripted input drives a headless run: a tap on a UI button found by its
# path and a held axis, on desktop (the mouse) and with --mobile (a finger);
# a script that cannot do what it says fails the run.
set -uo pipefail
build=$1
src=$2
game=$build/app/vandrel/vandrel
dir=$src/tests/e2e/input
scene=$dir/inputcheck.scene.json
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
count() { grep -c -- "$1" "$2"; }

for mode in desktop mobile; do
  extra=""
  [ $mode = mobile ] && extra="--mobile"
  # shellcheck disable=SC2086
  "$game" --headless $extra --scene "$scene" --frames 90 --data-dir "$tmp/data" \
      --input-script "$dir/press_and_hold.json" --log "$tmp/$mode.log" --report "$tmp/$mode.json" \
      2>/dev/null
  check "$mode: exits 0" test $? -eq 0
  check "$mode: report names the scene file's scene" test "$(json "$tmp/$mode.json" "['scene']['name']")" = inputcheck
  check "$mode: no log errors" test "$(json "$tmp/$mode.json" "['log_errors']")" = 0
  check "$mode: the button was clicked once" test "$(count "Canvas/Panel/Go clicked" "$tmp/$mode.log")" -eq 1
  check "$mode: the other button was not" test "$(count "Canvas/Panel/Other clicked" "$tmp/$mode.log")" -eq 0
  check "$mode: the axis was held at 1" grep -q "axis Vertical = 1.00 at frame 29" "$tmp/$mode.log"
  check "$mode: and let go at 1 s" grep -q "axis Vertical = 0.00 at frame 59" "$tmp/$mode.log"
  check "$mode: the other axis never moved" test "$(count "axis Horizontal" "$tmp/$mode.log")" -eq 0
done

# Scripts that cannot run as written: exit 2 with one reason line from the game.
for script in missing_element late_event broken no_such_file; do
  "$game" --headless --scene "$scene" --frames 90 --data-dir "$tmp/data" \
      --input-script "$dir/$script.json" >/dev/null 2>"$tmp/err.txt"
  rc=$?
  check "exit 2 for script $script" test $rc -eq 2
  check "one reason line for script $script" test "$(grep -c '^vandrel: input script' "$tmp/err.txt")" -eq 1
done

[ $failures -eq 0 ] || { echo "$failures input script checks failed"; exit 1; }
