#!/usr/bin/env bash
# Takes the menu's pictures for docs/menu.md: every screen in its state, by
# tapping the menu's own buttons. Run from the repository root after a build.
set -euo pipefail
game=${1:-build/app/vandrel/vandrel}
out=docs
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

shot() {  # shot NAME PREFS SCRIPT FRAME [ARGS...]
  local name=$1 prefs=$2 script=$3 frame=$4; shift 4
  mkdir -p "$tmp/$name"
  echo "$prefs" > "$tmp/$name/prefs.json"
  echo "{ \"events\": [ $script ] }" > "$tmp/$name/script.json"
  "$game" --headless --data-dir "$tmp/$name" --input-script "$tmp/$name/script.json" \
      --screenshot "$out/$name.png" --at-frame "$frame" "$@" >/dev/null
}
tap() { echo "{ \"frame\": $1, \"type\": \"tap\", \"path\": \"$2\" }"; }

shot menu-garage '{"Total_Coin": 3150}' "" 90
shot menu-shop '{"Total_Coin": 1200}' "$(tap 10 MenuUI/Garage/Next)" 90
shot menu-levels '{"Total_Coin": 3150, "Current_Level_number_lock": 2, "Level_index_number": 2}' \
    "$(tap 10 MenuUI/Garage/NextButton)" 40
shot menu-loading '{}' "$(tap 10 MenuUI/Garage/NextButton), $(tap 20 MenuUI/Levels/Start)" 22
shot menu-offline '{"Total_Coin": 3150}' "" 30 --offline
shot menu-advert '{"Total_Coin": 3150}' "$(tap 60 MenuUI/TopBar/FreeCoins)" 70
shot menu-consent '{}' "" 30 --scene GoogleUmpScene
# The phone's wide screen, through a real window on a virtual display.
mkdir -p "$tmp/phone"
echo '{"Total_Coin": 3150}' > "$tmp/phone/prefs.json"
xvfb-run -a -s "-screen 0 2400x1080x24" "$game" --mobile --data-dir "$tmp/phone" \
    --screenshot "$out/menu-phone-2400x1080.png" --at-frame 90 >/dev/null
