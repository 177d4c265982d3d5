#include "kit/ai/flat_frame.h"

#include "engine/core/transform.h"

namespace Torvek {

FlatFrame::FlatFrame(const engine::Transform& t) : FlatFrame(t.localToWorld()) {}

FlatFrame::FlatFrame(const engine::Mat4& m) {
    // The general inverse by cofactors, as glm::inverse works it out, kept
    // to the terms of its first and third rows. Each line is one of its
    // lines with the same operands in the same order, so rounding and all
    // match; the determinant needs the first row anyway.
    const float c00 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
    const float c02 = m[1][2] * m[3][3] - m[3][2] * m[1][3];
    const float c04 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
    const float c06 = m[1][1] * m[3][3] - m[3][1] * m[1][3];
    const float c08 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
    const float c10 = m[1][1] * m[3][2] - m[3][1] * m[1][2];
    const float c12 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
    const float c14 = m[1][0] * m[3][3] - m[3][0] * m[1][3];
    const float c16 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
    const float c18 = m[1][0] * m[3][2] - m[3][0] * m[1][2];
    const float c20 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
    const float c22 = m[1][0] * m[3][1] - m[3][0] * m[1][1];

    // First row: the cofactors' lane 0, from the second column.
    const float x0 = (m[1][1] * c00 - m[1][2] * c04) + m[1][3] * c08;
    const float x1 = -((m[1][0] * c00 - m[1][2] * c12) + m[1][3] * c16);
    const float x2 = (m[1][0] * c04 - m[1][1] * c12) + m[1][3] * c20;
    const float x3 = -((m[1][0] * c08 - m[1][1] * c16) + m[1][2] * c20);
    // Third row: lane 2, from the first column.
    const float z0 = (m[0][1] * c02 - m[0][2] * c06) + m[0][3] * c10;
    const float z1 = -((m[0][0] * c02 - m[0][2] * c14) + m[0][3] * c18);
    const float z2 = (m[0][0] * c06 - m[0][1] * c14) + m[0][3] * c22;
    const float z3 = -((m[0][0] * c10 - m[0][1] * c18) + m[0][2] * c22);

    const float det = (m[0][0] * x0 + m[0][1] * x1) + (m[0][2] * x2 + m[0][3] * x3);
    const float one = 1.0f / det;
    x_[0] = x0 * one;
    x_[1] = x1 * one;
    x_[2] = x2 * one;
    x_[3] = x3 * one;
    z_[0] = z0 * one;
    z_[1] = z1 * one;
    z_[2] = z2 * one;
    z_[3] = z3 * one;
}

}  // namespace Torvek
