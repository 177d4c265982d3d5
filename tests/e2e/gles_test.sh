#!/usr/bin/env bash
# The phone's GL: the showcase and level 1 drawn headless through OpenGL ES
# 3.0 (--gles) look like the desktop GL frames: close, not byte-equal.
set -uo pipefail
build=$1
game=$build/app/vandrel/vandrel
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
# Mean difference per channel (0..255) and distinct colours of two PNGs.
compare() {
  python3 - "$1" "$2" <<'PY'
import struct, sys, zlib
def load(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat = 8, b""
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6)
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, stride = zlib.decompress(idat), w * bpp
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
                p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line)); prev = line
    return w, h, bpp, rows
wa, ha, ba, ra = load(sys.argv[1]); wb, hb, bb, rb = load(sys.argv[2])
assert (wa, ha) == (wb, hb)
total, n, colours = 0, 0, set()
for y in range(0, ha, 2):
    for x in range(0, wa, 2):
        pa, pb = ra[y][x * ba:x * ba + 3], rb[y][x * bb:x * bb + 3]
        total += sum(abs(p - q) for p, q in zip(pa, pb)); n += 3
        colours.add(bytes(pb))
print("%.3f %d" % (total / n, len(colours)))
PY
}

# Both at High: the device's default would start GLES without tile
# multisampling at Medium, and this compares the APIs, not the levels.
mkdir -p "$tmp/data"
echo '{"Quality": 2}' > "$tmp/data/prefs.json"
for scene in showcase 1; do
  for api in desktop gles; do
    extra=()
    [ $api = gles ] && extra=(--gles)
    "$game" --headless --scene $scene --screenshot "$tmp/$scene-$api.png" --at-frame 60 \
        --data-dir "$tmp/data" --log "$tmp/$scene-$api.log" "${extra[@]}" >/dev/null 2>&1
    check "scene $scene, $api: exits 0" test $? -eq 0
  done
  check "scene $scene: the GLES frame was drawn by an OpenGL ES context" \
    grep -q "Screenshot drawn by .*OpenGL ES 3" "$tmp/$scene-gles.log"
  check "scene $scene: the desktop frame was not" \
    bash -c "! grep -q 'Screenshot drawn by .*OpenGL ES' '$tmp/$scene-desktop.log'"
  read -r diff colours < <(compare "$tmp/$scene-desktop.png" "$tmp/$scene-gles.png")
  echo "scene $scene: mean difference $diff of 255, $colours colours"
  check "scene $scene: GLES and desktop frames are close" python3 -c "import sys; sys.exit(not $diff < 3.0)"
  check "scene $scene: the GLES frame is a picture" test "$colours" -gt 500
done

[ $failures -eq 0 ] || { echo "$failures GLES checks failed"; exit 1; }
