/*
 * Builds 4x4 transforms from axis rotations, Euler angles, scale and translation, inverts them,
 * and recovers Euler angles from a rotation matrix. Translation is stored in m[0..2][3].
 */
#include "kesto/math.h"

namespace kesto {

Matrix4 Matrix4::rotation_x(float a) {
    Matrix4 r = identity();
    const float c = std::cos(a), s = std::sin(a);
    r.m[1][1] = c;
    r.m[1][2] = -s;
    r.m[2][1] = s;
    r.m[2][2] = c;
    return r;
}

Matrix4 Matrix4::rotation_y(float a) {
    Matrix4 r = identity();
    const float c = std::cos(a), s = std::sin(a);
    r.m[0][0] = c;
    r.m[0][2] = s;
    r.m[2][0] = -s;
    r.m[2][2] = c;
    return r;
}

Matrix4 Matrix4::rotation_z(float a) {
    Matrix4 r = identity();
    const float c = std::cos(a), s = std::sin(a);
    r.m[0][0] = c;
    r.m[0][1] = -s;
    r.m[1][0] = s;
    r.m[1][1] = c;
    return r;
}

Matrix4 Matrix4::rotation_euler(Vector3f r) {
    // The Y angle is negated before composing, and the product order is Z, then Y, then X.
    return rotation_z(r.z) * rotation_y(-r.y) * rotation_x(r.x);
}

Matrix4 Matrix4::compose(Vector3f position, Vector3f rotation, Vector3f scale) {
    // Scaling is multiplied in on the right of the rotation; the translation then overwrites the
    // first three entries of the last column, which that product leaves at zero.
    Matrix4 r = rotation_euler(rotation) * scaling(scale);
    r.m[0][3] = position.x;
    r.m[1][3] = position.y;
    r.m[2][3] = position.z;
    return r;
}

Matrix4 Matrix4::inverse() const {
    // Gauss-Jordan elimination with partial pivoting, in double precision.
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m[i][j];
            a[i][j + 4] = (i == j) ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        // A pivot below 1e-12 is treated as a singular matrix, and the identity is returned, so
        // callers cannot tell this failure from inverting an identity.
        if (std::fabs(a[pivot][col]) < 1e-12)
            return identity();
        if (pivot != col)
            for (int j = 0; j < 8; ++j)
                std::swap(a[pivot][j], a[col][j]);
        const double inv = 1.0 / a[col][col];
        for (int j = 0; j < 8; ++j)
            a[col][j] *= inv;
        // Clears this column from every other row, above and below, so after four passes the left
        // half is the identity and the right half holds the inverse.
        for (int r = 0; r < 4; ++r) {
            if (r == col)
                continue;
            const double f = a[r][col];
            for (int j = 0; j < 8; ++j)
                a[r][j] -= f * a[col][j];
        }
    }
    Matrix4 out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = static_cast<float>(a[i][j + 4]);
    return out;
}

Vector3f euler_from_matrix(const Matrix4& m) {
    // Clamping keeps asin defined when rounding pushes the entry slightly past 1 or -1.
    float y = std::asin(std::fmax(-1.0f, std::fmin(1.0f, m.m[2][0])));
    float x = std::atan2(m.m[2][1], m.m[2][2]);
    float z = std::atan2(m.m[1][0], m.m[0][0]);
    // Only at the clamped extremes, where y is about plus or minus pi/2, are x and z both shifted
    // by pi.
    if (std::fabs(y) >= 1.5707963f) {
        x += 3.141592654f;
        z += 3.141592654f;
    }
    return {x, y, z};
}

} // namespace kesto
