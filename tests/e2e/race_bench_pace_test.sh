#!/usr/bin/env bash
# The race bench's pace measures for a short race of six cars: each car's
# pace against the bare route limits, against the limits capped at its top
# speed and against the fastest run the limits leave it can only rise in
# that order (each allows more time than the one before), and none of the
# drivers is reset or leaves the road for long.
set -uo pipefail
build=$1
bench=$build/app/race-bench/vandrel-race-bench
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

"$bench" --cars 6 --seconds 40 --seed 1 --json > "$tmp/r.json"
check "the bench exits 0" test $? -eq 0
check "the three paces rise in order for every car, all in 0..1.1" python3 - "$tmp/r.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
ok = len(r["limit_share"]) == len(r["limit_share_top"]) == len(r["reach_share"]) == 6
for a, b, c in zip(r["limit_share"], r["limit_share_top"], r["reach_share"]):
    ok = ok and 0 < a <= b <= c <= 1.1
sys.exit(not ok)
PY
check "the cars hold most of their reach from a standing start" \
  python3 -c "import sys; sys.exit(not $(json "$tmp/r.json" "['reach_share_mean']") > 0.82)"
check "no driver reset, no barrier hit, under a second off the road in all" \
  python3 - "$tmp/r.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
sys.exit(not (sum(r["resets"]) == 0 and sum(r["barrier_hits"]) == 0
              and sum(r["off_road_seconds"]) < 1))
PY

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
