"""The centre line of a course: straights ("S", length) and arcs ("A",
radius, degrees, positive right) after a lead-in and before a run-out, as
points about a metre apart: (x, z, heading in radians, radius or inf, s).
"""
import math


def build_line(course):
    lead_in, run_out = float(course["leadIn"]), float(course["runOut"])
    x, z, h = 0.0, -lead_in, 0.0
    pts = [(x, z, h, math.inf)]
    for _ in range(int(lead_in)):
        z += 1.0
        pts.append((x, z, h, math.inf))
    for piece in course["pieces"]:
        if piece[0] == "S":
            n = int(piece[1])
            for _ in range(n):
                x += math.sin(h) * piece[1] / n
                z += math.cos(h) * piece[1] / n
                pts.append((x, z, h, math.inf))
        else:
            _, r, deg = piece
            arc = r * math.radians(abs(deg))
            n = max(1, int(round(arc)))
            dh = math.radians(deg) / n
            step = arc / n
            for _ in range(n):
                h += dh / 2
                x += math.sin(h) * step
                z += math.cos(h) * step
                h += dh / 2
                pts.append((x, z, h, r))
    finish_index = len(pts) - 1
    for _ in range(int(run_out)):
        x += math.sin(h)
        z += math.cos(h)
        pts.append((x, z, h, math.inf))
    out, s = [], 0.0
    for i, p in enumerate(pts):
        if i:
            s += math.dist(pts[i - 1][:2], p[:2])
        out.append(p + (s - lead_in,))
    return out, finish_index


def resample(pts, spacing, lo=None, hi=None):
    sel = [p for p in pts if (lo is None or p[4] >= lo - 1e-6) and (hi is None or p[4] <= hi + 1e-6)]
    out = [sel[0]]
    for p in sel[1:]:
        if p[4] - out[-1][4] >= spacing - 1e-6:
            out.append(p)
    if out[-1] is not sel[-1]:
        if sel[-1][4] - out[-1][4] < spacing * 0.4 and len(out) > 1:
            out[-1] = sel[-1]
        else:
            out.append(sel[-1])
    return out


def right_of(h):
    return math.cos(h), -math.sin(h)


def at_s(pts, s):
    """Centre point, heading at distance s (linear between the 1 m points)."""
    for i in range(1, len(pts)):
        if pts[i][4] >= s:
            a, b = pts[i - 1], pts[i]
            t = (s - a[4]) / max(b[4] - a[4], 1e-9)
            return a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, b[2]
    return pts[-1][0], pts[-1][1], pts[-1][2]


class PathDistance:
    """Distance in the ground plane to a polyline of (x, z) or (x, z, y)
    points, with a bucket grid; exact up to `reach` m from the line."""

    def __init__(self, path, reach=39.0):
        self.bucket = bucket = max(40.0, reach + 1.0)
        self.cells = {}
        for i in range(len(path) - 1):
            a, b = path[i], path[i + 1]
            for cx in range(int(math.floor(min(a[0], b[0]) / bucket)) - 1,
                            int(math.floor(max(a[0], b[0]) / bucket)) + 2):
                for cz in range(int(math.floor(min(a[1], b[1]) / bucket)) - 1,
                                int(math.floor(max(a[1], b[1]) / bucket)) + 2):
                    self.cells.setdefault((cx, cz), []).append((a, b))

    def __call__(self, x, z):
        return self.nearest(x, z)[0]

    def nearest(self, x, z):
        """(distance, the line's y at the nearest point (0 without heights),
        side: +1 right of the line going along it, -1 left, 0 when far)."""
        segs = self.cells.get((int(math.floor(x / self.bucket)), int(math.floor(z / self.bucket))))
        if not segs:
            return 1e9, 0.0, 0
        best, height, side = 1e9, 0.0, 0
        for a, b in segs:
            abx, abz = b[0] - a[0], b[1] - a[1]
            l2 = abx * abx + abz * abz
            t = 0.0 if l2 <= 0 else max(0.0, min(1.0, ((x - a[0]) * abx + (z - a[1]) * abz) / l2))
            d = math.hypot(x - (a[0] + abx * t), z - (a[1] + abz * t))
            if d < best:
                best = d
                height = a[2] + (b[2] - a[2]) * t if len(a) > 2 else 0.0
                side = 1 if abx * (z - a[1]) - abz * (x - a[0]) < 0 else -1
        return best, height, side


def coarse_side(path, x, z, stride=5):
    """+1 / -1: right / left of the nearest leg of every `stride`-th point (and the last)."""
    best, side = 1e30, 0
    for i in range(0, len(path) - 1, stride):
        a, b = path[i], path[min(i + stride, len(path) - 1)]
        abx, abz = b[0] - a[0], b[1] - a[1]
        l2 = abx * abx + abz * abz
        t = 0.0 if l2 <= 0 else max(0.0, min(1.0, ((x - a[0]) * abx + (z - a[1]) * abz) / l2))
        ox, oz = x - (a[0] + abx * t), z - (a[1] + abz * t)
        d2 = ox * ox + oz * oz
        if d2 < best:
            best = d2
            side = 1 if abx * (z - a[1]) - abz * (x - a[0]) < 0 else -1
    return side


def height_at(course, s):
    """m: the road's height at distance s, through the recipe's "heights"
    control points [[s, y], ...] (a smooth curve: each point's slope is the
    one between its neighbours; level before the first and past the last)."""
    pts = course.get("heights") or []
    if not pts:
        return 0.0
    if s <= pts[0][0]:
        return float(pts[0][1])
    if s >= pts[-1][0]:
        return float(pts[-1][1])
    i = next(k for k in range(1, len(pts)) if pts[k][0] >= s)
    (s0, y0), (s1, y1) = pts[i - 1], pts[i]

    def slope(k):
        if k == 0 or k == len(pts) - 1:
            return 0.0
        return (pts[k + 1][1] - pts[k - 1][1]) / (pts[k + 1][0] - pts[k - 1][0])

    span = s1 - s0
    t = (s - s0) / span
    m0, m1 = slope(i - 1) * span, slope(i) * span
    t2, t3 = t * t, t * t * t
    return ((2 * t3 - 3 * t2 + 1) * y0 + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * y1 +
            (t3 - t2) * m1)
