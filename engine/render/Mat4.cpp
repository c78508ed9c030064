/*
 * Builds the common transform matrices in Mat4's column-major layout, and multiplies and applies
 * them. Most factories start from identity and write only the entries that differ; perspective
 * starts from all zeros. lookAt builds a rotation from three orthonormal axes and multiplies it by
 * a translation.
 */
#include "engine/render/Mat4.h"

#include <cmath>

namespace vm {

namespace {

Vec3 normalised(Vec3 v) {
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero-length vector is returned unchanged instead of dividing by zero.
    if (len == 0) return v;
    return {v.x / len, v.y / len, v.z / len};
}

Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

Mat4 Mat4::identity() {
    Mat4 r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
    return r;
}

Mat4 Mat4::translation(float x, float y, float z) {
    Mat4 r = identity();
    // The translation goes in the fourth column, m[12] to m[14].
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Mat4 Mat4::scaling(float x, float y, float z) {
    Mat4 r = identity();
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

Mat4 Mat4::rotationZ(float radians) {
    Mat4 r = identity();
    // For π/2, c = 0 and s = 1, so (1, 0) maps to (0, 1), a counter-clockwise quarter turn.
    float c = std::cos(radians), s = std::sin(radians);
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

Mat4 Mat4::orthographic(float left, float right, float bottom, float top, float nearZ, float farZ) {
    Mat4 r = identity();
    // With left 0 and right 160, m[0] = 2/160 and m[12] = −1, so x = 0 maps to −1 and x = 160 to
    // +1.
    r.m[0] = 2 / (right - left);
    r.m[5] = 2 / (top - bottom);
    r.m[10] = -2 / (farZ - nearZ);
    r.m[12] = -(right + left) / (right - left);
    r.m[13] = -(top + bottom) / (top - bottom);
    r.m[14] = -(farZ + nearZ) / (farZ - nearZ);
    return r;
}

Mat4 Mat4::perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
    // The angle is converted to radians and halved in one step (degrees · π / 360), and f is its
    // cotangent. For example, 90° gives a 45° half-angle and f = 1.
    float halfAngle = fovYDegrees * 3.14159265358979f / 360.0f;
    float depth = nearZ - farZ;
    float f = std::cos(halfAngle) / std::sin(halfAngle);
    Mat4 r{};
    r.m[0] = f / aspect;
    r.m[5] = f;
    r.m[10] = (farZ + nearZ) / depth;
    // m[11] = −1 puts −z into w, so transformPoint divides by the distance in front of the eye.
    r.m[11] = -1;
    r.m[14] = 2 * farZ * nearZ / depth;
    return r;
}

Mat4 Mat4::lookAt(Vec3 eye, Vec3 centre, Vec3 up) {
    // f points forward, s to the right, and u is recomputed from s and f so the axes are
    // orthogonal. The product applies the translation first, moving the eye to the origin, and
    // then rotates.
    Vec3 f = normalised({centre.x - eye.x, centre.y - eye.y, centre.z - eye.z});
    Vec3 s = normalised(cross(f, normalised(up)));
    Vec3 u = cross(s, f);
    Mat4 r = identity();
    r.at(0, 0) = s.x;
    r.at(0, 1) = s.y;
    r.at(0, 2) = s.z;
    r.at(1, 0) = u.x;
    r.at(1, 1) = u.y;
    r.at(1, 2) = u.z;
    r.at(2, 0) = -f.x;
    r.at(2, 1) = -f.y;
    r.at(2, 2) = -f.z;
    return r * translation(-eye.x, -eye.y, -eye.z);
}

Mat4 Mat4::fromAffine(const AffineTransform& t) {
    Mat4 r = identity();
    r.m[0] = t.a;
    r.m[1] = t.b;
    r.m[4] = t.c;
    r.m[5] = t.d;
    r.m[12] = t.tx;
    r.m[13] = t.ty;
    return r;
}

Mat4 Mat4::multiply(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            // Entry (row, c) is the dot product of row `row` of a with column c of b.
            for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = sum;
        }
    return r;
}

bool Mat4::operator==(const Mat4& o) const {
    for (int i = 0; i < 16; ++i)
        if (m[i] != o.m[i]) return false;
    return true;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
    float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // A w of 0 or 1 is left undivided; 0 would make the division infinite.
    if (w != 0 && w != 1) return {x / w, y / w, z / w};
    return {x, y, z};
}

}  // namespace vm
