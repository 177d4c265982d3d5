#!/usr/bin/env bash
# The race with its cars' wheels shared out over 0..3 worker threads: the
# same race, bit for bit.
set -uo pipefail
build=$1
bench=$build/app/race-bench/vandrel-race-bench
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

for w in 0 1 2 3; do
  "$bench" --cars 8 --seconds 20 --seed 3 --workers "$w" --json > "$tmp/w$w.json"
  check "the race with $w workers exits 0" test $? -eq 0
  check "the race reports $w workers" test "$(json "$tmp/w$w.json" "['workers']")" = "$w"
done
reference=$(json "$tmp/w0.json" "['hash']")
for w in 1 2 3; do
  check "the hash with $w workers equals the one with none" \
    test "$(json "$tmp/w$w.json" "['hash']")" = "$reference"
done
# The environment sets the count when the flag does not.
VANDREL_PHYSICS_WORKERS=2 "$bench" --cars 2 --seconds 2 --seed 3 --json > "$tmp/env.json"
check "VANDREL_PHYSICS_WORKERS sets the count" test "$(json "$tmp/env.json" "['workers']")" = 2
"$bench" --workers 65 > /dev/null 2>&1
check "--workers 65 is refused" test $? -eq 2
"$bench" --workers two > /dev/null 2>&1
check "--workers two is refused" test $? -eq 2
exit $((failures > 0))
