"""The ground: the terrain generator's height formula, repeated so the
heightfield the tyres roll on is the ground that is drawn.
"""
import math

from level.course import coarse_side

PERM = [151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103,
        30, 69, 142, 8, 99, 37, 240, 21, 10, 23, 190, 6, 148, 247, 120, 234, 75, 0, 26, 197,
        62, 94, 252, 219, 203, 117, 35, 11, 32, 57, 177, 33, 88, 237, 149, 56, 87, 174, 20,
        125, 136, 171, 168, 68, 175, 74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158, 231,
        83, 111, 229, 122, 60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143,
        54, 65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169, 200, 196,
        135, 130, 116, 188, 159, 86, 164, 100, 109, 198, 173, 186, 3, 64, 52, 217, 226, 250,
        124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212, 207, 206, 59, 227, 47, 16, 58,
        17, 182, 189, 28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44, 154, 163, 70, 221, 153,
        101, 155, 167, 43, 172, 9, 129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178,
        185, 112, 104, 218, 246, 97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162,
        241, 81, 51, 145, 235, 249, 14, 239, 107, 49, 192, 214, 31, 181, 199, 106, 157, 184,
        84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93, 222, 114, 67, 29,
        24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180]


def perm(i):
    return PERM[i & 255]


def grad(h, x, y):
    return [x + y, -x + y, x - y, -x - y, x, -x, y, -y][h & 7]


def perlin(x, y):
    fx, fy = math.floor(x), math.floor(y)
    xi, yi = int(fx), int(fy)
    xf, yf = x - fx, y - fy
    fade = lambda t: t * t * t * (t * (t * 6 - 15) + 10)
    u, v = fade(xf), fade(yf)
    aa, ab = perm(perm(xi) + yi), perm(perm(xi) + yi + 1)
    ba, bb = perm(perm(xi + 1) + yi), perm(perm(xi + 1) + yi + 1)
    x1 = grad(aa, xf, yf) + u * (grad(ba, xf - 1, yf) - grad(aa, xf, yf))
    x2 = grad(ab, xf, yf - 1) + u * (grad(bb, xf - 1, yf - 1) - grad(ab, xf, yf - 1))
    return (x1 + v * (x2 - x1)) * 0.5 + 0.5


def smooth01(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def terrain_height(T, x, z, dist):
    s = max(T["hillSize"], 1.0)
    gentle = T["swell"] * math.sin(x * 0.021 + 0.7) * math.cos(z * 0.017)
    off = (T["seed"] % 997) * 13.1
    hills = T["hillHeight"] * (perlin(x / s + off, z / s) * 1.4 - 0.25 +
                               0.35 * perlin(x / (s * 0.35) + off, z / (s * 0.35) + 5.3))
    d = dist(x, z)
    away = smooth01((d - T["flatWidth"] * 0.5) / max(T["flatWidth"], 1.0))
    return gentle + max(hills, 0.0) * away


SLOPE_STRIDE = 5         # path points between the slope's samples (as the generator)
SLOPE_SOFTENING = 25.0   # m²


def slope_height(samples, x, z):
    """Where the road climbs: the ground's base away from the road, a mean of
    the path's heights weighted 1 / (d² + softening)²."""
    total = weights = 0.0
    for (px, pz, py) in samples:
        soft = (x - px) ** 2 + (z - pz) ** 2 + SLOPE_SOFTENING
        w = 1.0 / (soft * soft)
        total += w * py
        weights += w
    return total / weights if weights > 0 else 0.0


def reach(T):
    """m past which neither the leveling nor the shore changes the ground."""
    level = T["flatWidth"] * 0.5 + max(T["flatWidth"], 1.0)
    shore = T["shore"]["distance"] + T["shore"]["width"] if T.get("shore") else 0.0
    return max(level, shore)


def shaped_height(T, x, z, near, path, climbs):
    """The generator's height over a road that rises and falls, or past
    which the ground falls away into the sea on one side."""
    d, road_y, side = near.nearest(x, z)
    slope = slope_height(path[::SLOPE_STRIDE], x, z) if climbs else 0.0
    if not climbs:
        road_y = 0.0
    away = smooth01((d - T["flatWidth"] * 0.5) / max(T["flatWidth"], 1.0))
    shore = T.get("shore")
    if shore and d >= reach(T):
        side = coarse_side(path, x, z, SLOPE_STRIDE)
    if not shore or side != shore["side"]:
        return terrain_height(T, x, z, lambda _x, _z: d) + road_y + (slope - road_y) * away
    # On the sea's side no hills: the ground sinks to the shore's depth.
    swell = T["swell"] * math.sin(x * 0.021 + 0.7) * math.cos(z * 0.017)
    land = swell + road_y + (slope - road_y) * away
    fall = smooth01((d - shore["distance"]) / max(shore["width"], 1.0))
    return land + (slope - shore["depth"] - land) * fall


class Heightmap:
    def __init__(self, terrain, origin, cells_x, cells_z, cell, dist, path=None, climbs=False):
        """`path`: the road's (x, z, y) points, when the ground follows its
        heights (`climbs`) or has a shore; None for the plain formula."""
        self.ox, self.oz = origin
        self.cx, self.cz, self.cell = cells_x, cells_z, cell
        if path is None:
            self.h = [terrain_height(terrain, self.ox + i * cell, self.oz + j * cell, dist)
                      for j in range(cells_z + 1) for i in range(cells_x + 1)]
        else:
            self.h = [shaped_height(terrain, self.ox + i * cell, self.oz + j * cell, dist, path, climbs)
                      for j in range(cells_z + 1) for i in range(cells_x + 1)]

    def at(self, i, j):
        i = max(0, min(self.cx, i))
        j = max(0, min(self.cz, j))
        return self.h[j * (self.cx + 1) + i]

    def height_at(self, x, z):
        """As the drawn mesh splits its cells, along the (0,0)-(1,1) diagonal."""
        fx = max(0.0, min(float(self.cx), (x - self.ox) / self.cell))
        fz = max(0.0, min(float(self.cz), (z - self.oz) / self.cell))
        ix, iz = min(int(fx), self.cx - 1), min(int(fz), self.cz - 1)
        u, v = fx - ix, fz - iz
        h00, h10 = self.at(ix, iz), self.at(ix + 1, iz)
        h01, h11 = self.at(ix, iz + 1), self.at(ix + 1, iz + 1)
        if u >= v:
            return h00 + (h10 - h00) * u + (h11 - h10) * v
        return h00 + (h11 - h01) * u + (h01 - h00) * v
