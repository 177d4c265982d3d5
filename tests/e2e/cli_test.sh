#!/usr/bin/env bash
# The game's command line: headless runs, the report, and clean failures.
set -uo pipefail
build=$1
game=$build/app/vandrel/vandrel
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

# A headless run of the menu by index and by name.
"$game" --headless --scene 0 --frames 30 --seed 7 --data-dir "$tmp/data" --report "$tmp/r.json" --log "$tmp/log.txt"
check "runs scene 0 and exits 0" test $? -eq 0
check "report names the scene" test "$(json "$tmp/r.json" "['scene']['name']")" = Menu
check "report counts frames" test "$(json "$tmp/r.json" "['frames']")" = 30
check "report has prefs" test "$(json "$tmp/r.json" "['prefs']")" = "{}"
check "report has no log errors" test "$(json "$tmp/r.json" "['log_errors']")" = 0

"$game" --headless --scene Menu --seconds 1 --data-dir "$tmp/data" --report "$tmp/r2.json"
check "runs a scene by name for seconds" test $? -eq 0
check "one second is 60 frames" test "$(json "$tmp/r2.json" "['frames']")" = 60

# Bad arguments and scenes that do not load: exit 2 with one line on stderr.
for args in "--bogus" "--frames" "--frames -3" "--seconds abc" "--frames 3 --seconds 1" \
            "--scene 99 --frames 1" "--scene NoSuchScene --frames 1" \
            "--seconds 1e7 --frame-dt 0.001" "--frame-dt 1e-300" "--frame-dt 1e-320" \
            "--frame-dt 0" "--screenshot $tmp/s.png --at-frame 2147483647"; do
  # shellcheck disable=SC2086
  "$game" --headless $args --data-dir "$tmp/data" 2>"$tmp/err.txt" >/dev/null
  rc=$?
  check "exit 2 for: $args" test $rc -eq 2
  check "one-line reason for: $args" test "$(wc -l <"$tmp/err.txt")" -eq 1
done

# A frame count past what a run can count says so, rather than running 600 frames.
"$game" --headless --scene 0 --seconds 1e7 --frame-dt 0.001 --data-dir "$tmp/data" 2>"$tmp/err.txt"
check "too many frames named in the reason" grep -q "10000000000 frames" "$tmp/err.txt"
"$game" --headless --scene 0 --frame-dt 1e-320 --data-dir "$tmp/data" 2>"$tmp/err.txt"
check "a frame time too small for a float is refused" grep -q "frame-dt needs seconds" "$tmp/err.txt"

# A broken progress file is an error of the run, counted in the report.
mkdir -p "$tmp/broken"
printf '{"Total_Coin": 5' >"$tmp/broken/prefs.json"
"$game" --headless --scene 0 --frames 3 --data-dir "$tmp/broken" --report "$tmp/r3.json" 2>/dev/null
check "a broken prefs.json counts as a log error" test "$(json "$tmp/r3.json" "['log_errors']")" -ge 1
mkdir -p "$tmp/negative"
echo '{"Total_Coin": -5, "Current_Car": 1}' >"$tmp/negative/prefs.json"
"$game" --headless --scene 0 --frames 3 --data-dir "$tmp/negative" --report "$tmp/r4.json" 2>/dev/null
check "a negative balance starts from 0" test "$(json "$tmp/r4.json" "['prefs']['Total_Coin']")" = 0
check "the other progress stays" test "$(json "$tmp/r4.json" "['prefs']['Current_Car']")" = 1
check "the negative balance is an error" test "$(json "$tmp/r4.json" "['log_errors']")" = 1

# An unwritable data dir is reported and the game runs on.
touch "$tmp/not-a-dir"
"$game" --headless --scene 0 --frames 5 --data-dir "$tmp/not-a-dir/sub" 2>/dev/null
check "runs on with an unwritable data dir" test $? -eq 0

if [ $failures -ne 0 ]; then echo "$failures checks failed"; exit 1; fi
