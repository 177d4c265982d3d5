#!/usr/bin/env bash
# The bench (vandrel-dyno) against the published figures of the real car
# each new player car stands for: 0-100 km/h and top speed within 15 %,
# braking from 100 km/h and the skidpad within 10 %, a coast-down from
# 100 km/h of 0.3 to 0.6 m/s², and no NaN on any run. The first four cars'
# figures are recorded in content/tools/make_cars_a.py (with 0-400 m too),
# the fast cars' below.
set -uo pipefail
build=$1
src=$2
dyno=$build/app/dyno/vandrel-dyno
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

cars=$(python3 -c "
import sys; sys.path.insert(0, '$src/content/tools')
import make_cars_a; print(' '.join(make_cars_a.CARS))")
# car: 0-100 s, top km/h, 100-0 m, skidpad g (the counterparts' figures)
counterparts="MuscleCar:4.8:290:36:0.95 SuperSaloon:3.4:305:34:0.98 Supercar:2.9:330:31:1.1"
fast=$(for row in $counterparts; do echo "${row%%:*}"; done)
for car in $cars $fast; do
  "$dyno" --car "$car" --test all --json >"$tmp/$car.json" 2>"$tmp/$car.err" &
done
wait

for car in $cars; do
  check "$car: the bench runs" test -s "$tmp/$car.json"
  check "$car: inside its counterpart's band" python3 - "$src/content/tools" "$car" "$tmp/$car.json" <<'PY'
import json, sys
sys.path.insert(0, sys.argv[1])
import make_cars_a
car, bench = sys.argv[2], json.load(open(sys.argv[3]))
real = make_cars_a.CARS[car]["counterpart"]
bad = []
for key, band in (("accel_0_100_s", 0.15), ("accel_0_400m_s", 0.15), ("top_speed_kmh", 0.15),
                  ("brake_100_0_m", 0.10), ("skidpad_g", 0.10)):
    ours = bench[key]
    if ours is None or abs(ours - real[key]) > band * real[key]:
        bad.append(f"{key} {ours} against {real[key]} ±{band:.0%}")
if not 0.3 <= (bench["coast_100_ms2"] or 0) <= 0.6:
    bad.append(f"coast_100_ms2 {bench['coast_100_ms2']} outside 0.3-0.6")
if bench["nan"]:
    bad.append("a run went NaN")
for line in bad:
    print("    " + line)
sys.exit(1 if bad else 0)
PY
done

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
