#!/usr/bin/env bash
# The end of level 1, through the game's own input and screens.
#  finish: the keyboard drive to the line, then a tap on the coin panel's
#    COLLECT and, when the offer shows, on CLAIM. The finish counts as a
#    level done, each of the five coins adds 50, the offered car is owned
#    and driven, and the next level, scene 2, loads.
#  hazard: throttle and no steering runs wide into the rock fall at the
#    first bend; the game-over screen's RETRY and then NO THANKS reload
#    level 1 with no progress key changed; its SKIP LEVEL counts as a level
#    done and heads for scene 2.
set -uo pipefail
build=$1
src=$2
game=$build/app/vandrel/vandrel
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
ui=LevelEndUI/Complete_Panel
go=LevelEndUI/Gameover_panel

# The count-down holds the car however hard the throttle is pressed.
cat >"$tmp/early.json" <<'JSON'
{ "events": [ {"type": "key", "key": "W", "time": 0.2, "until": 5.0} ] }
JSON
"$game" --headless --scene 1 --seconds 2.9 --data-dir "$tmp/early" --input-script "$tmp/early.json" \
    --report "$tmp/early.r" 2>/dev/null
check "start: held on the grid before go" \
    python3 -c "import sys; sys.exit(not $(json "$tmp/early.r" "['player']['distance_m']") < 0.3)"
"$game" --headless --scene 1 --seconds 5 --data-dir "$tmp/early2" --input-script "$tmp/early.json" \
    --report "$tmp/early2.r" 2>/dev/null
check "start: away after go" \
    python3 -c "import sys; sys.exit(not $(json "$tmp/early2.r" "['player']['distance_m']") > 5)"

# The drive of the level 1 test, then the two taps.
python3 - "$src/tests/e2e/level1/drive_keys.json" "$tmp/finish.json" "$ui" <<'PY'
import json, sys
ev = json.load(open(sys.argv[1]))["events"]
ui = sys.argv[3]
# The interstitials the victory and the claim ask for are closed as a
# player would close them.
ev += [{"time": 56.5, "type": "tap", "path": "AdPlaceholder/Close"},
       {"time": 58.0, "type": "tap", "path": ui + "/Coin_panel/Collect"},
       {"time": 61.0, "type": "tap", "path": ui + "/Car_Claim_panel/Claim"},
       {"time": 63.5, "type": "tap", "path": "AdPlaceholder/Close"}]
json.dump({"events": ev}, open(sys.argv[2], "w"))
PY
mkdir -p "$tmp/finish"
# Car 0 is owned already, so car 1, the coupe, is offered.
echo '{"PrchasedVehicle0": 1, "Total_Coin": 30}' >"$tmp/finish/prefs.json"
"$game" --headless --scene 1 --seconds 67 --seed 1 --data-dir "$tmp/finish" \
    --input-script "$tmp/finish.json" --log "$tmp/finish.log" --report "$tmp/finish.r" 2>"$tmp/finish.err"
check "finish: exits 0" test $? -eq 0
r=$tmp/finish.r
check "finish: the finish fired once" test "$(grep -c '^\[On_trigger_collision\] Car_0 finished level 1' "$tmp/finish.log")" = 1
check "finish: a level done" test "$(pref "$r" Current_Level_number)" = 1
check "finish: the lock follows" test "$(pref "$r" Current_Level_number_lock)" = 1
check "finish: level 1 remembered" test "$(pref "$r" Level_index_number)" = 1
check "finish: five coins of 50 credited" test "$(pref "$r" Total_Coin)" = 280
check "finish: the offered coupe is owned" test "$(pref "$r" PrchasedVehicle1)" = 1
check "finish: and driven from now on" test "$(pref "$r" Current_Car)" = 1
check "finish: car 0 kept" test "$(pref "$r" PrchasedVehicle0)" = 1
check "finish: the game went on to level 2" test "$(json "$r" "['scene']['name']")" = Level2
check "finish: nothing went wrong" test "$(grep -c '^error:' "$tmp/finish.log")" = 0

# The next run drives the claimed car.
"$game" --headless --scene 1 --frames 30 --data-dir "$tmp/finish" --report "$tmp/next.r" 2>/dev/null
check "finish: the next run puts the coupe on the grid" test "$(json "$tmp/next.r" "['player']['car']")" = Car_1

# Into the rocks, then retry without a new car.
# The game-over screen asks for an interstitial; it is closed before the choice.
hazard_events='{"type": "key", "key": "W", "time": 3.5, "until": 16},
  {"time": 17.5, "type": "tap", "path": "AdPlaceholder/Close"}'
cat >"$tmp/retry.json" <<JSON
{ "events": [ $hazard_events,
  {"time": 18.0, "type": "tap", "path": "$go/Skip_retry_panel/Retry"},
  {"time": 19.0, "type": "tap", "path": "$go/Car_Claim_panel/Decline"} ] }
JSON
mkdir -p "$tmp/retry"
echo '{"Current_Level_number": 4, "Current_Level_number_lock": 4, "Level_index_number": 3, "Total_Coin": 500}' \
    >"$tmp/retry/prefs.json"
"$game" --headless --scene 1 --seconds 26 --data-dir "$tmp/retry" --input-script "$tmp/retry.json" \
    --log "$tmp/retry.log" --report "$tmp/retry.r" 2>"$tmp/retry.err"
check "retry: exits 0" test $? -eq 0
r=$tmp/retry.r
check "retry: the rocks ended the run" grep -q '^\[gameover_script\] Game over in level 1' "$tmp/retry.log"
check "retry: level 1 again" test "$(json "$r" "['scene']['name']")" = Level1
check "retry: it started afresh (a new count-down)" test "$(grep -c '^\[StartGrid\] Go at' "$tmp/retry.log")" = 2
check "retry: progress unchanged" test "$(pref "$r" Current_Level_number)/$(pref "$r" Current_Level_number_lock)/$(pref "$r" Level_index_number)" = 4/4/3
check "retry: coins and car unchanged" test "$(pref "$r" Total_Coin)/$(pref "$r" Current_Car)" = 500/0
check "retry: no errors" test "$(json "$r" "['log_errors']")" = 0

# Into the rocks, then retry with the car offered.
cat >"$tmp/claim.json" <<JSON
{ "events": [ $hazard_events,
  {"time": 18.0, "type": "tap", "path": "$go/Skip_retry_panel/Retry"},
  {"time": 19.0, "type": "tap", "path": "$go/Car_Claim_panel/Claim"},
  {"time": 20.0, "type": "tap", "path": "AdPlaceholder/Close"} ] }
JSON
mkdir -p "$tmp/claim"
echo '{"PrchasedVehicle0": 1, "PrchasedVehicle1": 1}' >"$tmp/claim/prefs.json"
"$game" --headless --scene 1 --seconds 24 --data-dir "$tmp/claim" --input-script "$tmp/claim.json" \
    --log "$tmp/claim.log" --report "$tmp/claim.r" 2>/dev/null
check "claim and retry: exits 0" test $? -eq 0
r=$tmp/claim.r
check "claim and retry: level 1 again" test "$(json "$r" "['scene']['name']")" = Level1
check "claim and retry: the pickup is owned and chosen" test "$(pref "$r" PrchasedVehicle2)/$(pref "$r" Current_Car)" = 1/2
check "claim and retry: and on the grid" test "$(json "$r" "['player']['car']")" = Car_2
check "claim and retry: no progress" test "$(pref "$r" Current_Level_number)" = 0

# Into the rocks, then skip.
cat >"$tmp/skip.json" <<JSON
{ "events": [ $hazard_events, {"time": 18.0, "type": "tap", "path": "$go/Skip_retry_panel/Skip"} ] }
JSON
"$game" --headless --scene 1 --seconds 22 --data-dir "$tmp/skip" --input-script "$tmp/skip.json" \
    --log "$tmp/skip.log" --report "$tmp/skip.r" 2>"$tmp/skip.err"
check "skip: exits 0" test $? -eq 0
r=$tmp/skip.r
check "skip: counts as a level done" test "$(pref "$r" Current_Level_number)/$(pref "$r" Current_Level_number_lock)" = 1/1
check "skip: level 1 remembered" test "$(pref "$r" Level_index_number)" = 1
check "skip: on to level 2" test "$(json "$r" "['scene']['name']")" = Level2
check "skip: nothing went wrong" test "$(grep -c '^error:' "$tmp/skip.log")" = 0

# The leaner game-over screen, on a small scene of its own: a volume on the
# road opens it and takes the car away.
scene=$src/tests/e2e/levelend/handler.scene.json
cat >"$tmp/h_skip.json" <<'JSON'
{ "events": [ {"type": "key", "key": "W", "time": 0.5, "until": 6},
              {"time": 9.0, "type": "tap", "path": "UI/Choices/Skip"} ] }
JSON
"$game" --headless --scene "$scene" --seconds 12 --data-dir "$tmp/h_skip" --input-script "$tmp/h_skip.json" \
    --log "$tmp/h_skip.log" --report "$tmp/h_skip.r" 2>/dev/null
check "handler skip: exits 0" test $? -eq 0
r=$tmp/h_skip.r
check "handler skip: the volume opened the screen" grep -q '^\[Game_over_handler\] Game over' "$tmp/h_skip.log"
check "handler skip: counts as a level done" test "$(pref "$r" Current_Level_number)" = 1
check "handler skip: on to the next scene (the menu)" test "$(json "$r" "['scene']['name']")" = Menu
cat >"$tmp/h_claim.json" <<'JSON'
{ "events": [ {"type": "key", "key": "W", "time": 0.5, "until": 6},
              {"time": 9.0, "type": "tap", "path": "UI/Choices/Yes"},
              {"time": 10.0, "type": "tap", "path": "UI/Available/Claim"} ] }
JSON
mkdir -p "$tmp/h_claim"
echo '{"PrchasedVehicle0": 1}' >"$tmp/h_claim/prefs.json"
"$game" --headless --scene "$scene" --seconds 14 --data-dir "$tmp/h_claim" --input-script "$tmp/h_claim.json" \
    --log "$tmp/h_claim.log" --report "$tmp/h_claim.r" 2>/dev/null
check "handler claim: exits 0" test $? -eq 0
r=$tmp/h_claim.r
check "handler claim: the same scene again" test "$(json "$r" "['scene']['name']")" = handler
check "handler claim: the coupe is owned and chosen" test "$(pref "$r" PrchasedVehicle1)/$(pref "$r" Current_Car)" = 1/1
check "handler claim: no progress" test "$(pref "$r" Current_Level_number)" = 0
check "handler claim: the coupe is on the road" test "$(json "$r" "['player']['car']")" = Car_1
check "handler claim: no errors" test "$(json "$r" "['log_errors']")" = 0

# The farmyard's tractor drives from the input axes alone; R leaves for the menu.
cat >"$tmp/farm.json" <<'JSON'
{ "events": [ {"type": "key", "key": "W", "time": 0.5, "until": 4}, {"time": 4.5, "type": "key", "key": "R"} ] }
JSON
"$game" --headless --scene Farm --seconds 5 --data-dir "$tmp/farm" --input-script "$tmp/farm.json" \
    --report "$tmp/farm.r" 2>/dev/null
check "farm: exits 0" test $? -eq 0
check "farm: no errors" test "$(json "$tmp/farm.r" "['log_errors']")" = 0
check "farm: R went back to the menu" test "$(json "$tmp/farm.r" "['scene']['name']")" = Menu

[ $failures -eq 0 ] || { echo "$failures level end checks failed"; exit 1; }
echo "level end checks passed"
