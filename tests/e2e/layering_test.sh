#!/usr/bin/env bash
# The build's layering check: a kit source naming a game or SDL header, or
# an engine source naming a kit one, stops the build.
set -uo pipefail
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
run() {  # run LAYER "INCLUDE LINE" EXPECTED(pass|fail)
  printf '%s\nint x;\n' "$2" > "$tmp/file.cpp"
  printf '%s' "$tmp/file.cpp" > "$tmp/list"
  if cmake -DLAYER="$1" -DSTAMP="$tmp/stamp" -DLIST="$tmp/list" -P "$src/cmake/CheckLayers.cmake" >/dev/null 2>&1; then
    got=pass
  else
    got=fail
  fi
  if [ "$got" = "$3" ]; then echo "ok   $1: $2 -> $3"; else echo "FAIL $1: $2 -> $got, wanted $3"; failures=$((failures + 1)); fi
}
run kit    '#include "game/flow/progress_store.h"' fail
run kit    '#include <SDL.h>' fail
run kit    '#include <SDL2/SDL.h>' fail
run kit    '#include <epoxy/gl.h>' fail
run kit    '#include <AL/al.h>' fail
run kit    '#include "engine/core/world.h"' pass
run kit    '#include "kit/core/settings.h"' pass
run engine '#include "kit/core/settings.h"' fail
run engine '#include "engine/core/world.h"' pass
run game   '#include "app/vandrel/options.h"' fail
run game   '#include "kit/core/settings.h"' pass
[ $failures -eq 0 ] || { echo "$failures layering checks wrong"; exit 1; }
