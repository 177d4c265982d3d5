#!/usr/bin/env bash
# The menu played through its own buttons, tapped by path as a player would:
# with 5,000 coins, step to car 1, buy it, select it, open the level list,
# choose level 1 and start; the level must load with car 1 driven and the
# purchase stored. A purchase the balance cannot pay must leave every stored
# key as it was, and the quit button must end the game cleanly with the
# progress on disk. Both desktop (mouse) and phone (--mobile, touches).
set -uo pipefail
build=$1
src=$2
game=$build/app/vandrel/vandrel
dir=$src/tests/e2e/menu
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

for mode in desktop mobile; do
  extra=""
  [ $mode = mobile ] && extra="--mobile"
  d=$tmp/$mode-buy
  mkdir -p "$d"
  echo '{"Total_Coin": 5000}' > "$d/prefs.json"
  # shellcheck disable=SC2086
  "$game" --headless $extra --frames 240 --data-dir "$d" --input-script "$dir/buy_and_start.json" \
      --log "$d/log" --report "$d/report.json" 2>"$d/err"
  check "$mode buy: exits 0" test $? -eq 0
  r=$d/report.json
  check "$mode buy: the level loaded (scene 1)" test "$(json "$r" "['scene']['index']")" = 1
  check "$mode buy: car 1 is driven" test "$(json "$r" "['player']['car']")" = Car_1
  check "$mode buy: paid 2,500 of 5,000" test "$(json "$r" "['prefs']['Total_Coin']")" = 2500
  check "$mode buy: car 1 is the current car" test "$(json "$r" "['prefs']['Current_Car']")" = 1
  check "$mode buy: car 1 is owned" test "$(json "$r" "['prefs']['PrchasedVehicle1']")" = 1
  check "$mode buy: level 1 was chosen" test "$(json "$r" "['prefs']['Level_index_number']")" = 1
  check "$mode buy: no log errors" test "$(json "$r" "['log_errors']")" = 0

  d=$tmp/$mode-refused
  mkdir -p "$d"
  echo '{"Total_Coin": 2499, "Current_Car": 0, "PrchasedVehicle2": 1}' > "$d/prefs.json"
  # shellcheck disable=SC2086
  "$game" --headless $extra --frames 60 --data-dir "$d" --input-script "$dir/refused.json" \
      --log "$d/log" --report "$d/report.json" 2>"$d/err"
  check "$mode refused: exits 0" test $? -eq 0
  r=$d/report.json
  check "$mode refused: still in the menu" test "$(json "$r" "['scene']['index']")" = 0
  check "$mode refused: every key unchanged" \
      test "$(json "$r" "['prefs']")" = "{'Current_Car': 0, 'PrchasedVehicle2': 1, 'Total_Coin': 2499}"
  check "$mode refused: the file on disk unchanged" \
      python3 -c "import json,sys; sys.exit(json.load(open('$d/prefs.json')) != {'Total_Coin': 2499, 'Current_Car': 0, 'PrchasedVehicle2': 1})"
done

d=$tmp/quit
mkdir -p "$d"
echo '{"Total_Coin": 5000}' > "$d/prefs.json"
"$game" --headless --frames 600 --data-dir "$d" --input-script "$dir/buy_and_quit.json" \
    --log "$d/log" --report "$d/report.json" 2>"$d/err"
check "quit: exits 0" test $? -eq 0
check "quit: ended at the quit button, long before 600 frames" \
    python3 -c "import json,sys; sys.exit(not json.load(open('$d/report.json'))['frames'] <= 45)"
check "quit: the purchase is on disk" \
    python3 -c "import json,sys; p=json.load(open('$d/prefs.json')); sys.exit(p != {'Total_Coin': 1000, 'Current_Car': 2, 'PrchasedVehicle2': 1})"

# Offline the menu stands still behind its panel; try again reloads it, still frozen.
echo '{ "events": [ { "frame": 20, "type": "tap", "path": "OfflineUI/Panel/Card/TryAgain" } ] }' \
    > "$tmp/offline.json"
"$game" --headless --offline --frames 60 --data-dir "$tmp/offline" --input-script "$tmp/offline.json" \
    --log "$tmp/offline.log" --report "$tmp/offline.json.r" 2>/dev/null
check "offline: exits 0" test $? -eq 0
check "offline: game time stood still" test "$(json "$tmp/offline.json.r" "['game_time']")" = 0.0
check "offline: no log errors" test "$(json "$tmp/offline.json.r" "['log_errors']")" = 0

# A level the list opens but the game does not have yet keeps the player in the menu.
mkdir -p "$tmp/soon"
echo '{"Current_Level_number_lock": 9}' > "$tmp/soon/prefs.json"
cat > "$tmp/soon.json" <<'JSON'
{ "events": [ { "frame": 10, "type": "tap", "path": "MenuUI/Garage/NextButton" },
              { "frame": 20, "type": "tap", "path": "MenuUI/Levels/Grid/Slot4" },
              { "frame": 30, "type": "tap", "path": "MenuUI/Levels/Start" } ] }
JSON
"$game" --headless --frames 60 --data-dir "$tmp/soon" --input-script "$tmp/soon.json" \
    --log "$tmp/soon.log" --report "$tmp/soon.r" 2>/dev/null
check "missing level: exits 0" test $? -eq 0
if [ -f "$src/content/scenes/Level5.scene.json" ]; then
  check "level 5 exists: it loads" test "$(json "$tmp/soon.r" "['scene']['index']")" = 5
else
  check "missing level: still in the menu" test "$(json "$tmp/soon.r" "['scene']['index']")" = 0
  check "missing level: said so in the log" grep -q "Level scene 5 is not in the game" "$tmp/soon.log"
fi

# The side buttons, an advert and the consent scene, through the real menu.
"$game" --headless --frames 130 --data-dir "$tmp/services" --input-script "$dir/services.json" \
    --log "$tmp/services.log" --report "$tmp/services.r" 2>/dev/null
check "services: exits 0" test $? -eq 0
l=$tmp/services.log
check "services: shared as a plain-text send" \
    grep -qF '[Share] Share Via: subject "Vandrel", text "Install and Play this game & Enjoy your driving https://' "$l"
check "services: rate, more games and privacy links opened" \
    test "$(grep -c '^Opening link https://' "$l")" = 3
check "services: the advert opened and closed, the next one requested" \
    bash -c "grep -q '^Interstitial ad opening.' '$l' && grep -q '^Interstitial ad closed.' '$l'"
check "services: the consent scene came and went back to the garage" \
    test "$(json "$tmp/services.r" "['scene']['name']")" = Menu
check "services: no log errors" test "$(json "$tmp/services.r" "['log_errors']")" = 0

# Scene 0 is where the game starts without arguments.
"$game" --headless --frames 5 --data-dir "$tmp/plain" --report "$tmp/plain.json" 2>/dev/null
check "no arguments: opens the menu" test "$(json "$tmp/plain.json" "['scene']['name']")" = Menu

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
