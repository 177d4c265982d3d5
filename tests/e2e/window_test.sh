#!/usr/bin/env bash
# Opens a real window under a virtual display and checks the test ran.
set -uo pipefail
build=$1
out=$(xvfb-run -a -s "-screen 0 1280x800x24" "$build/tests/test_engine_platform" \
        --gtest_filter='WindowOnDisplay.*' 2>&1)
rc=$?
echo "$out"
[ $rc -eq 0 ] || { echo "window test failed"; exit 1; }
echo "$out" | grep -q "SKIPPED" && { echo "window test skipped: no display"; exit 1; }
echo "$out" | grep -qE "\[  PASSED  \] [0-9]+ tests?" || { echo "window test did not run"; exit 1; }
