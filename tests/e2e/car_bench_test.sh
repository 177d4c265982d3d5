#!/usr/bin/env bash
# The fast player cars on the test bench against the published figures of
# the kind of real car each stands for: 0-100 km/h and top speed within
# 15 %, 100-0 km/h braking and skidpad within 10 %, a coast-down from
# 100 km/h of 0.3-0.6 m/s², no creep on the hand brake and no NaN.
set -uo pipefail
build=$1
dyno=$build/app/dyno/vandrel-dyno
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

# car: 0-100 s, top km/h, 100-0 m, skidpad g (the counterparts' figures)
counterparts="MuscleCar:4.8:290:36:0.95 SuperSaloon:3.4:305:34:0.98 Supercar:2.9:330:31:1.1"
for row in $counterparts; do
  car=${row%%:*}
  "$dyno" --car "$car" --test all --json >"$tmp/$car.json" 2>"$tmp/$car.err" &
done
wait

within() {  # within FILE KEY EXPECTED SHARE
  python3 - "$@" <<'PY'
import json, sys
got = json.load(open(sys.argv[1]))[sys.argv[2]]
want, share = float(sys.argv[3]), float(sys.argv[4])
ok = got is not None and abs(got - want) <= share * want
print(f"     {sys.argv[2]}: {got} against {want} ± {share:.0%}")
sys.exit(0 if ok else 1)
PY
}

for row in $counterparts; do
  IFS=: read -r car accel top brake skid <<<"$row"
  r=$tmp/$car.json
  check "$car: the bench runs" test -s "$r"
  check "$car: 0-100 km/h" within "$r" accel_0_100_s "$accel" 0.15
  check "$car: top speed" within "$r" top_speed_kmh "$top" 0.15
  check "$car: 100-0 km/h" within "$r" brake_100_0_m "$brake" 0.10
  check "$car: skidpad" within "$r" skidpad_g "$skid" 0.10
  check "$car: coast-down at 100 km/h" within "$r" coast_100_ms2 0.45 0.334
  check "$car: the hand brake holds on 10°" \
      python3 -c "import json,sys; sys.exit(not json.load(open('$r'))['slope_creep_m'] < 0.001)"
  check "$car: no NaN" test "$(json "$r" "['nan']")" = False
done

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
