#!/usr/bin/env bash
# Screenshots of the showcase scene, in a window under a virtual display and
# headless through the offscreen renderer: each must be a real picture.
set -uo pipefail
build=$1
game=$build/app/vandrel/vandrel
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
# Prints "W H COLOURS SKY" for a PNG: size, distinct colours in a sample, and
# whether the top row is mostly sky blue. Standard library only.
inspect() {
  python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
pos, idat, w = 8, b'', 0
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b'IHDR':
        w, h, depth, ctype = struct.unpack('>IIBB', body[:10])
        assert depth == 8 and ctype in (2, 6), 'expected 8-bit RGB or RGBA'
        bpp = 4 if ctype == 6 else 3
    elif kind == b'IDAT':
        idat += body
    pos += 12 + n
raw = zlib.decompress(idat)
stride = w * bpp
rows, prev = [], bytearray(stride)
for y in range(h):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b, c = prev[i], prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(bytes(line))
    prev = line
px = lambda x, y: rows[y][x * bpp:x * bpp + 3]
colours = {px(x, y) for y in range(0, h, 7) for x in range(0, w, 7)}
sky = sum(1 for x in range(w) if px(x, 2)[2] > px(x, 2)[0] + 40)
print(w, h, len(colours), 1 if sky > w * 0.7 else 0)
PY
}

shoot() {  # shoot NAME EXPECTED_W EXPECTED_H COMMAND...
  local name=$1 ew=$2 eh=$3; shift 3
  "$@" --scene showcase --screenshot "$tmp/$name.png" --at-frame 60 --data-dir "$tmp/data" \
       --report "$tmp/$name.json" 2>"$tmp/$name.err"
  check "$name: exits 0" test $? -eq 0
  check "$name: wrote the picture" test -s "$tmp/$name.png"
  [ -s "$tmp/$name.png" ] || return
  read -r w h colours sky < <(inspect "$tmp/$name.png")
  check "$name: ${ew}x${eh} (got ${w}x${h})" test "$w" = "$ew" -a "$h" = "$eh"
  check "$name: not blank ($colours colours)" test "$colours" -gt 500
  check "$name: sky at the top" test "$sky" = 1
  check "$name: ran through frame 60" test "$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["frames"])' "$tmp/$name.json")" = 61
}

shoot windowed 1920 1080 xvfb-run -a -s "-screen 0 1920x1080x24" "$game"
shoot headless 1920 1080 "$game" --headless

# A screenshot frame past the run's end, and a file that cannot be written: exit 2, one line.
"$game" --headless --scene showcase --frames 10 --screenshot "$tmp/x.png" --at-frame 10 \
        --data-dir "$tmp/data" 2>"$tmp/err.txt"
check "frame past the end: exit 2" test $? -eq 2
check "frame past the end: one line" test "$(wc -l <"$tmp/err.txt")" -eq 1
"$game" --headless --scene showcase --screenshot "$tmp/no/such/dir/x.png" --at-frame 1 \
        --data-dir "$tmp/data" 2>"$tmp/err.txt"
check "unwritable screenshot: exit 2" test $? -eq 2
check "unwritable screenshot: one line" test "$(wc -l <"$tmp/err.txt")" -eq 1

if [ $failures -ne 0 ]; then echo "$failures checks failed"; exit 1; fi
