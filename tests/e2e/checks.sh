# Shared by the whole-program tests (sourced, not run): a scratch folder
# $tmp removed on exit, a named check that counts failures in $failures, and
# readers of a run report.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
check() {  # check NAME CONDITION...
  local name=$1; shift
  if "$@"; then echo "ok   $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}
json() { python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(eval("d"+sys.argv[2]))' "$1" "$2"; }
pref() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["prefs"].get(sys.argv[2], 0))' "$1" "$2"; }
