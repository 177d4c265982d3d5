#pragma once
// A ray against a box centred on its own origin: the answer Bullet's
// btRayAabb gives for the box -half..half, to the bit, for less work. That
// one works out the box's centre and half size from its corners first (for
// such a box they are 0 and `half` exactly) and walks the faces in a loop.

#include <LinearMath/btVector3.h>

namespace engine::detail {

/// from..to in the box's frame. `param` comes in as the farthest fraction
/// taken and goes out as the entry fraction; `normal` is +1 or -1 on the
/// entry face's axis (+1 entering through the low face), zero when the ray
/// starts inside. False when the ray misses.
inline bool rayCentredBox(const btVector3& from, const btVector3& to, const btVector3& half,
                          btScalar& param, btVector3& normal) {
    const btScalar sx = from.x(), sy = from.y(), sz = from.z();
    const btScalar tx = to.x(), ty = to.y(), tz = to.z();
    const btScalar hx = half.x(), hy = half.y(), hz = half.z();
    // Bit i: below the low face on axis i; bit i + 3: above the high face.
    const int fromOut = (sx < -hx) | (sy < -hy) << 1 | (sz < -hz) << 2 | (sx > hx) << 3 |
                        (sy > hy) << 4 | (sz > hz) << 5;
    const int toOut = (tx < -hx) | (ty < -hy) << 1 | (tz < -hz) << 2 | (tx > hx) << 3 |
                      (ty > hy) << 4 | (tz > hz) << 5;
    if ((fromOut & toOut) != 0) return false;
    const btVector3 r = to - from;
    btScalar enter = 0, exit = param;
    int axis = -1;
    btScalar sign = 0;
    // One face: entered when the ray starts beyond it, left when it ends beyond.
    auto face = [&](int bit, btScalar lambda, int faceAxis, btScalar faceSign) {
        if (fromOut & bit) {
            if (enter <= lambda) {
                enter = lambda;
                axis = faceAxis;
                sign = faceSign;
            }
        } else if (lambda < exit) {
            exit = lambda;
        }
    };
    // The low faces, x y z, then the high ones, as btRayAabb takes them: a
    // tie goes to the later face.
    if ((fromOut | toOut) & 1) face(1, (-sx - hx) / r.x(), 0, 1);
    if ((fromOut | toOut) & 2) face(2, (-sy - hy) / r.y(), 1, 1);
    if ((fromOut | toOut) & 4) face(4, (-sz - hz) / r.z(), 2, 1);
    if ((fromOut | toOut) & 8) face(8, (-sx + hx) / r.x(), 0, -1);
    if ((fromOut | toOut) & 16) face(16, (-sy + hy) / r.y(), 1, -1);
    if ((fromOut | toOut) & 32) face(32, (-sz + hz) / r.z(), 2, -1);
    if (!(enter <= exit)) return false;
    param = enter;
    normal.setValue(0, 0, 0);
    if (axis >= 0) normal[axis] = sign;
    return true;
}

}  // namespace engine::detail
