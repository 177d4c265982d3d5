#!/usr/bin/env bash
# The quality a level is drawn at: a level started directly (--scene 1) and
# one reached through the menu's level list both draw at the quality the
# player stored under "Quality"; with none stored, at the device's default
# (desktop GL High; GLES without multisampling in tile memory Medium; little
# RAM Low). Headless frames and a window under a virtual display alike.
set -uo pipefail
build=$1
src=$2
game=$build/app/vandrel/vandrel
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

# The default the rule gives this machine for a GPU of the given kind.
ram=$(awk '/MemTotal/ { print int($2 / 1024) }' /proc/meminfo)
default_for() {  # default_for gles|desktop tile|memory
  if [ "$ram" -lt 2560 ]; then echo Low
  elif [ "$1" = desktop ] || [ "$2" = tile ]; then echo High
  else echo Medium; fi
}

# run NAME STORED ARGS...: a run with "Quality" stored (or none for -), its report in $tmp/NAME.json
run() {
  local name=$1 stored=$2; shift 2
  mkdir -p "$tmp/$name"
  [ "$stored" = - ] || echo "{\"Quality\": $stored}" > "$tmp/$name/prefs.json"
  "$@" --data-dir "$tmp/$name" --log "$tmp/$name.log" --report "$tmp/$name.json" \
      >/dev/null 2>"$tmp/$name.err"
  check "$name: exits 0" test $? -eq 0
}
quality() { json "$tmp/$1.json" "['quality']"; }
gpu() { json "$tmp/$1.json" "['memory']['gpu_mb']"; }
below() { python3 -c "import sys; sys.exit(not $1 < $2)"; }

shot=(--headless --screenshot "$tmp/shot.png")
run direct-low 0 "$game" "${shot[@]}" --at-frame 30 --scene 1
run direct-medium 1 "$game" "${shot[@]}" --at-frame 30 --scene 1
run direct-none - "$game" "${shot[@]}" --at-frame 30 --scene 1
run direct-gles-none - "$game" "${shot[@]}" --at-frame 30 --scene 1 --gles
check "a stored Low is drawn at Low" test "$(quality direct-low)" = Low
check "a stored Medium is drawn at Medium" test "$(quality direct-medium)" = Medium
check "nothing stored: desktop GL starts at its default" \
    test "$(quality direct-none)" = "$(default_for desktop memory)"
check "nothing stored: headless GLES starts at its default" \
    test "$(quality direct-gles-none)" = "$(default_for gles memory)"
check "the report names the device" \
    test "$(json "$tmp/direct-gles-none.json" "['device']['gles']")" = True
check "starting stores no choice" \
    test "$(json "$tmp/direct-none.json" "['prefs'].get('Quality', 'none')")" = none
# What was drawn follows the level: Low holds less than Medium, Medium less than High.
check "Low's frame holds less GPU memory than Medium's" below "$(gpu direct-low)" "$(gpu direct-medium)"
[ "$(quality direct-none)" = High ] &&
  check "Medium's frame holds less than High's" below "$(gpu direct-medium)" "$(gpu direct-none)"

# Into level 1 through the menu: the level list's START loads it.
menu=(--headless --frames 120 --input-script "$src/tests/e2e/quality/menu_to_level1.json"
      --screenshot "$tmp/shot.png" --at-frame 100)
run menu-low 0 "$game" "${menu[@]}"
run menu-none - "$game" "${menu[@]}"
check "menu: level 1 was reached" test "$(json "$tmp/menu-low.json" "['scene']['index']")" = 1
check "menu: a stored Low is drawn at Low in the level" test "$(quality menu-low)" = Low
check "menu: nothing stored, the device's default" \
    test "$(quality menu-none)" = "$(default_for desktop memory)"
[ "$(quality menu-none)" = High ] &&
  check "menu: the level's Low frame holds less than its High one" \
      below "$(gpu menu-low)" "$(gpu menu-none)"

# In a window, through the window's own context.
win=(xvfb-run -a -s "-screen 0 1280x720x24" "$game" --scene 1 --frames 8)
run window-medium 1 "${win[@]}"
run window-gles-none - "${win[@]}" --gles
check "window: a stored Medium is drawn at Medium" test "$(quality window-medium)" = Medium
check "window: drew frames" test "$(gpu window-medium)" != None
tile=memory
[ "$(json "$tmp/window-gles-none.json" "['device']['tile_multisample']")" = True ] && tile=tile
check "window: GLES starts at the default for its GPU ($tile)" \
    test "$(quality window-gles-none)" = "$(default_for gles $tile)"

[ $failures -eq 0 ] || { echo "$failures quality checks failed"; exit 1; }
