#!/usr/bin/env bash
# Several races on several threads in one process: worlds share nothing, so
# each race ends exactly as it does alone.
set -uo pipefail
build=$1
bench=$build/app/race-bench/vandrel-race-bench
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

"$bench" --parallel 3 --cars 3 --seconds 10 --seed 5 --json > "$tmp/p.json"
check "three races on three threads exit 0" test $? -eq 0
check "each race's hash equals its lone run" test "$(json "$tmp/p.json" "['hashes_match']")" = True
check "three races reported" test "$(json "$tmp/p.json" "['races'].__len__()")" = 3
# The first race is the single-race bench with the same seed.
"$bench" --cars 3 --seconds 10 --seed 5 --json > "$tmp/one.json"
check "the first race is the plain bench's race" \
  test "$(json "$tmp/p.json" "['races'][0]['hash']")" = "$(json "$tmp/one.json" "['hash']")"
"$bench" --parallel 0 > /dev/null 2>&1
check "--parallel 0 is refused" test $? -eq 2
exit $((failures > 0))
