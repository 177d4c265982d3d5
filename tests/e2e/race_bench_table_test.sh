#!/usr/bin/env bash
# The race bench's table: one row per field size up to eighty cars on the
# wide grid, each a deterministic race whose cost adds up.
set -uo pipefail
build=$1
bench=$build/app/race-bench/vandrel-race-bench
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

"$bench" --table --seconds 3 --seed 4 --json > "$tmp/a.json"
check "the table runs and exits 0" test $? -eq 0
check "rows for 1, 10, 20, 40 and 80 cars" \
  test "$(json "$tmp/a.json" "['rows'].__len__() and [r['cars'] for r in d['rows']]")" = "[1, 10, 20, 40, 80]"
check "per car is the step over the cars" \
  test "$(json "$tmp/a.json" "['rows'] and all(abs(r['us_per_car_step'] * r['cars'] - r['step_us']) < 1e-6 * r['step_us'] + 1e-9 for r in d['rows'])")" = True
check "every step costs something" \
  test "$(json "$tmp/a.json" "['rows'] and all(r['step_us'] > 0 and r['car_seconds_per_second'] > 0 for r in d['rows'])")" = True
"$bench" --table --seconds 3 --seed 4 --json > "$tmp/b.json"
check "a second run ends every race in the same state" \
  test "$(json "$tmp/a.json" "['rows'] and [r['hash'] for r in d['rows']]")" = "$(json "$tmp/b.json" "['rows'] and [r['hash'] for r in d['rows']]")"
"$bench" --cars 10 --seconds 3 --seed 4 --scene TestCircuitWide --json > "$tmp/ten.json"
check "the ten-car row is the plain bench's race on the same grid" \
  test "$(json "$tmp/a.json" "['rows'][1]['hash']")" = "$(json "$tmp/ten.json" "['hash']")"
"$bench" --table --parallel 2 > /dev/null 2>&1
check "--table with --parallel is refused" test $? -eq 2
"$bench" --cars 81 > /dev/null 2>&1
check "more cars than the widest grid is refused" test $? -eq 2
exit $((failures > 0))
