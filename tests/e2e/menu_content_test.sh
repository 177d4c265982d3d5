#!/usr/bin/env bash
# The menu scene, the consent scene and their meshes, materials and sprites
# are generated: the committed files must be exactly what
# content/tools/make_menu.py makes from its tables and the car templates.
set -uo pipefail
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 "$src/content/tools/make_menu.py" "$tmp" >/dev/null || { echo "FAIL make_menu.py did not run"; exit 1; }
failures=0
while IFS= read -r f; do
  rel=${f#"$tmp"/}
  if cmp -s "$f" "$src/content/$rel"; then echo "ok   $rel"; else echo "FAIL $rel differs (run content/tools/make_menu.py)"; failures=$((failures + 1)); fi
done < <(find "$tmp" -type f | sort)
[ $failures -eq 0 ] || exit 1
