#!/usr/bin/env bash
# Levels are generated: every committed scene, mesh, sprite and template the
# level tool writes must be exactly what content/tools/make_level.py makes
# from the recipes in content/levels/.
set -uo pipefail
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 -B "$src/content/tools/make_level.py" --out "$tmp" >/dev/null ||
    { echo "FAIL make_level.py did not run"; exit 1; }
failures=0
count=0
while IFS= read -r f; do
  rel=${f#"$tmp"/}
  count=$((count + 1))
  if ! cmp -s "$f" "$src/content/$rel"; then
    echo "FAIL $rel differs (run content/tools/make_level.py)"
    failures=$((failures + 1))
  fi
done < <(find "$tmp" -type f | sort)
echo "$count files checked"
# Every recipe made its scene.
for r in "$src"/content/levels/*.json; do
  name=$(basename "$r" .json)
  [ -s "$tmp/scenes/$name.scene.json" ] || { echo "FAIL no scene made for $name"; failures=$((failures + 1)); }
done
[ $count -gt 0 ] || { echo "FAIL the tool wrote nothing"; exit 1; }
[ $failures -eq 0 ] || exit 1
